#include <gtest/gtest.h>

#include "shared/Funcoes.h"

using namespace Funcoes;

namespace {
Currency C(const char* text) { return *Currency::parse(text); }
}  // namespace

TEST(FuncoesMoney, RoundingAndTruncation) {
  struct Case {
    const char* value;
    int decimals;
    const char* rounded;
    const char* truncated;
  } cases[] = {
      {"2.675", 2, "2.68", "2.67"},   {"-2.675", 2, "-2.68", "-2.67"}, {"2.665", 2, "2.67", "2.66"},
      {"1.005", 2, "1.01", "1.00"},   {"125", -1, "130", "120"},       {"2.679", 2, "2.68", "2.67"},
      {"-2.679", 2, "-2.68", "-2.67"}, {"166.65", 1, "166.7", "166.6"}, {"0.5", 0, "1", "0"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Arredonda(C(c.value), c.decimals), C(c.rounded)) << c.value << " " << c.decimals;
    EXPECT_EQ(Trunca(C(c.value), c.decimals), C(c.truncated)) << c.value << " " << c.decimals;
  }
  EXPECT_EQ(ArredondaOuTrunca(C("2.675"), 2, false), C("2.67"));
  EXPECT_EQ(ArredondaOuTrunca(C("2.675"), 2, true), C("2.68"));
  // the double 2.675 lies just under 2.675; the 15-digit round trip still rounds it up
  EXPECT_EQ(ArredondaDouble(2.675, 2), 2.68);
  EXPECT_EQ(ArredondaDouble(-2.675, 2), -2.68);
  EXPECT_EQ(TruncaDouble(2.679, 2), 2.67);
  EXPECT_EQ(ArredondaOuTruncaDouble(2.675, 2, false), 2.67);
  EXPECT_FALSE(IsDecimal(3.0));
  EXPECT_TRUE(IsDecimal(-0.5));
}

TEST(FuncoesMoney, PercentagesPricesAndInstalments) {
  EXPECT_EQ(CalcJuros(200, 10), Currency(220));
  EXPECT_EQ(CalcValorBaseJuros(220, 10), Currency(200));
  EXPECT_EQ(CalcDesconto(200, 10), Currency(180));
  EXPECT_EQ(CalcBaseDesconto(180, 10), Currency(200));
  EXPECT_EQ(CalcDescAcresc(200, -10), Currency(180));
  EXPECT_EQ(CalcPrecoVenda(60, 10, 20, 10), Currency(100));
  EXPECT_EQ(CalcPrecoVenda(60, 30, 30, 40), Currency(0));
  EXPECT_EQ(CalcLucroReal(60, 10, 20, 100), Currency(10));
  EXPECT_EQ(CalcLucroReal(60, 10, 20, 0), Currency(0));
  EXPECT_THROW(CalcValorBaseJuros(100, -100), std::domain_error);
  EXPECT_THROW(CalcBaseDesconto(100, 100), std::domain_error);

  EXPECT_EQ(CalcParcelas(0, 1000, 3), C("333.3333"));
  EXPECT_EQ(CalcParcelas(2, 1000, 0), C("1020.0000"));  // a count of 0 counts as 1
  EXPECT_EQ(CalcParcelas(C("1.5"), 1000, 12), C("91.6800"));
  // a rate that the four decimals turn into 0 is a plan without interest, not a division by zero
  EXPECT_EQ(CalcParcelas(C("0.0001"), 1000, 4), Currency(250));
  // the receipts round each instalment to cents
  EXPECT_EQ(Arredonda(CalcParcelas(0, 100, 3), 2), C("33.33"));
}
