/*
 * Submits, lists and loads quick scans on the server through three models that share the
 * QuickScanApi helpers. Each model sends a request, marks the reply with its attempt number and
 * hands the finished reply to inspect(), which sorts it into body, failure or resend. For a resend
 * the model emits resubmit, which is connected to its own sending slot. m_nextAttempt carries the
 * count from the refused reply to the next request, and each send resets it to 0 so that a fresh
 * call starts anew.
 */
#include "quickscanmodels.h"

#include "app/core/credentialstore.h"
#include "app/core/logsafe.h"
#include "app/core/ravelclock.h"
#include "app/core/sessionstate.h"
#include "app/core/settingsstore.h"
#include "models/stock/productquantitytablemodel.h"
#include "sync/apitoken.h"
#include "sync/networkaccess.h"

#include <QDateTime>
#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QQmlContext>
#include <QQmlEngine>
#include <QUrlQuery>

#include <memory>

namespace QuickScanApi {

namespace {
// Name of the dynamic property that holds the attempt number. Keeping it on the reply lets several
// calls in flight each have their own count.
const char *kAttempt = "ravelQuickScanAttempt";

// Local time for the log lines only; nothing sent to the server uses it.
QString stamp()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yy-MM-dd hh:mm:ss"));
}

// Walks objects and arrays recursively and returns a masked copy. It decides by key, not by
// content: any key containing email in any letter case has its whole value replaced, so
// exportemail is masked at whatever depth it sits. Other plain values come back unchanged.
QJsonValue maskEmails(const QJsonValue &value)
{
    if (value.isObject()) {
        QJsonObject out;
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it) {
            const bool address = it.key().contains(QLatin1String("email"), Qt::CaseInsensitive);
            out.insert(it.key(), address ? QJsonValue(QString::fromLatin1(LogSafe::mask)) : maskEmails(it.value()));
        }
        return out;
    }
    if (value.isArray()) {
        QJsonArray out;
        for (const QJsonValue &e : value.toArray())
            out.append(maskEmails(e));
        return out;
    }
    return value;
}

} // namespace

QString serverAddress()
{
    return SettingsStore::read(QStringLiteral("ravelurl")).toString();
}

// Read from the store for each request and not cached, so a resend uses whatever token the store
// holds by then.
QString accessToken()
{
    return CredentialStore::read(QStringLiteral("ravelapi/access_token"));
}

QNetworkRequest request(const QString &path, const QUrlQuery *query)
{
    // Address and path are joined as plain text, and callers pass paths such as api/quickscans
    // without a leading slash. The stored address therefore has to end in a slash.
    QUrl url(serverAddress() + path);
    // A null query leaves the URL without a query string.
    if (query)
        url.setQuery(*query);
    QNetworkRequest req(url);
    req.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    req.setRawHeader("Authorization", QStringLiteral("Bearer %1").arg(accessToken()).toUtf8());
    return req;
}

// Returns at once with a reply still in progress. Callers attach the attempt number and the
// finished handler afterwards, which is in time because the reply finishes later, from the event
// loop. The log gets a masked copy of the body, never the text that was sent.
QNetworkReply *post(QNetworkAccessManager *network, const QNetworkRequest &request, const QJsonObject &body)
{
    const QByteArray text = QJsonDocument(body).toJson(QJsonDocument::Indented);
    QNetworkReply *reply = network->post(request, text);
    qDebug() << "Quick scan request =>" << LogSafe::redacted(request.url()) << loggable(body) << stamp();
    return reply;
}

QNetworkReply *get(QNetworkAccessManager *network, const QNetworkRequest &request)
{
    QNetworkReply *reply = network->get(request);
    qDebug() << "Quick scan request =>" << LogSafe::redacted(request.url()) << stamp();
    return reply;
}

// Tells the two kinds of call apart by the path that was requested, so no flag has to travel with
// the reply. Both api/quickscan/email and a path like api/quickscan/12/email match.
bool isEmailReply(const QNetworkReply *reply)
{
    return reply->request().url().path().endsWith(QLatin1String("/email"));
}

// A reply that was never marked has no such property and yields 0, the same as a first attempt.
int attempt(const QNetworkReply *reply)
{
    return reply->property(kAttempt).toInt();
}

void setAttempt(QNetworkReply *reply, int value)
{
    reply->setProperty(kAttempt, value);
}

// Two passes: LogSafe handles its own fields first, then maskEmails() covers the email keys.
QByteArray loggable(const QJsonObject &body)
{
    return QJsonDocument(maskEmails(LogSafe::redacted(body)).toObject()).toJson(QJsonDocument::Compact);
}

