#pragma once
// gzip members (RFC 1952) for request and reply bodies.

#include <cstddef>
#include <string>

namespace devserver {

// Largest size a request body may inflate to.
constexpr size_t kMaxInflatedRequest = 256u * 1024u * 1024u;

// Compresses data into one gzip member.
std::string gzipCompress(const std::string &data);

// Inflates a gzip (or zlib) stream of at most `limit` bytes. False on a
// damaged or truncated stream, and on one that would inflate past `limit`
// (*tooLarge set then).
bool gzipDecompress(const std::string &data, std::string &out, size_t limit, bool *tooLarge = nullptr);

// True when the data starts with the gzip magic bytes.
bool looksGzipped(const std::string &data);

} // namespace devserver
