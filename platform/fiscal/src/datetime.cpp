#include "fiscal/datetime.h"

#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <mutex>
#include <thread>

#include "fiscal/exception.h"
#include "pk/ini.h"

namespace fiscal {

namespace {
constexpr long kUnixEpochDays = 25569;  // 1970-01-01 counted from 1899-12-30

long daysFromCivil(int y, int m, int d) {
  y -= m <= 2;
  const long era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<long>(doe) - 719468;
}

void civilFromDays(long z, int& y, int& m, int& d) {
  z += 719468;
  const long era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long yy = static_cast<long>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<int>(yy + (m <= 2));
}

std::mutex g_mutex;
TClock g_clock;
TSleeper g_sleeper;
}  // namespace

bool IsValidDate(int y, int m, int d) {
  if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1) return false;
  static const int dim[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  return d <= dim[m - 1] + (m == 2 && leap ? 1 : 0);
}

TDateTime EncodeDateTime(int y, int mo, int d, int h, int mi, int s, int ms) {
  double days = static_cast<double>(daysFromCivil(y, mo, d) + kUnixEpochDays);
  double frac = (h * 3600000.0 + mi * 60000.0 + s * 1000.0 + ms) / 86400000.0;
  return days + frac;
}

TDateTime EncodeDate(int y, int m, int d) {
  if (!IsValidDate(y, m, d)) throw EFiscalDFeException("Data inválida");
  return EncodeDateTime(y, m, d);
}

TDateParts DecodeDateTime(TDateTime dt) {
  TDateParts p;
  double day = std::floor(dt);
  long long ms = std::llround((dt - day) * 86400000.0);
  if (ms >= 86400000) { day += 1; ms -= 86400000; }
  civilFromDays(static_cast<long>(day) - kUnixEpochDays, p.year, p.month, p.day);
  p.hour = static_cast<int>(ms / 3600000);
  p.minute = static_cast<int>(ms / 60000 % 60);
  p.second = static_cast<int>(ms / 1000 % 60);
  p.msec = static_cast<int>(ms % 1000);
  return p;
}

TDateTime DateOf(TDateTime dt) { return std::floor(dt + 1e-9); }

TDateTime FromTimeT(std::time_t t, bool localTime) {
  std::tm tm{};
  if (localTime) localtime_r(&t, &tm); else gmtime_r(&t, &tm);
  return EncodeDateTime(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
}

std::time_t ToTimeT(TDateTime dt, bool localTime) {
  TDateParts p = DecodeDateTime(dt);
  std::tm tm{};
  tm.tm_year = p.year - 1900; tm.tm_mon = p.month - 1; tm.tm_mday = p.day;
  tm.tm_hour = p.hour; tm.tm_min = p.minute; tm.tm_sec = p.second;
  tm.tm_isdst = -1;
  return localTime ? mktime(&tm) : timegm(&tm);
}

void SetClock(TClock clock) { std::lock_guard<std::mutex> lk(g_mutex); g_clock = std::move(clock); }
std::time_t ClockNow() {
  {
    std::lock_guard<std::mutex> lk(g_mutex);
    if (g_clock) return g_clock();
  }
  return std::time(nullptr);
}
TDateTime Now() { return FromTimeT(ClockNow()); }

void SetSleeper(TSleeper s) { std::lock_guard<std::mutex> lk(g_mutex); g_sleeper = std::move(s); }
void SleepMs(int ms) {
  TSleeper s;
  {
    std::lock_guard<std::mutex> lk(g_mutex);
    s = g_sleeper;
  }
  if (s) { s(ms); return; }
  if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

namespace {
// The date-time tokens the formatter knows, longest first so "yyyy" wins over "yy".
constexpr std::string_view kTokens[] = {"yyyy", "yy", "mm", "dd", "hh", "nn", "ss", "zzz"};

size_t TokenAt(std::string_view pat, size_t i) {
  for (size_t t = 0; t < std::size(kTokens); ++t) {
    std::string_view tok = kTokens[t];
    if (i + tok.size() > pat.size()) continue;
    bool same = true;
    for (size_t k = 0; k < tok.size() && same; ++k)
      same = std::tolower(static_cast<unsigned char>(pat[i + k])) == tok[k];
    if (same) return t;
  }
  return std::size(kTokens);
}

// The first token after position `i`, skipping quoted parts and other characters.
std::string_view NextToken(std::string_view pat, size_t i) {
  while (i < pat.size()) {
    char c = pat[i];
    if (c == '"' || c == '\'') {
      size_t e = pat.find(c, i + 1);
      i = e == std::string_view::npos ? pat.size() : e + 1;
      continue;
    }
    size_t t = TokenAt(pat, i);
    if (t < std::size(kTokens)) return kTokens[t];
    ++i;
  }
  return {};
}
}  // namespace

std::string FormatDateTime(std::string_view pat, TDateTime dt) {
  TDateParts p = DecodeDateTime(dt);
  std::string out;
  auto num = [&](int v, int w) { char b[16]; std::snprintf(b, sizeof b, "%0*d", w, v); out += b; };
  std::string_view last;  // the previous token, to tell minutes from months
  for (size_t i = 0; i < pat.size();) {
    char c = pat[i];
    if (c == '"' || c == '\'') {
      size_t e = pat.find(c, i + 1);
      if (e == std::string_view::npos) e = pat.size();
      out.append(pat.substr(i + 1, e - i - 1));
      i = e + 1;
      continue;
    }
    size_t t = TokenAt(pat, i);
    if (t == std::size(kTokens)) { out += c; ++i; continue; }
    std::string_view tok = kTokens[t];
    i += tok.size();
    // "mm" right after an hour or right before seconds is the minute ("hh:mm:ss"), else the month.
    if (tok == "mm" && (last == "hh" || NextToken(pat, i) == "ss")) tok = "nn";
    last = tok;
    if (tok == "yyyy") num(p.year, 4);
    else if (tok == "yy") num(p.year % 100, 2);
    else if (tok == "mm") num(p.month, 2);
    else if (tok == "dd") num(p.day, 2);
    else if (tok == "hh") num(p.hour, 2);
    else if (tok == "nn") num(p.minute, 2);
    else if (tok == "ss") num(p.second, 2);
    else num(p.msec, 3);
  }
  return out;
}

TDateTime IsoToDateTime(std::string_view t) {
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
  std::string str(t.substr(0, 19));
  int n = std::sscanf(str.c_str(), "%4d-%2d-%2d%*1[T ]%2d:%2d:%2d", &y, &mo, &d, &h, &mi, &s);
  if (n < 3 || !IsValidDate(y, mo, d)) return 0;
  if (n < 6) h = mi = s = 0;
  return EncodeDateTime(y, mo, d, h, mi, s);
}

TDateTime StringToDateTimeFmt(std::string_view text, std::string_view pattern) {
  std::string s(text);
  size_t cut = s.find_first_of("T ");
  if (cut != std::string::npos) s.resize(cut);
  if (s.size() > 10) s.resize(10);
  for (char& c : s) if (c == '-') c = '/';
  int a = 0, b = 0, c = 0;
  if (std::sscanf(s.c_str(), "%d/%d/%d", &a, &b, &c) != 3) return 0;
  const std::string pat = pk::upperAscii(pattern);
  int y, m, d;
  if (pat.rfind("YYYY", 0) == 0) { y = a; m = b; d = c; }
  else if (pat.rfind("MM", 0) == 0) { m = a; d = b; y = c; }
  else { d = a; m = b; y = c; }
  if (!IsValidDate(y, m, d)) return 0;
  return EncodeDate(y, m, d);
}

std::string UtcOffset(TDateTime dt) {
  std::time_t t = ToTimeT(dt, true);
  std::tm tm{};
  localtime_r(&t, &tm);
  long off = tm.tm_gmtoff / 60;
  char b[48];
  std::snprintf(b, sizeof b, "%c%02ld:%02ld", off < 0 ? '-' : '+', std::labs(off) / 60, std::labs(off) % 60);
  return b;
}

namespace {

std::string TextoOffset(long minutos) {
  char b[48];  // room for any long the format could be given
  std::snprintf(b, sizeof b, "%c%02ld:%02ld", minutos < 0 ? '-' : '+', std::labs(minutos) / 60,
                std::labs(minutos) % 60);
  return b;
}

// "+hh:mm" / "-hh:mm" into minutes; false for any other text.
bool LerOffset(std::string_view t, int& minutos) {
  if (t.size() != 6 || (t[0] != '+' && t[0] != '-') || t[3] != ':') return false;
  for (size_t i : {1u, 2u, 4u, 5u})
    if (t[i] < '0' || t[i] > '9') return false;
  const int h = (t[1] - '0') * 10 + (t[2] - '0'), m = (t[4] - '0') * 10 + (t[5] - '0');
  if (h > 14 || m > 59) return false;
  minutos = (t[0] == '-' ? -1 : 1) * (h * 60 + m);
  return true;
}

}  // namespace

bool UtcOffsetMinutosUF(std::string_view uf, int& minutos) {
  static const char* const kUFs[] = {"AC", "AL", "AM", "AP", "BA", "CE", "DF", "ES", "GO", "MA", "MG", "MS", "MT", "PA",
                                     "PB", "PE", "PI", "PR", "RJ", "RN", "RO", "RR", "RS", "SC", "SE", "SP", "TO"};
  const std::string u = pk::upperAscii(pk::trimBlanks(uf));
  bool conhecida = false;
  for (const char* s : kUFs) conhecida = conhecida || u == s;
  if (!conhecida) return false;
  if (u == "AC")
    minutos = -300;
  else if (u == "AM" || u == "RR" || u == "RO" || u == "MT" || u == "MS")
    minutos = -240;
  else
    minutos = -180;
  return true;
}

std::string DataHoraComFuso(TDateTime dt, std::string_view uf, const TTimeZoneConf& conf) {
  int minutos = 0;
  bool fixo = false;
  if (conf.ModoDeteccao == tzPorUF) fixo = UtcOffsetMinutosUF(uf, minutos);
  else if (conf.ModoDeteccao == tzManual) fixo = LerOffset(pk::trimBlanks(conf.TimeZone), minutos);
  if (!fixo) return FormatDateTime("yyyy-mm-dd\"T\"hh:nn:ss", dt) + UtcOffset(dt);
  // The instant, then the wall clock of the chosen zone.
  const std::time_t t = ToTimeT(dt, true) + static_cast<std::time_t>(minutos) * 60;
  return FormatDateTime("yyyy-mm-dd\"T\"hh:nn:ss", FromTimeT(t, false)) + TextoOffset(minutos);
}

}  // namespace fiscal
