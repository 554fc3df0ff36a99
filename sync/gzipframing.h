#pragma once
// Gzip framing of the synchronisation request bodies: one gzip member
// (RFC 1952) around zlib's raw deflate stream.

#include <QByteArray>
#include <QtGlobal>

namespace GzipFraming {

// One gzip member holding the raw deflate stream of `data` (zlib's default level).
QByteArray gzipCompress(const QByteArray &data);
// CRC-32 of RFC 1952 (the same value as zlib's crc32()).
quint32 crc32(const QByteArray &data);

} // namespace GzipFraming
