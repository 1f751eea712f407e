#pragma once
// Byte codecs: Base64 (RFC 4648, standard alphabet, "=" padding, no line breaks), hexadecimal,
// gzip / zlib / raw deflate, and digests through OpenSSL EVP. Byte strings are std::string.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace fiscal {

std::string EncodeBase64(std::string_view bytes);
// Ignores blanks and line breaks; throws EFiscalDFeException on a character outside the alphabet.
std::string DecodeBase64(std::string_view text);

std::string ToHex(std::string_view bytes, bool upper = false);
std::string FromHex(std::string_view hex);  // throws on odd length or a non-hex character

// gzip (RFC 1952) as the national service expects: deflate at the default level, no file name,
// modification time 0, operating-system byte 255, CRC-32 and length trailer.
std::string GZipCompress(std::string_view bytes);
// zlib stream (RFC 1950) and raw deflate (RFC 1951).
std::string ZlibCompress(std::string_view bytes);
std::string DeflateRaw(std::string_view bytes);
// The most UnZip gives back by default: a reply of a few hundred kilobytes can inflate to gigabytes.
inline constexpr size_t kUnZipLimite = 32u * 1024 * 1024;
// Decompresses by the first bytes: gzip (trailer not enforced), zlib, a zip archive (its first
// entry), else raw deflate. Throws EFiscalDFeException when the data cannot be inflated or when
// it would give more than `limite` bytes (nothing beyond the limit is held in memory).
std::string UnZip(std::string_view bytes, size_t limite = kUnZipLimite);

enum class TSSLDgst { dgstMD5, dgstSHA1, dgstSHA256, dgstSHA512 };
enum class TSSLHashOutput { outBinary, outHexa, outBase64 };

// Digest of the bytes of `text` in the chosen form (hexadecimal in lower case).
std::string CalcHash(std::string_view text, TSSLDgst digest, TSSLHashOutput output = TSSLHashOutput::outHexa);

// A random integer in [0, limit) (limit > 0) from the layer's random source: cryptographic by
// default; tests may set a deterministic one (nullptr restores the default).
unsigned RandomInt(unsigned limit);
void SetRandomSource(std::function<unsigned(unsigned limit)> source);

}  // namespace fiscal
