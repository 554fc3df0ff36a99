/*
 * Turns passwords into salted, slow hashes and checks them, and makes hex strings from random
 * bytes or SHA-256 digests, using OpenSSL. Hashing and checking both go through derive, so they
 * agree only while its digest and key length stay the same. A failed derivation or random draw
 * throws std::runtime_error instead of returning a weak result.
 */
#include "password.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <stdexcept>

namespace devserver {

namespace {

// Changing this makes verifyPassword reject every hash stored at the old length.
constexpr int kKeyLength = 32;
// Can change freely: derive takes the length from the stored salt itself.
constexpr int kSaltLength = 16;

std::string derive(const std::string &password, const std::string &salt, int iterations)
{
    std::string key(kKeyLength, '\0');
    if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()),
                          reinterpret_cast<const unsigned char *>(salt.data()),
                          static_cast<int>(salt.size()), iterations, EVP_sha256(), kKeyLength,
                          reinterpret_cast<unsigned char *>(&key[0]))
        != 1)
        throw std::runtime_error("PBKDF2 failed");
    return key;
}

std::string toHex(const unsigned char *data, size_t size)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(size * 2);
    for (size_t i = 0; i < size; ++i) {
        // High half first, leading zero kept: 0x0a gives "0a".
        out.push_back(digits[data[i] >> 4]);
        out.push_back(digits[data[i] & 0x0f]);
    }
    return out;
}

} // namespace

PasswordHash hashPassword(const std::string &password, int iterations)
{
    PasswordHash result;
    result.salt.assign(kSaltLength, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char *>(&result.salt[0]), kSaltLength) != 1)
        throw std::runtime_error("no random bytes");
    // Kept with the hash so that older hashes still verify after callers choose another count.
    result.iterations = iterations;
    result.hash = derive(password, result.salt, iterations);
    return result;
}

bool verifyPassword(const std::string &password, const PasswordHash &stored)
{
    // Turns away a default-constructed PasswordHash, and ensures the comparison below has
    // kKeyLength bytes to read on both sides.
    if (stored.iterations <= 0 || stored.hash.size() != static_cast<size_t>(kKeyLength))
        return false;
    const std::string candidate = derive(password, stored.salt, stored.iterations);
    return CRYPTO_memcmp(candidate.data(), stored.hash.data(), kKeyLength) == 0;
}

std::string randomHex(int bytes)
{
    // The count is of raw bytes, so 16 gives 32 characters; it must not be negative.
    std::string raw(static_cast<size_t>(bytes), '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char *>(&raw[0]), bytes) != 1)
        throw std::runtime_error("no random bytes");
    return toHex(reinterpret_cast<const unsigned char *>(raw.data()), raw.size());
}

std::string sha256Hex(const std::string &data)
{
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char *>(data.data()), data.size(), digest);
    return toHex(digest, sizeof(digest));
}

} // namespace devserver
