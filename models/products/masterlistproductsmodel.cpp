#include "masterlistproductsmodel.h"
#include "app/core/settingsstore.h"

#include "app/ravelhelper.h"
#include "sync/networkaccess.h"

#include <QDateTime>
#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

namespace {
const char *kFields[] = {"sku", "manufacturer", "brand", "category", "title", "image", "imagesmall"};

bool isWebAddress(const QUrl &url)
{
    return url.isValid() && !url.host().isEmpty()
        && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"));
}
}

MasterListProductsModel::MasterListProductsModel(QObject *parent)
    : QAbstractTableModel(parent)
{
    int role = Qt::UserRole + 1;
    for (const char *f : kFields)
        m_roles.insert(role++, QByteArray(f));
    m_manager = NetworkAccess::create(this);
    connect(m_manager, &QNetworkAccessManager::finished, this, &MasterListProductsModel::replyReceived);
}

int MasterListProductsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows.size();
}

int MasterListProductsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_roles.size();
}

QVariant MasterListProductsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_rows.size() || !m_roles.contains(role))
        return QVariant();
    return m_rows.at(index.row()).value(QString::fromLatin1(m_roles.value(role)));
}

QHash<int, QByteArray> MasterListProductsModel::roleNames() const
{
    return m_roles;
}

QString MasterListProductsModel::host()
{
    QString host = SettingsStore::read(QStringLiteral("masterlist/host")).toString().trimmed();
    if (!host.endsWith(QLatin1Char('/')))
        host += QLatin1Char('/');
    return isWebAddress(QUrl(host)) ? host : QString();
}

QUrl MasterListProductsModel::pageUrl(const QString &keyword)
{
    const QString base = host();
    if (base.isEmpty())
        return QUrl();
    QUrl url(base + QStringLiteral("catalogaccess.php"));
    // Fully encoded so that "&", "#", "+" and blanks arrive as typed.
    url.setQuery(QStringLiteral("searchstring=") + QString::fromLatin1(QUrl::toPercentEncoding(keyword)));
    return url;
}

void MasterListProductsModel::setSearchstring(QString searchstring)
{
    qDebug() << "MasterListProductsModel::setSearchstring" << searchstring;
    if (m_searchstring == searchstring)
        return;
    m_searchstring = searchstring;
    emit searchstringChanged(m_searchstring);
    if (!m_outstanding)
        search(searchstring);
}

void MasterListProductsModel::search(QString searchstring)
{
    qDebug() << "MasterListProductsModel::search" << searchstring;
    beginResetModel();
    m_rows.clear();
    endResetModel();
    const QUrl url = pageUrl(searchstring);
    if (url.isEmpty()) {
        qWarning() << "MasterListProductsModel::search: the master-list host is not an http(s) address";
        return;
    }
    m_outstanding = true;
    qDebug() << "MasterListProductsModel::search address" << url.toString();
    m_manager->get(QNetworkRequest(url));
}

void MasterListProductsModel::replyReceived(QNetworkReply *reply)
{
    reply->deleteLater();
    qDebug() << "MasterListProductsModel::replyReceived" << QDateTime::currentDateTime().toString(QStringLiteral("yy-MM-dd hh:mm:ss"));
    if (reply->error() != QNetworkReply::NoError) {
        qDebug() << "Error occured (Network): Code " << reply->errorString();
        qDebug() << "Reply: " << reply->readAll();
        m_outstanding = false;
        return;
    }
    const QString body = QString::fromUtf8(reply->readAll());
    qDebug() << "Reply Size: " << body.size();
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(body.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError) {
        qDebug() << "Error occured (JSON): Code " << error.errorString();
        m_outstanding = false;
        return;
    }
    if (doc.isNull() || doc.isEmpty()) {
        qDebug() << "Error occured: Server returned blank response";
        m_outstanding = false;
        return;
    }
    if (!doc.isObject() || !doc.object().contains(QStringLiteral("results"))) {
        qDebug() << "Error occured: Server returned response without result";
        m_outstanding = false;
        return;
    }
    beginResetModel();
    const QJsonArray results = doc.object().value(QStringLiteral("results")).toArray();
    for (const QJsonValue &value : results) {
        const QJsonObject o = value.toObject();
        QMap<QString, QString> row;
        for (const char *f : {"sku", "manufacturer", "brand", "category", "title"})
            row.insert(QLatin1String(f), o.value(QLatin1String(f)).isString() ? o.value(QLatin1String(f)).toString() : QString());
        // Only web addresses are taken from the reply.
        const QString image = o.value(QStringLiteral("image")).isString() ? o.value(QStringLiteral("image")).toString() : QString();
        if (isWebAddress(QUrl(image, QUrl::StrictMode))) {
            row.insert(QStringLiteral("image"), RavelHelper::getImage(image).toString());
            row.insert(QStringLiteral("imagesmall"), RavelHelper::getImageSmall(image).toString());
        } else {
            if (!image.isEmpty())
                qDebug() << "MasterListProductsModel: image address ignored" << image.left(64);
            row.insert(QStringLiteral("image"), QString());
            row.insert(QStringLiteral("imagesmall"), QString());
        }
        m_rows << row;
    }
    endResetModel();
    m_outstanding = false;
}

QString MasterListProductsModel::getData(int row, QString field)
{
    QString value;
    if (row >= 0 && row < m_rows.size())
        value = m_rows.at(row).value(field);
    qDebug() << "MasterListProductsModel::getData" << row << field << value;
    return value;
}