// For bodies of unknown form, such as error replies. Text that is not a JSON object or array falls
// through to the byte version of the redaction.
QByteArray loggable(const QByteArray &body)
{
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    if (doc.isObject())
        return loggable(doc.object());
    if (doc.isArray())
        return QJsonDocument(maskEmails(doc.array()).toArray()).toJson(QJsonDocument::Compact);
    return LogSafe::redacted(body);
}

// On Body the reply is left unread and the caller reads it. On the other outcomes the body has
// already been consumed here for the log. nextAttempt is written only for Resend, and reason only
// for Failed and only when the caller passed a pointer.
Outcome inspect(QNetworkReply *reply, int *nextAttempt, QString *reason)
{
    qDebug() << "Quick scan reply arrived" << stamp();
    const QNetworkReply::NetworkError error = reply->error();
    if (error == QNetworkReply::NoError)
        return Outcome::Body;
    // readAll() empties the reply, so this must stay below the return for a good answer.
    const QByteArray body = reply->readAll();
    qDebug() << "Quick scan reply error" << error << reply->errorString() << loggable(body);
    auto failed = [reason](const QString &why) {
        if (reason)
            *reason = why;
        return Outcome::Failed;
    };
    // Qt reports HTTP status 403 as ContentAccessDenied. Only that leads to a new token and a
    // resend; every other error, including 401, ends the call here.
    if (error != QNetworkReply::ContentAccessDenied)
        return failed(QStringLiteral("The server could not be reached or answered with an error (%1).")
                          .arg(LogSafe::redactedText(reply->errorString())));
    const int sent = attempt(reply);
    // The first request carries 0, so a limit of n allows n + 1 requests in total. Were the limit
    // 2, requests 0, 1 and 2 would go out and the third refusal would give up. Without this test a
    // server that keeps refusing would be asked forever.
    if (sent >= kMaxResends) {
        qDebug() << "Quick scan call refused after" << sent << "token refreshes; giving up";
        return failed(QStringLiteral("The server refused the call after %1 new access tokens.").arg(sent));
    }
    // Comes after the limit test, so no token is fetched for a call that is being given up.
    if (!ApiToken::update())
        return failed(QStringLiteral("The server refused the call and no new access token could be obtained."));
    *nextAttempt = sent + 1;
    return Outcome::Resend;
}

} // namespace QuickScanApi

// ---- QuickScanSubmitModel ----

QuickScanSubmitModel::QuickScanSubmitModel(QObject *parent) : QObject(parent)
{
    m_network = NetworkAccess::create(this);
    // submit is overloaded, so the variant without parameters has to be picked explicitly; it fits
    // the signal, which carries no arguments.
    connect(this, &QuickScanSubmitModel::resubmit, this, qOverload<>(&QuickScanSubmitModel::submit));
}

// Builds the body from the members and the session's location at the moment of the call, so later
// changes to them do not affect a request already sent.
void QuickScanSubmitModel::submit(bool email)
{
    qDebug() << "QuickScanSubmitModel::submit" << email;
    setStatus(Loading);
    QJsonObject data{{QStringLiteral("products"), QJsonArray::fromVariantList(m_products)},
                     {QStringLiteral("epcs"), QJsonArray::fromStringList(m_epcs)},
                     {QStringLiteral("note"), m_note},
                     {QStringLiteral("location_id"), SessionState::locationId()}};
    QJsonObject body{{QStringLiteral("data"), data}};
    // The two export fields sit at the top level beside data, not inside it.
    if (email) {
        body.insert(QStringLiteral("exportemail"), m_exportemail);
        body.insert(QStringLiteral("exportfilter"), m_exportfilter);
    }
    const QNetworkRequest request =
        QuickScanApi::request(QStringLiteral("api/quickscan") + (email ? QStringLiteral("/email") : QString()));
    QNetworkReply *reply = QuickScanApi::post(m_network, request, body);
    // Moves the pending count onto this reply and clears it. Otherwise the next unrelated submit
    // would start with part of its resends used up.
    QuickScanApi::setAttempt(reply, m_nextAttempt);
    m_nextAttempt = 0;
    connect(reply, &QNetworkReply::finished, this, &QuickScanSubmitModel::downloadFinished);
}

