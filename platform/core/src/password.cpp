#include "pk/password.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <charconv>
#include <stdexcept>
#include <vector>

namespace pk::password {

namespace {

constexpr std::string_view kPrefix = "pbkdf2$";
constexpr std::size_t kSaltBytes = 16;
constexpr std::size_t kHashBytes = 32;
// Above this a stored value is refused rather than letting a crafted row stall the login.
constexpr int kMaxIterations = 10'000'000;

std::string toHex(const unsigned char* p, std::size_t n) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string s;
  s.reserve(n * 2);
  for (std::size_t i = 0; i < n; ++i) {
    s.push_back(digits[p[i] >> 4]);
    s.push_back(digits[p[i] & 15]);
  }
  return s;
}

bool fromHex(std::string_view s, std::vector<unsigned char>& out) {
  if (s.empty() || s.size() % 2) return false;
  out.clear();
  for (std::size_t i = 0; i < s.size(); i += 2) {
    unsigned v = 0;
    auto r = std::from_chars(s.data() + i, s.data() + i + 2, v, 16);
    if (r.ec != std::errc() || r.ptr != s.data() + i + 2) return false;
    out.push_back(static_cast<unsigned char>(v));
  }
  return true;
}

std::vector<unsigned char> derive(std::string_view plain, const std::vector<unsigned char>& salt,
                                  int iterations, std::size_t length) {
  std::vector<unsigned char> out(length);
  if (PKCS5_PBKDF2_HMAC(plain.data(), static_cast<int>(plain.size()), salt.data(),
                        static_cast<int>(salt.size()), iterations, EVP_sha256(),
                        static_cast<int>(length), out.data()) != 1)
    throw std::runtime_error("PBKDF2 failed");
  return out;
}

struct Parsed {
  int iterations = 0;
  std::vector<unsigned char> salt, hash;
};

bool parse(std::string_view s, Parsed& p) {
  if (s.substr(0, kPrefix.size()) != kPrefix) return false;
  s.remove_prefix(kPrefix.size());
  const auto d1 = s.find('$');
  if (d1 == std::string_view::npos) return false;
  const auto d2 = s.find('$', d1 + 1);
  if (d2 == std::string_view::npos) return false;
  const std::string_view it = s.substr(0, d1);
  auto r = std::from_chars(it.data(), it.data() + it.size(), p.iterations);
  if (r.ec != std::errc() || r.ptr != it.data() + it.size()) return false;
  if (p.iterations < 1 || p.iterations > kMaxIterations) return false;
  return fromHex(s.substr(d1 + 1, d2 - d1 - 1), p.salt) && fromHex(s.substr(d2 + 1), p.hash);
}

}  // namespace

std::string hashPassword(std::string_view plain, int iterations) {
  if (iterations < 1 || iterations > kMaxIterations) throw std::invalid_argument("iterations");
  std::vector<unsigned char> salt(kSaltBytes);
  if (RAND_bytes(salt.data(), static_cast<int>(salt.size())) != 1)
    throw std::runtime_error("random source unavailable");
  const auto hash = derive(plain, salt, iterations, kHashBytes);
  return std::string(kPrefix) + std::to_string(iterations) + "$" + toHex(salt.data(), salt.size()) +
         "$" + toHex(hash.data(), hash.size());
}

bool isHash(std::string_view stored) {
  Parsed p;
  return parse(stored, p);
}

bool verifyPassword(std::string_view plain, std::string_view stored) {
  Parsed p;
  if (!parse(stored, p)) return false;
  const auto got = derive(plain, p.salt, p.iterations, p.hash.size());
  return CRYPTO_memcmp(got.data(), p.hash.data(), got.size()) == 0;
}

}  // namespace pk::password
