#include "pk/digest.h"

#include <openssl/evp.h>

#include <stdexcept>

namespace pk::digest {

namespace {
const EVP_MD* evpOf(Algorithm a) {
  switch (a) {
    case Algorithm::MD5: return EVP_md5();
    case Algorithm::SHA1: return EVP_sha1();
    case Algorithm::SHA256: return EVP_sha256();
    case Algorithm::SHA512: return EVP_sha512();
  }
  return nullptr;
}
}  // namespace

struct Digest::Context {
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  ~Context() { EVP_MD_CTX_free(ctx); }
};

Digest::Digest(Algorithm algorithm) : ctx_(std::make_unique<Context>()) {
  const EVP_MD* md = evpOf(algorithm);
  if (!ctx_->ctx || !md || EVP_DigestInit_ex(ctx_->ctx, md, nullptr) != 1)
    throw std::runtime_error("digest unavailable");
}

Digest::~Digest() = default;

void Digest::update(const void* data, std::size_t size) {
  if (size && EVP_DigestUpdate(ctx_->ctx, data, size) != 1) throw std::runtime_error("digest update failed");
}

std::string Digest::finish() {
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  if (EVP_DigestFinal_ex(ctx_->ctx, out, &len) != 1) throw std::runtime_error("digest final failed");
  return std::string(reinterpret_cast<const char*>(out), len);
}

std::string compute(Algorithm algorithm, std::string_view bytes) {
  Digest d(algorithm);
  d.update(bytes);
  return d.finish();
}

}  // namespace pk::digest
