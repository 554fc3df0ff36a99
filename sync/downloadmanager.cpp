/*
 * Mirrors the media files named in a server list into the local media folder, one download at a
 * time. The list is fetched, compared with the local copies on a worker thread, and the missing or
 * differing entries are fed into a queue in short slices. Each download is streamed to disk under
 * a byte limit and hashed on the way; its end decides whether the file stays and starts the next
 * one. The current reply, its output file and its limit, digest and failure reason form one set of
 * state that is renewed for each download. Uploads run beside the queue but share its byte
 * counters, speed text and clock.
 */
#include "downloadmanager.h"
#include "app/core/settingsstore.h"

#include "app/core/transferspeed.h"

#include "app/core/mediapath.h"
#include "sync/networkaccess.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

namespace {
// Both settings belong to the process, not to one manager; a changed value applies to requests
// started afterwards.
int s_timeoutMs = NetworkWait::defaultTimeoutMs;
qint64 s_unlistedCap = DownloadManager::unlistedCap;
// What one read takes from a download, and what the reply may hold unread.
constexpr qint64 readChunk = 256 * 1024;

QString storedValue(const char *key)
{
    return SettingsStore::read(QLatin1String(key)).toString();
}

// The local copy of a download address: its path below the user's media
// address, decoded (the name the list gives it), inside the local media
// folder; empty when it has none.
QString localPathForUrl(const QUrl &url, const QString &cacheurl)
{
    // The prefix is compared as text, so the stored address has to be spelled the way QUrl prints
    // it. What follows the prefix is decoded once: "a%20b.jpg" becomes "a b.jpg", and
    // "a%2520b.jpg" becomes "a%20b.jpg".
    const QString text = url.toString();
    if (cacheurl.isEmpty() || !text.startsWith(cacheurl))
        return QString();
    // The text keeps the escapes that decoding would make ambiguous ("%25").
    return MediaPath::resolve(QUrl::fromPercentEncoding(text.mid(cacheurl.size()).toUtf8()));
}

QString localPathForUrl(const QUrl &url)
{
    return localPathForUrl(url, storedValue("cacheurl"));
}

bool isHttpSuccess(QNetworkReply *reply)
{
    // A reply without a status code, as from a scheme other than HTTP, counts as success; its
    // error() has to tell of a failure. Of the codes, 204 passes and 304 does not.
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        return true;
    const int code = status.toInt();
    return code >= 200 && code < 300;
}
} // namespace

DownloadManager::DownloadManager(QObject *parent)
    : QObject(parent)
    , m_manager(NetworkAccess::create(this))
    , m_listManager(NetworkAccess::create(this))
{
    // With this object as context the result is taken over in its own thread, so the queue and the
    // properties are never touched by the worker.
    connect(&m_listWatcher, &QFutureWatcher<QVector<Listed>>::finished, this, [this] {
        m_listed = m_listWatcher.result();
        m_listedNext = 0;
        takeListedSlice();
    });
}

DownloadManager::~DownloadManager()
{
    // The signals are cut before abort(), which would otherwise emit finished into
    // downloadFinished and start the next download during destruction.
    if (m_current) {
        m_current->disconnect(this);
        m_current->abort();
    }
    delete m_output;
    // A running list check cannot be cancelled; waiting for it ensures that no worker still hashes
    // or removes media files once the manager is gone.
    m_listWatcher.waitForFinished();
}

void DownloadManager::setTimeoutMs(int ms) { s_timeoutMs = ms; }

void DownloadManager::setUnlistedCap(qint64 bytes) { s_unlistedCap = bytes; }

