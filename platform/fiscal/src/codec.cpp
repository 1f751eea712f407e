#include "fiscal/codec.h"

#include <openssl/rand.h>
#include <zlib.h>

#include <cstring>
#include <memory>
#include <mutex>

#include "fiscal/exception.h"
#include "pk/digest.h"

namespace fiscal {

namespace {
const char kB64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
}

std::string EncodeBase64(std::string_view in) {
  std::string out;
  out.reserve((in.size() + 2) / 3 * 4);
  size_t i = 0;
  const auto* b = reinterpret_cast<const unsigned char*>(in.data());
  for (; i + 2 < in.size(); i += 3) {
    unsigned v = (b[i] << 16) | (b[i + 1] << 8) | b[i + 2];
    out += kB64[(v >> 18) & 63]; out += kB64[(v >> 12) & 63]; out += kB64[(v >> 6) & 63]; out += kB64[v & 63];
  }
  if (i < in.size()) {
    unsigned v = b[i] << 16;
    if (i + 1 < in.size()) v |= b[i + 1] << 8;
    out += kB64[(v >> 18) & 63];
    out += kB64[(v >> 12) & 63];
    out += (i + 1 < in.size()) ? kB64[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

std::string DecodeBase64(std::string_view in) {
  std::string out;
  out.reserve(in.size() / 4 * 3);
  unsigned v = 0;
  int bits = 0;
  bool pad = false;
  for (char c : in) {
    int d;
    if (c >= 'A' && c <= 'Z') d = c - 'A';
    else if (c >= 'a' && c <= 'z') d = c - 'a' + 26;
    else if (c >= '0' && c <= '9') d = c - '0' + 52;
    else if (c == '+' || c == '-') d = 62;
    else if (c == '/' || c == '_') d = 63;
    else if (c == '=') { pad = true; continue; }
    else if (c == ' ' || c == '\r' || c == '\n' || c == '\t') continue;
    else throw EFiscalDFeException("Texto Base64 inválido");
    if (pad) throw EFiscalDFeException("Texto Base64 inválido");
    v = (v << 6) | static_cast<unsigned>(d);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out += static_cast<char>((v >> bits) & 0xFF);
    }
  }
  return out;
}

std::string ToHex(std::string_view bytes, bool upper) {
  const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (unsigned char c : bytes) { out += digits[c >> 4]; out += digits[c & 15]; }
  return out;
}

std::string FromHex(std::string_view hex) {
  if (hex.size() % 2) throw EFiscalDFeException("Texto hexadecimal inválido");
  auto val = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    throw EFiscalDFeException("Texto hexadecimal inválido");
  };
  std::string out;
  for (size_t i = 0; i < hex.size(); i += 2) out += static_cast<char>(val(hex[i]) * 16 + val(hex[i + 1]));
  return out;
}

namespace {

// One compressor per thread and per stream form, reset before each use. Setting one up takes about
// 270 KB of buffers; made and freed on every call, that memory went back to the system and was
// faulted in again each time, which cost more than compressing a document of a few kilobytes.
// A reset stream compresses exactly as a new one does (same settings, same bytes out).
class Compressor {
 public:
  explicit Compressor(int windowBits) {
    ok_ = deflateInit2(&zs_, Z_DEFAULT_COMPRESSION, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY) == Z_OK;
  }
  ~Compressor() {
    if (ok_) deflateEnd(&zs_);
  }
  Compressor(const Compressor&) = delete;
  Compressor& operator=(const Compressor&) = delete;
  // The stream, ready for a new input; null when it could not be set up.
  z_stream* ready() { return ok_ && deflateReset(&zs_) == Z_OK ? &zs_ : nullptr; }

 private:
  z_stream zs_{};
  bool ok_ = false;
};

std::string deflateWith(std::string_view in, int windowBits) {
  thread_local std::unique_ptr<Compressor> raw, zlib;
  std::unique_ptr<Compressor>& slot = windowBits < 0 ? raw : zlib;
  if (!slot) slot = std::make_unique<Compressor>(windowBits);
  z_stream* zs = slot->ready();
  if (!zs) {
    slot.reset();  // tried afresh on the next call
    throw EFiscalDFeException("Falha ao iniciar a compressão");
  }
  std::string out;
  out.resize(deflateBound(zs, static_cast<uLong>(in.size())) + 32);
  zs->next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
  zs->avail_in = static_cast<uInt>(in.size());
  zs->next_out = reinterpret_cast<Bytef*>(out.data());
  zs->avail_out = static_cast<uInt>(out.size());
  const int rc = deflate(zs, Z_FINISH);
  // Nothing of the caller's is left pointed at once done.
  zs->next_in = zs->next_out = nullptr;
  zs->avail_in = zs->avail_out = 0;
  if (rc != Z_STREAM_END) throw EFiscalDFeException("Falha na compressão");
  out.resize(zs->total_out);
  return out;
}

// Inflates until the end of the stream (or of the input, for data without a proper end).
void checkLimit(size_t size, size_t limite) {
  if (size > limite)
    throw EFiscalDFeException("Dados descompactados excedem o limite de " + std::to_string(limite / (1024 * 1024)) +
                              " MB");
}

std::string inflateWith(std::string_view in, int windowBits, size_t limite) {
  z_stream zs{};
  if (inflateInit2(&zs, windowBits) != Z_OK) throw EFiscalDFeException("Falha ao iniciar a descompressão");
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
  zs.avail_in = static_cast<uInt>(in.size());
  std::string out;
  char buf[65536];
  int rc;
  do {
    zs.next_out = reinterpret_cast<Bytef*>(buf);
    zs.avail_out = sizeof buf;
    rc = inflate(&zs, Z_NO_FLUSH);
    if (rc != Z_OK && rc != Z_STREAM_END && !(rc == Z_BUF_ERROR && zs.avail_in == 0)) {
      inflateEnd(&zs);
      throw EFiscalDFeException("Dados compactados inválidos");
    }
    const size_t produzido = sizeof buf - zs.avail_out;
    if (out.size() + produzido > limite) {
      inflateEnd(&zs);
      checkLimit(out.size() + produzido, limite);
    }
    out.append(buf, produzido);
  } while (rc != Z_STREAM_END && zs.avail_in > 0);
  if (rc != Z_STREAM_END && out.empty()) {
    inflateEnd(&zs);
    throw EFiscalDFeException("Dados compactados inválidos");
  }
  inflateEnd(&zs);
  return out;
}

unsigned le16(const unsigned char* p) { return p[0] | (p[1] << 8); }
unsigned le32(const unsigned char* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<unsigned>(p[3]) << 24); }

}  // namespace

std::string GZipCompress(std::string_view in) {
  std::string raw = deflateWith(in, -MAX_WBITS);
  std::string out = std::string("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\xff", 10);
  out += raw;
  uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(in.data()), static_cast<uInt>(in.size()));
  auto put32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF); };
  put32(static_cast<uint32_t>(crc));
  put32(static_cast<uint32_t>(in.size()));
  return out;
}

