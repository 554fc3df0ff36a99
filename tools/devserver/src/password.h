#pragma once
// Password hashing: PBKDF2-HMAC-SHA256 with a random salt per user.

#include <string>

namespace devserver {

struct PasswordHash
{
    std::string salt;  // raw bytes
    std::string hash;  // raw bytes
    int iterations = 0;
};

PasswordHash hashPassword(const std::string &password, int iterations);

// Recomputes with the stored salt and iterations; constant-time compare.
bool verifyPassword(const std::string &password, const PasswordHash &stored);

// Random bytes as lower-case hex (tokens, secrets).
std::string randomHex(int bytes);

// SHA-256 of data as lower-case hex (tokens are stored hashed).
std::string sha256Hex(const std::string &data);

} // namespace devserver
