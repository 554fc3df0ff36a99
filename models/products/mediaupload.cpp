/*
 * Turns a local image address into a media reference, posting the file only when the media folder
 * holds no equal copy. The checks in upload run from cheap to costly: the path itself, then a
 * search by name, size and MD5, then the network. A caller tells the outcomes apart by the
 * returned text: a reference, the empty text for a missing file, or the unchanged address after a
 * failed post.
 */
#include "mediaupload.h"
#include "app/core/settingsstore.h"

#include "app/core/mediapath.h"
#include "sync/raveluploader.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

namespace ProductMedia {

namespace {
// Time without progress after which an upload counts as failed.
const int kUploadTimeoutMs = 120000;

// Streams the open file through the hash, so a large image is not held in memory as a whole. An
// empty result means the file could not be opened and must not count as a match.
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
        // Name and size are compared first, so that only candidates agreeing on both cost a hash.
        if (candidate.fileName() != chosen.fileName() || candidate.size() != chosen.size())
            continue;
        // Computed at the first candidate and reused for later ones.
        if (chosenMd5.isEmpty())
            chosenMd5 = md5Of(localPath);
        if (chosenMd5.isEmpty() || md5Of(path) != chosenMd5)
            continue;
        const QString ref = MediaPath::toReference(path);
        // The search goes on after a match, so among several equal copies the last one visited is
        // returned.
        if (!ref.isEmpty())
            result = ref;
    }
    return result;
}

QString upload(const QString &address, const QString &folder, bool ignoreCaseOfType, const Progress &progress,
               QString *failure)
{
    if (failure)
        failure->clear();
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
        if (failure)
            *failure = QObject::tr("The file %1 is not there").arg(QFileInfo(path).fileName());
        return QString();
    }

    RavelUploader uploader;
    // With the uploader as context object, the connection ends with it when this function returns.
    if (progress)
        QObject::connect(&uploader, &RavelUploader::uploadProgress, &uploader, [progress](qint64 sent, qint64 total) { progress(sent, total); });
    const QString stored = uploader.postFile(path, QUrl(target), ignoreCaseOfType, kUploadTimeoutMs);
    // The reply names where the file lives in the media folder: a name that
    // would leave the folder is refused.
    if (stored.isEmpty() || MediaPath::resolve(stored).isEmpty()) {
        qDebug() << "upload failed, keeping the local address";
        if (failure)
            *failure = stored.isEmpty() ? uploader.failure()
                                        : QObject::tr("The server named a place outside the media folder");
        return address;
    }
    return stored;
}

} // namespace ProductMedia