QString DownloadManager::shortName(const QString &localPath)
{
    // For "/m/products/source/a.jpg" the last "/source/" is found at 11, the slash before it at 2,
    // so the name is cut from 3 as "products/source/a.jpg" and shortened to "products/a.jpg".
    // Without such a folder the bare file name is used.
    const int source = localPath.lastIndexOf(QLatin1String("/source/"));
    if (source < 0)
        return QFileInfo(localPath).fileName();
    // The search must not begin at -1, which Qt takes as the last character; a path that begins
    // with "/source/" is therefore kept from 0.
    const int start = source > 0 ? localPath.lastIndexOf(QLatin1Char('/'), source - 1) + 1 : 0;
    QString name = localPath.mid(start);
    name.replace(QLatin1String("/source/"), QLatin1String("/"));
    return name;
}

QString DownloadManager::fileDigest(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    // The file is hashed as a stream, not loaded whole. An empty file still has a digest of 32
    // digits, so an empty result means that opening or reading failed.
    QCryptographicHash hash(QCryptographicHash::Md5);
    if (!hash.addData(&file))
        return QString();
    return QString::fromLatin1(hash.result().toHex());
}

void DownloadManager::clearLocalCopies()
{
    QDir(MediaPath::root()).removeRecursively();
}

// ---- the run ----

void DownloadManager::getAll()
{
    // From the hand-over to the worker until the last slice is queued, a second call is turned
    // away, as both would use the same m_listed and m_listedNext.
    if (m_takingList) {
        qDebug() << "getAll: the file list is being taken in already";
        return;
    }
    setFilesReceived(0);
    setFilesTotal(0);
    setQueueReceived(0);
    setQueueTotal(0);
    m_finishedBytes = 0;

    const QString cacheurl = storedValue("cacheurl");
    qDebug() << "getAll url: " << cacheurl;

    // The body stays empty when no address is stored or the request fails. It still goes through
    // the worker, so that takeListedSlice ends the run in the usual way.
    QByteArray body;
    if (!cacheurl.isEmpty()) {
        QNetworkRequest request{QUrl(cacheurl)};
        QNetworkReply *reply = m_listManager->get(request);
        NetworkWait::waitForReply(reply, s_timeoutMs);
        if (reply->error() == QNetworkReply::NoError && isHttpSuccess(reply))
            body = reply->readAll();
        else
            qDebug() << "getAll: the file list could not be fetched: " << reply->errorString();
        reply->deleteLater();
    }
    // The list is read and the local copies checked off the interface
    // thread; the queue takes the result in slices.
    m_takingList = true;
    // The lambda holds its own copies of both values and readList is static, so the worker uses no
    // member of the manager.
    m_listWatcher.setFuture(QtConcurrent::run([body, cacheurl] { return readList(body, cacheurl); }));
}

QVector<DownloadManager::Listed> DownloadManager::readList(const QByteArray &body, const QString &cacheurl)
{
    QVector<Listed> listed;
    // An empty or malformed body gives an empty object and thus an empty list, not an error.
    const QJsonObject list = QJsonDocument::fromJson(body).object();
    for (auto it = list.constBegin(); it != list.constEnd(); ++it) {
        const QString name = it.key();
        const QJsonObject entry = it.value().toObject();
        const QString fileurl = entry.value(QStringLiteral("url")).toString();
        // JSON numbers are read as doubles, exact for whole numbers up to 2^53. A missing size, or
        // one given as a string, becomes 0, which is later treated as unknown.
        const qint64 filesize = qint64(entry.value(QStringLiteral("filesize")).toDouble());
        const QString filehash = entry.value(QStringLiteral("filehash")).toString();
        qDebug() << "filename: " << name;
        qDebug() << "fileurl: " << fileurl;
        qDebug() << "filesize: " << filesize;
        qDebug() << "filehash: " << filehash;

        const QString localpath = name.startsWith(QLatin1String(MediaPath::scheme)) ? MediaPath::resolve(name) : QString();
        qDebug() << "localpath: " << localpath;
        if (localpath.isEmpty()) {
            qDebug() << "skipped, names no file in the local media folder: " << name;
            continue;
        }
        // The download is stored under the path derived from its address, not from the entry's
        // name, so the address has to resolve inside the folder as well.
        const QUrl url(fileurl);
        if (localPathForUrl(url, cacheurl).isEmpty()) {
            qDebug() << "skipped, its address leads outside the local media folder: " << fileurl;
            continue;
        }

        const QFileInfo info(localpath);
        if (info.exists()) {
            qDebug() << "already in cache: " << localpath;
            // The size is compared first because it costs no reading; only a copy of the right
            // length is hashed.
            if (info.size() == filesize) {
                const QString localhash = fileDigest(localpath);
                qDebug() << "localhash==filehash: " << localhash << filehash;
                if (!localhash.isEmpty() && localhash == filehash)
                    continue;
            }
            // The differing copy goes before its replacement is fetched, so a failed download
            // leaves no file here rather than an outdated one.
            QFile::remove(localpath);
        }

        qDebug() << "not in cache (or corrupted), copying: " << fileurl;
        listed.append(Listed{url, filehash, filesize});
    }
    return listed;
}

