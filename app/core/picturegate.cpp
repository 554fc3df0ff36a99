#include "picturegate.h"

#include "app/core/logsafe.h"
#include "app/core/mediapath.h"
#include "app/core/settingsstore.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QMutex>
#include <QMutexLocker>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTemporaryFile>
#include <QThreadStorage>
#include <QQmlEngine>
#include <QVariant>
#include <qqml.h>

#include <memory>
#include <QRunnable>
#include <QThreadPool>
#include <QUrl>

namespace PictureGate {

namespace {

// A header's frame of a JPEG: stops at the first scan.
struct JpegFrame {
    bool found = false;
    bool progressive = false;
    int components = 0;
};

JpegFrame readJpegFrame(QFile &file)
{
    JpegFrame frame;
    // Headers (metadata segments included) sit in the first megabyte.
    const QByteArray data = file.read(1024 * 1024);
    int pos = 2;
    while (pos + 4 <= data.size()) {
        if (uchar(data[pos]) != 0xFF) {
            ++pos;
            continue;
        }
        const uchar marker = uchar(data[pos + 1]);
        if (marker == 0xFF) {
            ++pos;
            continue;
        }
        if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            pos += 2;
            continue;
        }
        if (marker == 0xDA || marker == 0xD9)
            break;
        const int length = (uchar(data[pos + 2]) << 8) | uchar(data[pos + 3]);
        if (length < 2)
            break;
        const bool sof = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (sof && pos + 9 < data.size()) {
            frame.found = true;
            frame.progressive = marker == 0xC2 || marker == 0xC6 || marker == 0xCA || marker == 0xCE;
            frame.components = uchar(data[pos + 9]);
            break;
        }
        pos += 2 + length;
    }
    return frame;
}

QSize fitted(const QSize &size, const QSize &requested)
{
    QSize bound = requested;
    if (bound.width() <= 0 && bound.height() <= 0)
        bound = QSize(kShownBound, kShownBound);
    if (bound.width() <= 0)
        bound.setWidth(kShownBound);
    if (bound.height() <= 0)
        bound.setHeight(kShownBound);
    bound = bound.boundedTo(QSize(kShownBound, kShownBound));
    if (size.width() <= bound.width() && size.height() <= bound.height())
        return size;
    return size.scaled(bound, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

QImage placeholder(const QSize &requested)
{
    QSize s = requested.isValid() && !requested.isEmpty() ? requested.boundedTo(QSize(64, 64)) : QSize(64, 64);
    QImage image(s.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    image.fill(QColor(0xE0, 0xE0, 0xE0));
    return image;
}

QMutex &largeDecodes()
{
    static QMutex mutex;
    return mutex;
}

QThreadPool &decoders()
{
    static QThreadPool *pool = [] {
        auto *p = new QThreadPool;
        p->setMaxThreadCount(2);
        return p;
    }();
    return *pool;
}

Services &services()
{
    static Services s;
    return s;
}

// The manager that fetches pictures in the calling thread (the engine's
// picture-loading thread).
QNetworkAccessManager *fetcher()
{
    static QThreadStorage<QNetworkAccessManager *> managers;
    if (!managers.hasLocalData())
        managers.setLocalData(services().manager ? services().manager() : new QNetworkAccessManager);
    return managers.localData();
}

// The media folder's copy of a server address under the user's media
// address; empty when there is none yet.
QString cachedCopy(const QString &address)
{
    const QString cacheurl = SettingsStore().value(QStringLiteral("cacheurl")).toString();
    if (cacheurl.isEmpty() || !address.startsWith(cacheurl))
        return QString();
    const QString local = MediaPath::resolve(QLatin1String(MediaPath::scheme) + address.mid(cacheurl.size()));
    return !local.isEmpty() && QFileInfo(local).isFile() ? local : QString();
}

// One picture asked for. A local file is decoded on the decoders' pool; a
// server address is first fetched into a temporary file (in the thread that
// asked), judged and decoded like a local one. finished() is emitted once,
// when nothing more runs for it, also after cancel().
class Response : public QQuickImageResponse, public QRunnable
{
public:
    Response(const QString &path, const QSize &requested) : m_path(path), m_requested(requested)
    {
        setAutoDelete(false);
    }
    ~Response() override { delete m_reply; }

    void fetch(const QUrl &url)
    {
        m_file.setFileTemplate(QDir::tempPath() + QStringLiteral("/ravel-picture-XXXXXX"));
        if (!m_file.open()) {
            fail(QStringLiteral("no room for the picture"));
            return;
        }
        QNetworkRequest request(url);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
        m_reply = fetcher()->get(request);
        QObject::connect(m_reply, &QNetworkReply::readyRead, this, [this] { take(); });
        QObject::connect(m_reply, &QNetworkReply::finished, this, [this] { fetched(); });
    }

    QQuickTextureFactory *textureFactory() const override
    {
        return QQuickTextureFactory::textureFactoryForImage(m_image);
    }
    QString errorString() const override { return m_error; }
    void cancel() override
    {
        m_cancelled = true;
        if (m_reply && m_reply->isRunning())
            m_reply->abort(); // finished() follows from the reply
    }
    void run() override
    {
        m_image = load(m_path, m_requested);
        emit finished();
    }

private:
    void take()
    {
        const QByteArray chunk = m_reply->readAll();
        if (m_file.write(chunk) != chunk.size()) {
            m_refusal = QStringLiteral("no room for the picture");
        } else if (m_file.size() > kMaxDecodeBytes) {
            m_refusal = QStringLiteral("too large a file");
        } else if (!m_judged && m_file.size() >= 64 * 1024) {
            // enough for the header: a picture too large is not fetched whole
            m_judged = true;
            m_file.flush();
            const Judgement j = judge(m_file.fileName(), m_requested);
            if (qint64(j.size.width()) * j.size.height() > kMaxPixels)
                m_refusal = j.refusal;
        }
        if (!m_refusal.isEmpty())
            m_reply->abort();
    }

    void fetched()
    {
        if (m_reply->error() == QNetworkReply::NoError)
            take();
        const QNetworkReply::NetworkError error = m_reply->error();
        // shown as the element's error, which the log takes: no tickets
        const QString why = LogSafe::redactedText(m_reply->errorString());
        m_reply->deleteLater();
        m_reply = nullptr;
        if (m_cancelled) {
            fail(QStringLiteral("cancelled"));
        } else if (!m_refusal.isEmpty()) {
            m_image = placeholder(m_requested);
            emit finished();
        } else if (error != QNetworkReply::NoError) {
            fail(why);
        } else {
            m_file.close();
            m_path = m_file.fileName();
            decoders().start(this);
        }
    }

    void fail(const QString &why)
    {
        m_error = why;
        emit finished();
    }

    QString m_path;
    QSize m_requested;
    QImage m_image;
    QString m_error;
    QTemporaryFile m_file;
    // (the manager deletes its replies when its thread ends)
    QPointer<QNetworkReply> m_reply;
    QString m_refusal;
    bool m_judged = false;
    bool m_cancelled = false;
};

} // namespace

Judgement judge(const QString &path, const QSize &shown)
{
    Judgement j;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        j.refusal = QStringLiteral("cannot be read");
        return j;
    }
    QImageReader reader(&file);
    const QByteArray format = reader.format();
    j.size = reader.size();
    if (!j.size.isValid() || j.size.isEmpty()) {
        j.refusal = QStringLiteral("is no picture");
        return j;
    }
    const qint64 pixels = qint64(j.size.width()) * j.size.height();
    const QSize out = fitted(j.size, shown);
    const qint64 outBytes = qint64(out.width()) * out.height() * 4;
    if (format == "jpeg" || format == "jpg") {
        file.seek(0);
        const JpegFrame frame = readJpegFrame(file);
        j.progressive = frame.progressive;
        j.components = frame.components > 0 ? frame.components : 3;
        // A progressive decode keeps every coefficient (two bytes each);
        // a baseline one reads at down to an eighth of each side.
        j.cost = j.progressive ? pixels * j.components * 2 + outBytes : pixels * 4 / 64 + outBytes * 2;
    } else {
        // Other readers decode whole, then scale.
        j.cost = pixels * (reader.imageFormat() == QImage::Format_RGBA64 ? 8 : 4) + outBytes;
    }
    if (pixels > kMaxPixels)
        j.refusal = QStringLiteral("larger than %1 pixels").arg(kMaxPixels);
    else if (file.size() * 1000 < pixels)
        j.refusal = QStringLiteral("too small a file for its size");
    else if (j.cost > kMaxDecodeBytes)
        j.refusal = QStringLiteral("too costly to decode");
    return j;
}

QImage load(const QString &path, const QSize &requested, bool *refused)
{
    if (refused)
        *refused = true;
    const Judgement j = judge(path, requested);
    if (!j.refusal.isEmpty())
        return placeholder(requested);
    QMutexLocker lock(j.cost > kLargeDecodeBytes ? &largeDecodes() : nullptr);
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const bool turned = reader.transformation() & QImageIOHandler::TransformationRotate90;
    QSize out = fitted(turned ? j.size.transposed() : j.size, requested);
    if (turned)
        out.transpose();
    if (out != j.size)
        reader.setScaledSize(out);
    QImage image = reader.read();
    if (image.isNull())
        return placeholder(requested);
    if (refused)
        *refused = false;
    return image;
}

QSize storedSize(const QString &source, QString *why)
{
    const QString noCopy = QStringLiteral("there is no copy of it on this computer yet");
    auto refused = [&](const QString &reason) {
        if (why)
            *why = reason;
        return QSize();
    };
    if (source.isEmpty())
        return refused(QString());
    if (source.startsWith(QLatin1String("image://ravel/"))) {
        const QString address = addressOfId(source.mid(14));
        return address.isEmpty() ? refused(noCopy) : storedSize(address, why);
    }
    QString path;
    if (source.startsWith(QLatin1String("file:")))
        path = QUrl(source).toLocalFile();
    else if (source.startsWith(QLatin1String(MediaPath::scheme)))
        path = MediaPath::resolve(source);
    else if (source.startsWith(QLatin1String("http://")) || source.startsWith(QLatin1String("https://")))
        path = cachedCopy(source);
    else if (!source.contains(QLatin1String("://")))
        path = source;
    if (!path.isEmpty()) {
        if (!QFileInfo(path).isFile())
            return refused(noCopy);
        const QSize size = MediaPath::pictureSize(path);
        return size.isValid() ? size : refused(QStringLiteral("the file is no picture"));
    }
    const QUrl url(source);
    if ((url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https")) && services().cached) {
        // the copy the pictures' disk cache holds
        std::unique_ptr<QIODevice> data(services().cached(url));
        if (data) {
            QImageReader reader(data.get());
            QSize size = reader.size();
            if (!size.isValid())
                return refused(QStringLiteral("the file is no picture"));
            if (reader.transformation() & QImageIOHandler::TransformationRotate90)
                size.transpose();
            return size;
        }
    }
    return refused(noCopy);
}

void setServices(const Services &given)
{
    services() = given;
}

QString idOf(const QString &fileAddress)
{
    return QString::fromLatin1(fileAddress.toUtf8().toHex());
}

QString pathOfId(const QString &id)
{
    const QString address = addressOfId(id);
    if (!address.startsWith(QLatin1String("file:")))
        return QString();
    return QUrl(address).toLocalFile();
}

QString addressOfId(const QString &id)
{
    const QString address = QString::fromUtf8(QByteArray::fromHex(id.toLatin1()));
    return isShown(address) ? address : QString();
}

bool isShown(const QString &address)
{
    return address.startsWith(QLatin1String("file:")) || address.startsWith(QLatin1String("http://"))
           || address.startsWith(QLatin1String("https://"));
}

void install(QQmlEngine *engine)
{
    if (!engine->imageProvider(QStringLiteral("ravel")))
        engine->addImageProvider(QStringLiteral("ravel"), new Provider);
}

QString Addresses::address(const QVariant &source) const
{
    const QString s = source.toString();
    if (isShown(s))
        return QStringLiteral("image://ravel/") + idOf(s);
    return s;
}

QString Addresses::small(const QVariant &source) const
{
    return address(services().small ? services().small(source) : source);
}

QVariantMap Addresses::sizeOf(const QVariant &source) const
{
    QString why;
    const QSize size = storedSize(source.toString(), &why);
    QVariantMap out{{QStringLiteral("width"), size.width()}, {QStringLiteral("height"), size.height()}};
    out.insert(QStringLiteral("message"),
               why.isEmpty() ? QString() : QStringLiteral("The picture's size could not be read: ") + why);
    return out;
}

void registerQml(const char *uri)
{
    qmlRegisterSingletonType<Addresses>(uri, 1, 0, "Pictures", [](QQmlEngine *engine, QJSEngine *) -> QObject * {
        install(engine);
        return new Addresses;
    });
}

QQuickImageResponse *Provider::requestImageResponse(const QString &id, const QSize &requestedSize)
{
    const QString address = addressOfId(id);
    if (!address.startsWith(QLatin1String("file:"))) {
        const QString copy = cachedCopy(address);
        if (copy.isEmpty()) {
            auto *response = new Response(QString(), requestedSize);
            response->fetch(QUrl(address));
            return response;
        }
        auto *response = new Response(copy, requestedSize);
        decoders().start(response);
        return response;
    }
    auto *response = new Response(QUrl(address).toLocalFile(), requestedSize);
    decoders().start(response);
    return response;
}

} // namespace PictureGate
