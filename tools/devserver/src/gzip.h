#pragma once
// gzip members (RFC 1952) for request and reply bodies.

#include <cstddef>
#include <functional>
#include <string>

namespace devserver {

// Largest size a request body may inflate to.
constexpr size_t kMaxInflatedRequest = 256u * 1024u * 1024u;

// Compresses data into one gzip member.
std::string gzipCompress(const std::string &data);

// Inflates a gzip (or zlib) stream, handing the output to `sink` piece by
// piece. False on a damaged or truncated stream, and as soon as the sink
// returns false.
bool gzipInflate(const std::string &data, const std::function<bool(const char *, size_t)> &sink);

// True when the data starts with the gzip magic bytes.
bool looksGzipped(const std::string &data);

} // namespace devserver
