#include "raveluploader.h"
#include "app/core/settingsstore.h"

#include "app/core/mediapath.h"
#include "app/core/sessionstate.h"
#include "sync/downloadmanager.h"
#include "sync/networkaccess.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

namespace {
int s_timeoutMs = NetworkWait::defaultTimeoutMs;

QString cacheUrl()
{
    SettingsStore settings;
    return settings.value(QStringLiteral("cacheurl")).toString();
}

// A base address followed by path segments, each percent-encoded.
QUrl withSegments(const QString &base, const QStringList &segments, bool trailingSlash)
{
    QByteArray encoded = QUrl(base).toEncoded();
    for (int i = 0; i < segments.size(); ++i) {
        if (i > 0)
            encoded += '/';
        encoded += QUrl::toPercentEncoding(segments.at(i));
    }
    if (trailingSlash)
        encoded += '/';
    return QUrl::fromEncoded(encoded, QUrl::StrictMode);
}

// The reply's JSON object, read once; the reply is released.
QJsonObject takeReplyObject(QNetworkReply *reply, QByteArray *body = nullptr)
{
    const QByteArray data = reply->readAll();
    if (body)
        *body = data;
    reply->deleteLater();
    return QJsonDocument::fromJson(data).object();
}

// The `filename` of a success answer; empty when there is none.
QString successName(const QJsonObject &answer)
{
    if (!answer.contains(QStringLiteral("success")))
        return QString();
    return answer.value(QStringLiteral("success")).toObject().value(QStringLiteral("filename")).toString();
}
} // namespace

RavelUploader::RavelUploader(QObject *parent)
    : QObject(parent)
    , m_manager(NetworkAccess::create(this))
{
}

void RavelUploader::setTimeoutMs(int ms) { s_timeoutMs = ms; }

void RavelUploader::setSection(QString section)
{
    if (m_section == section)
        return;
    m_section = section;
    emit sectionChanged(section);
}

void RavelUploader::setFilepath(QString filepath)
{
    if (m_filepath == filepath)
        return;
    m_filepath = filepath;
    emit filepathChanged(filepath);
}

void RavelUploader::getUploadProgress(qlonglong bytesSent, qlonglong bytesTotal)
{
    emit uploadProgress(bytesSent, bytesTotal);
}

QString RavelUploader::uploadName(const QString &fileName)
{
    if (fileName != QLatin1String("capture.png"))
        return fileName;
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss"))
                          + QStringLiteral("+quokkaridge");
    return QString::fromLatin1(QCryptographicHash::hash(stamp.toLocal8Bit(), QCryptographicHash::Md5).toHex())
           + QStringLiteral(".png");
}

QByteArray RavelUploader::quotedParameter(const QString &value)
{
    QByteArray out;
    const QByteArray utf8 = value.toUtf8();
    for (const char c : utf8) {
        if (c == '"')
            out += "%22";
        else if (c == '\r')
            out += "%0D";
        else if (c == '\n')
            out += "%0A";
        else
            out += c;
    }
    return out;
}

QString RavelUploader::uploadFile(QString address)
{
    m_failure.clear();
    if (!address.startsWith(QLatin1String("file:/")))
        return address;

    const QString path = QUrl(address).toLocalFile();
    const QFileInfo info(path);
    const qint64 size = info.size();
    const QString fileName = info.fileName();

    qDebug() << "opening file to work out hash";
    const QString localhash = DownloadManager::fileDigest(path);
    if (localhash.isEmpty())
        qDebug() << "unable to open file to work out hash";
    qDebug() << "localfilehash: " << localhash;

    const quint64 epoch = SessionState::epoch();
    const QString cacheurl = cacheUrl();
    QString existsBase = cacheurl;
    existsBase.replace(QLatin1String("/imagecache/"), QLatin1String("/fileexists/"));
    const QUrl existsUrl = withSegments(existsBase, {m_section, localhash, QString::number(size), fileName}, false);
    qDebug() << "Checking exists: " << existsUrl.toString();
    {
        QNetworkRequest request(existsUrl);
        QNetworkReply *reply = m_manager->get(request);
        connect(reply, &QNetworkReply::uploadProgress, this, &RavelUploader::getUploadProgress);
        NetworkWait::waitForReply(reply, s_timeoutMs);
        QByteArray body;
        const QJsonObject answer = takeReplyObject(reply, &body);
        qDebug() << "Checking exists response: " << body;
        const QString known = successName(answer);
        if (!known.isEmpty())
            return known;
    }
    // A logout during the check: nothing is sent for a session that ended.
    if (epoch != SessionState::epoch()) {
        qDebug() << "the session ended during the check, the file is not sent";
        m_failure = tr("The session ended before the file was sent");
        return address;
    }

    if (!info.exists()) {
        qDebug() << "file doesnt exist aparently";
        m_failure = tr("The file %1 is not there").arg(fileName);
        return QString();
    }

    const QUrl uploadUrl = withSegments(cacheurl, {m_section}, true);
    const QString reference = postFile(path, uploadUrl, false, s_timeoutMs);
    return reference.isEmpty() ? address : reference;
}