void QuickScanSubmitModel::downloadFinished()
{
    // sender() is the reply that finished, which keeps overlapping requests apart. It is null when
    // the slot is called directly, hence the test.
    auto *reply = qobject_cast<QNetworkReply *>(sender());
    if (!reply)
        return;
    replyReceived(reply);
    // replyReceived() returns early in many places, so the reply is released here for all of them.
    // deleteLater() is needed because the reply is still emitting the signal that led here.
    reply->deleteLater();
}

void QuickScanSubmitModel::replyReceived(QNetworkReply *reply)
{
    const bool email = QuickScanApi::isEmailReply(reply);
    // Every failure ends in Error and tells the page why.
    auto fail = [this, email](const QString &reason) {
        // The status changes before the signal goes out, so a handler already sees Error. A failed
        // save passes the reason on; the email signal has no argument for it.
        setStatus(Error);
        if (email)
            emit emailFailed();
        else
            emit saveFailed(QStringLiteral("The quick scan could not be saved. ") + reason);
    };
    QString reason;
    switch (QuickScanApi::inspect(reply, &m_nextAttempt, &reason)) {
    case QuickScanApi::Outcome::Resend:
        // The status stays Loading across a resend, so the page sees one continuous call.
        // inspect() has just filled m_nextAttempt for the request this triggers.
        emit resubmit();
        return;
    case QuickScanApi::Outcome::Failed:
        // Makes sure the next submit by the user counts from 0 again.
        m_nextAttempt = 0;
        fail(reason);
        return;
    case QuickScanApi::Outcome::Body:
        break;
    }
    const QString address = LogSafe::redacted(reply->request().url());
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(reply->readAll(), &parseError);
    // The checks run from form to meaning: readable JSON, some content, a result key, a known
    // result and last its value. Each one has its own message, so the user can tell a garbled
    // answer from a refusal.
    if (parseError.error != QJsonParseError::NoError) {
        qDebug() << "Error occured (JSON): Code " << parseError.errorString() << " => " << address;
        fail(QStringLiteral("The server's answer could not be read (%1).").arg(parseError.errorString()));
        return;
    }
    if (doc.isEmpty() || doc.isNull()) {
        qDebug() << "Error occured: Server returned blank response" << " => " << address;
        fail(QStringLiteral("The server's answer was blank."));
        return;
    }
    // An answer that is an array gives an empty object here and so fails the next test for lack of
    // a result.
    const QJsonObject object = doc.object();
    if (!object.contains(QStringLiteral("result"))) {
        qDebug() << "Error occured: Server returned response without result" << " => " << address;
        fail(QStringLiteral("The server's answer held no result."));
        return;
    }
    // A result that is not a string turns into an empty one and is reported as unknown below.
    const QString result = object.value(QStringLiteral("result")).toString();
    if (result != QLatin1String("success") && result != QLatin1String("error")) {
        qDebug() << "Error occured: Server returned unexpected result" << " => " << address;
        fail(QStringLiteral("The server's answer held an unknown result."));
        return;
    }
    // Only error can be left at this point, meaning the server understood the call and declined
    // it.
    if (result != QLatin1String("success")) {
        fail(QStringLiteral("The server answered that it did not save it."));
        return;
    }
    qDebug() << "Returned message task successful";
    // Set before the signals, so their handlers find the model Ready.
    setStatus(Ready);
    if (email)
        emit emailSent();
    else
        emit saveSuccessful();
}

// This setter and the ones below ignore an equal value, which keeps two-way QML bindings from
// triggering each other endlessly.
void QuickScanSubmitModel::setEpcs(const QStringList &epcs)
{
    if (m_epcs == epcs)
        return;
    m_epcs = epcs;
    emit epcsChanged(m_epcs);
}

void QuickScanSubmitModel::setProducts(const QVariantList &products)
{
    if (m_products == products)
        return;
    m_products = products;
    emit productsChanged(m_products);
}

// Signals only real changes: a resend sets Loading while already Loading and stays silent.
void QuickScanSubmitModel::setStatus(Status status)
{
    if (m_status == status)
        return;
    m_status = status;
    emit statusChanged(m_status);
}

void QuickScanSubmitModel::setNote(const QString &note)
{
    if (m_note == note)
        return;
    m_note = note;
    emit noteChanged(m_note);
}

void QuickScanSubmitModel::setExportemail(const QString &exportemail)
{
    if (m_exportemail == exportemail)
        return;
    m_exportemail = exportemail;
    emit exportemailChanged(m_exportemail);
}

void QuickScanSubmitModel::setExportfilter(const QString &exportfilter)
{
    if (m_exportfilter == exportfilter)
        return;
    m_exportfilter = exportfilter;
    emit exportfilterChanged(m_exportfilter);
}

