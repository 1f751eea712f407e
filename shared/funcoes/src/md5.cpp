#include "shared/MD5.h"

#include <openssl/evp.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <system_error>

namespace MD5 {

static_assert(sizeof(TMD5Digest) == 16);

namespace {

class Context {
 public:
  Context() : ctx_(EVP_MD_CTX_new(), &EVP_MD_CTX_free) {
    if (!ctx_ || EVP_DigestInit_ex(ctx_.get(), EVP_md5(), nullptr) != 1) throw std::runtime_error("MD5 unavailable");
  }
  void update(const void* data, std::size_t n) {
    if (n && EVP_DigestUpdate(ctx_.get(), data, n) != 1) throw std::runtime_error("MD5 update failed");
  }
  TMD5Digest finish() {
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    if (EVP_DigestFinal_ex(ctx_.get(), out, &len) != 1 || len != 16) throw std::runtime_error("MD5 final failed");
    TMD5Digest d;
    std::memcpy(&d, out, 16);
    return d;
  }

 private:
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx_;
};

void feed(Context& ctx, std::istream& in) {
  char buf[4096];
  while (in) {
    in.read(buf, sizeof buf);
    std::streamsize got = in.gcount();
    if (got <= 0) break;
    ctx.update(buf, static_cast<std::size_t>(got));
  }
}

}  // namespace

TMD5Digest MD5Buffer(const void* data, std::size_t count) {
  Context ctx;
  ctx.update(data, count);
  return ctx.finish();
}

TMD5Digest MD5String(std::string_view bytes) { return MD5Buffer(bytes.data(), bytes.size()); }

TMD5Digest MD5File(const std::string& fileName) {
  std::ifstream in(fileName, std::ios::binary);
  if (!in) throw std::system_error(errno ? errno : ENOENT, std::generic_category(), "cannot read " + fileName);
  Context ctx;
  feed(ctx, in);
  if (in.bad()) throw std::system_error(EIO, std::generic_category(), "cannot read " + fileName);
  return ctx.finish();
}

TMD5Digest MD5Stream(std::istream& stream) {
  // put the position back however the reading ends
  struct Restore {
    std::istream& s;
    std::streampos pos;
    std::ios::iostate state;
    ~Restore() {
      s.clear();
      s.seekg(pos);
      s.clear(state);
    }
  } restore{stream, stream.tellg(), stream.rdstate()};
  stream.clear();
  stream.seekg(0, std::ios::beg);
  Context ctx;
  feed(ctx, stream);
  return ctx.finish();
}

std::string MD5DigestToStr(const TMD5Digest& digest) {
  static const char* hex = "0123456789ABCDEF";
  std::string s;
  for (int i = 0; i < 16; ++i) {
    s += hex[digest.bytes()[i] >> 4];
    s += hex[digest.bytes()[i] & 15];
  }
  return s;
}

std::string MD5Print(const TMD5Digest& digest) { return MD5DigestToStr(digest); }

bool MD5DigestCompare(const TMD5Digest& a, const TMD5Digest& b) { return std::memcmp(&a, &b, 16) == 0; }

}  // namespace MD5
