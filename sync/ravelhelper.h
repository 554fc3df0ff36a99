#pragma once
// Gzip framing of request bodies.

#include <QByteArray>
#include <QtGlobal>

class RavelHelper
{
public:
    // One gzip member (RFC 1952) holding the raw deflate stream of `data`.
    static QByteArray gzipCompress(const QByteArray &data);
    // CRC-32 of RFC 1952 (the same value as zlib's crc32()).
    static quint32 crc32(const QByteArray &data);
};
