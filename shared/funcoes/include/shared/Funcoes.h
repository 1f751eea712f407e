#pragma once
// Funcoes: the shared routines of the interactive system (money, document numbers, text, dates,
// processes, the log and the scramblers). Text is UTF-8 std::string; a "character" argument is a
// Unicode code point; routines whose name starts with "Ansi" work on Windows-1252 bytes.
// Window-related routines are in FuncoesUi.h, the MD5 routines in MD5.h.
#include <chrono>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "pk/abort.h"
#include "pk/money.h"

namespace Funcoes {

using Currency = pk::Money;
using TStringArray = std::vector<std::string>;
using TIntegerArray = std::vector<int>;
using Date = std::chrono::year_month_day;
using DateTime = std::chrono::local_seconds;

// The silent abort a key-press filter raises to cancel a key stroke.
struct EAbort : pk::SilentAbort {};

// The separators of the locale the system runs in (set by the main-window module).
struct FormatSettings {
  char32_t decimalSeparator = U',';
  char dateSeparator = '/';
  char timeSeparator = ':';
};
FormatSettings& formatSettings();

// ---- Money arithmetic and instalments ----
// Rounding is half away from zero, after the scaled value went through a 15-digit text round trip
// (so 2.675 rounds to 2.68). The other routines keep four decimals (ties to even).
// Division by zero throws std::domain_error; results outside the money range std::overflow_error.
Currency Arredonda(Currency value, int decimals);
double ArredondaDouble(double value, int decimals);
Currency Trunca(Currency value, int decimals);
double TruncaDouble(double value, int decimals);
Currency ArredondaOuTrunca(Currency value, int decimals, bool round);
double ArredondaOuTruncaDouble(double value, int decimals, bool round);
bool IsDecimal(double value);
Currency CalcJuros(Currency value, Currency percent);
Currency CalcValorBaseJuros(Currency value, Currency percent);
Currency CalcDesconto(Currency value, Currency percent);
Currency CalcDescAcresc(Currency value, Currency percent);
Currency CalcBaseDesconto(Currency value, Currency percent);
Currency CalcPrecoVenda(Currency cost, Currency share1, Currency share2, Currency share3);
Currency CalcLucroReal(Currency cost, Currency share1, Currency share2, Currency price);
// One instalment of a fixed-instalment (Price table) plan; `rate` in percent per period.
Currency CalcParcelas(Currency rate, Currency amount, Currency count);

// ---- Document check digits and formatting ----
bool Mod11(std::string_view digits, int maxWeight);
bool SameAll(std::string_view text);
bool CPF(std::string_view digits);
bool CNPJ(std::string_view digits);
// State registration number: "ISENTO" (exactly) is valid for any state; otherwise each state's
// published check-digit rule. Dots, dashes, slashes and blanks are ignored. An unknown state is
// false.
bool InscEstadual(std::string_view registration, std::string_view state);
std::string FormatCPF(std::string_view digits);
std::string FormatTelefone(std::string_view digits);

// ---- Text ----
std::string RemoveAcentos(std::string_view text);
std::string RemoveCaracters(std::string_view text);
std::string TrocaPorParams(std::string_view text, char32_t oldChar, char32_t newChar);
std::string AnsiTrocaPorParams(std::string_view ansi, char oldChar, char newChar);
std::string AnsiUpperCase(std::string_view ansi);
std::string AnsiTrim(std::string_view ansi);
int AnsiPos(std::string_view sub, std::string_view ansi);
char32_t UpeCase(char32_t c);
std::string PrimeiroNome(std::string_view name);
std::string FillCharR(std::string_view text, int width, std::string_view fill);
std::string FillCharL(std::string_view text, int width, std::string_view fill);
TStringArray ExplodeStr(std::string_view text, char32_t separator);
bool StrInSet(std::string_view text, std::initializer_list<std::string_view> set);
bool StrInSet(std::string_view text, std::span<const std::string> set);

// Value mapping: the result paired with the last equal element of `valueSet`, else `def`.
// Arrays of different lengths throw std::invalid_argument
// "ValueSet and ResultSet must have same number of items.".
template <class T, class V = T>
T CaseOf(const V& value, std::span<const V> valueSet, std::span<const T> resultSet, T def);
int CaseOfInt(int value, std::initializer_list<int> valueSet, std::initializer_list<int> resultSet, int def);
std::string CaseOfStr(std::string_view value, std::initializer_list<std::string_view> valueSet,
                      std::initializer_list<std::string_view> resultSet, std::string_view def);
// Any equality-comparable value type (QVariant included).
template <class T>
T CaseOfVar(const T& value, std::initializer_list<T> valueSet, std::initializer_list<T> resultSet, T def) {
  return CaseOf<T>(value, std::span<const T>(valueSet.begin(), valueSet.size()),
                   std::span<const T>(resultSet.begin(), resultSet.size()), std::move(def));
}
// No default: empty when nothing matches; lengths that differ throw std::invalid_argument
// "Os parametros não conicidem com a chave.".
template <class T>
std::optional<T> GetCase(const T& value, std::initializer_list<T> valueSet, std::initializer_list<T> resultSet);

std::string GetFieldListValue(std::initializer_list<std::string_view> first,
                              std::initializer_list<std::string_view> second, std::string_view text);
std::string GetFieldListText(std::initializer_list<std::string_view> first,
                             std::initializer_list<std::string_view> second, std::string_view text);
std::string GetBoolValue(std::string_view text);
std::string GetBoolText(std::string_view flag);
std::string RandomStr(int length);
// Plain text of a rich text (RTF), trimmed.
std::string RichtToStr(std::string_view rtf);
// The amount in Portuguese words; empty for 0 and for values out of range (message in `outOfRange`,
// which the caller shows as an information box; without it the message is shown through the
// information box "Informação" when a GUI application runs).
std::string FloatToExt(double value, std::string* outOfRange = nullptr);
std::string GetMonthName(int month);

// ---- Digits and key strokes ----
bool Inteiros(std::string_view text);
std::string GetNumbers(std::string_view text);
bool FirstIsNumber(std::string_view text);
// Throws std::out_of_range when the leading digits do not fit an int.
int CopyNumbersUntilChar(std::string_view text);
bool IsKeyCharacter(char32_t c);
void OnlyInteger(char32_t key);  // throws EAbort for anything but a digit or backspace
void OnlyNumbers(char32_t& key, bool allowDecimal);
void GetDecSeparator(char32_t& key);

// ---- Dates and files ----
// Throw std::invalid_argument on text that does not fit.
DateTime NFeStrToDateTime(std::string_view text);
std::string DateTimeToNFeStr(DateTime dt);
std::string DateToNFeStr(Date d);
std::string DateToSQLDate(Date d, bool quoted);
Date FirstMonday(Date d);
DateTime FirstDayOfWeek(DateTime dt);
DateTime LastDayOfWeek(DateTime dt);
Date FirstDayOfMonth(Date d);
Date LastDayOfMonth(Date d);
// A typed day/month/year corrected into a valid date (31/2/24 is 29 February 2024).
// A year above 9999 throws std::invalid_argument.
Date FixDate(std::string_view text);
// The path with a trailing "/" (the separator of this platform); empty stays empty.
std::string FixDir(std::string_view path);
// Last-write time in local time; throws std::system_error when the file cannot be read.
DateTime GetFileDate(const std::string& fileName);
bool SetFileDate(const std::string& fileName, DateTime dt);

// ---- Processes (argument vectors, never a command line for a shell) ----
// Starts and returns at once; throws std::system_error with the system's reason.
void OpenExec(const std::string& program, const std::vector<std::string>& args = {});
// Starts and waits until it ends: 0 after the end, -1 when it cannot be started. `exitCode`
// receives the program's own exit code.
int OpenExecAndWait(const std::string& program, const std::vector<std::string>& args = {}, int showMode = 0,
                    int* exitCode = nullptr);
// Only processes of this user that this program started or that run the expected executable
// (beside this program, or the full path given) are found and ended; see pk/process.h.
bool FindProcess(std::string_view programName, int& processId);
void KillProcess(std::string_view programName);
int FindProcessEx(std::string_view fullPath);
void KillProcessEx(int processId);

// ---- System, registry and log ----
std::string GetSys32Dir();
std::string GetComputerNameFunc();
// The registry is an INI file per user ($XDG_CONFIG_HOME/Pelruk/registry.ini); a root key and key
// path name a section, value names are its keys.
enum class RootKey { CurrentUser, LocalMachine, ClassesRoot, Users, CurrentConfig };
bool RegExists(RootKey root, std::string_view key, std::string_view name);
std::string GetRegValue(RootKey root, std::string_view key, std::string_view name);
bool SetRegValue(RootKey root, std::string_view key, std::string_view name, std::string_view value);
void SetRegistryFile(std::string path);  // tests and portable installs

// Appends "dd/MM/yyyy hh:mm:ss: message" (CR LF, Windows-1252) to
// <program folder>/Logs/yyyy/MM/dd.log. Never throws.
void Log(std::string_view message);
void LogTo(const std::string& programFolder, DateTime now, std::string_view message);

// ---- Scramblers ----
std::string Criptografa(std::string_view bytes);
std::string Descriptografa(std::string_view bytes);
// Replaces the file's content by its Criptografa form through a temporary file and a rename, so
// a failure leaves the original in place. Throws std::system_error.
void EncriptFile(const std::string& fileName);
// Writes the Descriptografa form of `source` to `target` (atomically); the source is unchanged.
void DecriptFile(const std::string& source, const std::string& target);
std::string EncriptPass(std::string_view plainAnsi);
// Empty for an empty or unreadable text.
std::string DecriptPass(std::string_view hex);

// ---- template definitions ----
template <class T, class V>
T CaseOf(const V& value, std::span<const V> valueSet, std::span<const T> resultSet, T def) {
  if (valueSet.size() != resultSet.size())
    throw std::invalid_argument("ValueSet and ResultSet must have same number of items.");
  T result = std::move(def);
  for (size_t i = 0; i < valueSet.size(); ++i)
    if (valueSet[i] == value) result = resultSet[i];
  return result;
}

template <class T>
std::optional<T> GetCase(const T& value, std::initializer_list<T> valueSet, std::initializer_list<T> resultSet) {
  if (valueSet.size() != resultSet.size()) throw std::invalid_argument("Os parametros não conicidem com a chave.");
  std::optional<T> result;
  auto v = valueSet.begin();
  auto r = resultSet.begin();
  for (; v != valueSet.end(); ++v, ++r)
    if (*v == value) result = *r;
  return result;
}

}  // namespace Funcoes
