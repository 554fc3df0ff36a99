#pragma once
// Gzip bombs for tests of the inflation caps.

#include <QByteArray>
#include <zlib.h>

// One gzip member of `size` zero bytes, deflated piece by piece: a small
// body that inflates to `size`.
inline QByteArray gzippedZeros(qint64 size)
{
    z_stream zs{};
    deflateInit2(&zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 9, Z_DEFAULT_STRATEGY);
    const QByteArray zeros(1 << 20, '\0');
    QByteArray out;
    char buffer[65536];
    for (qint64 left = size;; left -= zeros.size()) {
        const bool last = left <= zeros.size();
        zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(zeros.constData()));
        zs.avail_in = uInt(last ? left : zeros.size());
        do {
            zs.next_out = reinterpret_cast<Bytef *>(buffer);
            zs.avail_out = sizeof buffer;
            deflate(&zs, last ? Z_FINISH : Z_NO_FLUSH);
            out.append(buffer, int(sizeof buffer - zs.avail_out));
        } while (zs.avail_out == 0);
        if (last)
            break;
    }
    deflateEnd(&zs);
    return out;
}

// One gzip member of a JSON object that inflates to about `size` bytes:
// `{<members>"pad":[0,0,...,0]}` (members: "" or text such as
// `"username":"demo",`), deflated piece by piece.
inline QByteArray gzippedPad(qint64 size, const QByteArray &members = QByteArray())
{
    z_stream zs{};
    deflateInit2(&zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 9, Z_DEFAULT_STRATEGY);
    QByteArray zeros;
    for (int i = 0; i < (1 << 19); ++i)
        zeros += "0,";
    QByteArray out;
    char buffer[65536];
    auto deflatePiece = [&](const QByteArray &piece, bool last) {
        zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(piece.constData()));
        zs.avail_in = uInt(piece.size());
        do {
            zs.next_out = reinterpret_cast<Bytef *>(buffer);
            zs.avail_out = sizeof buffer;
            deflate(&zs, last ? Z_FINISH : Z_NO_FLUSH);
            out.append(buffer, int(sizeof buffer - zs.avail_out));
        } while (zs.avail_out == 0);
    };
    deflatePiece("{" + members + "\"pad\":[", false);
    for (qint64 left = size; left > 0; left -= zeros.size())
        deflatePiece(zeros, false);
    deflatePiece("0]}", true);
    deflateEnd(&zs);
    return out;
}
