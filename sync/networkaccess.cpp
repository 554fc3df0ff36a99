/*
 * Waits for replies with a timeout, keeps a disk cache for downloaded bodies, and builds the
 * network managers that apply timeouts, a request hook, login answers and cache policy. A request
 * to the caching manager first gets its cache attributes, then passes to the server manager, which
 * applies the timeout and hook and sends POSTs to the configured server through curl, leaving the
 * rest to Qt. The cache hands out a device from prepare(), the body is written to it, and insert()
 * moves it into place or remove() drops it. Timeout, hook and credentials are shared by the whole
 * process, the latter two under their own mutexes.
 */
#include "networkaccess.h"
#include "sync/curlreply.h"
#include "app/core/settingsstore.h"

#include "app/core/mediapath.h"
#include "app/core/logsafe.h"
#include "framesdata/framesdataapi.h"

#include <QAuthenticator>
#include <QBuffer>
#include <QCryptographicHash>
#include <QDataStream>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QDirIterator>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMultiMap>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QThread>
#include <QTimer>

#include <QMutex>
#include <QMutexLocker>

#include <atomic>
#include <memory>

// ---- waiting for a reply ----

bool NetworkWait::waitForReply(QNetworkReply *reply, int timeoutMs)
{
    // True here and below means there is nothing left to wait for, not that the request succeeded;
    // a reply that ended in an error also gives true, and so does a null pointer.
    if (!reply || reply->isFinished())
        return true;
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    bool timedOut = false;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // Using the loop as context object ends this connection when the loop is destroyed, so the
    // lambda cannot run after the locals it captures by reference are gone.
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        loop.quit();
    });
    timer.start(timeoutMs);
    // The nested loop runs other event handlers, and one of them may delete the reply. The
    // QPointer then turns null, the timer ends the loop, and the result is false without touching
    // the dead object.
    QPointer<QNetworkReply> guard(reply);
    loop.exec();
    if (timedOut && guard && !guard->isFinished()) {
        qWarning() << "Request timed out after" << timeoutMs << "ms:" << LogSafe::redacted(guard->url());
        guard->abort();
        return false;
    }
    return !timedOut;
}

// ---- disk cache ----

namespace {
const char *kDataDir = "data";
const int kCacheVersion = 8;
// The trailing slash matters: the name is appended straight after the cache directory, and
// expire() also searches for it inside full paths.
const char *kPreparedDir = "prepared/";
// Marks files the cache counts and may delete. removeFile() and expire() pass over anything with
// another ending.
const char *kPostfix = ".d";
const qint32 kCacheMagic = 0xe8;
// Used as the largest declared length, 3145728 bytes, for which a body is held in memory while it
// arrives.
const qint64 kMaxCompressionSize = 1024 * 1024 * 3;

QString settingsCacheUrl()
{
    SettingsStore settings;
    return settings.value(QStringLiteral("cacheurl")).toString();
}
} // namespace

// One body being written, or the entry last read.
struct RCacheItem
{
    QNetworkCacheMetaData metaData;
    QBuffer data;
    // Null while the body lives in the data buffer. Owned by this item; unless auto-removal was
    // switched off, deleting the object also deletes the file on disk.
    QTemporaryFile *file = nullptr;

    ~RCacheItem() { reset(); }

    void reset()
    {
        metaData = QNetworkCacheMetaData();
        data.close();
        data.setData(QByteArray());
        delete file;
        file = nullptr;
    }

    qint64 size() const { return file ? file->size() : 0; }

    // Small text bodies are kept in memory while they arrive.
    bool keepInMemory() const
    {
        // Both headers must be present and acceptable, in either order. A body without a declared
        // length goes to a temporary file, since its size can't be bounded beforehand.
        // "application/javascript" passes, but "application/javascript; charset=utf-8" does not,
        // because the ending is compared with the whole header value.
        bool sizeOk = false;
        bool typeOk = false;
        const auto headers = metaData.rawHeaders();
        for (const auto &header : headers) {
            if (header.first.compare("content-length", Qt::CaseInsensitive) == 0) {
                if (header.second.toLongLong() > kMaxCompressionSize)
                    return false;
                sizeOk = true;
            }
            if (header.first.compare("content-type", Qt::CaseInsensitive) == 0) {
                const QByteArray type = header.second;
                if (type.startsWith("text/")
                    || (type.startsWith("application/")
                        && (type.endsWith("javascript") || type.endsWith("ecmascript"))))
                    typeOk = true;
                else
                    return false;
            }
            if (sizeOk && typeOk)
                return true;
        }
        return false;
    }

