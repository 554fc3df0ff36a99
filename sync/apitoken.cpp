// The REST interface's access token (OAuth 2.0 password grant).

#include "sync/apitoken.h"

#include "app/core/settingsstore.h"

#include "app/core/credentialstore.h"
#include "app/core/logsafe.h"
#include "app/core/sessionstate.h"
#include "sync/networkaccess.h"

#include <QDebug>
#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <memory>

namespace {
// 30 seconds without data abort the request; the reply then finishes with an error, which also
// ends the event loop in update().
constexpr int kTokenTimeoutMs = 30000;
}

QString ApiToken::clientId()
{
    return SettingsStore::read(QStringLiteral("ravelapi/client_id")).toString();
}

QString ApiToken::clientSecret()
{
    return SettingsStore::read(QStringLiteral("ravelapi/client_secret")).toString();
}

// Blocks its caller in a nested event loop until the reply finishes. Other events, a logout among
// them, are handled meanwhile, so state read before the wait may be out of date after it.
bool ApiToken::update()
{
    qDebug() << "ApiToken::update() called";
    // Taken before any credentials are read, so that a session change from here on shows when the
    // answer arrives.
    const quint64 epoch = SessionState::epoch();
    SettingsStore settings;
    const QString base = settings.value(QStringLiteral("ravelurl")).toString();
    const QString user = settings.value(QStringLiteral("username")).toString();
    // The session's password: the credential store holds one only when the
    // user asked for it to be remembered.
    QString password = NetworkAccess::serverPassword();
    if (password.isEmpty())
        password = CredentialStore::read(QStringLiteral("password"));
    const QString clientId = ApiToken::clientId();
    const QString clientSecret = ApiToken::clientSecret();

    // The path is appended directly, so the ravelurl setting must end with a slash.
    QUrl url(base + QStringLiteral("api/oauth/token"));
    url.setUserName(clientId);
    url.setPassword(clientSecret);

    auto field = [](const char *name, const QString &value) {
        // Encoding the value keeps it in one field: a password a&b=c goes out as a%26b%3Dc. The
        // name is not encoded and must be plain.
        return QByteArray(name) + '=' + QUrl::toPercentEncoding(value);
    };
    // The scope is already encoded, with %20 for its space. Passed through field() it would become
    // %2520.
    const QByteArray body = field("grant_type", QStringLiteral("password")) + '&' + field("username", user) + '&'
                            + field("password", password) + '&' + QByteArray("scope=readonly%20write") + '&'
                            + field("client_id", clientId) + '&' + field("client_secret", clientSecret);

    // The URL carries the client secret as its password, hence the redacted form in the log.
    qDebug() << "Ravel API, attempting auth token aquisition => " << LogSafe::redacted(url);

    const std::unique_ptr<QNetworkAccessManager> network(NetworkAccess::create(nullptr));
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
    request.setTransferTimeout(kTokenTimeoutMs);
    QNetworkReply *reply = network->post(request, body);
    QEventLoop loop;
    // Connected before the check below: a reply that is already finished skips the loop, which
    // would otherwise wait for a signal that has passed.
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished())
        loop.exec();
    const QByteArray answer = reply->readAll();
    reply->deleteLater();
    // The user logged out meanwhile: their tokens are not kept.
    if (epoch != SessionState::epoch()) {
        qDebug() << "Ravel API: the session ended during the token request, its answer is dropped";
        return false;
    }

    // An empty or malformed answer parses to an empty object, so network errors and refusals both
    // end at the missing access_token below.
    const QJsonObject object = QJsonDocument::fromJson(answer).object();
    qDebug() << "RAVEL API jsonObject: " << LogSafe::redacted(object);
    if (!object.contains(QStringLiteral("access_token"))) {
        qDebug() << "Ravel API Error: " << LogSafe::redacted(answer);
        return false;
    }

    // The two tokens are credentials: they live in the credential store.
    CredentialStore::write(QStringLiteral("ravelapi/access_token"), object.value(QStringLiteral("access_token")).toString());
    CredentialStore::write(QStringLiteral("ravelapi/refresh_token"), object.value(QStringLiteral("refresh_token")).toString());
    const QJsonValue expires = object.value(QStringLiteral("expires_in"));
    // A lifetime that is absent or sent as text, such as "3600", is stored as 0.
    settings.setValue(QStringLiteral("ravelapi/expires_in"), expires.isDouble() ? expires.toInt() : 0);
    settings.setValue(QStringLiteral("ravelapi/scope"), object.value(QStringLiteral("scope")).toString());
    settings.setValue(QStringLiteral("ravelapi/token_type"), object.value(QStringLiteral("token_type")).toString());
    return true;
}

bool ApiToken::forget()
{
    // Both removals run before the results are combined; joined directly with && the refresh token
    // would stay whenever the first removal failed.
    const bool access = CredentialStore::remove(QStringLiteral("ravelapi/access_token"));
    const bool refresh = CredentialStore::remove(QStringLiteral("ravelapi/refresh_token"));
    return access && refresh;
}
