/*
 * Fetches catalogue rows for a search text and shows them as a list whose roles map to named
 * texts. A new search text starts a request unless one is running; the reply is checked, handed to
 * the subclass's rowsOf() and appended. The loading flag is what holds back further requests, and
 * m_lastsearch records the text last sent, so a newer text can be searched once the reply is in.
 */
#include "framesdata/framesdatalistmodel.h"

#include "app/core/logsafe.h"
#include "framesdata/framesdataapi.h"
#include "sync/networkaccess.h"

#include <QDateTime>
#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>

// Subclasses supply the role names, a name for the log and the JSON key that holds the rows. The
// name is kept as a pointer, so it must outlive the model; a string literal does.
FramesDataListModel::FramesDataListModel(const QStringList &roles, const char *name, const QString &envelope,
                                         QObject *parent)
    : QAbstractTableModel(parent)
    , m_roles(roles)
    , m_name(name)
    , m_envelope(envelope)
{
    m_manager = NetworkAccess::create(this);
    // Replies of this manager arrive in one slot, so search() need not connect each reply.
    connect(m_manager, &QNetworkAccessManager::finished, this, &FramesDataListModel::replyReceived);
}

int FramesDataListModel::rowCount(const QModelIndex &) const
{
    return m_rows.size();
}

int FramesDataListModel::columnCount(const QModelIndex &) const
{
    return m_roles.size();
}

QVariant FramesDataListModel::data(const QModelIndex &index, int role) const
{
    // Reverses the numbering of roleNames(): Qt::UserRole + 1 is the first role. The role alone
    // selects the text, the column is ignored, and standard roles such as DisplayRole give r < 0
    // and an invalid QVariant.
    const int r = role - Qt::UserRole - 1;
    if (!index.isValid() || index.row() >= m_rows.size() || r < 0 || r >= m_roles.size())
        return QVariant();
    return m_rows.at(index.row()).value(m_roles.at(r));
}

QHash<int, QByteArray> FramesDataListModel::roleNames() const
{
    QHash<int, QByteArray> names;
    for (int i = 0; i < m_roles.size(); ++i)
        names.insert(Qt::UserRole + 1 + i, m_roles.at(i).toUtf8());
    return names;
}

QString FramesDataListModel::rowValue(int row, const QString &field) const
{
    if (row < 0 || row >= m_rows.size())
        return QString();
    return m_rows.at(row).value(field);
}

QString FramesDataListModel::getData(int row, QString field)
{
    const QString value = rowValue(row, field);
    // The value passes through LogSafe because catalogue texts can contain an address with the
    // ticket.
    qDebug().noquote() << "getData(" << row << ", " << field << ") => " << LogSafe::redactedText(value);
    return value;
}

// Empties the list at once, so old rows do not stand beside the new search text while the request
// runs. The rows of the reply come in a second reset.
void FramesDataListModel::search(QString searchstring)
{
    beginResetModel();
    m_rows.clear();
    setLoading(true);
    // Must be set before the reply is handled, since followUp() compares against it.
    m_lastsearch = searchstring;
    FramesDataApi::get(m_manager, requestUrl(searchstring, FramesDataApi::storedTicket()));
    endResetModel();
}

void FramesDataListModel::replyReceived(QNetworkReply *reply)
{
    qDebug().noquote() << m_name << "Received Reply: "
                       << QDateTime::currentDateTime().toString(QStringLiteral("yy-MM-dd hh:mm:ss"));
    // The reply is still in use inside this slot, so its deletion is left to the event loop.
    reply->deleteLater();
    if (reply->error() != QNetworkReply::NoError) {
        qDebug().noquote() << "Error occured (Network): Code " << LogSafe::redactedText(reply->errorString());
        qDebug().noquote() << "Reply: " << LogSafe::redactedText(QString::fromUtf8(LogSafe::redacted(FramesDataApi::body(reply))));
        // Ends loading without followUp(), so a network failure does not lead straight into
        // another request. The next change of the search text starts one.
        setLoading(false);
        return;
    }
    const QString text = QString::fromUtf8(FramesDataApi::body(reply));
    qDebug() << "Reply Size: " << text.size();
    // Starts as NoError, so a blank body, which is not parsed at all, passes the first test and is
    // reported as a blank response.
    QJsonParseError error{};
    const QJsonDocument doc = text.trimmed().isEmpty() ? QJsonDocument() : QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError) {
        qDebug().noquote() << "Error occured (JSON): Code " << error.errorString();
    } else if (doc.isNull() || doc.isEmpty()) {
        qDebug() << "Error occured: Server returned blank response";
    } else if (doc.isObject() && doc.object().contains(m_envelope)) {
        const QString ticket = FramesDataApi::storedTicket();
        beginResetModel();
        // Appending is enough because search() has already cleared the rows.
        m_rows += rowsOf(doc.object().value(m_envelope), ticket);
        endResetModel();
    } else {
        qDebug() << "Error occured: Server returned response without result";
    }
    // Loading ends before followUp(), so a further search switches the flag on again and announces
    // it.
    setLoading(false);
    followUp();
}

// Only the latest text is searched: if "ab" and then "abc" are typed while "a" is in flight, "ab"
// is skipped and "abc" is sent. Equal texts end the chain.
void FramesDataListModel::followUp()
{
    if (m_lastsearch != m_searchstring)
        search(m_searchstring);
}

void FramesDataListModel::setSearchstring(const QString &searchstring)
{
    if (m_searchstring == searchstring)
        return;
    m_searchstring = searchstring;
    emit searchstringChanged(searchstring);
    // While a request is running the text is only stored; followUp() picks it up after the reply.
    if (!m_loading)
        search(searchstring);
}

void FramesDataListModel::setLoading(bool loading)
{
    // Signals only real changes, so repeated calls with the same value do not trigger bindings.
    if (m_loading == loading)
        return;
    m_loading = loading;
    emit loadingChanged(loading);
}