    // Reads an entry in the classic cache file format (header, meta data,
    // optionally the body). A file without that header yields no meta data.
    bool read(QFile *device, bool readData)
    {
        // Clears the previous entry first, so whatever path returns below, no meta data or body of
        // another address is left behind.
        reset();
        QDataStream in(device);
        qint32 marker = 0;
        qint32 version = 0;
        in >> marker;
        in >> version;
        // The result tells callers whether the file may stay: false makes them delete it. A
        // foreign file returns true with empty meta data and is therefore kept, while a known
        // marker with another version number is dropped.
        if (marker != kCacheMagic)
            return true;
        if (version != kCacheVersion)
            return false;
        qint32 streamVersion = 0;
        in >> streamVersion;
        // A stream format newer than this Qt can write can't be decoded. Otherwise the stream is
        // switched to the writer's version before the meta data is read, as the encoding of Qt
        // types depends on it.
        if (streamVersion > in.version())
            return false;
        in.setVersion(streamVersion);
        bool compressed = false;
        QByteArray body;
        in >> metaData;
        in >> compressed;
        if (readData && compressed) {
            in >> body;
            data.setData(qUncompress(body));
            // The open buffer is the sign data() looks for to know that a body is held here;
            // reading meta data alone leaves it closed.
            data.open(QBuffer::ReadWrite);
        }
        return metaData.isValid() && !metaData.rawHeaders().isEmpty();
    }
};

class RNetworkDiskCachePrivate
{
public:
    RCacheItem lastItem;
    QString cacheDirectory;
    QString dataDirectory;
    qint64 maximumCacheSize = 1024 * 1024 * 50;
    // Negative means not counted yet; the next expire() then walks the directory instead of
    // trusting the number.
    qint64 currentCacheSize = -1;
    // Keyed by the device prepare() returned, which is itself a part of the item. The table owns
    // the items until insert(), remove() or the destructor deletes them, and the device dies with
    // its item.
    QHash<QIODevice *, RCacheItem *> inserting;

    // Maps an address to a stable relative path: the first eight bytes of its SHA-1 become a base
    // 36 number cut to eight characters, and the last character picks one of 16 folders. An id
    // "1a2b3c4k" ends in 'k', code 107, and 107 % 16 is 11, so the path is "b/1a2b3c4k.d".
    // Changing any step orphans the files already stored.
    static QString uniqueFileName(const QUrl &url)
    {
        QUrl cleanUrl = url;
        // Addresses that differ only in password or fragment share one entry, and the password has
        // no influence on the file name.
        cleanUrl.setPassword(QString());
        cleanUrl.setFragment(QString());
        const QByteArray digest = QCryptographicHash::hash(cleanUrl.toEncoded(), QCryptographicHash::Sha1);
        qlonglong first = 0;
        memcpy(&first, digest.constData(), sizeof(first));
        const QByteArray id = QByteArray::number(first, 36).left(8);
        const uint code = uint(id.at(id.length() - 1)) % 16;
        return QString::number(code, 16) + QLatin1Char('/') + QLatin1String(id) + QLatin1String(kPostfix);
    }

    QString mediaDirectory() const
    {
        if (dataDirectory.isEmpty())
            return QString();
        QString dir = dataDirectory;
        // Turns ".../ImageCache/data8/" into ".../web/", a sibling of the cache folder that
        // expire() doesn't walk. The literal must agree with kDataDir and kCacheVersion: with
        // version 9 nothing would be replaced and media would land among the hashed entries.
        dir.replace(QStringLiteral("ImageCache/data8"), QStringLiteral("web"));
        return dir;
    }

    QString cacheFileName(const QUrl &url) const
    {
        if (!url.isValid())
            return QString();
        const QString prefix = settingsCacheUrl();
        const QString text = url.toString();
        // Bodies of the user's media land in the local media folder, at
        // their path below the media address; nothing may leave that folder.
        if (!prefix.isEmpty() && text.startsWith(prefix)) {
            // An empty result means the rest of the address gave no acceptable local path; the
            // body then falls back to a hashed name like any other address.
            const QString local = MediaPath::resolveIn(mediaDirectory(), text.mid(prefix.size()));
            if (!local.isEmpty())
                return local;
        }
        return dataDirectory + uniqueFileName(url);
    }

