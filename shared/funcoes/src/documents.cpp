// Document check digits (CPF, CNPJ, state registration numbers) and their display masks.
#include <array>
#include <initializer_list>

#include "shared/Funcoes.h"
#include "pk/documentos.h"
#include "pk/ini.h"
#include "utf.h"

namespace Funcoes {

namespace {

bool allDigits(std::string_view s) {
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return !s.empty();
}

int digitAt(std::string_view s, size_t i) { return s[i] - '0'; }

// Sum of the digits s[from..] times the weights, in order.
int weighted(std::string_view s, size_t from, std::initializer_list<int> weights) {
  int sum = 0;
  size_t i = from;
  for (int w : weights) sum += digitAt(s, i++) * w;
  return sum;
}

// Weights n, n-1, ..., 2 over the first n-1 digits.
int descending(std::string_view s, int n) {
  int sum = 0;
  for (int i = 0, w = n; w >= 2; ++i, --w) sum += digitAt(s, static_cast<size_t>(i)) * w;
  return sum;
}

// 0 for a remainder of 0 or 1, else 11 - remainder.
int mod11Low(int sum) {
  int r = sum % 11;
  return r < 2 ? 0 : 11 - r;
}

// 11 - remainder, 0 when that gives 10 or 11.
int mod11High(int sum) {
  int d = 11 - sum % 11;
  return d >= 10 ? 0 : d;
}

bool is(std::string_view s, size_t pos, int dv) { return digitAt(s, pos) == dv; }

bool ieAC_DF(std::string_view s, std::string_view prefix) {
  if (s.size() != 13 || !s.starts_with(prefix)) return false;
  return is(s, 11, mod11High(weighted(s, 0, {4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2}))) &&
         is(s, 12, mod11High(weighted(s, 0, {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2})));
}

bool ieAL(std::string_view s) {
  if (s.size() != 9 || !s.starts_with("24")) return false;
  int d = descending(s, 9) * 10 % 11;
  return is(s, 8, d == 10 ? 0 : d);
}

bool ieAP(std::string_view s) {
  if (s.size() != 9 || !s.starts_with("03")) return false;
  long n = std::stol(std::string(s.substr(0, 8)));
  int p = 0, dd = 0;
  if (n >= 3000001 && n <= 3017000) p = 5, dd = 0;
  else if (n >= 3017001 && n <= 3019022) p = 9, dd = 1;
  int d = 11 - (p + descending(s, 9)) % 11;
  if (d == 10) d = 0;
  else if (d == 11) d = dd;
  return is(s, 8, d);
}

bool ieAM(std::string_view s) {
  if (s.size() != 9) return false;
  int sum = descending(s, 9);
  return is(s, 8, sum < 11 ? 11 - sum : mod11Low(sum));
}

bool ieBA(std::string_view s) {
  if (s.size() != 8 && s.size() != 9) return false;
  const int n = static_cast<int>(s.size());
  int selector = digitAt(s, n == 8 ? 0 : 1);
  bool mod10 = selector <= 5 || selector == 8;
  auto dv = [&](int sum) {
    if (mod10) {
      int r = sum % 10;
      return r == 0 ? 0 : 10 - r;
    }
    return mod11Low(sum);
  };
  // the last digit is computed first, over the body; the first check digit then over the body
  // followed by the last digit
  int sum2 = 0;
  for (int i = 0, w = n - 1; i < n - 2; ++i, --w) sum2 += digitAt(s, static_cast<size_t>(i)) * w;
  int dv2 = dv(sum2);
  if (!is(s, static_cast<size_t>(n - 1), dv2)) return false;
  int sum1 = 0;
  for (int i = 0, w = n; i < n - 2; ++i, --w) sum1 += digitAt(s, static_cast<size_t>(i)) * w;
  sum1 += dv2 * 2;
  return is(s, static_cast<size_t>(n - 2), dv(sum1));
}

bool ieGO(std::string_view s) {
  if (s.size() != 9) return false;
  if (s.starts_with("11094402")) return s[8] == '0' || s[8] == '1';
  int r = descending(s, 9) % 11;
  int d;
  if (r == 0) {
    d = 0;
  } else if (r == 1) {
    long n = std::stol(std::string(s.substr(0, 8)));
    d = (n >= 10103105 && n <= 10119997) ? 1 : 0;
  } else {
    d = 11 - r;
  }
  return is(s, 8, d);
}

bool ieMG(std::string_view s) {
  if (s.size() != 13) return false;
  // first check digit: a zero inserted after the municipality code, weights 1,2,1,2...; the digits
  // of the products are added; the digit completes the sum to the next multiple of ten
  std::string body = std::string(s.substr(0, 3)) + "0" + std::string(s.substr(3, 8));
  int sum = 0;
  for (size_t i = 0; i < body.size(); ++i) {
    int p = digitAt(body, i) * (i % 2 == 0 ? 1 : 2);
    sum += p / 10 + p % 10;
  }
  int dv1 = (10 - sum % 10) % 10;
  if (!is(s, 11, dv1)) return false;
  return is(s, 12, mod11Low(weighted(s, 0, {3, 2, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2})));
}

bool ieMS(std::string_view s) {
  if (s.size() != 9 || !(s.starts_with("28") || s.starts_with("50"))) return false;
  int r = descending(s, 9) % 11;
  int d = r == 0 ? 0 : 11 - r;
  return is(s, 8, d > 9 ? 0 : d);
}

bool ieMT(std::string_view s) {
  if (s.size() > 11 || s.size() < 3) return false;
  std::string p = std::string(11 - s.size(), '0') + std::string(s);
  return is(p, 10, mod11Low(weighted(p, 0, {3, 2, 9, 8, 7, 6, 5, 4, 3, 2})));
}

bool iePE(std::string_view s) {
  if (s.size() == 9) {
    int sum1 = 0;
    for (int i = 0, w = 8; i < 7; ++i, --w) sum1 += digitAt(s, static_cast<size_t>(i)) * w;
    return is(s, 7, mod11Low(sum1)) && is(s, 8, mod11Low(descending(s, 9)));
  }
  if (s.size() == 14) {  // the former 14-digit registration
    int d = 11 - weighted(s, 0, {5, 4, 3, 2, 1, 9, 8, 7, 6, 5, 4, 3, 2}) % 11;
    if (d > 9) d -= 10;
    return is(s, 13, d);
  }
  return false;
}

bool iePR(std::string_view s) {
  if (s.size() != 10) return false;
  return is(s, 8, mod11Low(weighted(s, 0, {3, 2, 7, 6, 5, 4, 3, 2}))) &&
         is(s, 9, mod11Low(weighted(s, 0, {4, 3, 2, 7, 6, 5, 4, 3, 2})));
}

bool ieRN(std::string_view s) {
  if ((s.size() != 9 && s.size() != 10) || !s.starts_with("20")) return false;
  int d = descending(s, static_cast<int>(s.size())) * 10 % 11;
  return is(s, s.size() - 1, d == 10 ? 0 : d);
}

bool ieRO(std::string_view s) {
  int d;
  if (s.size() == 14) {
    d = 11 - weighted(s, 0, {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2}) % 11;
  } else if (s.size() == 9) {  // the former form: municipality code and a five-digit number
    d = 11 - weighted(s, 3, {6, 5, 4, 3, 2}) % 11;
  } else {
    return false;
  }
  if (d >= 10) d -= 10;
  return is(s, s.size() - 1, d);
}

bool ieRR(std::string_view s) {
  if (s.size() != 9 || !s.starts_with("24")) return false;
  return is(s, 8, weighted(s, 0, {1, 2, 3, 4, 5, 6, 7, 8}) % 9);
}

bool ieSP(std::string_view raw) {
  std::string_view s = raw;
  if (!s.empty() && (s[0] == 'P' || s[0] == 'p')) {  // rural producer: P, 8 digits, check digit, 3 digits
    s.remove_prefix(1);
    if (s.size() != 12 || !allDigits(s)) return false;
    return is(s, 8, weighted(s, 0, {1, 3, 4, 5, 6, 7, 8, 10}) % 11 % 10);
  }
  if (s.size() != 12 || !allDigits(s)) return false;
  return is(s, 8, weighted(s, 0, {1, 3, 4, 5, 6, 7, 8, 10}) % 11 % 10) &&
         is(s, 11, weighted(s, 0, {3, 2, 10, 9, 8, 7, 6, 5, 4, 3, 2}) % 11 % 10);
}

bool ieTO(std::string_view s) {
  if (s.size() == 9) return is(s, 8, mod11Low(descending(s, 9)));
  if (s.size() == 11) {  // the former form with the two-digit company type in the middle
    std::string_view type = s.substr(2, 2);
    if (type != "01" && type != "02" && type != "03" && type != "99") return false;
    std::string body = std::string(s.substr(0, 2)) + std::string(s.substr(4, 6));
    return is(s, 10, mod11Low(weighted(body, 0, {9, 8, 7, 6, 5, 4, 3, 2})));
  }
  return false;
}

// Nine digits, weights 9..2, with one of the two common modulus-11 rules.
bool nineLow(std::string_view s, std::string_view prefix = {}) {
  return s.size() == 9 && s.starts_with(prefix) && is(s, 8, mod11Low(descending(s, 9)));
}
bool nineHigh(std::string_view s) { return s.size() == 9 && is(s, 8, mod11High(descending(s, 9))); }

}  // namespace

// The check-digit rules live in the core layer, shared with the service-invoice documents.
bool SameAll(std::string_view text) { return pk::allSame(text); }

bool Mod11(std::string_view digits, int maxWeight) { return pk::mod11CheckDigits(digits, maxWeight); }

bool CPF(std::string_view digits) { return pk::validCpf(digits); }

bool CNPJ(std::string_view digits) { return pk::validCnpj(digits); }

bool InscEstadual(std::string_view registration, std::string_view state) {
  if (registration == "ISENTO") return true;
  std::string s;
  for (char c : registration)
    if (c != '.' && c != '-' && c != '/' && c != ' ') s += c;
  const std::string uf = pk::upperAscii(pk::trimBlanks(state));
  if (uf == "SP") return ieSP(s);
  if (!allDigits(s)) return false;
  if (uf == "AC") return ieAC_DF(s, "01");
  if (uf == "AL") return ieAL(s);
  if (uf == "AP") return ieAP(s);
  if (uf == "AM") return ieAM(s);
  if (uf == "BA") return ieBA(s);
  if (uf == "CE" || uf == "PB" || uf == "PI" || uf == "SE") return nineHigh(s);
  if (uf == "DF") return ieAC_DF(s, "07") || ieAC_DF(s, "08");
  if (uf == "ES" || uf == "SC") return nineLow(s);
  if (uf == "GO") return ieGO(s);
  if (uf == "MA") return nineLow(s, "12");
  if (uf == "MT") return ieMT(s);
  if (uf == "MS") return ieMS(s);
  if (uf == "MG") return ieMG(s);
  if (uf == "PA") return nineLow(s);  // the "15" prefix is not required: newer ranges may differ
  if (uf == "PR") return iePR(s);
  if (uf == "PE") return iePE(s);
  if (uf == "RJ") return s.size() == 8 && is(s, 7, mod11Low(weighted(s, 0, {2, 7, 6, 5, 4, 3, 2})));
  if (uf == "RN") return ieRN(s);
  if (uf == "RS") return s.size() == 10 && is(s, 9, mod11High(weighted(s, 0, {2, 9, 8, 7, 6, 5, 4, 3, 2})));
  if (uf == "RO") return ieRO(s);
  if (uf == "RR") return ieRR(s);
  if (uf == "TO") return ieTO(s);
  return false;
}

namespace {

// Applies a display mask: each '9' takes the next character (a blank when none are left), every
// other mask character is a literal.
std::string applyMask(std::string_view text, std::string_view mask) {
  std::u32string chars = detail::decode(text), out;
  size_t next = 0;
  for (char m : mask) {
    if (m == '9') out += next < chars.size() ? chars[next++] : U' ';
    else out += static_cast<char32_t>(m);
  }
  return detail::encode(out);
}

}  // namespace

std::string FormatCPF(std::string_view digits) {
  size_t n = detail::decode(digits).size();
  if (n == 11) return applyMask(digits, "999.999.999-99");
  if (n == 14) return applyMask(digits, "99.999.999/9999-99");
  return std::string(digits);
}

std::string FormatTelefone(std::string_view digits) {
  if (detail::decode(digits).size() == 11) return applyMask(digits, "(99)99999-9999");
  return applyMask(digits, "(99)9999-9999");
}

}  // namespace Funcoes
