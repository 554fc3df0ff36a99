/*
 * Builds an 8-bit RGB PNG in memory: the pixel rows are written out raw, compressed by zlib in one
 * go and wrapped in the three chunks IHDR, IDAT and IEND behind the file signature. Each chunk
 * goes through one helper that adds its length and checksum.
 */
#include "png.h"

#include <zlib.h>

#include <vector>

namespace fakeframesdata {

namespace {

// PNG integers are stored high byte first: 258 becomes 00 00 01 02.
void put32(std::string &out, uint32_t v)
{
    out.push_back(char((v >> 24) & 0xff));
    out.push_back(char((v >> 16) & 0xff));
    out.push_back(char((v >> 8) & 0xff));
    out.push_back(char(v & 0xff));
}

void chunk(std::string &out, const char *type, const std::string &data)
{
    // The length counts the data alone, while the CRC below covers type and data. IEND has length
    // 0 but a CRC over its four letters.
    put32(out, uint32_t(data.size()));
    std::string body(type, 4);
    body += data;
    out += body;
    put32(out, uint32_t(crc32(0, reinterpret_cast<const Bytef *>(body.data()), uInt(body.size()))));
}

} // namespace

std::string solidPng(int width, int height, uint32_t rgb)
{
    std::string header;
    put32(header, uint32_t(width));
    put32(header, uint32_t(height));
    header += char(8); // bit depth
    header += char(2); // RGB
    header += char(0);
    header += char(0);
    header += char(0);

    std::string raw;
    raw.reserve(size_t(height) * (size_t(width) * 3 + 1));
    // At least one pixel, and taken from the width for all four sides: a width of 64 gives 5.
    const int border = width / 16 + 1;
    for (int y = 0; y < height; ++y) {
        raw.push_back(0); // no filter
        for (int x = 0; x < width; ++x) {
            const bool edge = x < border || y < border || x >= width - border || y >= height - border;
            const int shift = edge ? 1 : 0;
            raw.push_back(char(((rgb >> 16) & 0xff) >> shift));
            raw.push_back(char(((rgb >> 8) & 0xff) >> shift));
            raw.push_back(char((rgb & 0xff) >> shift));
        }
    }
    uLongf packedSize = compressBound(uLong(raw.size()));
    std::vector<Bytef> packed(packedSize);
    // packedSize goes in as the buffer's capacity and comes back as the bytes used, which is what
    // IDAT must be cut to.
    compress(packed.data(), &packedSize, reinterpret_cast<const Bytef *>(raw.data()), uLong(raw.size()));

    std::string out("\x89PNG\r\n\x1a\n", 8);
    chunk(out, "IHDR", header);
    chunk(out, "IDAT", std::string(reinterpret_cast<const char *>(packed.data()), packedSize));
    chunk(out, "IEND", std::string());
    return out;
}

} // namespace fakeframesdata
