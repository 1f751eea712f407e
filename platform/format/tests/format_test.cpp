#include <gtest/gtest.h>

#include "pk/format.h"

using namespace pk::format;

TEST(Format, Numbers) {
  struct {
    const char* pattern;
    double value;
    const char* expected;
  } cases[] = {
      {",0.00", 1234.5, "1.234,50"},   {"#,##0.00", 1234567.891, "1.234.567,89"},
      {"0.00", 2.675, "2,68"},         {"0.00", -2.675, "-2,68"},
      {"#,##0.00", 0.004, "0,00"},     {"#,##0.00", -0.004, "0,00"},
      {"0.###", 1.5, "1,5"},           {"00000000", 42, "00000042"},
      {"'R$ '#,##0.00", 10, "R$ 10,00"}, {"0.00;(0.00);'zero'", -3, "(3,00)"},
      {"0.00;(0.00);'zero'", 0, "zero"}, {"", 1234.5, "1234,5"},
      {",0.000", 0.5, "0,500"},        {"#", 0, "0"},
      // A large number keeps its digits (scaled by its decimals it passed a double's exact integers).
      {"0.000", 99999999999997, "99999999999997,000"}, {",0.00", 89988899999999.9, "89.988.899.999.999,90"},
  };
  for (auto& c : cases) EXPECT_EQ(formatFloat(c.pattern, c.value).toStdString(), c.expected) << c.pattern << " " << c.value;
}

TEST(Format, Counts) {
  const std::pair<qint64, const char*> cases[] = {{0, "0"},          {999, "999"},         {1000, "1.000"},
                                                  {300000, "300.000"}, {-1234, "-1.234"},
                                                  {2147483648LL * 3, "6.442.450.944"}};
  for (const auto& [n, text] : cases) EXPECT_EQ(countText(n), text) << n;
}