// ---- QuickScansTableModel ----

QuickScansTableModel::QuickScansTableModel(QObject *parent) : QAbstractTableModel(parent)
{
    // The names serve three purposes: role names, keys of the row maps and keys looked up in the
    // server's JSON. Renaming one therefore empties its column unless the server uses the new name
    // too. The numbers start at 257, just above Qt::UserRole, to stay clear of Qt's own roles.
    m_roles = {{257, "quickscan_id"}, {258, "location_id"}, {259, "note"},     {260, "tags"},
               {261, "products"},     {265, "created"},     {266, "createdby"}, {267, "modified"},
               {268, "modifiedby"},   {269, "status"}};
    m_network = NetworkAccess::create(this);
    connect(this, &QuickScansTableModel::resubmit, this, &QuickScansTableModel::reload);
}

int QuickScansTableModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent means a question about a cell's children, and a table has none.
    return parent.isValid() ? 0 : m_rows.size();
}

int QuickScansTableModel::columnCount(const QModelIndex &parent) const
{
    // One column per role, but data() looks only at row and role, so every column of a row gives
    // the same value for a given role.
    return parent.isValid() ? 0 : m_roles.size();
}

QVariant QuickScansTableModel::data(const QModelIndex &index, int role) const
{
    // Qt's built-in roles, such as the display role, are not in m_roles and yield an invalid
    // value.
    if (!index.isValid() || index.row() >= m_rows.size() || !m_roles.contains(role))
        return QVariant();
    return m_rows.at(index.row()).value(QString::fromLatin1(m_roles.value(role)));
}

QVariantMap QuickScansTableModel::get(int index) const
{
    // Gives an empty map for a row that does not exist, including the -1 QML views use for no
    // selection.
    if (index < 0 || index >= m_rows.size())
        return QVariantMap();
    return m_rows.at(index);
}

void QuickScansTableModel::load(int location_id)
{
    qDebug() << "QuickScansTableModel::load" << location_id;
    m_location_id = location_id;
    setStatus(Loading);
    // The old rows go before the request is sent, so the previous location's scans are not shown
    // while loading or after a failure.
    beginResetModel();
    m_rows.clear();
    endResetModel();

    QUrlQuery query;
    query.addQueryItem(QStringLiteral("location_id"), QString::number(location_id));
    // addQueryItem() expects text that is already encoded. Searching for a&b has to go out as
    // a%26b; unencoded, the ampersand would end the search value and start another parameter.
    if (!m_searchstring.isEmpty())
        query.addQueryItem(QStringLiteral("search"), QString::fromLatin1(QUrl::toPercentEncoding(m_searchstring)));
    // A limit or offset of 0 counts as not set and is left out of the query.
    if (m_limit != 0)
        query.addQueryItem(QStringLiteral("limit"), QString::number(m_limit));
    if (m_offset != 0)
        query.addQueryItem(QStringLiteral("offset"), QString::number(m_offset));
    QNetworkReply *reply = QuickScanApi::get(m_network, QuickScanApi::request(QStringLiteral("api/quickscans"), &query));
    QuickScanApi::setAttempt(reply, m_nextAttempt);
    m_nextAttempt = 0;
    connect(reply, &QNetworkReply::finished, this, &QuickScansTableModel::downloadFinished);
}

void QuickScansTableModel::downloadFinished()
{
    auto *reply = qobject_cast<QNetworkReply *>(sender());
    if (!reply)
        return;
    replyReceived(reply);
    reply->deleteLater();
}

// A time that cannot be parsed is passed through as it came, so the row shows the server's text
// instead of nothing.
static QVariant localTime(const QJsonValue &value)
{
    const QDateTime local = RavelClock::storedLocal(value.toString());
    return local.isValid() ? QVariant(local) : value.toVariant();
}

