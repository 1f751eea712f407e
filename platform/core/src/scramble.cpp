#include "pk/scramble.h"

#include <openssl/rand.h>

#include <stdexcept>

namespace pk::scramble {

namespace {

constexpr std::size_t kBlock = 101;

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Filler bytes 1..254 from a cryptographic source; rejection keeps them uniform.
void fillRandom(std::string& out, std::size_t count) {
  while (count > 0) {
    unsigned char buf[128];
    if (RAND_bytes(buf, sizeof buf) != 1) throw std::runtime_error("random source unavailable");
    for (unsigned char b : buf) {
      if (b == 0 || b == 255) continue;
      out.push_back(static_cast<char>(b));
      if (--count == 0) break;
    }
  }
}

}  // namespace

std::string shift(std::string_view bytes) {
  std::string out(bytes);
  for (char& c : out) c = static_cast<char>(static_cast<unsigned char>(c) + kOffset);
  return out;
}

std::string unshift(std::string_view bytes) {
  std::string out(bytes);
  for (char& c : out) c = static_cast<char>(static_cast<unsigned char>(c) - kOffset);
  return out;
}

std::string encryptPass(std::string_view plain) {
  const std::size_t n = plain.size();
  if (n > 255) throw std::length_error("password longer than 255 bytes");
  std::string block;
  block.reserve(kBlock + 1);
  block.push_back(static_cast<char>(n));
  if (n < kBlock - 1) fillRandom(block, kBlock - n);
  block.append(plain);
  static constexpr char digits[] = "0123456789ABCDEF";
  std::string hex;
  hex.reserve(block.size() * 2);
  for (char c : block) {
    const unsigned char b = static_cast<unsigned char>(static_cast<unsigned char>(c) - kOffset);
    hex.push_back(digits[b >> 4]);
    hex.push_back(digits[b & 15]);
  }
  return hex;
}

std::optional<std::string> decryptPass(std::string_view hex) {
  if (hex.empty()) return std::string();
  std::string bytes;
  bytes.reserve(hex.size() / 2);
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    const int hi = hexValue(hex[i]);
    const int lo = hexValue(hex[i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    bytes.push_back(static_cast<char>(static_cast<unsigned char>((hi << 4) | lo) + kOffset));
  }
  if (hex.size() % 2 && hexValue(hex.back()) < 0) return std::nullopt;
  if (bytes.empty()) return std::nullopt;
  const std::size_t n = static_cast<unsigned char>(bytes[0]);
  const std::string_view block = std::string_view(bytes).substr(1);
  if (n < kBlock - 1) {
    // The password is the n bytes that end at byte 101 of the block.
    if (block.size() < kBlock) return std::nullopt;
    return std::string(block.substr(kBlock - n, n));
  }
  if (block.size() < n) return std::nullopt;
  return std::string(block.substr(0, n));
}

}  // namespace pk::scramble