void DownloadManager::takeListedSlice()
{
    // A slice at a time, so that the window keeps drawing.
    QElapsedTimer slice;
    slice.start();
    while (m_listedNext < m_listed.size()) {
        // The position lives in a member, so the next slice continues where this one stopped.
        // Downloads may already start between two slices.
        const Listed &entry = m_listed.at(m_listedNext++);
        // The key is the address as toString() prints it; startNextDownload looks it up in the
        // same form, and another form would miss the digest and the limit.
        m_expectedHash.insert(entry.url.toString(), entry.hash);
        if (entry.size > 0)
            m_expectedSize.insert(entry.url.toString(), entry.size);
        enqueue(entry.url);
        setFilesTotal(m_filesTotal + 1);
        if (entry.size != 0)
            setQueueTotal(m_queueTotal + entry.size);
        // After 20 ms the rest is left to a fresh event loop turn. The second condition avoids a
        // turn with nothing to do when the last entry has just been taken.
        if (slice.elapsed() >= 20 && m_listedNext < m_listed.size()) {
            QTimer::singleShot(0, this, &DownloadManager::takeListedSlice);
            return;
        }
    }
    m_listed.clear();
    m_listedNext = 0;
    m_takingList = false;
    // Nothing was queued by this list, so no download of it will end and report the finish; it is
    // reported here.
    if (m_filesTotal == 0)
        emit finished();
    else
        scheduleNext(); // a queue that ran empty meanwhile ends now
}

void DownloadManager::getUrl(QUrl url)
{
    // An address added this way has a digest and a size only if a list named it before. Otherwise
    // its content is not compared and the cap for unlisted files applies. It does not raise
    // filesTotal.
    qDebug() << "Download URL: " << url.toString();
    enqueue(url);
}

void DownloadManager::enqueue(const QUrl &url)
{
    // Starting before the address is queued works because scheduleNext only posts the start, which
    // runs after this method has returned. A queue with entries already has a start posted or a
    // download running.
    if (m_queue.isEmpty())
        scheduleNext();
    m_queue.enqueue(url);
    emit downloadQueueChanged();
    ++m_totalCount;
}

void DownloadManager::scheduleNext()
{
    // A running download starts the next one itself when it ends.
    if (m_current || m_nextScheduled)
        return;
    // The flag keeps it to one posted start, however many addresses are added before the event
    // loop runs.
    m_nextScheduled = true;
    QTimer::singleShot(0, this, &DownloadManager::startNextDownload);
}

