#include "picturecost.h"

#include <QIODevice>
#include <QVector>
#include <QtEndian>

#include <cstring>

#include <zlib.h>

namespace devserver {

namespace {

// Pictures below this many pixels decode cheaply whatever their content:
// the test of a plausible file size is left to larger ones.
constexpr qint64 kPlausibleFromPixels = 1000 * 1000;

// Bytes of a device read forward through a buffer of its own, with skips.
class Bytes
{
public:
    explicit Bytes(QIODevice &device) : m_device(device) {}

    bool get(quint8 *c)
    {
        if (m_pos == m_buffer.size()) {
            m_buffer = m_device.read(64 * 1024);
            m_pos = 0;
            if (m_buffer.isEmpty())
                return false;
        }
        *c = quint8(m_buffer.at(m_pos++));
        return true;
    }

    bool take(char *out, int n)
    {
        for (int i = 0; i < n; ++i) {
            quint8 c = 0;
            if (!get(&c))
                return false;
            out[i] = char(c);
        }
        return true;
    }

    // Up to `n` bytes into `out`; how many there were.
    int read(char *out, int n)
    {
        int got = 0;
        while (got < n) {
            if (m_pos == m_buffer.size()) {
                m_buffer = m_device.read(64 * 1024);
                m_pos = 0;
                if (m_buffer.isEmpty())
                    break;
            }
            const int k = qMin(n - got, m_buffer.size() - m_pos);
            memcpy(out + got, m_buffer.constData() + m_pos, size_t(k));
            m_pos += k;
            got += k;
        }
        return got;
    }

    bool u16(quint32 *v)
    {
        char b[2];
        if (!take(b, 2))
            return false;
        *v = qFromBigEndian<quint16>(b);
        return true;
    }

    bool u32(quint32 *v)
    {
        char b[4];
        if (!take(b, 4))
            return false;
        *v = qFromBigEndian<quint32>(b);
        return true;
    }