TEST(Format, DatesAndValues) {
  QDateTime dt(QDate(2024, 2, 3), QTime(14, 5, 9));
  EXPECT_EQ(formatDateTime("dd/mm/yyyy hh:nn:ss", dt), "03/02/2024 14:05:09");
  EXPECT_EQ(formatDateTime("yymmddhhnnss", dt), "240203140509");
  EXPECT_EQ(formatDateTime("hh:mm", dt), "14:05");  // m after an hour means minutes
  EXPECT_EQ(formatDateTime("d 'de' mmmm 'de' yyyy", dt), "3 de fevereiro de 2024");
  // A bad date in a data file gives an invalid date: it has no day or month name.
  const QDate bad = QDate::fromString(QStringLiteral("2024xx01"), QStringLiteral("yyyyMMdd"));
  EXPECT_EQ(formatValue(bad, QStringLiteral("dddd|ddd|mmmm|mmm")), "|||");
  EXPECT_EQ(formatValue(QDate(2024, 3, 31), {}), "31/03/2024");
  EXPECT_EQ(formatValue(QVariant(qlonglong(7)), {}), "7");
  EXPECT_EQ(formatValue(QVariant(0.1 + 0.2), {}), "0,3");
  EXPECT_EQ(formatValue(QVariant(), "0.00"), "");
  bool ok = false;
  EXPECT_DOUBLE_EQ(textToFloat("1.234,5", &ok), 1234.5);
  EXPECT_TRUE(ok);
  textToFloat("abc", &ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(textToDate("31/03/2024"), QDate(2024, 3, 31));
  EXPECT_FALSE(textToDate("31/13/2024").isValid());
  EXPECT_EQ(textToTime("10:30"), QTime(10, 30));
}

// A number typed by the user, in a field that keeps two decimals unless the row says otherwise.
TEST(Format, TypedNumbersAreReadOneWay) {
  using R = TypedNumber::Reading;
  const struct {
    const char* typed;
    int decimals;
    R reading;
    double value;
  } cases[] = {
      {"1.500", 2, R::TooManyDecimals, 1.5},  // a thousands dot is never cents
      {"1,500", 2, R::TooManyDecimals, 1.5},
      {"1.500", 3, R::Number, 1.5},           // "." alone is the decimal separator
      {"1.500", -1, R::Number, 1.5},
      {"1.500,00", 2, R::Number, 1500},
      {"1,5", 2, R::Number, 1.5},
      {"1.5", 2, R::Number, 1.5},
      {",5", 2, R::Number, 0.5},
      {"1.234", 2, R::TooManyDecimals, 1.234},
      {"0,005", 2, R::TooManyDecimals, 0.005},
      {"1,2500", 2, R::TooManyDecimals, 1.25},  // zeros typed are decimals typed
      {"1.234.567,89", 2, R::Number, 1234567.89},
      {"1,234,567.89", 2, R::Number, 1234567.89},
      {"1234567,89", 2, R::Number, 1234567.89},
      {"-3", 2, R::Number, -3},
      {"+3", 0, R::Number, 3},
      {" 7 ", 2, R::Number, 7},
      {"-1.500,25", 2, R::Number, -1500.25},
      {"1,2345", 3, R::TooManyDecimals, 1.2345},
      {"1,2345", 4, R::Number, 1.2345},
      {"1,0", 0, R::TooManyDecimals, 1},
      {"12", 0, R::Number, 12},
      {"abc", 2, R::NotANumber, 0},
      {"1.234.567", 2, R::NotANumber, 0},  // two decimal separators
      {"1,234,5", 2, R::NotANumber, 0},
      {"12.34,5", 2, R::NotANumber, 0},    // a group that is not three digits
      {"1.2345,6", 2, R::NotANumber, 0},
      {".500,00", 2, R::NotANumber, 0},
      {"1,5.", 2, R::NotANumber, 0},       // "." last: "1,5" would be a group
      {"1e5", -1, R::NotANumber, 0},
      {"1 500", 2, R::NotANumber, 0},
      {"-", 2, R::NotANumber, 0},
      {",", 2, R::NotANumber, 0},
      {"R$ 10", 2, R::NotANumber, 0},
      {"", 2, R::Empty, 0},
      {"   ", 2, R::Empty, 0},
  };
  for (const auto& c : cases) {
    const TypedNumber n = readTypedNumber(QString::fromUtf8(c.typed), c.decimals);
    EXPECT_EQ(n.reading, c.reading) << '"' << c.typed << "\" in " << c.decimals;
    if (c.reading == R::Number || c.reading == R::TooManyDecimals) {
      EXPECT_DOUBLE_EQ(n.value, c.value) << '"' << c.typed << '"';
    }
  }
  // The exact digits, for a value too long for a double and for money.
  EXPECT_EQ(readTypedNumber(QStringLiteral("-9.223.372.036.854.775.807,5"), 1).plain, "-9223372036854775807.5");
  EXPECT_EQ(readTypedNumber(QStringLiteral("1.500,50"), 2).plain, "1500.50");
  EXPECT_EQ(readTypedNumber(QStringLiteral(",5"), 2).plain, "0.5");

  const std::pair<const char*, int> formats[] = {{",0.00", 2},   {",0.000", 3}, {"#,##0.00##", 4}, {"00000000", 0},
                                                 {"0.00%", 2},   {"'R$ '#,##0.00;(0.00)", 2},       {"", -1},
                                                 {"dd/mm/yyyy", -1}};
  for (const auto& [pattern, decimals] : formats) EXPECT_EQ(formatDecimals(pattern), decimals) << pattern;
}

TEST(Format, NumbersWithTheirMasks) {
  struct {
    const char* column;
    const char* value;
    const char* expected;
  } cases[] = {
      {"NR_CPF", "52998224725", "529.982.247-25"},
      {"NR_CPF", "11222333000181", "11.222.333/0001-81"},
      {"NR_CPF_CLI", "11.222.333/0001-81", "11.222.333/0001-81"},  // already written so
      {"nr_cnpj", "11222333000181", "11.222.333/0001-81"},
      {"NR_CPF", "123", "123"},                                     // no such length: as it stands
      {"NR_CPF", "ISENTO", "ISENTO"},
      {"NR_TEL", "4133334444", "(41)3333-4444"},
      {"NR_TEL_CLI", "41988887777", "(41)98888-7777"},
      {"NR_FAX", "33334444", "3333-4444"},
      {"NR_CEL", "(41) 98888 7777", "(41)98888-7777"},
      {"NR_CEP", "80010000", "80010-000"},
      {"NR_CEP", "80010-000", "80010-000"},
      {"NR_CEP", "", ""},
      {"NR_DOC", "52998224725", "52998224725"},                     // not a number with a mask
      {"NR_TELHA", "4133334444", "4133334444"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(maskedNumber(QString::fromLatin1(c.column), QString::fromUtf8(c.value)), QString::fromUtf8(c.expected))
        << c.column << " " << c.value;
}

// A number pasted as it is copied (a contact card, a messenger, a letterhead) is the number: its
// punctuation and Brazil's country code are no digits of it, and one with more digits than the kind
// has, or a telephone of another country, is refused rather than cut into another number.
TEST(Format, ANumberPastedAsItIsCopiedIsReadOneWay) {
  using R = TypedDigits::Reading;
  struct {
    NumberKind kind;
    const char* typed;
    R reading;
    const char* value;
  } cases[] = {
      {NumberKind::Phone, "+55 41 98888-7777", R::Fits, "41988887777"},
      {NumberKind::Phone, "+55 (41) 3333-4444", R::Fits, "4133334444"},
      {NumberKind::Phone, "+5541988887777", R::Fits, "41988887777"},
      {NumberKind::Phone, "5541988887777", R::Fits, "41988887777"},      // 13 digits from 55
      {NumberKind::Phone, "554133334444", R::Fits, "4133334444"},        // 12 digits from 55
      {NumberKind::Phone, "55 99999-8888", R::Fits, "55999998888"},      // the area code 55 itself
      {NumberKind::Phone, "(41) 98888\u00a07777", R::Fits, "41988887777"},  // a no-break space
      {NumberKind::Phone, "419888877771", R::TooMany, "419888877771"},   // twelve digits of no code
      {NumberKind::Phone, "+1 212 555-1234", R::Foreign, "+12125551234"},
      {NumberKind::Phone, "+", R::Empty, ""},
      {NumberKind::Phone, " - ", R::Empty, ""},
      {NumberKind::CpfCnpj, "529.982.247-25", R::Fits, "52998224725"},
      {NumberKind::CpfCnpj, "11.222.333/0001-81", R::Fits, "11222333000181"},
      {NumberKind::CpfCnpj, "5541988887777", R::Fits, "5541988887777"},  // no country code in a document
      {NumberKind::CpfCnpj, "11.222.333/0001-811", R::TooMany, "112223330001811"},
      {NumberKind::PostalCode, "80010-000", R::Fits, "80010000"},
      {NumberKind::PostalCode, "80010-0001", R::TooMany, "800100001"},
      {NumberKind::None, "+55 41", R::Fits, "+55 41"},
  };
  for (const auto& c : cases) {
    const TypedDigits d = readTypedDigits(c.kind, QString::fromUtf8(c.typed));
    EXPECT_EQ(d.reading, c.reading) << c.typed;
    EXPECT_EQ(d.value, QString::fromUtf8(c.value)) << c.typed;
  }
  EXPECT_EQ(mostDigits(NumberKind::CpfCnpj), 14);
  EXPECT_EQ(mostDigits(NumberKind::Phone), 11);
  EXPECT_EQ(mostDigits(NumberKind::PostalCode), 8);
}