void DownloadManager::startNextDownload()
{
    m_nextScheduled = false;
    // This is also a public slot, so it may be called while a download runs; a second one would
    // overwrite m_current and m_output.
    if (m_current)
        return;

    // Addresses that cannot be saved are dropped in turn until one download starts or the queue is
    // empty.
    for (;;) {
        if (m_queue.isEmpty() && m_takingList)
            return; // more comes: the list's last slice starts the queue again
        if (m_queue.isEmpty()) {
            qDebug("%d/%d files downloaded successfully\n", m_downloadedCount, m_totalCount);
            // Emitted before the counters are reset, so directly connected receivers still read
            // the totals of the run.
            emit finished();
            setFilesReceived(0);
            setFilesTotal(0);
            setQueueReceived(0);
            setQueueTotal(0);
            setCurrentFile(QString());
            return;
        }

        const QUrl url = m_queue.dequeue();
        // The media address is read from the settings again here, so an entry queued under an
        // earlier one is skipped if it no longer matches.
        const QString localpath = localPathForUrl(url);
        if (localpath.isEmpty()) {
            qDebug("Problem opening save file '%s' for download '%s': %s\n", "", url.toEncoded().constData(),
                   "the address is not below the media address");
            continue;
        }
        QDir().mkpath(QFileInfo(localpath).absolutePath());

        auto *output = new QFile(localpath);
        // The file is written at its final place and an existing one is emptied at once, which is
        // why downloadFinished has to remove it after a failure.
        if (!output->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            qDebug("Problem opening save file '%s' for download '%s': %s\n", qPrintable(localpath),
                   url.toEncoded().constData(), qPrintable(output->errorString()));
            delete output;
            continue;
        }
        m_output = output;
        // An address without an entry yields an empty digest, which switches the comparison off,
        // and size 0, which selects the cap below.
        m_currentHash = m_expectedHash.value(url.toString());
        m_currentLimit = m_expectedSize.value(url.toString());
        if (m_currentLimit <= 0)
            m_currentLimit = s_unlistedCap;
        m_currentWritten = 0;
        m_digest.reset();
        m_currentFailure.clear();

        QNetworkRequest request(url);
        request.setTransferTimeout(s_timeoutMs);
        m_current = m_manager->get(request);
        // The reply stops taking in more once this much is unread, so a large file does not pile
        // up in memory; downloadReadyRead makes room again.
        m_current->setReadBufferSize(readChunk);
        connect(m_current, &QNetworkReply::downloadProgress, this, &DownloadManager::downloadProgress);
        connect(m_current, &QNetworkReply::finished, this, &DownloadManager::downloadFinished);
        connect(m_current, &QNetworkReply::readyRead, this, &DownloadManager::downloadReadyRead);
        qDebug("Downloading %s...\n", url.toEncoded().constData());

        // Counts downloads as they start, failed ones included, so it reads as the number of the
        // file now being fetched.
        setFilesReceived(m_filesReceived + 1);
        setCurrentFile(shortName(localpath));
        m_clock.restart();
        return;
    }
}

void DownloadManager::downloadReadyRead()
{
    qDebug() << "downloadReadyRead";
    if (m_current && m_output && !takeArrived(m_current))
        stopCurrent(QStringLiteral("the file is larger than the %1 bytes it may have").arg(m_currentLimit));
}

bool DownloadManager::takeArrived(QNetworkReply *reply)
{
    char buffer[64 * 1024];
    for (;;) {
        const qint64 n = reply->read(buffer, sizeof buffer);
        if (n <= 0)
            return true;
        // The limit is tested before writing. With a limit of 100000, a first read of 65536 leaves
        // 34464: a second read of exactly that size is stored, one of 34465 is refused whole.
        // Subtracting also avoids an overflow in the sum.
        if (n > m_currentLimit - m_currentWritten)
            return false;
        m_output->write(buffer, n);
        // The digest is fed with the same bytes as the file, so the finished download need not be
        // read again.
        m_digest.addData(buffer, int(n));
        m_currentWritten += n;
    }
}

void DownloadManager::stopCurrent(const QString &why)
{
    // The reply ends here: its finished signal comes from abort().
    if (m_currentFailure.isEmpty())
        m_currentFailure = why;
    if (m_current)
        m_current->abort();
}