    // False when the skip would pass the end of the device.
    bool skip(qint64 n)
    {
        const qint64 held = m_buffer.size() - m_pos;
        if (n <= held) {
            m_pos += int(n);
            return true;
        }
        n -= held;
        m_buffer.clear();
        m_pos = 0;
        const qint64 to = m_device.pos() + n;
        return to <= m_device.size() && m_device.seek(to);
    }

private:
    QIODevice &m_device;
    QByteArray m_buffer;
    int m_pos = 0;
};

qint64 ceilDiv(qint64 a, qint64 b) { return (a + b - 1) / b; }

// The size Qt's JPEG reader decodes to for a small copy: the largest
// reduction by 1/2, 1/4 or 1/8 that keeps the picture at least `fit`.
qint64 reducedPixels(const QSize &size, const QSize &fit)
{
    int denominator = 8;
    while (denominator > 1
           && (ceilDiv(size.width(), denominator) < fit.width() || ceilDiv(size.height(), denominator) < fit.height()))
        denominator /= 2;
    return ceilDiv(size.width(), denominator) * ceilDiv(size.height(), denominator);
}

QSize fitted(const QSize &size, int edge)
{
    if (size.width() <= edge && size.height() <= edge)
        return size;
    const QSize fit = size.scaled(edge, edge, Qt::KeepAspectRatio);
    return QSize(qMax(1, fit.width()), qMax(1, fit.height()));
}

struct Component
{
    int h = 1;
    int v = 1;
};

void judgeJpeg(Bytes &bytes, int smallEdge, PictureCost &cost)
{
    bytes.skip(2);
    bool frame = false;
    bool progressive = false;
    int scans = 0;
    int firstScanComponents = 0;
    qint64 entropyBytes = 0; // of every scan
    qint64 segmentBytes = 0; // of every segment but the scans' data
    qint64 keptBytes = 0;    // what the decoder keeps of the segments it saves
    int segments = 0;
    QVector<Component> components;
    int marker = -1; // a marker met at the end of entropy-coded data
    for (;;) {
        quint8 c = 0;
        if (marker < 0) {
            if (!bytes.get(&c))
                break;
            if (c != 0xFF) {
                cost.refusal = QStringLiteral("not a well-formed JPEG");
                return;
            }
            do {
                if (!bytes.get(&c))
                    break;
            } while (c == 0xFF);
            marker = c;
        }
        const int m = marker;
        marker = -1;
        if (m == 0xD9)
            break;
        if (m == 0x01 || (m >= 0xD0 && m <= 0xD7))
            continue;
        quint32 length = 0;
        if (!bytes.u16(&length) || length < 2)
            break;
        segmentBytes += length + 2;
        if (++segments > kMaxJpegSegments) {
            cost.refusal = QStringLiteral("a JPEG of more than %1 segments").arg(kMaxJpegSegments);
            return;
        }
        if (segmentBytes > kMaxJpegSegmentBytes) {
            cost.refusal = QStringLiteral("a JPEG of more than %1 MB beside its picture data")
                               .arg(kMaxJpegSegmentBytes / 1000000);
            return;
        }
        // Qt's reader keeps comments (as text, several copies) and the Exif
        // and colour profile segments.
        if (m == 0xFE)
            keptBytes += qint64(length) * 8;
        else if (m == 0xE1 || m == 0xE2)
            keptBytes += qint64(length) * 3;
        const bool sof = m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC;
        if (sof) {
            if (frame) {
                cost.refusal = QStringLiteral("a JPEG of more than one frame");
                return;
            }
            // Sequential and progressive frames, with Huffman (SOF0-2) or
            // arithmetic (SOF9-10) coding, are decoded.
            if (m == 0xC3 || (m >= 0xC5 && m <= 0xC7) || m >= 0xCB) {
                cost.refusal = QStringLiteral("a lossless or hierarchical JPEG");
                return;
            }
            char head[6];
            if (!bytes.take(head, 6))
                break;
            const int height = qFromBigEndian<quint16>(head + 1);
            const int width = qFromBigEndian<quint16>(head + 3);
            const int count = quint8(head[5]);
            if (count < 1 || count > 4 || length != quint32(8 + 3 * count)) {
                cost.refusal = QStringLiteral("a JPEG frame header that is not well formed");
                return;
            }
            for (int i = 0; i < count; ++i) {
                char part[3];
                if (!bytes.take(part, 3))
                    return;
                Component comp;
                comp.h = qMax(1, (quint8(part[1]) >> 4) & 15);
                comp.v = qMax(1, quint8(part[1]) & 15);
                components.append(comp);
            }
            cost.size = QSize(width, height);
            progressive = m == 0xC2 || m == 0xC6 || m == 0xCA || m == 0xCE;
            frame = true;
            continue;
        }
        if (m == 0xDA) {
            if (!frame) {
                cost.refusal = QStringLiteral("JPEG picture data before its frame header");
                return;
            }
            if (++scans > kMaxJpegScans) {
                cost.refusal = QStringLiteral("a JPEG of more than %1 scans").arg(kMaxJpegScans);
                return;
            }
            quint8 count = 0;
            if (length < 3 || !bytes.get(&count) || !bytes.skip(length - 3))
                break;
            if (scans == 1)
                firstScanComponents = count;
            // The entropy-coded data runs to the next marker that is not a
            // stuffed byte or a restart.
            for (;;) {
                if (!bytes.get(&c))
                    break;
                ++entropyBytes;
                if (c != 0xFF)
                    continue;
                do {
                    if (!bytes.get(&c))
                        break;
                } while (c == 0xFF);
                if (c == 0x00 || (c >= 0xD0 && c <= 0xD7))
                    continue;
                marker = c;
                break;
            }
            if (marker < 0)
                break;
            continue;
        }
        if (!bytes.skip(length - 2))
            break;
    }
    if (!frame || scans == 0 || cost.size.isEmpty()) {
        cost.refusal = QStringLiteral("a JPEG without picture data");
        return;
    }
    int hMax = 1;
    int vMax = 1;
    for (const Component &comp : qAsConst(components)) {
        hMax = qMax(hMax, comp.h);
        vMax = qMax(vMax, comp.v);
    }
    const qint64 width = cost.size.width();
    const qint64 height = cost.size.height();
    qint64 blocks = 0;
    qint64 kept = 0; // blocks of the decoder's whole-picture buffer
    for (const Component &comp : qAsConst(components)) {
        const qint64 across = ceilDiv(width * comp.h, hMax * 8);
        const qint64 down = ceilDiv(height * comp.v, vMax * 8);
        blocks += across * down;
        kept += (ceilDiv(across, comp.h) * comp.h) * (ceilDiv(down, comp.v) * comp.v);
    }
    // Every 8x8 block of every component takes a bit of the scans' data at
    // least (other segments, however large, hold none of it).
    if (width * height > kPlausibleFromPixels && entropyBytes * 8 < blocks) {
        cost.refusal = QStringLiteral("a JPEG too small for the pixels it claims");
        return;
    }
    // A picture of several scans, progressive or with a first scan of fewer
    // components than its frame, keeps every coefficient (64 of 2 bytes a
    // block) whatever its coding; then the reduced picture, its scaled copy,
    // a band of rows and the segments kept.
    const bool multiScan = progressive || firstScanComponents < components.size();
    const qint64 coefficients = multiScan ? kept * 128 : 0;
    const qint64 reduced = reducedPixels(cost.size, fitted(cost.size, smallEdge)) * 4;
    cost.decodeBytes = coefficients + 2 * reduced + width * components.size() * 32 + keptBytes + 1024 * 1024;
}

// Copies of a PNG's text and profiles the reader and a small copy's writer
// hold at once: the inflated chunk, libpng's own, the text at two bytes a
// character, the text written.
constexpr qint64 kTextCopies = 8;

// Reads a PNG chunk of `length` bytes of type `type` beside the image data
// (and its checksum), adding what the reader keeps of it to *total: its
// bytes, and a compressed text's or profile's inflated bytes. False once
// *total passes kMaxPngTextBytes.
bool countPngChunk(Bytes &bytes, const char *type, quint32 length, qint64 *total)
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
            if (left <= 0 || !bytes.get(c))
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
            const int n = bytes.read(piece, int(qMin<qint64>(left, sizeof piece)));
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
    bytes.skip(left + 4);
    return true;
}

void judgePng(Bytes &bytes, qint64 fileSize, PictureCost &cost)
{
    Q_UNUSED(fileSize)
    bytes.skip(8);
    quint32 length = 0;
    char type[4];
    char header[13];
    if (!bytes.u32(&length) || !bytes.take(type, 4) || length != 13 || qstrncmp(type, "IHDR", 4) != 0
        || !bytes.take(header, 13) || !bytes.skip(4)) {
        cost.refusal = QStringLiteral("a PNG without its header");
        return;
    }
    const quint32 width = qFromBigEndian<quint32>(header);
    const quint32 height = qFromBigEndian<quint32>(header + 4);
    const int depth = quint8(header[8]);
    const int colour = quint8(header[9]);
    const bool interlaced = header[12] != 0;
    if (width == 0 || height == 0 || width > 0x7fffffff || height > 0x7fffffff) {
        cost.refusal = QStringLiteral("a PNG without pixels");
        return;
    }
    int channels = 0;
    switch (colour) {
    case 0: channels = 1; break;
    case 2: channels = 3; break;
    case 3: channels = 1; break;
    case 4: channels = 2; break;
    case 6: channels = 4; break;
    default:
        cost.refusal = QStringLiteral("a PNG of an unknown colour type");
        return;
    }
    if (depth != 1 && depth != 2 && depth != 4 && depth != 8 && depth != 16) {
        cost.refusal = QStringLiteral("a PNG of an unknown bit depth");
        return;
    }
    qint64 imageData = 0;
    qint64 kept = 0; // of the other chunks
    int others = 0;
    for (;;) {
        if (!bytes.u32(&length) || !bytes.take(type, 4))
            break;
        if (qstrncmp(type, "IDAT", 4) == 0) {
            imageData += length;
        } else {
            if (++others > kMaxPngChunks) {
                cost.refusal = QStringLiteral("a PNG of more than %1 chunks beside its picture").arg(kMaxPngChunks);
                return;
            }
            if (length > kMaxPngChunkBytes) {
                cost.refusal = QStringLiteral("a PNG chunk of %1 bytes").arg(length);
                return;
            }
            if (qstrncmp(type, "IEND", 4) == 0)
                break;
            if (!countPngChunk(bytes, type, length, &kept)) {
                cost.refusal = QStringLiteral("a PNG of more than %1 MB of text and profiles")
                                   .arg(kMaxPngTextBytes / 1000000);
                return;
            }
            continue;
        }
        if (!bytes.skip(qint64(length) + 4))
            break;
    }
    if (imageData == 0) {
        cost.refusal = QStringLiteral("a PNG without picture data");
        return;
    }
    cost.size = QSize(int(width), int(height));
    const qint64 pixels = qint64(width) * height;
    const qint64 rowBytes = ceilDiv(qint64(width) * channels * depth, 8) + 1;
    // Deflate packs at most about 1,032 bytes into one.
    if (pixels > kPlausibleFromPixels && imageData * 1100 < rowBytes * height) {
        cost.refusal = QStringLiteral("a PNG too small for the pixels it claims");
        return;
    }
    // Qt reads 8-bit RGB and RGBA a row at a time into the reduced picture;
    // any other PNG is decoded whole (16-bit ones at 8 bytes a pixel, and
    // converted), then scaled.
    const bool byRows = (colour == 2 || colour == 6) && depth == 8 && !interlaced;
    if (byRows)
        cost.decodeBytes = rowBytes * 4 + qint64(width) * 16 + 1024 * 1024;
    else
        cost.decodeBytes = pixels * (depth == 16 ? 16 : 6) + 1024 * 1024;
    cost.decodeBytes += kept * kTextCopies;
}

} // namespace

PictureCost judgePicture(QIODevice &file, int smallEdge)
{
    PictureCost cost;
    const QByteArray head = file.peek(8);
    if (head.startsWith("\xFF\xD8\xFF"))
        cost.format = QByteArrayLiteral("jpeg");
    else if (head.startsWith(QByteArray("\x89PNG\r\n\x1A\n", 8)))
        cost.format = QByteArrayLiteral("png");
    else
        return cost;
    const qint64 start = file.pos();
    {
        Bytes bytes(file);
        if (cost.format == "jpeg")
            judgeJpeg(bytes, smallEdge, cost);
        else
            judgePng(bytes, file.size(), cost);
    }
    file.seek(start);
    if (cost.refusal.isEmpty()) {
        const qint64 pixels = qint64(cost.size.width()) * cost.size.height();
        if (pixels > kSmallCopyMaxPixels)
            cost.refusal = QStringLiteral("larger than %1 pixels").arg(kSmallCopyMaxPixels);
        else if (cost.decodeBytes > kMaxDecodeBytes)
            cost.refusal = QStringLiteral("its decoding would take %1 MB").arg(cost.decodeBytes / 1000000);
    }
    return cost;
}

} // namespace devserver