    QString tmpCacheFileName() const
    {
        // QTemporaryFile replaces the XXXXXX with unique characters, so several bodies can arrive
        // at the same time.
        return cacheDirectory + QLatin1String(kPreparedDir) + QLatin1String("XXXXXX") + QLatin1String(kPostfix);
    }

    bool removeFile(const QString &file)
    {
        // Keeps media files stored under their own names from being deleted through the cache,
        // unless such a name happens to end in the postfix.
        if (file.isEmpty() || !file.endsWith(QLatin1String(kPostfix)))
            return false;
        QFileInfo info(file);
        const qint64 size = info.size();
        if (info.exists() && QFile::remove(file)) {
            currentCacheSize -= size;
            return true;
        }
        return false;
    }

    void prepareLayout()
    {
        QDir helper;
        helper.mkpath(cacheDirectory + QLatin1String(kPreparedDir));
        // One folder for each hexadecimal digit 0 to f that uniqueFileName() can produce.
        for (int i = 0; i < 16; ++i)
            helper.mkpath(dataDirectory + QString::number(i, 16));
        // mkdir() creates a single level only. That is enough for the "web" folder because the
        // mkpath() calls above have already created its parent.
        const QString media = mediaDirectory();
        if (!media.isEmpty())
            helper.mkdir(media);
    }

    void storeItem(RNetworkDiskCache *q, RCacheItem *item)
    {
        const QString fileName = cacheFileName(item->metaData.url());
        if (fileName.isEmpty())
            return;
        // Media paths can be deeper than the folders made by prepareLayout(), so missing levels
        // are created here.
        QDir().mkpath(QFileInfo(fileName).absolutePath());
        // QFile's rename refuses to overwrite, so an older file at the target has to go first. If
        // it can't be removed, the new body is given up and the old one stays.
        if (QFile::exists(fileName)) {
            if (!QFile::remove(fileName)) {
                qWarning() << "RNetworkDiskCache: couldn't remove the cache file " << fileName;
                return;
            }
        }
        if (currentCacheSize > 0)
            currentCacheSize += 1024 + item->size();
        currentCacheSize = q->expire();
        if (!item->file) {
            // The body itself, with no length or header in front of it.
            item->file = new QTemporaryFile(tmpCacheFileName(), &item->data);
            if (item->file->open())
                item->file->write(item->data.data());
        }
        if (item->file && item->file->isOpen() && item->file->error() == QFile::NoError) {
            // Without this the QTemporaryFile would delete the stored file as soon as insert()
            // deletes the item. If the rename fails, auto-removal is switched back on so the
            // leftover is cleaned up.
            item->file->setAutoRemove(false);
            item->file->flush();
            if (item->file->rename(fileName))
                currentCacheSize += item->file->size();
            else
                item->file->setAutoRemove(true);
        }
        // The remembered entry describes the replaced file, so the next lookup must go to disk
        // again.
        if (item->metaData.url() == lastItem.metaData.url())
            lastItem.reset();
    }
};

RNetworkDiskCache::RNetworkDiskCache(QObject *parent)
    : QAbstractNetworkCache(parent)
    , d(new RNetworkDiskCachePrivate)
{
}

RNetworkDiskCache::~RNetworkDiskCache()
{
    // Bodies still arriving are abandoned; deleting their items also removes their temporary files
    // and invalidates the devices handed out.
    qDeleteAll(d->inserting);
    delete d;
}

QString RNetworkDiskCache::cacheDirectory() const { return d->cacheDirectory; }

void RNetworkDiskCache::setCacheDirectory(const QString &cacheDir)
{
    if (cacheDir.isEmpty())
        return;
    // The old count belongs to the previous directory.
    d->currentCacheSize = -1;
    d->cacheDirectory = QDir(cacheDir).absolutePath();
    // Later paths are built by plain concatenation, so both directories must end in a slash.
    // "/c/ImageCache" gives "/c/ImageCache/" and "/c/ImageCache/data8/". Both must be set before
    // prepareLayout() uses them.
    if (!d->cacheDirectory.endsWith(QLatin1Char('/')))
        d->cacheDirectory += QLatin1Char('/');
    d->dataDirectory = d->cacheDirectory + QLatin1String(kDataDir) + QString::number(kCacheVersion) + QLatin1Char('/');
    d->prepareLayout();
}

