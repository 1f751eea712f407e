#pragma once
// The system's reversible scramblers. They hide texts from casual reading only: the offset is a
// fixed value every program of the system shares, so they are no protection against a reader who
// knows it. All routines work on single-byte (Windows-1252) text; callers convert from UTF-8.
#include <optional>
#include <string>
#include <string_view>

namespace pk::scramble {

// The one offset shared by the byte shift and the Config.ini password form.
inline constexpr unsigned char kOffset = 0x5A;

// Adds the offset to every byte (mod 256). The result has the length of the input.
std::string shift(std::string_view bytes);
// Subtracts the offset from every byte; the exact inverse of shift().
std::string unshift(std::string_view bytes);

// The Config.ini password form: a length byte, random filler (1..254, from a cryptographic source)
// so that the block is 101 bytes, then the password; the offset subtracted from every byte; written
// as upper-case hex. A password shorter than 100 bytes gives 204 digits.
// Passwords of 100 to 255 bytes are stored without filler (length byte + password); longer ones
// cannot be held by the length byte and throw std::length_error.
std::string encryptPass(std::string_view plainCp1252);

// Inverse of encryptPass. An empty text gives "" (the caller decides what an empty password means);
// a non-hex character or a block too short for its length byte gives nullopt. A single digit left
// at the end is ignored.
std::optional<std::string> decryptPass(std::string_view hex);

}  // namespace pk::scramble
