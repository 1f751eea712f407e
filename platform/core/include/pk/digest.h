#pragma once
// Message digests (OpenSSL EVP): the one wrapper every layer uses.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace pk::digest {

enum class Algorithm { MD5, SHA1, SHA256, SHA512 };

// A digest fed piece by piece. Failures of the library throw std::runtime_error.
class Digest {
 public:
  explicit Digest(Algorithm algorithm);
  ~Digest();
  Digest(const Digest&) = delete;
  Digest& operator=(const Digest&) = delete;
  void update(const void* data, std::size_t size);
  void update(std::string_view bytes) { update(bytes.data(), bytes.size()); }
  // The digest's bytes (16 for MD5, 20, 32 or 64); the object cannot be fed afterwards.
  std::string finish();

 private:
  struct Context;
  std::unique_ptr<Context> ctx_;
};

// The digest of `bytes` in one call (raw bytes).
std::string compute(Algorithm algorithm, std::string_view bytes);

}  // namespace pk::digest
