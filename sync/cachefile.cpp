/*
 * Turns a media reference into a local path, downloads the matching server file and stores it
 * there. The constructor starts the request and fileDownloaded() completes it. downloadEnd()
 * carries no result, so after a failure a caller finds either no file at localPath() or the
 * earlier one.
 */
#include "cachefile.h"
#include "app/core/settingsstore.h"

#include "app/core/mediapath.h"
#include "sync/networkaccess.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QTimer>

CacheFile::CacheFile(QString url, QObject *parent)
    : QObject(parent)
    , m_manager(NetworkAccess::create(this))
{
    qDebug() << "downloading url: " << url;
    const QString scheme = QLatin1String(MediaPath::scheme);
    if (url.startsWith(scheme))
        m_localPath = MediaPath::resolve(url);

    // Empty for a reference without the scheme or one that resolve() gives no path for; no request
    // is made and serverPath() stays empty.
    if (m_localPath.isEmpty()) {
        if (url.startsWith(scheme))
            qDebug() << "CacheFile: the reference leads outside the local media folder: " << url;
        // Nothing to fetch; tell a caller that connects after construction too.
        QTimer::singleShot(0, this, &CacheFile::downloadEnd);
        return;
    }

    SettingsStore settings;
    m_serverPath = settings.value(QStringLiteral("cacheurl")).toString() + url.mid(scheme.size());
    qDebug() << "localpath: " << m_localPath;
    qDebug() << "serverpath: " << m_serverPath;

    QNetworkRequest request{QUrl(m_serverPath)};
    request.setTransferTimeout(NetworkWait::defaultTimeoutMs);
    m_reply = m_manager->get(request);
    connect(m_reply, &QNetworkReply::finished, this, &CacheFile::fileDownloaded);
}

void CacheFile::fileDownloaded()
{
    QNetworkReply *reply = m_reply;
    // Cleared first, so another call of this public slot returns below without a second
    // downloadEnd().
    m_reply = nullptr;
    if (!reply)
        return;
    QDir().mkpath(QFileInfo(m_localPath).absolutePath());
    const QByteArray body = reply->readAll();
    qDebug() << "Writing file: " << m_localPath;
    qDebug() << "File Length: " << body.size();

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // A reply without an HTTP status passes; a 302 or 404 does not, so its body never replaces the
    // file.
    const bool httpOk = !status.isValid() || (status.toInt() >= 200 && status.toInt() < 300);
    if (reply->error() == QNetworkReply::NoError && httpOk) {
        // QSaveFile writes to a temporary file and replaces the target only on commit, so a broken
        // write leaves the earlier file whole.
        QSaveFile file(m_localPath);
        if (file.open(QIODevice::WriteOnly)) {
            file.write(body);
            if (!file.commit())
                qDebug() << "CacheFile: could not write " << m_localPath << file.errorString();
        } else {
            qDebug() << "CacheFile: could not open " << m_localPath << file.errorString();
        }
    } else {
        qDebug() << "CacheFile: download failed: " << reply->errorString();
    }
    reply->deleteLater();
    emit downloadEnd();
}
