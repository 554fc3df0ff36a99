#include "mediaupload.h"
#include "app/settingsstore.h"

#include "app/mediapath.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QDirIterator>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace ProductMedia {

namespace {
QByteArray md5Of(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    QCryptographicHash hash(QCryptographicHash::Md5);
    hash.addData(&f);
    return hash.result();
}
} // namespace

QString findCachedCopy(const QString &localPath)
{
    const QFileInfo chosen(localPath);
    if (!chosen.exists())
        return QString();
    QByteArray chosenMd5;
    QString result;
    QDirIterator it(MediaPath::root(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo candidate = it.fileInfo();
        if (candidate.fileName() != chosen.fileName() || candidate.size() != chosen.size())
            continue;
        if (chosenMd5.isEmpty())
            chosenMd5 = md5Of(localPath);
        if (chosenMd5.isEmpty() || md5Of(path) != chosenMd5)
            continue;
        const QString ref = MediaPath::toReference(path);
        if (!ref.isEmpty())
            result = ref;
    }
    return result;
}

QString uploadName(const QString &fileName)
{
    if (fileName != QLatin1String("capture.png"))
        return fileName;
    const QString stamp = QDateTime::currentDateTime().toString(Qt::ISODate) + QStringLiteral("+quokkaridge");
    return QString::fromLatin1(QCryptographicHash::hash(stamp.toLocal8Bit(), QCryptographicHash::Md5).toHex())
        + QStringLiteral(".png");
}

QString contentType(const QString &name, bool ignoreCase)
{
    const QString n = ignoreCase ? name.toLower() : name;
    if (n.endsWith(QLatin1String(".jpg")))
        return QStringLiteral("image/jpeg");
    if (n.endsWith(QLatin1String(".png")))
        return QStringLiteral("image/png");
    return QString();
}

QString upload(QNetworkAccessManager *manager, const QString &address, const QString &folder,
               bool ignoreCaseOfType, const Progress &progress)
{
    SettingsStore settings;
    const QString target = settings.value(QStringLiteral("cacheurl")).toString() + folder;
    qDebug() << "testurl: " << target;
    const QString path = QUrl(address).toLocalFile();
    qDebug() << "imagepath:" << address;
    qDebug() << "url.toLocalFile():" << path;

    const QString inCache = MediaPath::toReference(path);
    if (!inCache.isEmpty()) {
        qDebug() << "this references an image in cache, skipping upload";
        return inCache;
    }
    qDebug() << "local file not located in cache";
    const QString copy = findCachedCopy(path);
    if (!copy.isEmpty()) {
        qDebug() << "a copy is already in cache, skipping upload";
        return copy;
    }
    if (path.isEmpty() || !QFileInfo::exists(path)) {
        qDebug() << "file doesnt exist aparently";
        return QString();
    }

    QFile *file = new QFile(path);
    QString name = QFileInfo(path).fileName();
    qDebug() << "preview_name:" << name;
    auto *multipart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    if (file->open(QIODevice::ReadOnly)) {
        qDebug() << "file opened okay: " << file->size();
        name = uploadName(name);
        if (name != QFileInfo(path).fileName())
            qDebug() << "preview_name:" << name;
        QHttpPart part;
        const QString type = contentType(name, ignoreCaseOfType);
        if (!type.isEmpty()) {
            qDebug() << (type == QLatin1String("image/jpeg") ? "file is jpg: " : "file is png: ") << file->size();
            part.setHeader(QNetworkRequest::ContentTypeHeader, type);
        }
        // The name goes into a header: no quotes or line breaks.
        QString quoted = name;
        for (const QChar c : {QLatin1Char('"'), QLatin1Char('\r'), QLatin1Char('\n')})
            quoted.replace(c, QLatin1Char('_'));
        part.setHeader(QNetworkRequest::ContentDispositionHeader,
                       QStringLiteral("form-data; name=\"%1\"; filename=\"%1\"").arg(quoted));
        part.setBodyDevice(file);
        file->setParent(multipart);
        multipart->append(part);
    } else {
        qDebug() << "couldn't open the file";
        delete file;
    }

    QNetworkRequest request((QUrl(target)));
    // A server that stops answering ends the wait as a failed upload.
    request.setTransferTimeout(120000);
    QNetworkReply *reply = manager->post(request, multipart);
    multipart->setParent(reply);
    if (progress)
        QObject::connect(reply, &QNetworkReply::uploadProgress, reply, [progress](qint64 sent, qint64 total) { progress(sent, total); });
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished())
        loop.exec();
    const QByteArray body = reply->readAll();
    reply->deleteLater();

    const QJsonObject object = QJsonDocument::fromJson(body).object();
    if (!object.contains(QLatin1String("success"))) {
        qDebug() << "upload failed, keeping the local address";
        return address;
    }
    const QString stored = object.value(QLatin1String("success")).toObject().value(QLatin1String("filename")).toString();
    // The reply names where the file lives in the media folder: a name that
    // would leave the folder is refused.
    const QString localCopy = MediaPath::resolve(stored);
    if (stored.isEmpty() || localCopy.isEmpty()) {
        qWarning() << "upload reply names no usable file, keeping the local address";
        return address;
    }
    qDebug() << "localpath: " << localCopy;
    if (QFileInfo::exists(localCopy)) {
        qDebug() << "already in cache: " << localCopy;
    } else {
        qDebug() << "not in cache, copying: " << path << " to " << localCopy;
        QDir().mkpath(QFileInfo(localCopy).absolutePath());
        QFile::copy(path, localCopy);
    }
    return stored;
}

} // namespace ProductMedia

namespace {
ProductImageUploader::Factory &factory()
{
    static ProductImageUploader::Factory f;
    return f;
}
} // namespace

ProductImageUploader::ProductImageUploader(QObject *parent)
    : QObject(parent)
{
}

QString ProductImageUploader::uploadFile(const QString &filepath)
{
    if (!filepath.startsWith(QLatin1String("file:/")))
        return filepath;
    if (!m_manager)
        m_manager = new QNetworkAccessManager(this);
    return ProductMedia::upload(m_manager, filepath, m_section + QStringLiteral("/"), false,
                                [this](qint64 sent, qint64 total) { emit uploadProgress(sent, total); });
}

void ProductImageUploader::setSection(const QString &section)
{
    m_section = section;
}

void ProductImageUploader::setFactory(const Factory &f)
{
    factory() = f;
}

ProductImageUploader *ProductImageUploader::create(QObject *parent)
{
    if (factory())
        return factory()(parent);
    return new ProductImageUploader(parent);
}
