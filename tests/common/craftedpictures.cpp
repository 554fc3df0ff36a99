/*
 * Builds picture files in memory for tests and reads the memory use of a process from /proc. Some
 * pictures are ordinary encodings of generated pixels. Others begin as a real 16 by 16 file whose
 * header is overwritten to claim another size, or are put together chunk by chunk in PNG or ICO
 * layout. The pixel patterns come from fixed seeds, so the same call draws the same picture each
 * time. The JPEG builders report failure as an empty array, which storePicture() turns into an
 * empty path.
 */
#include "craftedpictures.h"

#include <QBuffer>
#include <QFile>
#include <QImageWriter>
#include <QtEndian>

#include <zlib.h>

namespace CraftedPictures {

// A linear congruential generator that wraps at 32 bits supplies the pixels. The low 8 bits of the
// seed are dropped and the other 24 become the colour under an opaque alpha: the first seed is
// 0xD3DC167E, so the first pixel is 0xFFD3DC16.
QImage noise(int width, int height)
{
    QImage picture(width, height, QImage::Format_RGB32);
    quint32 seed = 12345;
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(picture.scanLine(y));
        for (int x = 0; x < width; ++x) {
            seed = seed * 1103515245u + 12345u;
            line[x] = 0xff000000u | (seed >> 8);
        }
    }
    return picture;
}

// Without an image plugin that writes `format`, nothing reaches the buffer and the result is
// empty.
QByteArray encoded(const QImage &picture, const char *format)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, format);
    return data;
}

QByteArray jpegClaiming(int width, int height)
{
    QByteArray data = encoded(noise(16, 16), "jpg");
    // FF C0 is the frame header of a baseline JPEG. If it is absent, also because the encoding
    // came out empty, there is nothing to patch.
    const int sof = data.indexOf(QByteArray("\xFF\xC0", 2));
    if (sof < 0)
        return QByteArray();
    // Marker, length (2), precision (1), then height and width (2 each).
    qToBigEndian<quint16>(quint16(height), data.data() + sof + 5);
    // JPEG has no checksum over its header, so overwriting the numbers is enough. They are 16 bits
    // wide: 60000 is stored as EA 60, and 65535 is the largest size that fits.
    qToBigEndian<quint16>(quint16(width), data.data() + sof + 7);
    return data;
}

