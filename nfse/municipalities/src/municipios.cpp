#include "nfse/municipios.h"

#include "municipios_table.h"

#include <limits>

namespace nfse::municipios {

namespace {

using table::kPares;
using table::kPorIbge;
using table::kPorTom;
using table::kTomMax;

[[noreturn]] void notAnInteger(std::string_view text) {
  std::string msg;
  msg.reserve(text.size() + 32);
  msg += '\'';
  msg += text;
  msg += "' is not a valid integer value";
  throw ConversionError(msg);
}

// Decimal integer of the signed 64-bit range: leading blanks, one optional sign, digits, nothing else.
std::int64_t parseInt64(std::string_view text) {
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n && text[i] == ' ') ++i;
  bool negative = false;
  if (i < n && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i == n) notAnInteger(text);
  const std::uint64_t limit =
      static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) + (negative ? 1 : 0);
  std::uint64_t value = 0;
  for (; i < n; ++i) {
    const unsigned digit = static_cast<unsigned char>(text[i]) - '0';
    if (digit > 9 || value > (limit - digit) / 10) notAnInteger(text);
    value = value * 10 + digit;
  }
  if (!negative) return static_cast<std::int64_t>(value);
  // -(2^63) has no positive counterpart; negate in unsigned arithmetic.
  return static_cast<std::int64_t>(0 - value);
}

}  // namespace

std::string MunicipioIbgeToTom(std::int32_t codigo) {
  if (codigo >= kPorIbge[0].ibge && codigo <= kPorIbge[kPares - 1].ibge) {
    // Branch-light binary search: `first` ends on the last pair whose key is <= codigo.
    const table::Par* first = kPorIbge;
    std::size_t count = kPares;
    while (count > 1) {
      const std::size_t half = count / 2;
      if (first[half].ibge <= codigo) first += half;
      count -= half;
    }
    if (first->ibge == codigo) {
      std::string tom(4, '0');
      for (int i = 3, t = first->tom; i >= 0; --i, t /= 10) tom[i] = static_cast<char>('0' + t % 10);
      return tom;
    }
  }
  // A caller that already holds a TOM code as a number gets it back as text.
  if (codigo >= 1 && codigo <= 9999) return std::to_string(codigo);
  return {};
}

std::string MunicipioTomToIbge(std::string_view tom) {
  const std::int64_t code = parseInt64(tom);
  if (code < 0 || code > kTomMax) return "-1";
  const std::int32_t ibge = kPorTom[code];
  if (ibge < 0) return "-1";
  return std::to_string(ibge);
}

}  // namespace nfse::municipios
