#pragma once
// gzip members (RFC 1952) for request and reply bodies.

#include <string>

namespace devserver {

// Compresses data into one gzip member.
std::string gzipCompress(const std::string &data);

// Inflates a gzip (or zlib) stream. False on a damaged or truncated stream.
bool gzipDecompress(const std::string &data, std::string &out);

// True when the data starts with the gzip magic bytes.
bool looksGzipped(const std::string &data);

} // namespace devserver