QString RNetworkDiskCache::mediaDirectory() const { return d->mediaDirectory(); }

QString RNetworkDiskCache::cacheFileName(const QUrl &url) const { return d->cacheFileName(url); }

qint64 RNetworkDiskCache::maximumCacheSize() const { return d->maximumCacheSize; }

void RNetworkDiskCache::setMaximumCacheSize(qint64 size)
{
    // Only a lower limit can call for deletions; raising it doesn't scan the disk.
    const bool expireCache = size < d->maximumCacheSize;
    d->maximumCacheSize = size;
    if (expireCache)
        d->currentCacheSize = expire();
}

qint64 RNetworkDiskCache::cacheSize() const
{
    if (d->cacheDirectory.isEmpty())
        return 0;
    // The first call counts the files on disk, and through expire() it may also delete some,
    // although the method is const.
    if (d->currentCacheSize < 0)
        d->currentCacheSize = const_cast<RNetworkDiskCache *>(this)->expire();
    return d->currentCacheSize;
}

QIODevice *RNetworkDiskCache::prepare(const QNetworkCacheMetaData &metaData)
{
    if (!metaData.isValid() || !metaData.url().isValid() || !metaData.saveToDisk())
        return nullptr;
    if (d->cacheDirectory.isEmpty()) {
        qWarning() << "RNetworkDiskCache::prepare() The cache directory is not set";
        return nullptr;
    }
    const auto headers = metaData.rawHeaders();
    for (const auto &header : headers) {
        if (header.first.compare("content-length", Qt::CaseInsensitive) == 0) {
            const qint64 size = header.second.toLongLong();
            // A single body may take at most three quarters of the cache. With the 524288000 bytes
            // set by createCached(), a declared length above 393216000 is refused. A body without
            // the header passes this check.
            if (size > (maximumCacheSize() * 3) / 4)
                return nullptr;
            break;
        }
    }

    // The unique_ptr frees the item if the temporary file can't be opened; ownership moves to the
    // table only once the device is ready.
    auto item = std::make_unique<RCacheItem>();
    item->metaData = metaData;
    QIODevice *device = nullptr;
    if (item->keepInMemory()) {
        item->data.open(QBuffer::ReadWrite);
        device = &item->data;
    } else {
        item->file = new QTemporaryFile(d->tmpCacheFileName(), &item->data);
        if (!item->file->open()) {
            qWarning() << "RNetworkDiskCache::prepare() unable to open temporary file";
            return nullptr;
        }
        device = item->file;
    }
    d->inserting[device] = item.release();
    return device;
}

void RNetworkDiskCache::insert(QIODevice *device)
{
    const auto it = d->inserting.find(device);
    if (it == d->inserting.end()) {
        qWarning() << "RNetworkDiskCache::insert() called on a device we don't know about" << device;
        return;
    }
    RCacheItem *item = it.value();
    // The entry leaves the table before the item is stored and deleted, so expire(), which
    // storeItem() calls and which walks the table, never meets a dying item. The device is invalid
    // once this method returns.
    d->inserting.erase(it);
    d->storeItem(this, item);
    delete item;
}

bool RNetworkDiskCache::remove(const QUrl &url)
{
    // A body still arriving for this address is cancelled first, and the method then returns
    // without touching a file stored earlier for the same address.
    for (auto it = d->inserting.begin(); it != d->inserting.end(); ++it) {
        RCacheItem *item = it.value();
        if (item && item->metaData.url() == url) {
            delete item;
            d->inserting.erase(it);
            return true;
        }
    }
    if (d->lastItem.metaData.url() == url)
        d->lastItem.reset();
    return d->removeFile(d->cacheFileName(url));
}

QNetworkCacheMetaData RNetworkDiskCache::metaData(const QUrl &url)
{
    if (d->lastItem.metaData.url() == url)
        return d->lastItem.metaData;
    return fileMetaData(d->cacheFileName(url));
}

