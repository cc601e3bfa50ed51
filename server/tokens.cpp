/*
 * Makes tokens and SHA-256 digests as lowercase hex through one helper; initSecrets has to succeed
 * before the other functions are used.
 */
#include "tokens.h"

#include <sodium.h>

#include <stdexcept>

namespace {
std::string hex(const unsigned char* p, std::size_t n) {
    // sodium_bin2hex also writes a terminating zero, so 32 bytes need 65 chars; pop_back drops it,
    // leaving 64.
    std::string s(2 * n + 1, '\0');
    sodium_bin2hex(s.data(), s.size(), p, n);
    s.pop_back();
    return s;
}
}  // namespace

void initSecrets() {
    if (sodium_init() < 0) throw std::runtime_error("libsodium could not start");
}

std::string newToken() {
    unsigned char b[32];
    randombytes_buf(b, sizeof b);
    return hex(b, sizeof b);
}

std::string sha256Hex(std::span<const std::uint8_t> bytes) {
    unsigned char d[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(d, bytes.data(), bytes.size());
    return hex(d, sizeof d);
}

std::string tokenHash(const std::string& token) {
    return sha256Hex({reinterpret_cast<const std::uint8_t*>(token.data()), token.size()});
}
