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
#include <QSet>
#include <QThreadStorage>
#include <QTimer>
#include <QVector>
#include <QWaitCondition>
#include <QQmlEngine>
#include <QVariant>
#include <QtEndian>
#include <qqml.h>

#include <zlib.h>

#include <atomic>
#include <memory>
#include <utility>
#include <QRunnable>
#include <QThreadPool>
#include <QUrl>

namespace PictureGate {

namespace {

// A device read forward through a buffer of its own, with skips.
class Bytes
{
public:
    explicit Bytes(QIODevice &device) : m_device(device), m_start(device.pos()) {}

    qint64 pos() const { return m_device.pos() - m_start - (m_buffer.size() - m_at); }

    bool get(quint8 *c)
    {
        if (m_at == m_buffer.size()) {
            m_buffer = m_device.read(64 * 1024);
            m_at = 0;
            if (m_buffer.isEmpty())
                return false;
        }
        *c = quint8(m_buffer.at(m_at++));
        return true;
    }

    bool u16(int *v)
    {
        quint8 a = 0, b = 0;
        if (!get(&a) || !get(&b))
            return false;
        *v = (a << 8) | b;
        return true;
    }

    bool u32(quint32 *v)
    {
        int a = 0, b = 0;
        if (!u16(&a) || !u16(&b))
            return false;
        *v = (quint32(a) << 16) | quint32(b);
        return true;
    }

    // Up to `n` bytes into `out`; how many there were.
    int read(char *out, int n)
    {
        int got = 0;
        while (got < n) {
            if (m_at == m_buffer.size()) {
                m_buffer = m_device.read(64 * 1024);
                m_at = 0;
                if (m_buffer.isEmpty())
                    break;
            }
            const int k = qMin(n - got, m_buffer.size() - m_at);
            memcpy(out + got, m_buffer.constData() + m_at, size_t(k));
            m_at += k;
            got += k;
        }
        return got;
    }

