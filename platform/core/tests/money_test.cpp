#include <gtest/gtest.h>

#include <limits>

#include "pk/money.h"
#include "pk/testmain.h"

using pk::Money;

TEST(Money, RoundsHalfAwayFromZeroAndTruncatesTowardZero) {
  struct Case {
    std::int64_t raw;
    int decimals;
    std::int64_t rounded, truncated;
  } cases[] = {
      {26750, 2, 26800, 26700},     // 2.675
      {-26750, 2, -26800, -26700},  // -2.675
      {26650, 2, 26700, 26600},     // 2.665: never to even
      {26749, 2, 26700, 26700},
      {1250000, -1, 1300000, 1200000},  // 125 to tens
      {-5000, 0, -10000, 0},            // -0.5
      {12345, 4, 12345, 12345},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Money::fromRaw(c.raw).rounded(c.decimals).raw(), c.rounded) << c.raw << " " << c.decimals;
    EXPECT_EQ(Money::fromRaw(c.raw).truncated(c.decimals).raw(), c.truncated) << c.raw << " " << c.decimals;
  }
}

TEST(Money, ConversionsParsingAndText) {
  EXPECT_EQ(Money::fromDouble(2.675).raw(), 26750);
  EXPECT_EQ(Money::fromDouble(0.00005).raw(), 1);           // half away from zero
  EXPECT_EQ(Money::fromDoubleTiesEven(0.00005L).raw(), 0);  // ties to even
  EXPECT_EQ(Money::fromDoubleTiesEven(0.00015L).raw(), 2);
  EXPECT_THROW(Money::fromDouble(1e300), std::overflow_error);
  EXPECT_THROW(Money::fromDouble(std::numeric_limits<double>::quiet_NaN()), std::overflow_error);

  EXPECT_EQ(Money::parse("1.234,56"), Money::fromRaw(12345600));
  EXPECT_EQ(Money::parse("-0.25"), Money::fromRaw(-2500));
  EXPECT_EQ(Money::parse(" 10 "), Money(10));
  for (const char* bad : {"", "-", "1,23456", "1e5", "12a", "99999999999999999999"})
    EXPECT_EQ(Money::parse(bad), std::nullopt) << bad;

  EXPECT_EQ(Money::fromRaw(12345678).toString(), "1234.5678");
  EXPECT_EQ(Money::fromRaw(-26750).toString(2), "-2.68");
  EXPECT_EQ(Money::fromRaw(12345678900).toBrazilian(), "1.234.567,89");
  EXPECT_EQ(Money(0).toBrazilian(), "0,00");
}

TEST(Money, ArithmeticChecksItsRange) {
  EXPECT_EQ(Money(2) + Money::fromRaw(5), Money::fromRaw(20005));
  EXPECT_EQ(Money(2) * 3 - Money(1), Money(5));
  EXPECT_LT(Money(-1), Money(0));
  Money max = Money::fromRaw(std::numeric_limits<std::int64_t>::max());
  EXPECT_THROW(max + Money::fromRaw(1), std::overflow_error);
  EXPECT_THROW(max * 2, std::overflow_error);
  EXPECT_THROW(-Money::fromRaw(std::numeric_limits<std::int64_t>::min()), std::overflow_error);
  // The user reads it as it stands (a total past the range, in the NFS-e window).
  EXPECT_EQ(pk::testmain::errorOf([] { (void)Money::fromDouble(9999999999999999.99); }),
            "O valor passa do limite dos valores em dinheiro (922.337.203.685.477,5807).");
}
