#pragma once
// JPEGs whose decode keeps every coefficient though their first look says
// otherwise, written byte by byte (no pixels are encoded): scans of one
// component each, arithmetic coding, a progressive frame behind a long
// metadata header. Each block's data is a bit or two of a one-code table
// (arithmetic scans get as many zero bytes), so that the file is no smaller
// than a real one could be.

#include "common/handmadejpeg.h"

#include <QByteArray>
#include <QtEndian>

namespace HiddenJpegs {

struct Shape {
    int width = 8000;
    int height = 6000;
    int components = 3;        // 1, 3 or 4, each sampled 1x1
    bool progressive = false;  // a DC scan of every component at once
    bool arithmetic = false;
    bool splitScans = false;   // one scan per component (sequential)
    int metadataBytes = 0;     // APP1 ("Exif") segments before the frame
    int dataBytes = -1;        // entropy-coded bytes in all; -1: as above
};

using HandmadeJpeg::segment;

inline QByteArray jpeg(const Shape &shape)
{
    QByteArray out("\xFF\xD8", 2);
    for (int left = shape.metadataBytes; left > 0;) {
        const int n = qMin(left, 65000);
        QByteArray body = QByteArray("Exif\0\0MM\0*\0\0\0\x08\0\0", 16);
        body += QByteArray(qMax(0, n - body.size()), '\0');
        out += segment(0xE1, body);
        left -= n;
    }
    out += segment(0xDB, QByteArray(1, '\0') + QByteArray(64, '\1'));
    QByteArray frame(6, '\0');
    frame[0] = 8;
    qToBigEndian<quint16>(quint16(shape.height), frame.data() + 1);
    qToBigEndian<quint16>(quint16(shape.width), frame.data() + 3);
    frame[5] = char(shape.components);
    for (int c = 0; c < shape.components; ++c)
        frame += QByteArray(1, char(c + 1)) + QByteArray("\x11\x00", 2);
    const quint8 sof = shape.arithmetic ? (shape.progressive ? 0xCA : 0xC9) : (shape.progressive ? 0xC2 : 0xC0);
    out += segment(sof, frame);
    if (!shape.arithmetic) {
        // one code of one bit: DC category 0, and end of block
        const QByteArray one = QByteArray(1, '\1') + QByteArray(15, '\0') + QByteArray(1, '\0');
        out += segment(0xC4, QByteArray(1, '\x00') + one + QByteArray(1, '\x10') + one);
    }
    const qint64 blocks = qint64((shape.width + 7) / 8) * ((shape.height + 7) / 8);
    const int bits = shape.progressive ? 1 : 2;
    const int scans = shape.splitScans ? shape.components : 1;
    const int perScan = shape.components / scans;
    const qint64 data = shape.dataBytes >= 0 ? shape.dataBytes / scans : (blocks * perScan * bits + 7) / 8;
    for (int s = 0; s < scans; ++s) {
        QByteArray scan(1, char(perScan));
        for (int c = 0; c < perScan; ++c)
            scan += QByteArray(1, char(s * perScan + c + 1)) + QByteArray(1, '\0');
        scan += shape.progressive ? QByteArray("\x00\x00\x00", 3) : QByteArray("\x00\x3F\x00", 3);
        out += segment(0xDA, scan) + QByteArray(int(data), '\0');
    }
    return out + QByteArray("\xFF\xD9", 2);
}

} // namespace HiddenJpegs
