#pragma once
// JPEG files written marker by marker, without encoding any pixels: every
// component at full resolution (1x1 sampling) and every block of the picture
// coded as zero, so a file claiming tens of megapixels takes a few hundred KB
// and still holds the data its frame claims.

#include <QByteArray>
#include <QList>
#include <QtEndian>

namespace HandmadeJpeg {

inline QByteArray segment(quint8 marker, const QByteArray &body)
{
    QByteArray out("\xFF", 1);
    out += char(marker);
    char length[2];
    qToBigEndian<quint16>(quint16(body.size() + 2), length);
    return out + QByteArray(length, 2) + body;
}

// Exif (then extended metadata) segments of `bytes` in all, as a camera
// writes them right after the start of the file.
inline QByteArray exif(qint64 bytes)
{
    QByteArray out;
    bool first = true;
    while (bytes > 0) {
        const int size = int(qMin<qint64>(bytes, 65533));
        QByteArray body = first ? QByteArray("Exif\0\0MM\0\x2A\0\0\0\x08\0\0\0\0\0\0", 20)
                                : QByteArray("http://ns.adobe.com/xmp/extension/\0", 35);
        body += QByteArray(qMax(0, size - body.size()), ' ');
        out += segment(0xE1, body);
        bytes -= size;
        first = false;
    }
    return out;
}

inline QByteArray frame(quint8 sof, int width, int height, int components)
{
    QByteArray body(1, char(8));
    char size[4];
    qToBigEndian<quint16>(quint16(height), size);
    qToBigEndian<quint16>(quint16(width), size + 2);
    body += QByteArray(size, 4);
    body += char(components);
    for (int c = 1; c <= components; ++c)
        body += QByteArray() + char(c) + char(0x11) + char(0);
    return segment(0xDB, QByteArray(1, '\0') + QByteArray(64, char(1))) + segment(sof, body);
}

// Huffman tables 0 with one code of one bit each: DC difference 0, and the
// AC symbol `ac` (0x00, end of block; 0xE0, a run of 2^14 and more blocks).
inline QByteArray tables(quint8 ac)
{
    QByteArray body;
    for (const quint8 cls : {quint8(0x00), quint8(0x10)}) {
        body += char(cls);
        body += char(1);
        body += QByteArray(15, '\0');
        body += char(cls == 0x00 ? 0 : ac);
    }
    return segment(0xC4, body);
}

inline QByteArray scanHeader(const QList<int> &components, int ss, int se)
{
    QByteArray body(1, char(components.size()));
    for (const int c : components)
        body += QByteArray() + char(c) + char(0);
    return segment(0xDA, body + char(ss) + char(se) + char(0));
}

inline qint64 blocks(int width, int height) { return qint64((width + 7) / 8) * ((height + 7) / 8); }

// A sequential picture (SOF0/1 Huffman, SOF9 arithmetic) whose scans hold
// the components in these groups, e.g. {{1}, {2}, {3}} or {{1, 2, 3}}.
// Huffman scans take 2 bits a block, arithmetic ones as many zero bytes.
inline QByteArray sequential(quint8 sof, int width, int height, const QList<QList<int>> &scans, qint64 exifBytes = 0)
{
    int components = 0;
    for (const QList<int> &scan : scans)
        components += scan.size();
    QByteArray out = QByteArray("\xFF\xD8", 2) + exif(exifBytes) + frame(sof, width, height, components);
    if (sof != 0xC9)
        out += tables(0x00);
    for (const QList<int> &scan : scans)
        out += scanHeader(scan, 0, 63) + QByteArray(int((2 * blocks(width, height) * scan.size() + 7) / 8), '\0');
    return out + QByteArray("\xFF\xD9", 2);
}

// A progressive picture of three components (SOF2): a first DC scan of all
// three at a bit a block (none when `dc` is false), then a scan of each
// component's AC coefficients, ended a run of 32,767 blocks at a time.
inline QByteArray progressive(int width, int height, qint64 exifBytes, bool dc = true)
{
    QByteArray out = QByteArray("\xFF\xD8", 2) + exif(exifBytes) + frame(0xC2, width, height, 3) + tables(0xE0);
    const qint64 n = blocks(width, height);
    if (dc)
        out += scanHeader({1, 2, 3}, 0, 0) + QByteArray(int((3 * n + 7) / 8), '\0');
    for (int c = 1; c <= 3; ++c) {
        // Each run: the code 0, then 14 one bits (2^14 + 16,383 blocks).
        QByteArray data;
        quint32 bits = 0;
        int held = 0;
        const auto put = [&](quint32 value, int count) {
            bits = (bits << count) | value;
            held += count;
            while (held >= 8) {
                const char byte = char((bits >> (held - 8)) & 0xFF);
                data += byte;
                if (quint8(byte) == 0xFF)
                    data += '\0';
                held -= 8;
            }
        };
        for (qint64 left = n; left > 0; left -= 32767)
            put(0x3FFF, 15);
        if (held > 0)
            put((1u << (8 - held)) - 1, 8 - held);
        out += scanHeader({c}, 1, 63) + data;
    }
    return out + QByteArray("\xFF\xD9", 2);
}

} // namespace HandmadeJpeg
