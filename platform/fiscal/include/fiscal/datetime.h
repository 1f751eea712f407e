#pragma once
// Date-times as the fiscal layer keeps them: a double counting days since 30/12/1899 (the "zero
// date"), the fraction being the time of day. Local time, no zone; zone offsets are text when needed.
#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <string_view>

namespace fiscal {

using TDateTime = double;

struct TDateParts {
  int year = 1899, month = 12, day = 30, hour = 0, minute = 0, second = 0, msec = 0;
};

TDateTime EncodeDateTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0, int msec = 0);
// Throws EFiscalDFeException for an impossible date.
TDateTime EncodeDate(int year, int month, int day);
TDateParts DecodeDateTime(TDateTime dt);
bool IsValidDate(int year, int month, int day);
TDateTime DateOf(TDateTime dt);  // the day, without the time

// Conversions to and from time_t (seconds since the epoch, read as local time).
TDateTime FromTimeT(std::time_t t, bool localTime = true);
std::time_t ToTimeT(TDateTime dt, bool localTime = true);

// The clock of the fiscal layer. Tests replace it (see SetClock); nullptr restores the system clock.
using TClock = std::function<std::time_t()>;
void SetClock(TClock clock);
std::time_t ClockNow();  // seconds since the epoch
TDateTime Now();         // local date-time from ClockNow()

// Waits `ms` milliseconds through the layer's sleeper (tests replace it to count or skip waits).
using TSleeper = std::function<void(int ms)>;
void SetSleeper(TSleeper sleeper);  // nullptr restores the real sleep
void SleepMs(int ms);

// Formats with the tokens yyyy, yy, mm, dd, hh, nn, ss, zzz (case-insensitive, as the layouts write
// them); "..." quoted parts and any other character are copied. "mm" is the minute when it follows
// an hour or precedes seconds ("hh:mm:ss"), the month otherwise. Example: "yyyy-mm-dd\"T\"hh:nn:ss".
std::string FormatDateTime(std::string_view pattern, TDateTime dt);

// Reads "yyyy-mm-dd", "yyyy-mm-ddThh:nn:ss[.zzz][zone]" or "yyyy-mm-dd hh:nn:ss"; 0 for empty or bad text.
TDateTime IsoToDateTime(std::string_view text);
// Reads a date text with a pattern "YYYY/MM/DD", "DD/MM/YYYY" or "MM/DD/YYYY": the part before a
// "T" or a blank, at most 10 characters, "-" read as "/". 0 when it cannot be read.
TDateTime StringToDateTimeFmt(std::string_view text, std::string_view pattern);

// "-03:00" style offset of the program-wide zone for a moment (the local zone unless set).
std::string UtcOffset(TDateTime dt);

// Where the UTC offset of a document's date-times comes from: the machine's zone, the legal time
// of the document's state (Brazil has kept no daylight saving time since 2019, so each state has
// one offset), or a fixed offset text such as "-03:00".
enum TTimeZoneModoDeteccao { tzSistema, tzPorUF, tzManual };
struct TTimeZoneConf {
  TTimeZoneModoDeteccao ModoDeteccao = tzPorUF;
  std::string TimeZone;  // tzManual: "+hh:mm" or "-hh:mm"
};

// Offset in minutes of a state's legal time ("AC" -300, "AM" -240, "SP" -180); false for a text
// that names no state.
bool UtcOffsetMinutosUF(std::string_view uf, int& minutos);
// The moment `dt` (a date-time of the machine's zone) as "yyyy-mm-ddThh:nn:ss" followed by its
// offset, written in the zone the setting gives for `uf`: the same instant in the state's legal
// time, so a machine in another zone still states the right moment. A state that cannot be told,
// or a manual text that is no offset, falls back to the machine's zone.
std::string DataHoraComFuso(TDateTime dt, std::string_view uf, const TTimeZoneConf& conf = {});

}  // namespace fiscal