void DownloadManager::downloadProgress(qlonglong bytesReceived, qlonglong bytesTotal)
{
    // An announced length above the limit ends the download early. An unknown length arrives as -1
    // and passes; takeArrived then does the counting.
    if (m_current && bytesTotal > m_currentLimit) {
        stopCurrent(QStringLiteral("the file is larger than the %1 bytes it may have").arg(m_currentLimit));
        // The abort may already have led to the next download, so the figures of the old one must
        // not be published any more.
        return;
    }
    setBytesReceived(bytesReceived);
    setBytesTotal(bytesTotal);
    // With 300 bytes in ended files and 50 of the current one, the queue shows 350.
    setQueueReceived(m_finishedBytes + bytesReceived);
    setDownloadSpeed(transferSpeedText(bytesReceived, m_clock.isValid() ? m_clock.elapsed() : 0));
}

void DownloadManager::downloadFinished()
{
    qDebug() << "downloadFinished";
    QNetworkReply *reply = m_current;
    if (!reply)
        return;
    // Cleared first, because startNextDownload at the end returns at once while a current download
    // is set.
    m_current = nullptr;

    qint64 written = 0;
    QString path;
    if (m_output) {
        // Bytes that came with the end of the transfer may still be unread. They are stored under
        // the same limit, and before the digest is evaluated.
        if (m_currentFailure.isEmpty() && reply->error() == QNetworkReply::NoError && !takeArrived(reply))
            m_currentFailure = QStringLiteral("the file is larger than the %1 bytes it may have").arg(m_currentLimit);
        written = m_output->size();
        path = m_output->fileName();
        m_output->close();
    }

    // The order matters: a stop of our own also shows as a network error, so its reason is looked
    // at first. The digest is compared only for a complete, successful answer, which keeps the
    // body of a 404 page from being judged as the file.
    if (!m_currentFailure.isEmpty()) {
        qDebug("Failed: %s\n", qPrintable(m_currentFailure));
        if (m_output)
            m_output->remove();
    } else if (reply->error() != QNetworkReply::NoError || !isHttpSuccess(reply)) {
        qDebug("Failed: %s\n", qPrintable(reply->errorString()));
        if (m_output)
            m_output->remove();
    } else if (!m_currentHash.isEmpty() && !path.isEmpty()
               && QString::fromLatin1(m_digest.result().toHex()).compare(m_currentHash, Qt::CaseInsensitive) != 0) {
        // What arrived is not the listed file: keep no damaged copy.
        qDebug("Failed: %s\n", "the content does not match the listed digest");
        m_output->remove();
    } else {
        qDebug("Succeeded.\n");
        ++m_downloadedCount;
    }
    // Failed files count as well, so the queue's progress moves on. The total last reported is
    // preferred; without a positive one, the size on disk is taken.
    m_finishedBytes += m_bytesTotal > 0 ? m_bytesTotal : written;

    delete m_output;
    m_output = nullptr;
    m_currentHash.clear();
    m_currentFailure.clear();
    // This runs inside a signal of the reply, so it may only be deleted later.
    reply->deleteLater();
    startNextDownload();
}

// ---- test upload ----

