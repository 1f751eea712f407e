#include "pk/money.h"

#include <cmath>
#include <limits>
#include <stdexcept>

namespace pk {

namespace {

constexpr std::int64_t kPow10[] = {1, 10, 100, 1000, 10000};

// Said to the user as it stands (a note's or an order's total past the range).
[[noreturn]] void overflow() {
  throw std::overflow_error("O valor passa do limite dos valores em dinheiro (922.337.203.685.477,5807).");
}

std::int64_t checkedRaw(long double scaled) {
  // the 64-bit range, leaving out the ends that long double cannot tell apart
  if (!(scaled > -9.2e18L && scaled < 9.2e18L)) overflow();
  return static_cast<std::int64_t>(scaled);
}

// raw rounded to a multiple of `unit`, half away from zero
std::int64_t roundRaw(std::int64_t raw, std::int64_t unit) {
  std::int64_t q = raw / unit, r = raw % unit;
  if (r * 2 >= unit) ++q;
  else if (r * 2 <= -unit) --q;
  if (__builtin_mul_overflow(q, unit, &q)) overflow();
  return q;
}

}  // namespace

Money Money::fromDouble(double value) {
  long double scaled = static_cast<long double>(value) * kScale;
  return fromRaw(checkedRaw(std::round(scaled)));  // std::round: half away from zero
}

Money Money::fromDoubleTiesEven(long double value) {
  long double scaled = value * kScale;
  return fromRaw(checkedRaw(std::nearbyint(scaled)));  // default mode: ties to even
}

std::optional<Money> Money::parse(std::string_view t) {
  while (!t.empty() && (t.front() == ' ' || t.front() == '\t')) t.remove_prefix(1);
  while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.remove_suffix(1);
  bool neg = false;
  if (!t.empty() && (t.front() == '-' || t.front() == '+')) {
    neg = t.front() == '-';
    t.remove_prefix(1);
  }
  if (t.empty()) return std::nullopt;
  // The decimal separator is the last ',' or '.'; with both present the other one groups thousands.
  size_t comma = t.rfind(','), dot = t.rfind('.');
  char decimal = 0, group = 0;
  if (comma != std::string_view::npos && dot != std::string_view::npos) {
    decimal = comma > dot ? ',' : '.';
    group = comma > dot ? '.' : ',';
  } else if (comma != std::string_view::npos) {
    decimal = ',';
  } else if (dot != std::string_view::npos) {
    decimal = '.';
  }
  std::int64_t whole = 0, frac = 0;
  int fracDigits = 0;
  bool inFrac = false, anyDigit = false;
  for (char c : t) {
    if (c >= '0' && c <= '9') {
      anyDigit = true;
      if (inFrac) {
        if (++fracDigits > 4) return std::nullopt;
        frac = frac * 10 + (c - '0');
      } else if (__builtin_mul_overflow(whole, 10, &whole) || __builtin_add_overflow(whole, c - '0', &whole)) {
        return std::nullopt;
      }
    } else if (c == decimal && !inFrac) {
      inFrac = true;
    } else if (c == group && group && !inFrac) {
      continue;
    } else {
      return std::nullopt;
    }
  }
  if (!anyDigit) return std::nullopt;
  while (fracDigits < 4) frac *= 10, ++fracDigits;
  std::int64_t raw;
  if (__builtin_mul_overflow(whole, kScale, &raw) || __builtin_add_overflow(raw, frac, &raw)) return std::nullopt;
  return fromRaw(neg ? -raw : raw);
}

Money Money::rounded(int decimals) const {
  if (decimals >= 4) return *this;
  if (decimals >= 0) return fromRaw(roundRaw(raw_, kPow10[4 - decimals]));
  std::int64_t unit = kScale;
  for (int i = 0; i < -decimals; ++i)
    if (__builtin_mul_overflow(unit, 10, &unit)) return Money();
  return fromRaw(roundRaw(raw_, unit));
}

Money Money::truncated(int decimals) const {
  if (decimals >= 4) return *this;
  std::int64_t unit = kScale;
  if (decimals >= 0) unit = kPow10[4 - decimals];
  else
    for (int i = 0; i < -decimals; ++i)
      if (__builtin_mul_overflow(unit, 10, &unit)) return Money();
  return fromRaw(raw_ / unit * unit);
}

std::string Money::toString(int decimals) const {
  if (decimals < 0) decimals = 0;
  if (decimals > 4) decimals = 4;
  std::int64_t r = rounded(decimals).raw_;
  // magnitude in unsigned arithmetic so the most negative value prints too
  std::uint64_t mag = r < 0 ? 0 - static_cast<std::uint64_t>(r) : static_cast<std::uint64_t>(r);
  std::string out = r < 0 ? "-" : "";
  out += std::to_string(mag / kScale);
  if (decimals > 0) {
    std::string frac = std::to_string(mag % kScale + kScale).substr(1);  // four digits
    out += '.';
    out += frac.substr(0, static_cast<size_t>(decimals));
  }
  return out;
}

std::string Money::toBrazilian(int decimals) const {
  std::string plain = toString(decimals);
  bool neg = !plain.empty() && plain[0] == '-';
  if (neg) plain.erase(0, 1);
  size_t dot = plain.find('.');
  std::string whole = plain.substr(0, dot), grouped;
  for (size_t i = 0; i < whole.size(); ++i) {
    if (i > 0 && (whole.size() - i) % 3 == 0) grouped += '.';
    grouped += whole[i];
  }
  if (dot != std::string::npos) grouped += ',' + plain.substr(dot + 1);
  return (neg ? "-" : "") + grouped;
}

Money Money::operator-() const {
  if (raw_ == std::numeric_limits<std::int64_t>::min()) overflow();
  return fromRaw(-raw_);
}

Money& Money::operator+=(Money o) {
  if (__builtin_add_overflow(raw_, o.raw_, &raw_)) overflow();
  return *this;
}

Money& Money::operator-=(Money o) {
  if (__builtin_sub_overflow(raw_, o.raw_, &raw_)) overflow();
  return *this;
}

Money operator*(Money a, std::int64_t n) {
  std::int64_t r;
  if (__builtin_mul_overflow(a.raw_, n, &r)) overflow();
  return Money::fromRaw(r);
}

}  // namespace pk