    bool skip(qint64 n)
    {
        const qint64 held = m_buffer.size() - m_at;
        if (n <= held) {
            m_at += int(n);
            return true;
        }
        const qint64 to = m_device.pos() + n - held;
        m_buffer.clear();
        m_at = 0;
        return to <= m_device.size() && m_device.seek(to);
    }

private:
    QIODevice &m_device;
    const qint64 m_start;
    QByteArray m_buffer;
    int m_at = 0;
};

// Copies of a PNG's text and profiles its reader holds at once: the
// inflated chunk, libpng's own, the text at two bytes a character.
constexpr qint64 kTextCopies = 6;

// What the headers of a PNG or an icon file tell, read without decoding:
// only text and profile chunks are inflated, a piece at a time, to count
// them.
struct Header {
    QByteArray format;   // "png", "ico"; empty for any other file
    QSize size;          // of the image its reader decodes
    qint64 cost = 0;     // what that decode takes beside the shown picture
    qint64 largest = 0;  // pixels of the largest image the file holds
    QString refusal;
};

// Reads a PNG chunk of `length` bytes of type `type` beside the picture
// data (and its checksum), adding what its reader keeps of it to *total: its
// bytes, and a compressed text's or profile's inflated bytes. False once
// *total passes kMaxPngTextBytes.
bool countPngChunk(Bytes &in, const char *type, quint32 length, qint64 *total)
{
    *total += length;
    if (*total > kMaxPngTextBytes)
        return false;
    const bool itxt = qstrncmp(type, "iTXt", 4) == 0;
    bool compressed = qstrncmp(type, "zTXt", 4) == 0 || qstrncmp(type, "iCCP", 4) == 0;
    qint64 left = length;
    if (itxt || compressed) {
        // the keyword, then the method (or the flag, method, language and
        // translated keyword of an international text)
        auto one = [&](quint8 *c) {
            if (left <= 0 || !in.get(c))
                return false;
            --left;
            return true;
        };
        auto untilNul = [&] {
            quint8 c = 1;
            while (one(&c))
                if (c == 0)
                    return true;
            return false;
        };
        quint8 flag = 0, method = 0;
        bool read = untilNul();
        if (read && itxt)
            read = one(&flag) && one(&method) && untilNul() && untilNul();
        else if (read)
            read = one(&method);
        compressed = read && (compressed || flag != 0);
    }
    if (compressed) {
        z_stream zs{};
        if (inflateInit(&zs) != Z_OK)
            return false;
        char piece[16 * 1024];
        char out[64 * 1024];
        bool inflating = true;
        while (left > 0 && inflating) {
            const int n = in.read(piece, int(qMin<qint64>(left, sizeof piece)));
            if (n <= 0)
                break;
            left -= n;
            zs.next_in = reinterpret_cast<Bytef *>(piece);
            zs.avail_in = uInt(n);
            do {
                zs.next_out = reinterpret_cast<Bytef *>(out);
                zs.avail_out = sizeof out;
                const int r = inflate(&zs, Z_NO_FLUSH);
                *total += qint64(sizeof out - zs.avail_out);
                if (*total > kMaxPngTextBytes) {
                    inflateEnd(&zs);
                    return false;
                }
                if (r == Z_BUF_ERROR)
                    break; // wants more of the chunk
                if (r != Z_OK) {
                    inflating = false; // its end, or what the reader drops
                    break;
                }
            } while (zs.avail_out == 0);
        }
        inflateEnd(&zs);
    }
    in.skip(left + 4);
    return true;
}

// The PNG that starts where `in` is, of no more than `limit` bytes: its
// size from its header, and with `chunks` what its other chunks cost.
Header readPng(Bytes &in, qint64 limit, bool chunks)
{
    Header h;
    h.format = QByteArrayLiteral("png");
    quint32 length = 0, type = 0;
    char header[13];
    if (!in.skip(8) || !in.u32(&length) || !in.u32(&type) || length != 13 || type != 0x49484452 // IHDR
        || in.read(header, 13) != 13 || !in.skip(4)) {
        h.refusal = QStringLiteral("is no picture");
        return h;
    }
    const quint32 width = qFromBigEndian<quint32>(header);
    const quint32 height = qFromBigEndian<quint32>(header + 4);
    const int depth = quint8(header[8]);
    if (width == 0 || height == 0 || width > 0x7fffffff || height > 0x7fffffff) {
        h.refusal = QStringLiteral("is no picture");
        return h;
    }
    h.size = QSize(int(width), int(height));
    h.largest = qint64(width) * height;
    qint64 kept = 0;
    int others = 0;
    while (chunks && in.pos() < limit) {
        char name[4];
        if (!in.u32(&length) || in.read(name, 4) != 4 || length > 0x7fffffff)
            break;
        if (qstrncmp(name, "IDAT", 4) == 0) {
            if (!in.skip(qint64(length) + 4))
                break;
            continue;
        }
        if (qstrncmp(name, "IEND", 4) == 0)
            break;
        if (++others > kMaxPngChunks) {
            h.refusal = QStringLiteral("more than %1 chunks beside its picture").arg(kMaxPngChunks);
            return h;
        }
        if (!countPngChunk(in, name, length, &kept)) {
            h.refusal = QStringLiteral("more than %1 MB of text and profiles").arg(kMaxPngTextBytes / 1000000);
            return h;
        }
    }
    // decoded whole, 16-bit ones at 8 bytes a pixel
    h.cost = h.largest * (depth == 16 ? 8 : 4) + kept * kTextCopies;
    return h;
}

quint32 le16(const char *p)
{
    return qFromLittleEndian<quint16>(p);
}

// Whether `head` starts an icon (or cursor) file as its reader tells one.
bool isIcon(const QByteArray &head)
{
    if (head.size() < 22)
        return false;
    const char *d = head.constData();
    const quint32 type = le16(d + 2);
    return le16(d) == 0 && (type == 1 || type == 2) && le16(d + 4) >= 1 && d[6 + 3] == 0
           && (le16(d + 6 + 4) <= 1 || type == 2) && (le16(d + 6 + 6) <= 32 || type == 2)
           && qFromLittleEndian<quint32>(d + 6 + 8) >= 40;
}

// An icon file from where `file` is: every image it holds judged from its
// own header (a PNG's, or a bitmap's), never from the directory's sizes
// (with `chunks` false, the first alone). Its reader decodes the first, a
// PNG whole, and scales it after.
Header readIcon(QIODevice &file, bool chunks)
{
    Header h;
    h.format = QByteArrayLiteral("ico");
    const qint64 start = file.pos();
    const QByteArray head = file.read(6);
    const int count = head.size() == 6 ? int(le16(head.constData() + 4)) : 0;
    if (count > kMaxIconImages) {
        h.refusal = QStringLiteral("more than %1 images").arg(kMaxIconImages);
        return h;
    }
    const QByteArray directory = file.read(16 * count);
    if (directory.size() != 16 * count) {
        h.refusal = QStringLiteral("is no picture");
        return h;
    }
    for (int i = 0; i < (chunks ? count : qMin(count, 1)); ++i) {
        const char *e = directory.constData() + 16 * i;
        const qint64 bytes = qFromLittleEndian<quint32>(e + 8);
        const qint64 at = start + qFromLittleEndian<quint32>(e + 12);
        QSize size;
        qint64 cost = 0;
        if (at < file.size() && file.seek(at)) {
            const qint64 held = qMin(bytes, file.size() - at); // what the reader reads of it
            if (file.peek(8) == QByteArray("\x89PNG\r\n\x1A\n", 8)) {
                Bytes in(file);
                const Header png = readPng(in, held, chunks);
                if (!png.refusal.isEmpty()) {
                    h.refusal = QStringLiteral("an image in it: ") + png.refusal;
                    return h;
                }
                size = png.size;
                // the bytes, the whole picture and its copy converted to be scaled
                cost = held + png.cost + png.largest * 4;
            } else {
                const QByteArray info = file.read(40);
                if (info.size() == 40) {
                    const int w = quint8(e[0]) ? quint8(e[0]) : qFromLittleEndian<qint32>(info.constData() + 4);
                    const int ht = quint8(e[1]) ? quint8(e[1]) : qFromLittleEndian<qint32>(info.constData() + 8) / 2;
                    // (the reader makes nothing of a bitmap over 256 pixels)
                    if (w > 0 && ht > 0 && w <= 256 && ht <= 256) {
                        size = QSize(w, ht);
                        cost = held + qint64(w) * ht * 8;
                    }
                }
            }
        }
        if (i == 0)
            h.size = size;
        h.cost = qMax(h.cost, cost);
        h.largest = qMax(h.largest, qint64(size.width()) * size.height());
    }
    if (!h.size.isValid() || h.size.isEmpty())
        h.refusal = QStringLiteral("is no picture");
    return h;
}

// The PNG or icon file that starts where `device` is (left there again);
// a Header without format for any other file. Its sizes alone without
// `chunks`: nothing is inflated then.
Header readHeader(QIODevice &device, bool chunks)
{
    Header h;
    const qint64 start = device.pos();
    const QByteArray head = device.peek(22);
    if (head.startsWith(QByteArray("\x89PNG\r\n\x1A\n", 8))) {
        Bytes in(device);
        h = readPng(in, device.size() - start, chunks);
    } else if (isIcon(head)) {
        h = readIcon(device, chunks);
    }
    device.seek(start);
    return h;
}

// The size stored in a picture file's headers, its orientation applied;
// invalid when they tell none.
QSize headerSize(QIODevice &device)
{
    const Header h = readHeader(device, false);
    if (!h.format.isEmpty())
        return h.size;
    QImageReader reader(&device);
    QSize size = reader.size();
    if (size.isValid() && (reader.transformation() & QImageIOHandler::TransformationRotate90))
        size.transpose();
    return size;
}

// A JPEG's frame header and the first scan's header.
struct JpegFrame {
    bool found = false;   // both read
    bool beyond = false;  // none before kFrameSearchBytes
    bool progressive = false;
    QSize size;
    QVector<QPair<int, int>> sampling; // per component: horizontal, vertical
    int firstScanComponents = 0;
};

JpegFrame readJpegFrame(QIODevice &file)
{
    JpegFrame frame;
    bool sof = false;
    Bytes in(file);
    in.skip(2);
    for (;;) {
        if (in.pos() > kFrameSearchBytes) {
            frame.beyond = true;
            return frame;
        }
        // a marker, after any fill bytes and stray data (as the decoder
        // reads them)
        quint8 c = 0;
        if (!in.get(&c))
            return frame;
        if (c != 0xFF)
            continue;
        do {
            if (!in.get(&c))
                return frame;
        } while (c == 0xFF);
        if (c == 0x00 || c == 0x01 || c == 0xD8 || (c >= 0xD0 && c <= 0xD7))
            continue;
        if (c == 0xD9)
            return frame;
        int length = 0;
        if (!in.u16(&length) || length < 2)
            return frame;
        if (c >= 0xC0 && c <= 0xCF && c != 0xC4 && c != 0xC8 && c != 0xCC) {
            if (sof)
                return frame; // a second frame: the decoder refuses it
            quint8 precision = 0, count = 0;
            int height = 0, width = 0;
            if (!in.get(&precision) || !in.u16(&height) || !in.u16(&width) || !in.get(&count) || count == 0
                || length < 8 + 3 * count)
                return frame;
            for (int i = 0; i < count; ++i) {
                quint8 id = 0, factors = 0, table = 0;
                if (!in.get(&id) || !in.get(&factors) || !in.get(&table))
                    return frame;
                frame.sampling.append({qBound(1, factors >> 4, 4), qBound(1, factors & 15, 4)});
            }
            frame.size = QSize(width, height);
            frame.progressive = c == 0xC2 || c == 0xC6 || c == 0xCA || c == 0xCE;
            sof = true;
            if (!in.skip(length - 8 - 3 * count))
                return frame;
            continue;
        }
        if (c == 0xDA) {
            quint8 count = 0;
            if (!sof || !in.get(&count))
                return frame;
            frame.firstScanComponents = count;
            frame.found = true;
            return frame;
        }
        if (!in.skip(length - 2))
            return frame;
    }
}

qint64 ceilDiv(qint64 a, qint64 b)
{
    return (a + b - 1) / b;
}

// The 8x8 blocks of every component the decoder holds, each component
// padded to whole units of its sampling.
qint64 jpegBlocks(const JpegFrame &frame)
{
    int hMax = 1, vMax = 1;
    for (const auto &s : frame.sampling) {
        hMax = qMax(hMax, s.first);
        vMax = qMax(vMax, s.second);
    }
    qint64 blocks = 0;
    for (const auto &s : frame.sampling) {
        const qint64 across = ceilDiv(ceilDiv(qint64(frame.size.width()) * s.first, hMax), 8);
        const qint64 down = ceilDiv(ceilDiv(qint64(frame.size.height()) * s.second, vMax), 8);
        blocks += ceilDiv(across, s.first) * s.first * ceilDiv(down, s.second) * s.second;
    }
    return blocks;
}

// The pixels Qt's JPEG reader decodes `size` to before scaling it to
// `out`: at least the largest reduction by 1/2, 1/4 or 1/8 it may take.
qint64 reducedPixels(const QSize &size, const QSize &out)
{
    if (out == size)
        return qint64(size.width()) * size.height();
    const int f = qMin(size.width() / qMax(1, out.width()), size.height() / qMax(1, out.height()));
    const int d = f < 2 ? 1 : f < 4 ? 2 : f < 8 ? 4 : 8;
    return ceilDiv(size.width(), d) * ceilDiv(size.height(), d);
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

// The decodes running at once take no more than kMaxDecodeBytes together.
class DecodeBudget
{
public:
    void take(qint64 bytes)
    {
        QMutexLocker lock(&m_mutex);
        while (m_used > 0 && m_used + bytes > kMaxDecodeBytes)
            m_freed.wait(&m_mutex);
        m_used += bytes;
    }
    void give(qint64 bytes)
    {
        QMutexLocker lock(&m_mutex);
        m_used -= bytes;
        m_freed.wakeAll();
    }

private:
    QMutex m_mutex;
    QWaitCondition m_freed;
    qint64 m_used = 0;
};

DecodeBudget &decodeBudget()
{
    static DecodeBudget budget;
    return budget;
}

// Bytes the fetches' temporary files hold, together.
std::atomic<qint64> s_held{0};
std::atomic<int> s_stallMs{kStallMs};
// Decodes queued or running on the decoders.
std::atomic<int> s_decodes{0};

// load() into `out` unless `cancelled` is set before the decode begins
// (false: nothing was decoded). A decode that has begun runs to its end.
bool decodeUnlessCancelled(const QString &path, const QSize &requested, QImage *out,
                           const std::atomic<bool> &cancelled, bool *refused = nullptr);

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

class Response;

// The fetches of one thread (the engine's picture-loading thread), by
// server: kLivePerHost run at once, the rest wait; a fetch that goes quiet
// lets the next one start, on a manager with a connection to spare.
class Fetches
{
public:
    static Fetches &here()
    {
        static QThreadStorage<Fetches *> all;
        if (!all.hasLocalData())
            all.setLocalData(new Fetches);
        return *all.localData();
    }
    ~Fetches();

    void add(Response *response);
    // The fetch ended or went: its place goes to the next one.
    void remove(Response *response);
    void setLive(Response *response, bool live);

private:
    struct Manager {
        QNetworkAccessManager *manager = nullptr;
        QHash<QString, int> running; // by server
    };
    void pump(const QString &host);

    QVector<Manager> m_managers;
    QSet<Response *> m_running;
    QHash<QString, int> m_live;
    QHash<QString, QList<Response *>> m_waiting;
};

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
    ~Response() override
    {
        delete m_reply;
        if (m_fetches)
            m_fetches->remove(this);
        release();
    }

    void fetch(const QUrl &url)
    {
        m_url = url;
        m_host = url.scheme() + QLatin1String("://") + url.authority();
        m_fetches = &Fetches::here();
        m_fetches->add(this);
    }

    // Starts the fetch on `manager`; false when it cannot (it then ends
    // after the caller returns).
    bool start(QNetworkAccessManager *manager, int index)
    {
        m_manager = index;
        m_live = true;
        m_file.setFileTemplate(QDir::tempPath() + QStringLiteral("/ravel-picture-XXXXXX"));
        if (!m_file.open()) {
            QTimer::singleShot(0, this, [this] { fail(QStringLiteral("no room for the picture")); });
            return false;
        }
        QNetworkRequest request(m_url);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
        m_reply = manager->get(request);
        m_reply->setReadBufferSize(kReadBufferBytes);
        QObject::connect(m_reply, &QNetworkReply::readyRead, this, [this] { take(); });
        QObject::connect(m_reply, &QNetworkReply::finished, this, [this] { fetched(); });
        m_tick = qMax(10, stallBound() / 10);
        m_watch.setInterval(m_tick);
        QObject::connect(&m_watch, &QTimer::timeout, this, [this] { watch(); });
        m_watch.start();
        return true;
    }

    const QString &host() const { return m_host; }
    int manager() const { return m_manager; }
    bool live() const { return m_live; }
    void setLive(bool live) { m_live = live; }
    void forget() { m_fetches = nullptr; }

    QQuickTextureFactory *textureFactory() const override
    {
        return QQuickTextureFactory::textureFactoryForImage(m_image);
    }
    QString errorString() const override { return m_error; }
    void cancel() override
    {
        m_cancelled = true;
        if (m_reply && m_reply->isRunning()) {
            m_reply->abort(); // finished() follows from the reply
        } else if (m_fetches && !m_reply && m_manager < 0) {
            // still waiting for its turn
            m_fetches->remove(this);
            m_fetches = nullptr;
            fail(QStringLiteral("cancelled"));
        }
    }
    // Queues the decode of m_path; one cancelled before it begins never runs.
    void decode()
    {
        ++s_decodes;
        decoders().start(this);
    }

    void run() override
    {
        if (!decodeUnlessCancelled(m_path, m_requested, &m_image, m_cancelled))
            m_error = QStringLiteral("cancelled");
        if (m_file.fileName() == m_path)
            m_file.remove();
        release();
        --s_decodes;
        emit finished();
    }

private:
    void release() { s_held -= std::exchange(m_held, 0); }

    // The fetched file goes at once: its room is another fetch's.
    void drop()
    {
        m_file.close();
        m_file.remove();
        release();
    }

    void take()
    {
        char buffer[64 * 1024];
        while (m_reply && m_refusal.isEmpty() && m_failure.isEmpty() && m_reply->bytesAvailable() > 0) {
            const qint64 n = m_reply->read(buffer, sizeof buffer);
            if (n <= 0)
                break;
            m_received += n;
            if (m_written + n > kMaxDecodeBytes) {
                m_refusal = QStringLiteral("too large a file");
            } else if ((s_held += n) > kMaxHeldBytes) {
                s_held -= n;
                m_failure = QStringLiteral("no room for the picture");
            } else {
                m_held += n;
                if (m_file.write(buffer, n) != n) {
                    m_failure = QStringLiteral("no room for the picture");
                } else {
                    m_written += n;
                    if (!m_judged && m_written >= 64 * 1024) {
                        // enough for the header: a picture too large is not fetched whole
                        m_judged = true;
                        m_file.flush();
                        const Judgement j = judge(m_file.fileName(), m_requested);
                        if (qint64(j.size.width()) * j.size.height() > kMaxPixels)
                            m_refusal = j.refusal;
                    }
                }
            }
        }
        if (m_reply && (!m_refusal.isEmpty() || !m_failure.isEmpty())) {
            drop();
            m_reply->abort(); // finished() follows, at once
        }
    }

    // Each tick: a fetch that brought too little is quiet; quiet for the
    // stall bound, it ends.
    void watch()
    {
        const qint64 brought = m_received - std::exchange(m_receivedAtTick, m_received);
        if (brought * 1000 >= kSteadyBytesPerSecond * m_tick) {
            m_quietMs = 0;
            if (!m_live && m_fetches)
                m_fetches->setLive(this, true);
            return;
        }
        m_quietMs += m_tick;
        if (m_live && m_fetches)
            m_fetches->setLive(this, false);
        if (m_quietMs >= stallBound() && m_reply && m_reply->isRunning()) {
            m_stalled = true;
            m_reply->abort();
        }
    }

    void fetched()
    {
        m_watch.stop();
        if (m_reply->error() == QNetworkReply::NoError)
            take();
        if (!m_reply)
            return; // take() ended it
        const QNetworkReply::NetworkError error = m_reply->error();
        // shown as the element's error, which the log takes: no tickets
        const QString why = LogSafe::redactedText(m_reply->errorString());
        m_reply->deleteLater();
        m_reply = nullptr;
        if (m_fetches) {
            m_fetches->remove(this);
            m_fetches = nullptr;
        }
        if (m_cancelled) {
            drop();
            fail(QStringLiteral("cancelled"));
        } else if (m_stalled) {
            drop();
            fail(QStringLiteral("the server stopped sending the picture"));
        } else if (!m_failure.isEmpty()) {
            fail(m_failure);
        } else if (!m_refusal.isEmpty()) {
            m_image = placeholder(m_requested);
            emit finished();
        } else if (error != QNetworkReply::NoError) {
            drop();
            fail(why);
        } else {
            m_file.close();
            m_path = m_file.fileName();
            decode();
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
    QUrl m_url;
    QString m_host;
    QTemporaryFile m_file;
    // (the manager deletes its replies when its thread ends)
    QPointer<QNetworkReply> m_reply;
    Fetches *m_fetches = nullptr;
    int m_manager = -1;
    bool m_live = false;
    QTimer m_watch;
    int m_tick = 0;
    int m_quietMs = 0;
    qint64 m_received = 0;
    qint64 m_receivedAtTick = 0;
    qint64 m_written = 0;
    qint64 m_held = 0; // of s_held
    QString m_refusal;
    QString m_failure;
    bool m_judged = false;
    std::atomic<bool> m_cancelled{false}; // set in the UI thread, read in a decoder's
    bool m_stalled = false;
};

Fetches::~Fetches()
{
    for (auto &queue : m_waiting)
        for (Response *r : queue)
            r->forget();
    for (Response *r : qAsConst(m_running))
        r->forget();
    for (const Manager &m : qAsConst(m_managers))
        delete m.manager; // and its replies; each response forgets this
}

void Fetches::add(Response *response)
{
    m_waiting[response->host()].append(response);
    pump(response->host());
}

void Fetches::remove(Response *response)
{
    const QString host = response->host();
    if (response->manager() < 0) {
        m_waiting[host].removeOne(response);
        return;
    }
    m_running.remove(response);
    if (response->manager() < m_managers.size())
        --m_managers[response->manager()].running[host];
    if (response->live())
        --m_live[host];
    response->setLive(false);
    pump(host);
}

void Fetches::setLive(Response *response, bool live)
{
    if (response->live() == live)
        return;
    response->setLive(live);
    m_live[response->host()] += live ? 1 : -1;
    if (!live)
        pump(response->host());
}

void Fetches::pump(const QString &host)
{
    QList<Response *> &queue = m_waiting[host];
    while (!queue.isEmpty() && m_live.value(host) < kLivePerHost) {
        int index = 0;
        while (index < m_managers.size() && m_managers[index].running.value(host) >= kConnectionsPerHost)
            ++index;
        if (index == m_managers.size()) {
            if (m_managers.size() == kManagers)
                return; // the quiet ones end within the stall bound
            Manager added;
            added.manager = services().manager ? services().manager() : new QNetworkAccessManager;
            m_managers.append(added);
        }
        Response *response = queue.takeFirst();
        ++m_managers[index].running[host];
        ++m_live[host];
        if (!response->start(m_managers[index].manager, index)) {
            --m_managers[index].running[host];
            --m_live[host];
            response->setLive(false);
            response->forget();
        } else {
            m_running.insert(response);
        }
    }
}

} // namespace

Judgement judge(const QString &path, const QSize &shown)
{
    Judgement j;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        j.refusal = QStringLiteral("cannot be read");
        return j;
    }
    const Header header = readHeader(file, true);
    QImageReader reader(&file);
    if (!header.format.isEmpty()) {
        j.format = header.format;
        j.size = header.size;
        if (!header.refusal.isEmpty()) {
            j.refusal = header.refusal;
            return j;
        }
    } else {
        j.format = reader.format();
        j.size = reader.size();
    }
    if (!j.size.isValid() || j.size.isEmpty()) {
        j.refusal = QStringLiteral("is no picture");
        return j;
    }
    const qint64 pixels = qMax(qint64(j.size.width()) * j.size.height(), header.largest);
    const QSize out = fitted(j.size, shown);
    const qint64 outBytes = qint64(out.width()) * out.height() * 4;
    bool plausible = file.size() * 1000 >= pixels;
    if (!header.format.isEmpty()) {
        j.cost = header.cost + outBytes;
    } else if (j.format == "jpeg" || j.format == "jpg") {
        file.seek(0);
        const JpegFrame frame = readJpegFrame(file);
        if (!frame.found) {
            j.refusal = frame.beyond ? QStringLiteral("no frame header in its first %1 MB").arg(kFrameSearchBytes >> 20)
                                     : QStringLiteral("its frame header cannot be read");
            return j;
        }
        j.size = frame.size;
        j.progressive = frame.progressive;
        j.components = frame.sampling.size();
        // Progressive files, and files whose first scan does not hold every
        // component, are decoded keeping every coefficient (64 of two bytes
        // a block), whatever their coding; others a band of rows at a time.
        j.allCoefficients = frame.progressive || frame.firstScanComponents < j.components;
        const qint64 blocks = jpegBlocks(frame);
        j.cost = (j.allCoefficients ? blocks * 128 : 0) + reducedPixels(j.size, fitted(j.size, shown)) * 4
                 + outBytes * 2 + qint64(j.size.width()) * j.components * 64 + 1024 * 1024;
        // Every block takes a bit of the file at least.
        if (pixels > 1000 * 1000)
            plausible = file.size() * 8 >= blocks;
    } else {
        // Other readers decode whole, then scale.
        j.cost = pixels * (reader.imageFormat() == QImage::Format_RGBA64 ? 8 : 4) + outBytes;
    }
    if (pixels > kMaxPixels)
        j.refusal = QStringLiteral("larger than %1 pixels").arg(kMaxPixels);
    else if (!plausible)
        j.refusal = QStringLiteral("too small a file for its size");
    else if (j.cost > kMaxDecodeBytes)
        j.refusal = QStringLiteral("too costly to decode");
    return j;
}

QImage load(const QString &path, const QSize &requested, bool *refused)
{
    QImage image;
    decodeUnlessCancelled(path, requested, &image, std::atomic<bool>{false}, refused);
    return image;
}

namespace {

bool decodeUnlessCancelled(const QString &path, const QSize &requested, QImage *out,
                           const std::atomic<bool> &cancelled, bool *refused)
{
    if (refused)
        *refused = true;
    if (cancelled)
        return false;
    const Judgement j = judge(path, requested);
    if (!j.refusal.isEmpty()) {
        *out = placeholder(requested);
        return true;
    }
    QMutexLocker lock(j.cost > kLargeDecodeBytes ? &largeDecodes() : nullptr);
    if (cancelled) // it waited for another costly decode
        return false;
    decodeBudget().take(j.cost);
    QImage image;
    {
        // the reader judged, whatever the name says
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        QImageReader reader(&file, j.format);
        reader.setAutoDetectImageFormat(false);
        reader.setAutoTransform(true);
        const bool turned = reader.transformation() & QImageIOHandler::TransformationRotate90;
        QSize out = fitted(turned ? j.size.transposed() : j.size, requested);
        if (turned)
            out.transpose();
        if (out != j.size)
            reader.setScaledSize(out);
        image = reader.read();
    }
    decodeBudget().give(j.cost);
    if (image.isNull()) {
        *out = placeholder(requested);
        return true;
    }
    if (refused)
        *refused = false;
    *out = image;
    return true;
}

} // namespace

int decodesInFlight()
{
    return s_decodes;
}

void setStallBound(int ms)
{
    s_stallMs = ms > 0 ? ms : kStallMs;
}

int stallBound()
{
    return s_stallMs;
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
        QFile file(path);
        const QSize size = file.open(QIODevice::ReadOnly) ? headerSize(file) : QSize();
        return size.isValid() ? size : refused(QStringLiteral("the file is no picture"));
    }
    const QUrl url(source);
    if ((url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https")) && services().cached) {
        // the copy the pictures' disk cache holds
        std::unique_ptr<QIODevice> data(services().cached(url));
        if (data) {
            const QSize size = headerSize(*data);
            return size.isValid() ? size : refused(QStringLiteral("the file is no picture"));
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
        response->decode();
        return response;
    }
    auto *response = new Response(QUrl(address).toLocalFile(), requestedSize);
    response->decode();
    return response;
}

} // namespace PictureGate