QNetworkCacheMetaData RNetworkDiskCache::fileMetaData(const QString &fileName) const
{
    QFile file(fileName);
    if (fileName.isEmpty() || !file.open(QFile::ReadOnly))
        return QNetworkCacheMetaData();
    // Replaces the remembered entry with this file's meta data, without the body, even though the
    // method is const. The file is closed before deletion because some platforms refuse to remove
    // an open one.
    if (!d->lastItem.read(&file, false)) {
        file.close();
        d->removeFile(fileName);
    }
    return d->lastItem.metaData;
}

QIODevice *RNetworkDiskCache::data(const QUrl &url)
{
    if (!url.isValid())
        return nullptr;
    auto buffer = std::make_unique<QBuffer>();
    // Matching the address alone isn't enough: fileMetaData() may have remembered the entry
    // without its body, and then the file has to be read.
    if (d->lastItem.metaData.url() == url && d->lastItem.data.isOpen()) {
        buffer->setData(d->lastItem.data.data());
    } else {
        QFile file(d->cacheFileName(url));
        if (!file.open(QFile::ReadOnly | QIODevice::Unbuffered))
            return nullptr;
        if (!d->lastItem.read(&file, true)) {
            file.close();
            remove(url);
            return nullptr;
        }
        if (d->lastItem.data.isOpen())
            buffer->setData(d->lastItem.data.data());
        else
            buffer->setData(file.readAll());
    }
    // The caller owns the returned buffer. It holds its own bytes, so later reads, removals or the
    // end of the cache object don't affect it.
    buffer->open(QBuffer::ReadOnly);
    return buffer.release();
}

void RNetworkDiskCache::updateMetaData(const QNetworkCacheMetaData &metaData)
{
    const QUrl url = metaData.url();
    // Only an entry with valid meta data can be rewritten; a plain body file
    // has none and is left as it is.
    if (!this->metaData(url).isValid())
        return;
    // The old body is taken out before prepare() and insert(), since storing the new entry deletes
    // the file it came from.
    std::unique_ptr<QIODevice> oldDevice(data(url));
    if (!oldDevice)
        return;
    QIODevice *newDevice = prepare(metaData);
    if (!newDevice)
        return;
    char buffer[1024];
    while (!oldDevice->atEnd()) {
        const qint64 s = oldDevice->read(buffer, sizeof(buffer));
        if (s <= 0)
            break;
        newDevice->write(buffer, s);
    }
    insert(newDevice);
}

void RNetworkDiskCache::clear()
{
    const qint64 size = d->maximumCacheSize;
    // With a limit of 0 the early return in expire() can't apply and its goal becomes 0, which a
    // total of 0 or more never falls below, so the loop doesn't stop at the usual mark. The real
    // limit is put back afterwards.
    d->maximumCacheSize = 0;
    d->currentCacheSize = expire();
    d->maximumCacheSize = size;
}

qint64 RNetworkDiskCache::expire()
{
    // The cheap path: a known count below the limit needs no directory walk. An unknown count or
    // one that has reached the limit leads to a full recount.
    if (d->currentCacheSize >= 0 && d->currentCacheSize < maximumCacheSize())
        return d->currentCacheSize;
    if (cacheDirectory().isEmpty()) {
        qWarning() << "RNetworkDiskCache::expire() The cache directory is not set";
        return 0;
    }
    d->lastItem.reset();

    QDirIterator it(cacheDirectory(), QDir::AllDirs | QDir::Files | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    // Sorted by creation time, or by metadata change time where the file system has none, so the
    // oldest files go first regardless of how recently they were read. A multimap is needed
    // because several files can share one timestamp.
    QMultiMap<QDateTime, QString> cacheItems;
    qint64 totalSize = 0;
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        if (info.fileName().endsWith(QLatin1String(kPostfix))) {
            const QDateTime birth = info.fileTime(QFile::FileBirthTime);
            cacheItems.insert(birth.isValid() ? birth : info.fileTime(QFile::FileMetadataChangeTime), path);
            totalSize += info.size();
        }
    }

    // Cleaning goes down to 90 percent, so the next few insertions don't trigger another walk at
    // once. For a limit of 524288000 the goal is 471859200 bytes.
    const qint64 goal = (maximumCacheSize() * 9) / 10;
    for (auto i = cacheItems.constBegin(); i != cacheItems.constEnd(); ++i) {
        if (totalSize < goal)
            break;
        const QString name = i.value();
        if (name.contains(QLatin1String(kPreparedDir))) {
            for (RCacheItem *item : qAsConst(d->inserting)) {
                if (item && item->file && item->file->fileName() == name) {
                    delete item->file;
                    item->file = nullptr;
                    break;
                }
            }
        }
        QFile file(name);
        const qint64 size = file.size();
        file.remove();
        totalSize -= size;
    }
    return totalSize;
}