std::string ZlibCompress(std::string_view in) { return deflateWith(in, MAX_WBITS); }
std::string DeflateRaw(std::string_view in) { return deflateWith(in, -MAX_WBITS); }

std::string UnZip(std::string_view in, size_t limite) {
  const auto* b = reinterpret_cast<const unsigned char*>(in.data());
  if (in.size() >= 2 && b[0] == 0x1f && b[1] == 0x8b) return inflateWith(in, MAX_WBITS + 16, limite);
  if (in.size() >= 2 && (b[0] & 0x0f) == 8 && ((b[0] << 8) | b[1]) % 31 == 0)
    return inflateWith(in, MAX_WBITS, limite);
  if (in.size() >= 30 && le32(b) == 0x04034b50) {  // zip local file header: first entry
    unsigned method = le16(b + 8);
    size_t compSize = le32(b + 18);
    size_t nameLen = le16(b + 26), extraLen = le16(b + 28);
    size_t start = 30 + nameLen + extraLen;
    if (start > in.size()) throw EFiscalDFeException("Arquivo zip inválido");
    std::string_view data = in.substr(start);
    if (compSize && compSize <= data.size()) data = data.substr(0, compSize);
    if (method == 0) {
      checkLimit(data.size(), limite);
      return std::string(data);
    }
    if (method == 8) return inflateWith(data, -MAX_WBITS, limite);
    throw EFiscalDFeException("Método de compressão zip não suportado");
  }
  return inflateWith(in, -MAX_WBITS, limite);
}

std::string CalcHash(std::string_view text, TSSLDgst digest, TSSLHashOutput output) {
  using pk::digest::Algorithm;
  const Algorithm a = digest == TSSLDgst::dgstMD5 ? Algorithm::MD5
                      : digest == TSSLDgst::dgstSHA1 ? Algorithm::SHA1
                      : digest == TSSLDgst::dgstSHA256 ? Algorithm::SHA256
                                                       : Algorithm::SHA512;
  std::string raw;
  try {
    raw = pk::digest::compute(a, text);
  } catch (const std::runtime_error&) {
    throw EFiscalDFeException("Falha ao calcular o resumo");
  }
  if (output == TSSLHashOutput::outHexa) return ToHex(raw);
  if (output == TSSLHashOutput::outBase64) return EncodeBase64(raw);
  return raw;
}

namespace {
std::mutex g_randMutex;
std::function<unsigned(unsigned)> g_random;
}

void SetRandomSource(std::function<unsigned(unsigned)> source) {
  std::lock_guard<std::mutex> lk(g_randMutex);
  g_random = std::move(source);
}

unsigned RandomInt(unsigned limit) {
  if (limit == 0) throw EFiscalDFeException("Limite inválido para número aleatório");
  {
    std::lock_guard<std::mutex> lk(g_randMutex);
    if (g_random) return g_random(limit) % limit;
  }
  // Rejection sampling keeps the draw uniform.
  const unsigned bound = UINT32_MAX - (UINT32_MAX % limit);
  unsigned v;
  do {
    if (RAND_bytes(reinterpret_cast<unsigned char*>(&v), sizeof v) != 1)
      throw EFiscalDFeException("Fonte aleatória indisponível");
  } while (v >= bound);
  return v % limit;
}

}  // namespace fiscal
