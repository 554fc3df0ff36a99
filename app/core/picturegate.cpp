#include "picturegate.h"

#include <QColor>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QMutex>
#include <QMutexLocker>
#include <QQmlEngine>
#include <QVariant>
#include <qqml.h>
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

class Response : public QQuickImageResponse, public QRunnable
{
public:
    Response(const QString &path, const QSize &requested) : m_path(path), m_requested(requested)
    {
        setAutoDelete(false);
    }
    QQuickTextureFactory *textureFactory() const override
    {
        return QQuickTextureFactory::textureFactoryForImage(m_image);
    }
    void run() override
    {
        m_image = load(m_path, m_requested);
        emit finished();
    }

private:
    QString m_path;
    QSize m_requested;
    QImage m_image;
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

QString idOf(const QString &fileAddress)
{
    return QString::fromLatin1(fileAddress.toUtf8().toHex());
}

QString pathOfId(const QString &id)
{
    const QString address = QString::fromUtf8(QByteArray::fromHex(id.toLatin1()));
    if (!address.startsWith(QLatin1String("file:")))
        return QString();
    return QUrl(address).toLocalFile();
}

void install(QQmlEngine *engine)
{
    if (!engine->imageProvider(QStringLiteral("ravel")))
        engine->addImageProvider(QStringLiteral("ravel"), new Provider);
}

QString Addresses::address(const QVariant &source) const
{
    const QString s = source.toString();
    if (s.startsWith(QLatin1String("file:")))
        return QStringLiteral("image://ravel/") + idOf(s);
    return s;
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
    auto *response = new Response(pathOfId(id), requestedSize);
    decoders().start(response);
    return response;
}

} // namespace PictureGate
