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
