#pragma once
// UTF-8 <-> code points for the routines that count or map characters.
#include <string>
#include <string_view>

#include "pk/codepage.h"

namespace Funcoes::detail {

inline std::u32string decode(std::string_view s) {
  std::u32string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    char32_t cp = extra == 0 ? c : extra == 1 ? (c & 0x1F) : extra == 2 ? (c & 0x0F) : (c & 0x07);
    bool ok = extra >= 0 && i + static_cast<size_t>(extra) < s.size() + (extra == 0 ? 1 : 0);
    for (int k = 1; ok && k <= extra; ++k) {
      unsigned char cc = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
      if ((cc & 0xC0) != 0x80) ok = false;
      else cp = (cp << 6) | (cc & 0x3F);
    }
    if (!ok) {  // a stray byte counts as its Windows-1252 character
      std::string one = pk::codepage::cp1252ToUtf8(std::string_view(&s[i], 1));
      out += decode(one);
      ++i;
      continue;
    }
    out += cp;
    i += static_cast<size_t>(extra) + 1;
  }
  return out;
}

inline std::string encode(std::u32string_view s) {
  std::string out;
  out.reserve(s.size());
  for (char32_t c : s) pk::codepage::appendUtf8(out, c);
  return out;
}

// Shows an information box ("Informação") when a GUI application runs; otherwise nothing.
void showInformation(const std::string& message);

inline std::string encode(char32_t c) { return encode(std::u32string_view(&c, 1)); }

}  // namespace Funcoes::detail
