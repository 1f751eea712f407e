// Date texts of the invoice layouts and of SQL, and date corrections.
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <ctime>
#include <system_error>

#include "shared/Funcoes.h"
#include "pk/ascii.h"

namespace Funcoes {

using namespace std::chrono;

namespace {

std::string two(unsigned v) {
  char b[8];
  std::snprintf(b, sizeof b, "%02u", v % 100);
  return b;
}

std::string four(int v) {
  char b[16];
  std::snprintf(b, sizeof b, "%04d", v);
  return b;
}

int weekdaySundayOne(sys_days d) { return static_cast<int>(weekday(d).c_encoding()) + 1; }

struct Parts {
  Date date;
  hh_mm_ss<seconds> time;
};

Parts split(DateTime dt) {
  auto day = floor<days>(dt);
  return {year_month_day(sys_days(day.time_since_epoch())), hh_mm_ss<seconds>(dt - day)};
}

DateTime join(Date d, seconds tod) { return local_days(d) + tod; }

// Reads a run of digits as a number, saturating (the caller clamps it).
long long numberOf(std::string_view digits) {
  if (digits.empty()) return -1;
  long long n = 0;
  for (char c : digits) n = n > LLONG_MAX / 20 ? n : n * 10 + (c - '0');
  return n;
}

}  // namespace

DateTime NFeStrToDateTime(std::string_view text) {
  // positions 9-10 day, 6-7 month, 1-4 year, 12-19 time
  auto bad = [&]() { return std::invalid_argument("'" + std::string(text) + "' is not a valid date and time"); };
  if (text.size() < 19) throw bad();
  auto num = [&](size_t pos, size_t len) {
    int n = 0;
    for (size_t i = pos; i < pos + len; ++i) {
      if (text[i] < '0' || text[i] > '9') throw bad();
      n = n * 10 + (text[i] - '0');
    }
    return n;
  };
  int y = num(0, 4), mo = num(5, 2), d = num(8, 2), h = num(11, 2), mi = num(14, 2), s = num(17, 2);
  if (text[13] != ':' || text[16] != ':') throw bad();
  Date date{year(y), month(static_cast<unsigned>(mo)), day(static_cast<unsigned>(d))};
  if (!date.ok() || h > 23 || mi > 59 || s > 59) throw bad();
  return join(date, hours(h) + minutes(mi) + seconds(s));
}

std::string DateTimeToNFeStr(DateTime dt) {
  auto [d, t] = split(dt);
  return DateToNFeStr(d) + "T" + two(static_cast<unsigned>(t.hours().count())) + ":" +
         two(static_cast<unsigned>(t.minutes().count())) + ":" + two(static_cast<unsigned>(t.seconds().count()));
}

std::string DateToNFeStr(Date d) {
  return four(static_cast<int>(d.year())) + "-" + two(static_cast<unsigned>(d.month())) + "-" +
         two(static_cast<unsigned>(d.day()));
}

std::string DateToSQLDate(Date d, bool quoted) {
  std::string s = two(static_cast<unsigned>(d.month())) + "/" + two(static_cast<unsigned>(d.day())) + "/" +
                  four(static_cast<int>(d.year()));
  return quoted ? "'" + s + "'" : s;
}

Date FirstMonday(Date d) {
  sys_days first = sys_days(d.year() / d.month() / 1);
  int w = weekdaySundayOne(first);
  if (w == 1) return Date(first + days(1));
  if (w == 2) return Date(first);
  return Date(first + days(9 - w));
}

DateTime FirstDayOfWeek(DateTime dt) {
  auto day = floor<days>(dt);
  int w = weekdaySundayOne(sys_days(day.time_since_epoch()));
  return dt - days(w - 1);
}

DateTime LastDayOfWeek(DateTime dt) {
  auto day = floor<days>(dt);
  int w = weekdaySundayOne(sys_days(day.time_since_epoch()));
  return dt + days(7 - w);
}

Date FirstDayOfMonth(Date d) { return d.year() / d.month() / 1; }

Date LastDayOfMonth(Date d) { return d.year() / d.month() / last; }

Date FixDate(std::string_view text) {
  std::string_view rest = text;
  auto takePart = [&rest]() -> long long {
    size_t slash = rest.find('/');
    if (slash == std::string_view::npos) return 1;
    long long n = numberOf(pk::digitsOnly(rest.substr(0, slash)));
    rest.remove_prefix(slash + 1);
    return n < 0 ? 1 : n;
  };
  long long d = takePart();
  long long m = takePart();
  std::string yDigits = pk::digitsOnly(rest);
  long long y = numberOf(yDigits);
  if (yDigits.size() < 3) y = 2000 + (y < 0 ? 1 : y);
  if (y < 1) y = 1;
  if (y > 9999) throw std::invalid_argument("'" + std::string(text) + "' is not a valid date");
  m = std::clamp<long long>(m, 1, 12);
  Date lastDay = year(static_cast<int>(y)) / month(static_cast<unsigned>(m)) / last;
  d = std::clamp<long long>(d, 1, static_cast<unsigned>(lastDay.day()));
  return year(static_cast<int>(y)) / month(static_cast<unsigned>(m)) / day(static_cast<unsigned>(d));
}

std::string FixDir(std::string_view path) {
  if (path.empty() || path.back() == '/') return std::string(path);
  return std::string(path) + "/";
}

DateTime GetFileDate(const std::string& fileName) {
  struct stat st {};
  if (::stat(fileName.c_str(), &st) != 0) throw std::system_error(errno, std::generic_category(), fileName);
  std::tm tm {};
  localtime_r(&st.st_mtime, &tm);
  Date d{year(tm.tm_year + 1900), month(static_cast<unsigned>(tm.tm_mon + 1)), day(static_cast<unsigned>(tm.tm_mday))};
  return join(d, hours(tm.tm_hour) + minutes(tm.tm_min) + seconds(tm.tm_sec));
}

bool SetFileDate(const std::string& fileName, DateTime dt) {
  auto [d, t] = split(dt);
  std::tm tm {};
  tm.tm_year = static_cast<int>(d.year()) - 1900;
  tm.tm_mon = static_cast<int>(static_cast<unsigned>(d.month())) - 1;
  tm.tm_mday = static_cast<int>(static_cast<unsigned>(d.day()));
  tm.tm_hour = static_cast<int>(t.hours().count());
  tm.tm_min = static_cast<int>(t.minutes().count());
  tm.tm_sec = static_cast<int>(t.seconds().count());
  tm.tm_isdst = -1;
  std::time_t when = std::mktime(&tm);
  if (when == static_cast<std::time_t>(-1)) return false;
  struct timespec times[2];
  times[0].tv_sec = 0;
  times[0].tv_nsec = UTIME_OMIT;  // access time unchanged
  times[1].tv_sec = when;
  times[1].tv_nsec = 0;
  return ::utimensat(AT_FDCWD, fileName.c_str(), times, 0) == 0;
}

}  // namespace Funcoes
