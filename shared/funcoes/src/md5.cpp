#include "shared/MD5.h"

#include "pk/digest.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <system_error>

namespace MD5 {

static_assert(sizeof(TMD5Digest) == 16);

namespace {

// MD5 fed piece by piece, through the system's one digest wrapper.
class Context {
 public:
  void update(const void* data, std::size_t n) { d_.update(data, n); }
  TMD5Digest finish() {
    const std::string out = d_.finish();
    TMD5Digest d;
    std::memcpy(&d, out.data(), 16);
    return d;
  }

 private:
  pk::digest::Digest d_{pk::digest::Algorithm::MD5};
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
