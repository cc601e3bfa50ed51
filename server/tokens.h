#pragma once
// Secrets and digests: a player's token is 32 random bytes (libsodium's generator) handed out
// once as hex; the store keeps only its SHA-256. Tapes are keyed by the SHA-256 of the race
// they drive.
#include <cstdint>
#include <span>
#include <string>

// Throws when libsodium cannot start (no source of randomness).
void initSecrets();
std::string newToken();                                    // 64 lowercase hex digits
std::string sha256Hex(std::span<const std::uint8_t> bytes);
std::string tokenHash(const std::string& token);           // sha256Hex of the token's text