// ---- manager and factory ----

namespace {
// Zero means that no default timeout is applied to requests.
std::atomic<int> s_transferTimeoutMs{0};
QMutex s_hookLock;
NetworkAccess::RequestHook s_hook;

NetworkAccess::RequestHook currentHook()
{
    // Returns a copy so the hook runs without the lock held; a hook that itself calls
    // setRequestHook() would otherwise deadlock on this non-recursive mutex.
    QMutexLocker lock(&s_hookLock);
    return s_hook;
}

QMutex s_credentialsLock;
QString s_username;
QString s_password;

// Name of the dynamic property set on a reply once it has been given credentials, so the mark
// lives exactly as long as the request.
const char *kChallengeAnswered = "ravelChallengeAnswered";
} // namespace

void NetworkAccess::initialise()
{
    CurlTransport::initialise();
}

QNetworkAccessManager *NetworkAccess::create(QObject *owner)
{
    // Qt requires parent and child to live in the same thread. Q_ASSERT checks this in debug
    // builds only.
    Q_ASSERT(!owner || owner->thread() == QThread::currentThread());
    return new ServerNetworkAccessManager(owner);
}

namespace {
QString picturesCacheDirectory()
{
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/ImageCache");
}
} // namespace

QNetworkAccessManager *NetworkAccess::createCached(QObject *owner)
{
    auto *manager = new RavelNetworkAccessManager(owner);
    // The cache is a child of the manager, so it is destroyed with it. The directory must be set
    // before the cache is used, since prepare() refuses to work without one.
    auto *cache = new RNetworkDiskCache(manager);
    const QString directory = picturesCacheDirectory();
    cache->setCacheDirectory(directory);
    cache->setMaximumCacheSize(524288000);
    qDebug() << "QML/Image network disk cache location: " << directory;
    qDebug() << "QML/Image network disk cache size: " << 500 << "MB";
    manager->setCache(cache);
    return manager;
}

QIODevice *NetworkAccess::cachedData(const QUrl &url)
{
    // A short-lived cache object over the same directory as createCached(), so entries can be read
    // without a manager. Setting the directory also creates its folders. The caller owns the
    // returned device, which stays valid after the cache object is gone.
    RNetworkDiskCache cache;
    cache.setCacheDirectory(picturesCacheDirectory());
    return cache.data(url);
}

// Negative values are treated as 0.
void NetworkAccess::setTransferTimeout(int ms) { s_transferTimeoutMs = qMax(0, ms); }

int NetworkAccess::transferTimeout() { return s_transferTimeoutMs; }

void NetworkAccess::setRequestHook(const RequestHook &hook)
{
    QMutexLocker lock(&s_hookLock);
    s_hook = hook;
}

void NetworkAccess::setServerCredentials(const QString &username, const QString &password)
{
    QMutexLocker lock(&s_credentialsLock);
    s_username = username;
    s_password = password;
}

QString NetworkAccess::serverPassword()
{
    QMutexLocker lock(&s_credentialsLock);
    return s_password;
}

// Decides which addresses may receive the credentials and which POSTs go through curl, so a loose
// match here would send the password elsewhere. Scheme, host, port and path must all fit the
// configured address; without a usable one the answer is false.
bool NetworkAccess::isRavelServerUrl(const QUrl &url)
{
    const QUrl base(SettingsStore().value(QStringLiteral("ravelurl")).toString());
    if (!base.isValid() || base.host().isEmpty() || !url.isValid())
        return false;
    if (base.scheme().compare(url.scheme(), Qt::CaseInsensitive) != 0
        || base.host().compare(url.host(), Qt::CaseInsensitive) != 0
        || base.port(base.scheme() == QLatin1String("https") ? 443 : 80)
               != url.port(url.scheme() == QLatin1String("https") ? 443 : 80))
        return false;
    // The closing slash makes the comparison stop at a path segment. For a base of "/app", both
    // "/app" and "/app/x" match while "/application" does not.
    QString prefix = base.path();
    if (!prefix.endsWith(QLatin1Char('/')))
        prefix += QLatin1Char('/');
    QString path = url.path();
    if (!path.endsWith(QLatin1Char('/')) && path + QLatin1Char('/') == prefix)
        return true;
    return path.startsWith(prefix);
}

