/*
 * Posts the user name and password as JSON to the address in the settings and waits for the reply
 * in a nested event loop, so submit() returns after the outcome while other events are still
 * handled. The reply's text decides: one exact word grants access and stores the credentials, and
 * other text becomes the error message.
 */
#include "loginform.h"
#include "app/core/settingsstore.h"

#include "app/core/credentialstore.h"
#include "sync/networkaccess.h"

#include <QDebug>
#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace {
// Shared by all forms; a change during a wait does not affect that wait.
int g_timeoutMs = 30000;
}

LoginForm::LoginForm(QObject *parent)
    : QObject(parent)
{
}

QString LoginForm::urlKey()
{
    return QStringLiteral("loginform/url");
}

QString LoginForm::defaultUrl()
{
    return SettingsStore::defaultValue(urlKey()).toString();
}

int LoginForm::timeoutMs()
{
    return g_timeoutMs;
}

void LoginForm::setTimeoutMs(int ms)
{
    g_timeoutMs = ms;
}

void LoginForm::submit()
{
    qDebug() << "Submitting form" << m_username;

    SettingsStore settings;
    const QUrl url(settings.value(urlKey()).toString());

    auto *network = NetworkAccess::create(this);
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    QJsonObject body{{QStringLiteral("username"), m_username}, {QStringLiteral("password"), m_password}};
    const QByteArray data = QJsonDocument(body).toJson(QJsonDocument::Indented);
    QNetworkReply *reply = network->post(request, data);

    // The request's bytes are already built, so this takes the password out of the log line alone.
    body.remove(QStringLiteral("password"));
    qDebug() << "Sending=>" << QJsonDocument(body).toJson(QJsonDocument::Indented);

    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    // Reply or timeout, whichever comes first, ends the loop; isFinished() then tells which it
    // was.
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    timer.start(g_timeoutMs);
    loop.exec();

    QString text;
    bool failed = false;
    if (!reply->isFinished()) {
        reply->abort();
        text = tr("The login server did not answer in time.");
        failed = true;
    } else if (reply->error() != QNetworkReply::NoError && reply->bytesAvailable() == 0) {
        // For an error without a body. One with a body goes on to the last branch, so the server's
        // own words are shown.
        text = tr("Unable to reach the login server: %1").arg(reply->errorString());
        failed = true;
    } else {
        text = QString::fromUtf8(reply->readAll());
    }
    reply->deleteLater();
    network->deleteLater();
    qDebug() << text;

    // Case and spaces count: "allow" is treated as an error message.
    if (!failed && text == QLatin1String("Allow")) {
        qDebug() << "somehow trigger next page";
        m_errormsg.clear();
        emit errormsgChanged();
        emit allowAccess();
        settings.setValue(QStringLiteral("username"), m_username);
        CredentialStore::write(QStringLiteral("password"), m_password);
        return;
    }
    qDebug() << "change error message";
    m_errormsg = text;
    emit errormsgChanged();
}
