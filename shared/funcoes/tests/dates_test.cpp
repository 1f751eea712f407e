#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "shared/Funcoes.h"

using namespace Funcoes;
using namespace std::chrono;

namespace {
DateTime at(Date d, int h, int m, int s) { return local_days(d) + hours(h) + minutes(m) + seconds(s); }
}  // namespace

TEST(FuncoesDates, FixDate) {
  struct Case {
    const char* text;
    Date date;
  } cases[] = {
      {"31/2/24", 2024y / February / 29}, {"31/2/23", 2023y / February / 28}, {"5/13/2023", 2023y / December / 5},
      {"", 2001y / January / 1},          {"0/0/0", 2000y / January / 1},     {"15/08", 2008y / January / 15},
      {"1/1/024", 24y / January / 1},     {"ab/3/2025", 2025y / March / 1},
  };
  for (const auto& c : cases) EXPECT_EQ(FixDate(c.text), c.date) << c.text;
  EXPECT_THROW(FixDate("1/1/10000"), std::invalid_argument);
}

TEST(FuncoesDates, DateTextsAndCalendar) {
  DateTime dt = at(2024y / December / 31, 23, 5, 9);
  EXPECT_EQ(DateTimeToNFeStr(dt), "2024-12-31T23:05:09");
  EXPECT_EQ(NFeStrToDateTime("2024-12-31T23:05:09"), dt);
  EXPECT_EQ(NFeStrToDateTime("2024-12-31T23:05:09-03:00"), dt);
  EXPECT_THROW(NFeStrToDateTime("2024-02-30T00:00:00"), std::invalid_argument);
  EXPECT_THROW(NFeStrToDateTime("31/12/2024"), std::invalid_argument);
  EXPECT_EQ(DateToNFeStr(2024y / March / 5), "2024-03-05");
  EXPECT_EQ(DateToSQLDate(2024y / December / 31, true), "'12/31/2024'");
  EXPECT_EQ(DateToSQLDate(2024y / December / 31, false), "12/31/2024");

  for (unsigned d = 1; d <= 30; ++d) EXPECT_EQ(FirstMonday(2025y / June / d), 2025y / June / 2);
  EXPECT_EQ(FirstMonday(2024y / September / 20), 2024y / September / 2);  // 1 September a Sunday
  EXPECT_EQ(FirstMonday(2025y / September / 20), 2025y / September / 1);  // 1 September a Monday
  // Wednesday 11 June 2025: its week runs from Sunday the 8th to Saturday the 14th, time kept
  EXPECT_EQ(FirstDayOfWeek(at(2025y / June / 11, 10, 30, 0)), at(2025y / June / 8, 10, 30, 0));
  EXPECT_EQ(LastDayOfWeek(at(2025y / June / 11, 10, 30, 0)), at(2025y / June / 14, 10, 30, 0));
  EXPECT_EQ(FirstDayOfMonth(2024y / February / 17), 2024y / February / 1);
  EXPECT_EQ(LastDayOfMonth(2024y / February / 17), 2024y / February / 29);
  EXPECT_EQ(FixDir("/a/b"), "/a/b/");
  EXPECT_EQ(FixDir("/a/b/"), "/a/b/");
  EXPECT_EQ(FixDir(""), "");
}

TEST(FuncoesDates, FileDates) {
  auto file = std::filesystem::temp_directory_path() / ("pk_funcoes_filedate_" + std::to_string(::getpid()));
  std::ofstream(file) << "x";
  DateTime when = at(2023y / July / 4, 12, 34, 56);
  ASSERT_TRUE(SetFileDate(file.string(), when));
  EXPECT_EQ(GetFileDate(file.string()), when);
  std::filesystem::remove(file);
  EXPECT_FALSE(SetFileDate(file.string(), when));
  EXPECT_THROW(GetFileDate(file.string()), std::system_error);
}