namespace {
// The CRC-32 that PNG chunks carry, worked out bit by bit in reflected order. Subtracting the low
// bit from 0 gives a mask of all ones or all zeros, so the polynomial is mixed in just when that
// bit is set.
quint32 crc32(const QByteArray &bytes)
{
    quint32 crc = 0xffffffffu;
    for (const char c : bytes) {
        // Where char is signed, a byte such as 0x89 would widen to 0xFFFFFF89 and spoil the upper
        // bits; the cast prevents that.
        crc ^= quint8(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return crc ^ 0xffffffffu;
}
} // namespace

QByteArray pngClaiming(int width, int height)
{
    QByteArray data = encoded(noise(16, 16), "png");
    // Signature (8), then the IHDR chunk: length (4), type (4), width and
    // height (4 each) and five bytes more, then the CRC of type and data.
    qToBigEndian<quint32>(quint32(width), data.data() + 16);
    qToBigEndian<quint32>(quint32(height), data.data() + 20);
    // The CRC covers 17 bytes from offset 12, the 4 of the type and the 13 of the data, and so
    // sits at 12 + 17 = 29. With the old CRC a reader would reject the header as damaged.
    qToBigEndian<quint32>(crc32(data.mid(12, 17)), data.data() + 29);
    return data;
}

// Every pixel has the same colour, so one row per pass is built and repeated.
QByteArray interlacedPng(int width, int height)
{
    // The seven passes of Adam7: first column and row, then the steps.
    static const int passes[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                     {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    QByteArray raw;
    for (const auto &p : passes) {
        // The pixels a pass takes from a line, rounded up: at width 5 the second pass starts at
        // column 4 and gets (5 - 4 + 7) / 8 = 1, while at width 4 it gets none.
        const int columns = width > p[0] ? (width - p[0] + p[2] - 1) / p[2] : 0;
        const int rows = height > p[1] ? (height - p[1] + p[3] - 1) / p[3] : 0;
        // A pass without pixels has no bytes in the stream, not even filter bytes.
        if (columns == 0 || rows == 0)
            continue;
        QByteArray row(1 + 3 * columns, '\0'); // filter 0, then RGB
        for (int x = 0; x < columns; ++x) {
            row[1 + 3 * x] = char(0x20);
            row[2 + 3 * x] = char(0x80);
            row[3 + 3 * x] = char(0xc0);
        }
        for (int y = 0; y < rows; ++y)
            raw += row;
    }
    // The length counts the data alone, whereas the CRC covers type and data.
    const auto chunk = [](const char *type, const QByteArray &data) {
        QByteArray out(4, '\0');
        qToBigEndian<quint32>(quint32(data.size()), out.data());
        const QByteArray body = QByteArray(type) + data;
        QByteArray crc(4, '\0');
        qToBigEndian<quint32>(crc32(body), crc.data());
        return out + body + crc;
    };
    // Bytes 10 and 11, the compression and filter methods, stay 0, the one value PNG defines for
    // each.
    QByteArray header(13, '\0');
    qToBigEndian<quint32>(quint32(width), header.data());
    qToBigEndian<quint32>(quint32(height), header.data() + 4);
    header[8] = 8;  // bit depth
    header[9] = 2;  // RGB
    header[12] = 1; // Adam7
    // qCompress gives a zlib stream after four bytes of length.
    return QByteArray("\x89PNG\r\n\x1A\n", 8) + chunk("IHDR", header) + chunk("IDAT", qCompress(raw).mid(4))
           + chunk("IEND", QByteArray());
}

// Red rises from left to right and green from top to bottom, blue alternates in blocks of 97 by 61
// pixels, and a grain of 0 to 7 lies over all three.
QImage photo(int width, int height)
{
    QImage picture(width, height, QImage::Format_RGB32);
    quint32 seed = 4242;
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(picture.scanLine(y));
        for (int x = 0; x < width; ++x) {
            seed = seed * 1103515245u + 12345u;
            const int grain = int((seed >> 24) & 7);
            // The divisor is at least 1, so a picture one pixel wide does not divide by zero. The
            // mask keeps the sum within a byte: 255 plus a grain of 7 wraps to 6.
            const int r = (x * 255 / qMax(1, width - 1) + grain) & 255;
            const int g = (y * 255 / qMax(1, height - 1) + grain) & 255;
            const int b = (((x / 97) ^ (y / 61)) & 1 ? 200 : 60) + grain;
            line[x] = qRgb(r, g, b);
        }
    }
    return picture;
}

QByteArray progressiveJpeg(const QImage &picture)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpg");
    // This makes the encoder write an FF C2 frame header, which progressiveJpegClaiming() searches
    // for.
    writer.setProgressiveScanWrite(true);
    writer.setQuality(85);
    return writer.write(picture) ? data : QByteArray();
}

QByteArray progressiveJpegClaiming(int width, int height)
{
    QByteArray data = progressiveJpeg(noise(16, 16));
    const int sof = data.indexOf(QByteArray("\xFF\xC2", 2));
    if (sof < 0)
        return QByteArray();
    qToBigEndian<quint16>(quint16(height), data.data() + sof + 5);
    qToBigEndian<quint16>(quint16(width), data.data() + sof + 7);
    return data;
}

QByteArray jpegWithEmptyScans(int width, int height, int scans)
{
    QByteArray data = progressiveJpegClaiming(width, height);
    // The end marker must come last, as the scans go in front of it. An empty array from the step
    // before fails this test too.
    if (!data.endsWith("\xFF\xD9"))
        return QByteArray();
    data.chop(2);
    // A first DC scan of the three components (ids 1-3, tables 0, 1, 1).
    const QByteArray scan("\xFF\xDA\x00\x0C\x03\x01\x00\x02\x11\x03\x11\x00\x00\x00", 14);
    // Each scan is a bare header of 14 bytes with no coded data after it, so 1000 scans add 14000
    // bytes.
    data.reserve(data.size() + scans * scan.size() + 2);
    for (int i = 0; i < scans; ++i)
        data += scan;
    return data + QByteArray("\xFF\xD9", 2);
}

// `depth` is bits per sample and `colour` is the PNG colour type. From 8 up, `textBytes` is the
// exact data size of an added text chunk: 7 bytes of keyword, a zero byte and the rest filler.
QByteArray plainPng(int width, int height, int depth, int colour, qint64 textBytes)
{
    const auto chunk = [](const char *type, const QByteArray &data) {
        QByteArray out(4, '\0');
        qToBigEndian<quint32>(quint32(data.size()), out.data());
        const QByteArray body = QByteArray(type) + data;
        QByteArray crc(4, '\0');
        qToBigEndian<quint32>(crc32(body), crc.data());
        return out + body + crc;
    };
    // Samples per pixel: 3 for RGB, 2 for grey with alpha, 4 for RGB with alpha, and 1 for grey or
    // palette. Ten grey pixels of 1 bit need (10 + 7) / 8 = 2 bytes a row, plus the filter byte.
    const int channels = colour == 2 ? 3 : colour == 4 ? 2 : colour == 6 ? 4 : 1;
    QByteArray header(13, '\0');
    qToBigEndian<quint32>(quint32(width), header.data());
    qToBigEndian<quint32>(quint32(height), header.data() + 4);
    header[8] = char(depth);
    header[9] = char(colour);
    QByteArray out = QByteArray("\x89PNG\r\n\x1A\n", 8) + chunk("IHDR", header);
    // A palette picture must have its palette before the pixel data. One entry will do, as the
    // zero samples all point to entry 0.
    if (colour == 3)
        out += chunk("PLTE", QByteArray(3, '\0'));
    if (textBytes > 0)
        out += chunk("tEXt", QByteArray("Comment") + '\0' + QByteArray(int(textBytes - 8), 'x'));
    // Filter byte 0 and a row of zero samples, deflated row by row.
    const QByteArray row(int(1 + (qint64(width) * channels * depth + 7) / 8), '\0');
    // The zeroed struct selects zlib's own allocator. Feeding one row at a time keeps the unpacked
    // picture out of memory.
    z_stream zs{};
    deflateInit(&zs, Z_BEST_COMPRESSION);
    QByteArray idat;
    char buffer[65536];
    for (int y = 0; y < height; ++y) {
        const bool last = y == height - 1;
        zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(row.constData()));
        zs.avail_in = uInt(row.size());
        // A full output buffer may mean that more is waiting, so deflate runs again until it
        // leaves room. By then the row is used up, and after the last row the stream is finished.
        do {
            zs.next_out = reinterpret_cast<Bytef *>(buffer);
            zs.avail_out = sizeof buffer;
            deflate(&zs, last ? Z_FINISH : Z_NO_FLUSH);
            idat.append(buffer, int(sizeof buffer - zs.avail_out));
        } while (zs.avail_out == 0);
    }
    deflateEnd(&zs);
    return out + chunk("IDAT", idat) + chunk("IEND", QByteArray());
}

// The `chunks` copies are identical, and each inflates to `inflated` bytes on its own.
QByteArray pngWithCompressedText(int width, int height, int chunks, qint64 inflated)
{
    const QByteArray keyword("Comment");
    // the text deflated a piece at a time: never held whole
    z_stream zs{};
    deflateInit(&zs, Z_BEST_COMPRESSION);
    const QByteArray piece(64 * 1024, 'x');
    QByteArray packed;
    char buffer[65536];
    for (qint64 left = inflated; left > 0;) {
        // The last piece may be shorter: 150000 bytes go in as 65536, 65536 and 18928. That piece
        // brings `left` to 0, which makes deflate finish the stream.
        const int n = int(qMin<qint64>(left, piece.size()));
        left -= n;
        zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(piece.constData()));
        zs.avail_in = uInt(n);
        do {
            zs.next_out = reinterpret_cast<Bytef *>(buffer);
            zs.avail_out = sizeof buffer;
            deflate(&zs, left == 0 ? Z_FINISH : Z_NO_FLUSH);
            packed.append(buffer, int(sizeof buffer - zs.avail_out));
        } while (zs.avail_out == 0);
    }
    deflateEnd(&zs);
    // The first zero byte ends the keyword and the second names the compression method, deflate.
    const QByteArray body = QByteArray("zTXt") + keyword + '\0' + '\0' + packed;
    QByteArray chunk(4, '\0');
    qToBigEndian<quint32>(quint32(body.size() - 4), chunk.data());
    QByteArray crc(4, '\0');
    qToBigEndian<quint32>(crc32(body), crc.data());
    chunk += body + crc;
    QByteArray out = plainPng(width, height, 8, 2);
    constexpr int kAfterHeader = 8 + 25; // the signature and IHDR
    QByteArray texts;
    for (int i = 0; i < chunks; ++i)
        texts += chunk;
    // Placed right after the header, the texts come before the pixel data, so a reader going in
    // order meets them first.
    return out.insert(kAfterHeader, texts);
}