void QuickScansTableModel::replyReceived(QNetworkReply *reply)
{
    // No reason pointer is passed, as this model reports failures through its status alone.
    switch (QuickScanApi::inspect(reply, &m_nextAttempt)) {
    case QuickScanApi::Outcome::Resend:
        emit resubmit();
        return;
    case QuickScanApi::Outcome::Failed:
        m_nextAttempt = 0;
        setStatus(Error);
        return;
    case QuickScanApi::Outcome::Body:
        break;
    }
    beginResetModel();
    m_rows.clear();
    const QByteArray body = reply->readAll();
    const QJsonObject object = QJsonDocument::fromJson(body).object();
    if (object.value(QStringLiteral("result")).toString() == QLatin1String("success")) {
        const QJsonValue total = object.value(QStringLiteral("recordsTotal"));
        // Accepts only a JSON number: 25 gives 25, while the string "25" or a missing key gives 0.
        setRecordsTotal(total.isDouble() ? total.toInt() : 0);
        for (const QJsonValue &entry : object.value(QStringLiteral("data")).toArray()) {
            const QJsonObject scan = entry.toObject();
            QVariantMap row;
            // Takes just the known keys, so each row has an entry for every role. A key absent
            // from the answer becomes an invalid value, and extra keys are ignored.
            for (const QByteArray &name : m_roles) {
                const QString key = QString::fromLatin1(name);
                const QJsonValue v = scan.value(key);
                if (key == QLatin1String("created") || key == QLatin1String("modified"))
                    row.insert(key, localTime(v));
                else
                    row.insert(key, v.isUndefined() ? QVariant() : v.toVariant());
            }
            m_rows.append(row);
        }
    } else {
        qDebug() << "QuickScansTableModel reply:" << QuickScanApi::loggable(body);
    }
    endResetModel();
    // Ready means the server answered, whatever its result was; Error is kept for calls that
    // inspect() reports as failed.
    setStatus(Ready);
}

// A changed location fetches at once. The signal goes out first, so its handlers run before the
// request is built.
void QuickScansTableModel::setLocation_id(int location_id)
{
    if (m_location_id == location_id)
        return;
    m_location_id = location_id;
    emit location_idChanged(m_location_id);
    load(location_id);
}

void QuickScansTableModel::setStatus(Status status)
{
    if (m_status == status)
        return;
    m_status = status;
    emit statusChanged(m_status);
}

void QuickScansTableModel::setSearchstring(const QString &searchstring)
{
    if (m_searchstring == searchstring)
        return;
    m_searchstring = searchstring;
    emit searchstringChanged(m_searchstring);
    // A new search starts at the first page. With an offset of 50 kept from earlier paging, a
    // search with 3 hits would come back empty. The offset has to be cleared before reload()
    // builds the query.
    if (m_offset != 0) {
        m_offset = 0;
        emit offsetChanged(0);
    }
    reload();
}

// Only stores the value, as does setOffset(). A caller can change both and then fetch once,
// instead of sending a request for each.
void QuickScansTableModel::setLimit(int limit)
{
    if (m_limit == limit)
        return;
    m_limit = limit;
    emit limitChanged(m_limit);
}

void QuickScansTableModel::setOffset(int offset)
{
    if (m_offset == offset)
        return;
    m_offset = offset;
    emit offsetChanged(m_offset);
}

void QuickScansTableModel::setRecordsTotal(int recordsTotal)
{
    if (m_recordsTotal == recordsTotal)
        return;
    m_recordsTotal = recordsTotal;
    emit recordsTotalChanged(m_recordsTotal);
}

// ---- QuickScanModel ----

QuickScanModel::QuickScanModel(QObject *parent) : QObject(parent)
{
    // A child of this model and deleted with it. Replies refill this same object, so QML can hold
    // on to it across loads.
    m_products = new ProductQuantityTableModel(this);
    m_network = NetworkAccess::create(this);
    connect(this, &QuickScanModel::resubmit, this, &QuickScanModel::submit);
}

// With email set, this asks the server to mail the scan instead of fetching it, using the export
// address and filter held at that moment. Those two have to be set before the call.
void QuickScanModel::load(int quickscan_id, bool email)
{
    qDebug() << "QuickScanModel::load" << quickscan_id << email;
    m_quickscan_id = quickscan_id;
    setStatus(Loading);
    const QString path = QStringLiteral("api/quickscan/%1").arg(quickscan_id);
    QNetworkReply *reply = nullptr;
    if (email) {
        const QJsonObject body{{QStringLiteral("exportemail"), m_exportemail},
                               {QStringLiteral("exportfilter"), m_exportfilter}};
        reply = QuickScanApi::post(m_network, QuickScanApi::request(path + QStringLiteral("/email")), body);
    } else {
        reply = QuickScanApi::get(m_network, QuickScanApi::request(path));
    }
    QuickScanApi::setAttempt(reply, m_nextAttempt);
    // Records on the reply whether it belongs to a followed scan, in the same way as the attempt
    // number. Clearing the member below lets the next load by the user follow once again.
    reply->setProperty(QuickScanApi::kFollowedProperty, m_nextFollowed);
    m_nextAttempt = 0;
    m_nextFollowed = false;
    connect(reply, &QNetworkReply::finished, this, &QuickScanModel::downloadFinished);
}

