#pragma once
// Money as the system keeps it: a signed 64-bit count of ten-thousandths of the unit (four fixed
// decimals; 1.0 is stored as 10000). Rounding to fewer decimals is half away from zero.
// Arithmetic that would leave the 64-bit range throws std::overflow_error.
#include <compare>
#include <cstdint>
#include <string>
#include <string_view>
#include <optional>

namespace pk {

class Money {
 public:
  static constexpr std::int64_t kScale = 10000;

  constexpr Money() = default;
  // Whole units (Money(5) is 5.0000).
  constexpr Money(int units) : raw_(static_cast<std::int64_t>(units) * kScale) {}
  static constexpr Money fromRaw(std::int64_t tenThousandths) {
    Money m;
    m.raw_ = tenThousandths;
    return m;
  }
  // Nearest ten-thousandth, half away from zero (2.00005 -> 2.0001). Throws std::overflow_error
  // for values outside the range and for NaN.
  static Money fromDouble(double value);
  // Nearest ten-thousandth with ties to the even neighbour, the conversion of results computed
  // in floating point by the money routines.
  static Money fromDoubleTiesEven(long double value);
  // "1234.5", "-0,25", "1.234,56" (a comma with dots before it is the decimal comma of pt-BR);
  // nullopt for anything else or more than four decimals.
  static std::optional<Money> parse(std::string_view text);

  constexpr std::int64_t raw() const { return raw_; }
  double toDouble() const { return static_cast<double>(raw_) / kScale; }
  long double toLongDouble() const { return static_cast<long double>(raw_) / kScale; }

  // Rounded half away from zero to `decimals` (0..4) places; a negative count rounds to tens,
  // hundreds, ...
  Money rounded(int decimals) const;
  // Cut toward zero to `decimals` places.
  Money truncated(int decimals) const;

  // "1234.5600" style with `decimals` places (rounded half away from zero) and '.' as separator,
  // or the pt-BR display "1.234,56" with grouping.
  std::string toString(int decimals = 4) const;
  std::string toBrazilian(int decimals = 2) const;

  Money operator-() const;
  Money& operator+=(Money o);
  Money& operator-=(Money o);
  friend Money operator+(Money a, Money b) { return a += b; }
  friend Money operator-(Money a, Money b) { return a -= b; }
  // Times a whole count (quantities with decimals go through the money routines).
  friend Money operator*(Money a, std::int64_t n);
  friend constexpr auto operator<=>(Money a, Money b) = default;
  friend constexpr bool operator==(Money a, Money b) = default;

 private:
  std::int64_t raw_ = 0;
};

}  // namespace pk