QByteArray iconHolding(const QByteArray &png)
{
    return iconHolding(QList<QByteArray>{png});
}

// A 6-byte header and one 16-byte entry per picture come first, then the PNGs in the same order.
// Offsets count from the start of the file: two PNGs of 100 and 200 bytes begin at 38 and 138.
QByteArray iconHolding(const QList<QByteArray> &pngs)
{
    const int count = pngs.size();
    QByteArray out(6 + 16 * count, '\0');
    // This points into `out`, so the entries must be complete before the PNGs are appended, as
    // appending may move the buffer.
    uchar *d = reinterpret_cast<uchar *>(out.data());
    qToLittleEndian<quint16>(1, d + 2); // an icon
    qToLittleEndian<quint16>(quint16(count), d + 4);
    quint32 at = quint32(out.size());
    for (int i = 0; i < count; ++i) {
        uchar *e = d + 6 + 16 * i;
        // width and height 0 (256), no palette, one plane, 32 bits a pixel
        qToLittleEndian<quint16>(1, e + 4);
        qToLittleEndian<quint16>(32, e + 6);
        qToLittleEndian<quint32>(quint32(pngs.at(i).size()), e + 8);
        qToLittleEndian<quint32>(at, e + 12);
        at += quint32(pngs.at(i).size());
    }
    for (const QByteArray &png : pngs)
        out += png;
    return out;
}