ServerNetworkAccessManager::ServerNetworkAccessManager(QObject *parent)
    : QNetworkAccessManager(parent)
{
    // Sender and receiver are the same object, so the slot runs directly inside the signal; the
    // authenticator has to be filled in before the signal returns.
    connect(this, &QNetworkAccessManager::authenticationRequired, this, &ServerNetworkAccessManager::answerChallenge);
}

// A second challenge for the same request means the credentials were
// refused: it is left unanswered, so the request fails instead of looping.
void ServerNetworkAccessManager::answerChallenge(QNetworkReply *reply, QAuthenticator *authenticator)
{
    if (!reply)
        return;
    const auto where = LogSafe::redacted(reply->url());
    if (reply->property(kChallengeAnswered).toBool()) {
        qDebug() << "Server challenge left unanswered, credentials refused:" << where;
        return;
    }
    if (!NetworkAccess::isRavelServerUrl(reply->url())) {
        qDebug() << "Server challenge left unanswered, not the Ravel server:" << where;
        return;
    }
    // Held to the end so that user name and password come from the same setServerCredentials()
    // call.
    QMutexLocker lock(&s_credentialsLock);
    if (s_username.isEmpty()) {
        qDebug() << "Server challenge left unanswered, no user:" << where;
        return;
    }
    reply->setProperty(kChallengeAnswered, true);
    authenticator->setUser(s_username);
    authenticator->setPassword(s_password);
}

QNetworkReply *ServerNetworkAccessManager::createRequest(Operation op, const QNetworkRequest &request,
                                                         QIODevice *outgoingData)
{
    QNetworkRequest copy(request);
    const int timeout = NetworkAccess::transferTimeout();
    // A timeout already set on the request wins over the shared default.
    if (timeout > 0 && copy.transferTimeout() == 0)
        copy.setTransferTimeout(timeout);
    // Runs after the timeout is applied and before the address is examined, so the routing below
    // goes by the request as it stands after the hook.
    if (const NetworkAccess::RequestHook hook = currentHook())
        hook(op, copy);
    if (op == PostOperation && NetworkAccess::isRavelServerUrl(copy.url())) {
        // Created at the first such POST and then shared by the later ones of this manager, which
        // owns it as parent.
        if (!m_curl)
            m_curl = new CurlMulti(this);
        return new CurlReply(this, m_curl, op, copy, outgoingData);
    }
    return QNetworkAccessManager::createRequest(op, copy, outgoingData);
}

RavelNetworkAccessManager::RavelNetworkAccessManager(QObject *parent)
    : ServerNetworkAccessManager(parent)
{
    connect(this, &QNetworkAccessManager::finished, this, &RavelNetworkAccessManager::debugReply);
}

void RavelNetworkAccessManager::debugReply(QNetworkReply *reply)
{
    if (!reply)
        return;
    qDebug() << "image from cache?" << reply->attribute(QNetworkRequest::SourceIsFromCacheAttribute).toBool();
}

// Overwrites any cache attributes the caller set, then lets the base class add timeout and hook
// and choose the transport.
QNetworkReply *RavelNetworkAccessManager::createRequest(Operation op, const QNetworkRequest &request,
                                                        QIODevice *outgoingData)
{
    QNetworkRequest copy(request);
    if (FramesDataApi::isImageAddress(copy.url().toString())) {
        // Catalogue pictures carry the ticket in their address: kept out of
        // the disk cache.
        copy.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
        // Always loading from the network would still let the answer be stored, so saving has to
        // be switched off separately.
        copy.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    } else {
        // Accepts a cached copy even if it is out of date, and goes to the network only when there
        // is none.
        copy.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferCache);
    }
    qDebug() << "RavelNetworkAccessManager::createRequest -> " << LogSafe::redacted(copy.url());
    return ServerNetworkAccessManager::createRequest(op, copy, outgoingData);
}

QNetworkAccessManager *RavelNetworkAccessManagerFactory::create(QObject *parent)
{
    // Each call builds a new manager with its own cache object. They share the directory on disk,
    // but each keeps its own size count and remembered entry.
    return NetworkAccess::createCached(parent);
}
