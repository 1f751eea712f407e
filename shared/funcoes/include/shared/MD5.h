#pragma once
// MD5 message digests (RFC 1321, computed by OpenSSL) and their upper-case hexadecimal text.
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>

namespace MD5 {

// Four 32-bit words; byte i of the record is byte i of the digest (the words are little-endian).
struct TMD5Digest {
  std::uint32_t A = 0, B = 0, C = 0, D = 0;
  const std::uint8_t* bytes() const { return reinterpret_cast<const std::uint8_t*>(this); }
};
using PMD5Digest = TMD5Digest*;

TMD5Digest MD5String(std::string_view bytes);
// Throws std::system_error when the file cannot be read.
TMD5Digest MD5File(const std::string& fileName);
// The whole content of the stream, whatever its position; the position is restored afterwards.
TMD5Digest MD5Stream(std::istream& stream);
TMD5Digest MD5Buffer(const void* data, std::size_t count);
std::string MD5DigestToStr(const TMD5Digest& digest);
std::string MD5Print(const TMD5Digest& digest);
bool MD5DigestCompare(const TMD5Digest& a, const TMD5Digest& b);

}  // namespace MD5