// Reads the highest resident size so far, for this process when `pid` is 0 or less. The result is
// 0 if the status file cannot be opened or has no such line.
qint64 peakMemoryKb(qint64 pid)
{
    QFile status(pid > 0 ? QStringLiteral("/proc/%1/status").arg(pid) : QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

// AddressSanitizer's shadow memory and delayed frees count towards the resident size, so a peak
// taken under it says little about the code being measured.
bool peaksMeasureTheProgram()
{
#if defined(__SANITIZE_ADDRESS__)
    return false;
#else
    return true;
#endif
}

// A file already in `dir` is returned as it stands, so the costly pictures are encoded once per
// directory. A name that is neither there nor listed below gives an empty path.
QString storePicture(const QString &dir, const QString &name)
{
    const QString path = dir + QLatin1Char('/') + name;
    if (QFile::exists(path))
        return path;
    QByteArray bytes;
    if (name == QLatin1String("huge.jpg"))
        bytes = progressiveJpegClaiming(60000, 60000);
    else if (name == QLatin1String("photo24.jpg"))
        bytes = progressiveJpeg(photo(6000, 4000));
    else if (name == QLatin1String("photo12.jpg"))
        bytes = encoded(photo(4000, 3000), "jpg");
    else if (name == QLatin1String("photo12p.jpg"))
        bytes = progressiveJpeg(photo(4000, 3000));
    QFile out(path);
    // The order matters: with no bytes the file is not opened, so a failed encoding leaves no
    // empty file for the next call to find.
    if (bytes.isEmpty() || !out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
        return QString();
    return path;
}

// On Linux, writing 5 here lowers the peak to the current resident size, so a later peakMemoryKb()
// covers just what happened since. It affects this process alone.
bool resetPeakMemory()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    return f.open(QIODevice::WriteOnly) && f.write("5") == 1;
}

// The resident size at this moment, which can fall again, unlike the peak; 0 if it cannot be read.
qint64 residentMemoryKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

} // namespace CraftedPictures
