#pragma once
// zlib's own gunzip, for tests that read what a peer sent or answered.

#include <QByteArray>
#include <zlib.h>

#include <string>

// Inflates one gzip member into `out`; false when it is not a valid gzip
// member, its CRC-32 or length is wrong, or bytes follow it.
inline bool zlibGunzip(const QByteArray &member, QByteArray *out)
{
    z_stream zs{};
    if (inflateInit2(&zs, 16 + MAX_WBITS) != Z_OK)
        return false;
    zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(member.constData()));
    zs.avail_in = uInt(member.size());
    QByteArray result;
    char buffer[65536];
    int rc = Z_OK;
    while (rc == Z_OK) {
        zs.next_out = reinterpret_cast<Bytef *>(buffer);
        zs.avail_out = sizeof buffer;
        rc = inflate(&zs, Z_NO_FLUSH);
        result.append(buffer, int(sizeof buffer - zs.avail_out));
    }
    const bool ok = rc == Z_STREAM_END && zs.avail_in == 0;
    inflateEnd(&zs);
    *out = result;
    return ok;
}

// A body inflated when it starts as gzip does, else as it is.
inline QByteArray gunzippedIfGzip(const std::string &body)
{
    const QByteArray in = QByteArray::fromStdString(body);
    if (in.size() < 2 || uchar(in[0]) != 0x1f || uchar(in[1]) != 0x8b)
        return in;
    QByteArray out;
    zlibGunzip(in, &out);
    return out;
}