QString RavelUploader::contentType(const QString &uploadName, bool ignoreCase)
{
    const QString name = ignoreCase ? uploadName.toLower() : uploadName;
    if (name.endsWith(QLatin1String(".jpg")))
        return QStringLiteral("image/jpeg");
    if (name.endsWith(QLatin1String(".png")))
        return QStringLiteral("image/png");
    return QString();
}

QString RavelUploader::postFile(const QString &path, const QUrl &target, bool ignoreCaseOfType, int timeoutMs)
{
    m_failure.clear();
    const QString fileName = QFileInfo(path).fileName();
    qDebug() << "preview_name:" << fileName;
    const QString name = uploadName(fileName);
    if (name != fileName)
        qDebug() << "preview_name:" << name;
    qDebug() << "testurl: " << target.toString();

    auto *multiPart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    auto *file = new QFile(path, multiPart);
    if (file->open(QIODevice::ReadOnly)) {
        qDebug() << "file opened okay: " << file->size();
        QHttpPart part;
        part.setRawHeader("Content-Disposition", "form-data; name=\"" + quotedParameter(name) + "\"; filename=\""
                                                     + quotedParameter(name) + "\"");
        const QString type = contentType(name, ignoreCaseOfType);
        if (!type.isEmpty()) {
            part.setRawHeader("Content-Type", type.toLatin1());
            qDebug() << (type == QLatin1String("image/jpeg") ? "file is jpg: " : "file is png: ") << file->size();
        }
        part.setBodyDevice(file);
        multiPart->append(part);
    } else {
        qDebug() << "couldn't open the file";
    }

    QNetworkRequest request(target);
    // A server that stops answering ends the wait as a failed upload.
    request.setTransferTimeout(timeoutMs);
    QNetworkReply *reply = m_manager->post(request, multiPart);
    multiPart->setParent(reply);
    connect(reply, &QNetworkReply::uploadProgress, this, &RavelUploader::getUploadProgress);
    if (!reply->isFinished()) {
        QEventLoop loop;
        connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
    }
    const QNetworkReply::NetworkError error = reply->error();
    const QString errorText = reply->errorString();
    QByteArray body;
    const QJsonObject answer = takeReplyObject(reply, &body);
    const QString reference = successName(answer);
    if (reference.isEmpty()) {
        qDebug() << "Upload not accepted: " << body;
        // The server's own words first, else what the network said.
        m_failure = answer.value(QStringLiteral("errormsg")).toString();
        if (m_failure.isEmpty())
            m_failure = error != QNetworkReply::NoError ? errorText : tr("The server did not store the file");
        return QString();
    }

    const QString localpath = reference.startsWith(QLatin1String(MediaPath::scheme)) ? MediaPath::resolve(reference)
                                                                                       : QString();
    if (localpath.isEmpty()) {
        qDebug() << "no local copy, the reference leads outside the local media folder: " << reference;
        return reference;
    }
    qDebug() << "localpath: " << localpath;
    if (QFile::exists(localpath)) {
        qDebug() << "already in cache: " << localpath;
    } else {
        qDebug() << "not in cache, copying: " << path << " to " << localpath;
        QDir().mkpath(QFileInfo(localpath).absolutePath());
        if (!QFile::copy(path, localpath))
            qDebug() << "copy failed: " << localpath;
    }
    return reference;
}
