#pragma once
// Stored user passwords: a salted PBKDF2-HMAC-SHA256 hash in one text,
//   "pbkdf2$<iterations>$<salt hex>$<hash hex>"
// (16-byte salt from a cryptographic source, 32-byte hash, lower-case hex). The text fits a
// VARCHAR(120) column. Passwords are hashed as the bytes given (callers pass UTF-8).
#include <string>
#include <string_view>

namespace pk::password {

inline constexpr int kDefaultIterations = 100000;

// A new hash of `plain` with a fresh salt.
std::string hashPassword(std::string_view plain, int iterations = kDefaultIterations);

// True when `stored` is in the hash form above (as opposed to an old scrambled value).
bool isHash(std::string_view stored);

// True when `plain` matches the hash `stored`. A malformed stored value never matches.
// The comparison takes the same time whatever bytes differ.
bool verifyPassword(std::string_view plain, std::string_view stored);

}  // namespace pk::password