void DownloadManager::uploadFile(QString path)
{
    // The path has to be a file URL, since toLocalFile() gives an empty name for a plain path. The
    // stored server address has to end with a slash, as the script name is appended directly.
    qDebug() << "Upload File: " << path;
    auto *multiPart = new QHttpMultiPart(QHttpMultiPart::FormDataType);

    QHttpPart textPart;
    textPart.setHeader(QNetworkRequest::ContentDispositionHeader, QVariant(QStringLiteral("form-data; name=\"text\"")));
    textPart.setBody("my text");

    QHttpPart imagePart;
    imagePart.setHeader(QNetworkRequest::ContentTypeHeader, QVariant(QStringLiteral("image/jpeg")));
    imagePart.setHeader(QNetworkRequest::ContentDispositionHeader,
                        QVariant(QStringLiteral("form-data; name=\"image\"; filename=\"test.jpg\"")));
    // Owned by the multipart body, which is later handed to the reply; deleting the reply frees
    // all three, and the file stays open as long as it is being sent.
    auto *file = new QFile(QUrl(path).toLocalFile(), multiPart);
    if (!file->open(QIODevice::ReadOnly))
        qDebug() << "m_uploadFile->open error: " << file->errorString();
    imagePart.setBodyDevice(file);

    multiPart->append(textPart);
    multiPart->append(imagePart);

    // Sent to the configured server only, never to an outside host.
    const QUrl url(storedValue("ravelurl") + QStringLiteral("content.php"));
    QNetworkRequest request(url);
    request.setTransferTimeout(s_timeoutMs);
    // An upload still under way is not aborted, only disconnected, so that its late signals are
    // not taken for those of the new one.
    if (m_upload)
        m_upload->disconnect(this);
    m_upload = m_manager->post(request, multiPart);
    multiPart->setParent(m_upload);
    m_clock.restart();
    connect(m_upload, &QNetworkReply::uploadProgress, this, &DownloadManager::uploadProgress);
    connect(m_upload, &QNetworkReply::finished, this, &DownloadManager::uploadFinished);
    connect(m_upload, &QNetworkReply::readyRead, this, &DownloadManager::uploadReadyRead);
    qDebug() << "Upload File: DONE?";
}

void DownloadManager::uploadProgress(qlonglong bytesSent, qlonglong bytesTotal)
{
    setBytesReceived(bytesSent);
    setBytesTotal(bytesTotal);
    setDownloadSpeed(transferSpeedText(bytesSent, m_clock.isValid() ? m_clock.elapsed() : 0));
}

void DownloadManager::uploadFinished()
{
    QNetworkReply *reply = m_upload;
    if (!reply)
        return;
    m_upload = nullptr;
    qDebug() << "Upload Finished: " << reply->readAll();
    reply->deleteLater();
}

void DownloadManager::uploadReadyRead()
{
    // The answer is only peeked at, so that uploadFinished can still read it in full.
    if (m_upload)
        qDebug() << "Upload ReadyRead: " << m_upload->peek(m_upload->bytesAvailable());
}

// ---- properties ----

void DownloadManager::setBytesReceived(qlonglong value)
{
    // The byte counters and the speed notify on every call, even with an unchanged value; the
    // queue, file and name setters below notify only on a change.
    m_bytesReceived = value;
    emit bytesReceivedChanged();
}

void DownloadManager::setBytesTotal(qlonglong value)
{
    // May be -1 while the length is unknown; downloadFinished therefore uses it only when
    // positive.
    m_bytesTotal = value;
    emit bytesTotalChanged();
}

void DownloadManager::setDownloadSpeed(const QString &value)
{
    m_downloadSpeed = value;
    emit downloadSpeedChanged();
}

void DownloadManager::setQueueReceived(qlonglong value)
{
    if (m_queueReceived == value)
        return;
    m_queueReceived = value;
    emit queueReceivedChanged(value);
}

void DownloadManager::setQueueTotal(qlonglong value)
{
    if (m_queueTotal == value)
        return;
    m_queueTotal = value;
    emit queueTotalChanged(value);
}

void DownloadManager::setFilesTotal(int value)
{
    if (m_filesTotal == value)
        return;
    m_filesTotal = value;
    emit filesTotalChanged(value);
}

void DownloadManager::setFilesReceived(int value)
{
    if (m_filesReceived == value)
        return;
    m_filesReceived = value;
    emit filesReceivedChanged(value);
}

void DownloadManager::setCurrentFile(QString value)
{
    if (m_currentFile == value)
        return;
    m_currentFile = value;
    emit currentFileChanged(value);
}