void QuickScanModel::downloadFinished()
{
    auto *reply = qobject_cast<QNetworkReply *>(sender());
    if (!reply)
        return;
    replyReceived(reply);
    reply->deleteLater();
}

// Reads an id that the server sends as text: "42" gives 42, while the number 42, "4x" or a missing
// value gives 0.
static int decimalId(const QJsonValue &value)
{
    bool ok = false;
    const int id = value.isString() ? value.toString().toInt(&ok) : 0;
    return ok ? id : 0;
}

void QuickScanModel::replyReceived(QNetworkReply *reply)
{
    const bool followed = reply->property(QuickScanApi::kFollowedProperty).toBool();
    switch (QuickScanApi::inspect(reply, &m_nextAttempt)) {
    case QuickScanApi::Outcome::Resend:
        // The resend has to stay marked as followed, or a refused call in between would allow a
        // second hop.
        m_nextFollowed = followed;
        emit resubmit();
        return;
    case QuickScanApi::Outcome::Failed:
        m_nextAttempt = 0;
        setStatus(Error);
        return;
    case QuickScanApi::Outcome::Body:
        break;
    }
    const QByteArray body = reply->readAll();
    const QJsonObject object = QJsonDocument::fromJson(body).object();
    const bool success = object.value(QStringLiteral("result")).toString() == QLatin1String("success");
    // An email answer reports only success or failure and leaves the loaded scan as it is.
    if (QuickScanApi::isEmailReply(reply)) {
        if (success)
            emit emailSent();
        else
            emit emailFailed();
    } else if (success) {
        const QJsonObject data = object.value(QStringLiteral("data")).toObject();
        const int id = decimalId(data.value(QStringLiteral("quickscan_id")));
        bool following = false;
        // Say scan 7 was asked for and the reply names 9: the id becomes 9 and 9 is loaded, marked
        // as followed. If that reply names 7, the id changes back to 7 but nothing more is sent.
        if (id != m_quickscan_id) {
            m_quickscan_id = id;
            emit quickscan_idChanged(id);
            // The server named another scan: load it, but only once per load,
            // so two scans naming each other cannot keep the model busy.
            if (!followed) {
                // Has to be set before load(), which copies it onto the new reply and clears it.
                m_nextFollowed = true;
                load(id, false);
                following = true;
            } else {
                qDebug() << "QuickScanModel: reply names scan" << id << "again; not followed";
            }
        }
        const int location = decimalId(data.value(QStringLiteral("location_id")));
        if (location != m_location_id) {
            m_location_id = location;
            emit location_idChanged(location);
        }
        // Runs for the first reply too when another scan is being followed, so its products show
        // until the followed reply replaces them. A missing list arrives as an empty array.
        m_products->loadFromJson(data.value(QStringLiteral("products")).toArray());
        // The followed scan's reply settles the status.
        if (following)
            return;
    } else {
        qDebug() << "QuickScanModel reply:" << QuickScanApi::loggable(body);
    }
    setStatus(Ready);
}

// Assigning a new id loads that scan at once. The id the model already has is ignored, so fetching
// the same scan again takes a direct load().
void QuickScanModel::setQuickscan_id(int quickscan_id)
{
    if (m_quickscan_id == quickscan_id)
        return;
    m_quickscan_id = quickscan_id;
    emit quickscan_idChanged(m_quickscan_id);
    load(quickscan_id, false);
}

// Only stores and signals; unlike the list model's setter of the same name, it sends no request.
void QuickScanModel::setLocation_id(int location_id)
{
    if (m_location_id == location_id)
        return;
    m_location_id = location_id;
    emit location_idChanged(m_location_id);
}

void QuickScanModel::setStatus(Status status)
{
    if (m_status == status)
        return;
    m_status = status;
    emit statusChanged(m_status);
}

// Used solely by a load with email set; changing it sends nothing by itself.
void QuickScanModel::setExportemail(const QString &exportemail)
{
    if (m_exportemail == exportemail)
        return;
    m_exportemail = exportemail;
    emit exportemailChanged(m_exportemail);
}

void QuickScanModel::setExportfilter(const QString &exportfilter)
{
    if (m_exportfilter == exportfilter)
        return;
    m_exportfilter = exportfilter;
    emit exportfilterChanged(m_exportfilter);
}
