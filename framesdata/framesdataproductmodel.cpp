#include "framesdataproductmodel.h"

#include "app/settingsstore.h"

#include <QDateTime>
#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>
#include <QUrlQuery>

namespace {

QString g_apiAddress = QStringLiteral("http://api.framesdata.com");

// A JSON value as text: strings unchanged, numbers in shortest form,
// booleans as words, anything else empty.
QString anyValue(const QJsonValue &v)
{
    if (v.isString())
        return v.toString();
    if (v.isDouble())
        return QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
    if (v.isBool())
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return QString();
}

} // namespace

FramesDataProductModel::FramesDataProductModel(QObject *parent)
    : QObject(parent)
    , m_manager(new QNetworkAccessManager(this))
{
    connect(m_manager, &QNetworkAccessManager::finished, this, &FramesDataProductModel::replyReceived);
}

QString FramesDataProductModel::apiAddress()
{
    return g_apiAddress;
}

void FramesDataProductModel::setApiAddress(const QString &address)
{
    g_apiAddress = address;
}

QString FramesDataProductModel::getValue(const QString &name) const
{
    return m_values.value(name).toString();
}

void FramesDataProductModel::setSearchstring(QString searchstring)
{
    if (m_searchstring == searchstring)
        return;
    m_searchstring = searchstring;
    emit searchstringChanged(searchstring);
    if (!m_loading)
        search(searchstring);
}

void FramesDataProductModel::setLoading(bool loading)
{
    if (m_loading == loading)
        return;
    m_loading = loading;
    emit loadingChanged(loading);
}

void FramesDataProductModel::clear()
{
    m_values.clear();
    setLoading(false);
}

void FramesDataProductModel::search(QString searchstring)
{
    qDebug() << "FramesDataProductModel::search: " << searchstring;
    m_lastsearch = searchstring;
    if (searchstring.isEmpty()) {
        clear();
        return;
    }
    setLoading(true);
    const QString ticket = SettingsStore::read(QStringLiteral("framesdata/authtoken")).toString();
    QUrl url(g_apiAddress + QStringLiteral("/api/styleconfigurations"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("auth"), QString::fromLatin1(QUrl::toPercentEncoding(ticket)));
    query.addQueryItem(QStringLiteral("upc"), QString::fromLatin1(QUrl::toPercentEncoding(searchstring)));
    url.setQuery(query);
    qDebug() << "FramesDataProductModel::queryurl: " << g_apiAddress + QStringLiteral("/api/styleconfigurations?upc=") + searchstring;
    m_manager->get(QNetworkRequest(url));
    qDebug() << "FramesDataProductModel m_manager->get";
}

void FramesDataProductModel::replyReceived(QNetworkReply *reply)
{
    reply->deleteLater();
    qDebug() << "FramesDataProductModel Received Reply: " << QDateTime::currentDateTime().toString(QStringLiteral("yy-MM-dd hh:mm:ss"));
    if (reply->error() != QNetworkReply::NoError) {
        qDebug() << "Error occured (Network): Code " << reply->errorString();
        clear();
        if (m_searchstring.size() == 13)
            setSearchstring(m_searchstring.left(12));
        return;
    }
    const QString body = QString::fromUtf8(reply->readAll());
    qDebug() << "Reply Size: " << body.size();
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(body.toUtf8(), &error);
    const auto failed = [this](const char *why) {
        qDebug() << why;
        clear();
        if (m_lastsearch != m_searchstring)
            search(m_searchstring);
    };
    if (error.error != QJsonParseError::NoError)
        return failed("Error occured (JSON)");
    if (doc.isEmpty() || doc.isNull())
        return failed("Error occured: Server returned blank response");
    if (!doc.isObject() || !doc.object().contains(QStringLiteral("StyleConfigurations")))
        return failed("Error occured: Server returned response without result");
    const QJsonObject style = doc.object().value(QStringLiteral("StyleConfigurations")).toObject();
    const QJsonArray configurations = style.value(QStringLiteral("Configurations")).toArray();
    m_values.clear();
    for (const QJsonValue &c : configurations) {
        const QJsonObject configuration = c.toObject();
        for (auto it = style.begin(); it != style.end(); ++it) {
            if (it.key() != QLatin1String("Configurations"))
                m_values.insert(QStringLiteral("fds") + it.key(), anyValue(it.value()));
        }
        for (auto it = configuration.begin(); it != configuration.end(); ++it)
            m_values.insert(QStringLiteral("fdc") + it.key(), anyValue(it.value()));
    }
    setLoading(false);
    emit loadingComplete();
    if (m_lastsearch != m_searchstring)
        search(m_searchstring);
}
