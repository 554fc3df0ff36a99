/*
 * Packs and unpacks byte strings held in memory, using zlib. Compression makes a single deflate
 * call into a buffer sized up front, while inflation loops and hands the sink at most 16384 bytes
 * per round, so a caller can cap the total by returning false. An empty result from compression
 * means failure, since even empty input yields a gzip header and trailer.
 */
#include "gzip.h"

#include <zlib.h>

namespace devserver {

std::string gzipCompress(const std::string &data)
{
    z_stream zs{};
    // 15 window bits + 16 selects the gzip wrapper.
    if (deflateInit2(&zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return {};
    std::string out;
    // The bound covers the worst case for this stream's settings, so one call with Z_FINISH can
    // complete.
    out.resize(deflateBound(&zs, static_cast<uLong>(data.size())) + 32);
    zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.data()));
    zs.avail_in = static_cast<uInt>(data.size());
    zs.next_out = reinterpret_cast<Bytef *>(&out[0]);
    zs.avail_out = static_cast<uInt>(out.size());
    const int rc = deflate(&zs, Z_FINISH);
    const size_t produced = zs.total_out;
    deflateEnd(&zs);
    if (rc != Z_STREAM_END)
        return {};
    out.resize(produced);
    return out;
}

bool gzipInflate(const std::string &data, const std::function<bool(const char *, size_t)> &sink)
{
    z_stream zs{};
    // 32 added to the window bits accepts both gzip and zlib headers.
    if (inflateInit2(&zs, 15 + 32) != Z_OK)
        return false;
    zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.data()));
    zs.avail_in = static_cast<uInt>(data.size());
    char buffer[16384];
    int rc = Z_OK;
    while (rc == Z_OK) {
        zs.next_out = reinterpret_cast<Bytef *>(buffer);
        zs.avail_out = sizeof(buffer);
        rc = inflate(&zs, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END)
            break;
        const size_t produced = sizeof(buffer) - zs.avail_out;
        if (produced > 0 && !sink(buffer, produced)) {
            rc = Z_BUF_ERROR;
            break;
        }
        // A full buffer may leave output pending inside zlib, so only a partly filled one with no
        // input left shows truncation.
        if (rc == Z_OK && zs.avail_in == 0 && zs.avail_out != 0) {
            rc = Z_BUF_ERROR; // input ended before the stream did
            break;
        }
    }
    inflateEnd(&zs);
    return rc == Z_STREAM_END;
}

bool looksGzipped(const std::string &data)
{
    return data.size() >= 2 && static_cast<unsigned char>(data[0]) == 0x1f
        && static_cast<unsigned char>(data[1]) == 0x8b;
}

} // namespace devserver
