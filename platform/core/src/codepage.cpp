#include "pk/codepage.h"

#include <cstdint>
#include <cstring>

namespace pk::codepage {
namespace {
// 0x80..0x9F of Windows-1252; 0 marks the unassigned bytes (kept as C1 controls).
constexpr char32_t kHigh[32] = {
    0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0,
    0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178};

// Decodes one UTF-8 sequence at text[i]; returns its length, 0 when malformed.
size_t decodeOne(std::string_view text, size_t i, char32_t& cp) {
  auto b = static_cast<unsigned char>(text[i]);
  size_t len;
  if (b < 0x80) { cp = b; return 1; }
  if ((b & 0xE0) == 0xC0) { len = 2; cp = b & 0x1F; }
  else if ((b & 0xF0) == 0xE0) { len = 3; cp = b & 0x0F; }
  else if ((b & 0xF8) == 0xF0) { len = 4; cp = b & 0x07; }
  else return 0;
  if (i + len > text.size()) return 0;
  for (size_t k = 1; k < len; ++k) {
    auto c = static_cast<unsigned char>(text[i + k]);
    if ((c & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (c & 0x3F);
  }
  // overlong forms, surrogates and values past U+10FFFF are malformed
  if ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) || cp > 0x10FFFF ||
      (cp >= 0xD800 && cp <= 0xDFFF))
    return 0;
  return len;
}
// The length of the run of ASCII bytes at text[i], read eight bytes at a time: replies and
// documents are mostly ASCII, and such a run needs no converting.
size_t asciiRun(std::string_view text, size_t i) {
  const size_t n = text.size();
  size_t j = i;
  for (std::uint64_t w; j + 8 <= n; j += 8) {
    std::memcpy(&w, text.data() + j, 8);
    if (w & 0x8080808080808080ull) break;
  }
  while (j < n && static_cast<unsigned char>(text[j]) < 0x80) ++j;
  return j - i;
}
}  // namespace

void appendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

bool isValidUtf8(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    if (const size_t run = asciiRun(text, i)) {
      i += run;
      continue;
    }
    char32_t cp;
    size_t n = decodeOne(text, i, cp);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

std::string cp1252ToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 8);
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (const size_t run = asciiRun(bytes, i)) {
      out.append(bytes.data() + i, run);
      i += run - 1;
      continue;
    }
    auto b = static_cast<unsigned char>(bytes[i]);
    if (b < 0xA0) {
      char32_t cp = kHigh[b - 0x80];
      appendUtf8(out, cp ? cp : b);
    } else {
      appendUtf8(out, b);
    }
  }
  return out;
}

std::string utf8ToCp1252(std::string_view text, bool* lossless, char replacement) {
  std::string out;
  out.reserve(text.size());
  bool ok = true;
  for (size_t i = 0; i < text.size();) {
    if (const size_t run = asciiRun(text, i)) {
      out.append(text.data() + i, run);
      i += run;
      continue;
    }
    char32_t cp;
    size_t n = decodeOne(text, i, cp);
    if (n == 0) {  // not UTF-8: the byte is already single-byte text
      out += text[i++];
      continue;
    }
    i += n;
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
      out += static_cast<char>(cp);
      continue;
    }
    char byte = 0;
    for (int k = 0; k < 32; ++k) {
      if (kHigh[k] == cp || (kHigh[k] == 0 && cp == char32_t(0x80 + k))) {
        byte = static_cast<char>(0x80 + k);
        break;
      }
    }
    if (byte) {
      out += byte;
    } else {
      out += replacement;
      ok = false;
    }
  }
  if (lossless) *lossless = ok;
  return out;
}

std::string toUtf8(std::string_view bytes) {
  return isValidUtf8(bytes) ? std::string(bytes) : cp1252ToUtf8(bytes);
}

}  // namespace pk::codepage
