// Money arithmetic and instalments. Intermediate results are computed in long double (64-bit
// significand on x86) from the stored ten-thousandths, and converted back ties-to-even.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "shared/Funcoes.h"

namespace Funcoes {

namespace {

using Real = long double;

Real real(Currency c) { return c.toLongDouble(); }
Currency currency(Real r) { return Currency::fromDoubleTiesEven(r); }

Real divide(Real a, Real b) {
  if (b == 0) throw std::domain_error("Floating point division by zero");
  return a / b;
}

// value × 10^decimals without the binary noise of the product: written with 15 significant
// digits and read back ('.' both ways, so the locale plays no part).
Real scaled(Real value, Real factor) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.15Lg", value * factor);
  return std::strtold(buf, nullptr);
}

Real factorOf(int decimals) { return std::pow(10.0L, static_cast<Real>(decimals)); }

Real roundHalfAway(Real value, int decimals) {
  Real f = factorOf(decimals);
  Real x = scaled(value, f);
  Real i = std::trunc(x), d = x - i;
  if (d >= 0.5L) i += 1;
  else if (d <= -0.5L) i -= 1;
  return i / f;
}

Real truncateTo(Real value, int decimals) {
  Real f = factorOf(decimals);
  return std::trunc(scaled(value, f)) / f;
}

}  // namespace

Currency Arredonda(Currency value, int decimals) { return currency(roundHalfAway(real(value), decimals)); }
double ArredondaDouble(double value, int decimals) { return static_cast<double>(roundHalfAway(value, decimals)); }
Currency Trunca(Currency value, int decimals) { return currency(truncateTo(real(value), decimals)); }
double TruncaDouble(double value, int decimals) { return static_cast<double>(truncateTo(value, decimals)); }

Currency ArredondaOuTrunca(Currency value, int decimals, bool round) {
  return round ? Arredonda(value, decimals) : Trunca(value, decimals);
}

double ArredondaOuTruncaDouble(double value, int decimals, bool round) {
  return round ? ArredondaDouble(value, decimals) : TruncaDouble(value, decimals);
}

bool IsDecimal(double value) { return value - std::trunc(value) != 0; }

Currency CalcJuros(Currency value, Currency percent) {
  return currency(real(value) + real(value) * real(percent) / 100);
}

Currency CalcValorBaseJuros(Currency value, Currency percent) {
  return currency(divide(real(value), 1 + real(percent) / 100));
}

Currency CalcDesconto(Currency value, Currency percent) {
  return currency(real(value) - real(value) * real(percent) / 100);
}

Currency CalcDescAcresc(Currency value, Currency percent) {
  return currency(real(value) + real(value) * real(percent) / 100);
}

Currency CalcBaseDesconto(Currency value, Currency percent) {
  return currency(divide(real(value), 1 - real(percent) / 100));
}

Currency CalcPrecoVenda(Currency cost, Currency share1, Currency share2, Currency share3) {
  Currency rest = Currency(100) - (share1 + share2 + share3);
  if (rest == Currency(0)) return Currency(0);
  return currency(real(cost) * 100 / real(rest));
}

Currency CalcLucroReal(Currency cost, Currency share1, Currency share2, Currency price) {
  if (price == Currency(0)) return Currency(0);
  return currency(100 - real(share1) - real(share2) - 100 * real(cost) / real(price));
}

Currency CalcParcelas(Currency rate, Currency amount, Currency count) {
  Real n = count == Currency(0) ? 1 : real(count);
  if (rate > Currency(0)) {
    Real i = real(currency(real(rate) / 100));  // the periodic rate keeps four decimals
    // a rate too small to survive the four decimals would divide by zero: no interest then
    if (i != 0) return currency(divide(real(amount) * i, 1 - std::pow(1 + i, -n)));
  }
  return currency(divide(real(amount), n));
}

}  // namespace Funcoes
