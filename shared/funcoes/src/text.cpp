// Text, value-mapping, digit and key-stroke routines.
#include <climits>
#include <cmath>
#include <cstdio>
#include <random>

#include "shared/Funcoes.h"
#include "shared/RichText.h"
#include "pk/codepage.h"
#include "pk/ini.h"
#include "utf.h"

namespace Funcoes {

using detail::decode;
using detail::encode;

FormatSettings& formatSettings() {
  static FormatSettings settings;
  return settings;
}

std::string RemoveAcentos(std::string_view text) {
  static const std::u32string from = U"áéíóúàèìòùãõâêîôûçüÁÉÍÓÚÀÈÌÒÙÂÊÎÔÛÃÕÇÜ&";
  static const std::u32string to = U"aeiouaeiouaoaeioucuAEIOUAEIOUAEIOUAOCUe";
  std::u32string s = decode(text);
  for (auto& c : s)
    if (auto at = from.find(c); at != std::u32string::npos) c = to[at];
  return encode(s);
}

std::string RemoveCaracters(std::string_view text) {
  static const std::u32string drop = U".,-*/()[]{}!@#$%¨&=_<>;:\\|";
  std::u32string s = decode(text), out;
  for (char32_t c : s)
    if (drop.find(c) == std::u32string::npos) out += c;
  return encode(out);
}

std::string TrocaPorParams(std::string_view text, char32_t oldChar, char32_t newChar) {
  std::u32string s = decode(text);
  for (auto& c : s)
    if (c == oldChar) c = newChar;
  return encode(s);
}

std::string AnsiTrocaPorParams(std::string_view ansi, char oldChar, char newChar) {
  std::string s(ansi);
  for (auto& c : s)
    if (c == oldChar) c = newChar;
  return s;
}

std::string AnsiUpperCase(std::string_view ansi) { return pk::upperAscii(ansi); }

std::string AnsiTrim(std::string_view ansi) { return pk::trimBlanks(ansi); }

int AnsiPos(std::string_view sub, std::string_view ansi) {
  if (sub.empty()) return 0;
  size_t at = ansi.find(sub);
  return at == std::string_view::npos ? 0 : static_cast<int>(at) + 1;
}

char32_t UpeCase(char32_t c) {
  if ((c >= U'a' && c <= U'z') || (c >= 224 && c <= 252)) return c - 32;
  return c;
}

std::string PrimeiroNome(std::string_view name) {
  size_t blank = name.find(' ');
  return std::string(blank == std::string_view::npos ? name : name.substr(0, blank));
}

namespace {

std::string fill(std::string_view text, int width, std::string_view with, bool right) {
  long missing = static_cast<long>(width) - static_cast<long>(decode(text).size());
  if (missing <= 0) return std::string(text);
  std::string pad;
  for (long i = 0; i < missing; ++i) pad += with;
  return right ? std::string(text) + pad : pad + std::string(text);
}

}  // namespace

std::string FillCharR(std::string_view text, int width, std::string_view with) { return fill(text, width, with, true); }
std::string FillCharL(std::string_view text, int width, std::string_view with) { return fill(text, width, with, false); }

TStringArray ExplodeStr(std::string_view text, char32_t separator) {
  TStringArray result;
  const std::string sep = encode(separator);
  if (text.empty()) return result;
  if (text.starts_with(sep)) text.remove_prefix(sep.size());
  while (!text.empty()) {
    size_t at = text.find(sep);
    if (at == std::string_view::npos) {
      result.emplace_back(text);
      break;
    }
    result.emplace_back(text.substr(0, at));
    text.remove_prefix(at + sep.size());
  }
  return result;
}

bool StrInSet(std::string_view text, std::initializer_list<std::string_view> set) {
  for (auto s : set)
    if (s == text) return true;
  return false;
}

bool StrInSet(std::string_view text, std::span<const std::string> set) {
  for (const auto& s : set)
    if (s == text) return true;
  return false;
}

int CaseOfInt(int value, std::initializer_list<int> valueSet, std::initializer_list<int> resultSet, int def) {
  return CaseOf<int>(value, std::span<const int>(valueSet.begin(), valueSet.size()),
                     std::span<const int>(resultSet.begin(), resultSet.size()), def);
}

std::string CaseOfStr(std::string_view value, std::initializer_list<std::string_view> valueSet,
                      std::initializer_list<std::string_view> resultSet, std::string_view def) {
  return std::string(CaseOf<std::string_view>(
      value, std::span<const std::string_view>(valueSet.begin(), valueSet.size()),
      std::span<const std::string_view>(resultSet.begin(), resultSet.size()), def));
}

std::string GetFieldListValue(std::initializer_list<std::string_view> first,
                              std::initializer_list<std::string_view> second, std::string_view text) {
  std::string result(text);
  auto a = first.begin();
  auto b = second.begin();
  for (; a != first.end(); ++a, ++b) {
    if (b == second.end()) break;  // a shorter second list has nothing to give for the rest
    if (*a == text) result = std::string(*b);
  }
  return result;
}

std::string GetFieldListText(std::initializer_list<std::string_view> first,
                             std::initializer_list<std::string_view> second, std::string_view text) {
  return GetFieldListValue(first, second, text);
}

std::string GetBoolValue(std::string_view text) {
  if (text == "SIM") return "S";
  if (text == "NÃO") return "N";
  return std::string(text);
}

std::string GetBoolText(std::string_view flag) {
  if (flag == "S") return "SIM";
  if (flag == "N") return "NÃO";
  return std::string(flag);
}

std::string RandomStr(int length) {
  static constexpr std::string_view chars = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  // seeded once per thread from the system's entropy (a clock seed repeats within one tick)
  thread_local std::mt19937 rng{std::random_device{}()};
  std::uniform_int_distribution<size_t> pick(0, chars.size() - 1);
  std::string s;
  for (int i = 0; i < length; ++i) s += chars[pick(rng)];
  return s;
}

std::string RichtToStr(std::string_view rtf) {
  // The notes' own reader: only text, never the pictures, objects or fields a note may carry.
  return pk::trimBlanks(richtext::ReadRtf(rtf).PlainText());
}

namespace {

const char* const kUnits[] = {"", "Um", "Dois", "Tres", "Quatro", "Cinco", "Seis", "Sete", "Oito", "Nove"};
const char* const kTeens[] = {"", "Onze", "Doze", "Treze", "Quatorze", "Quinze", "Dezesseis", "Dezessete", "Dezoito",
                              "Dezenove"};
const char* const kTens[] = {"", "Dez", "Vinte", "Trinta", "Quarenta", "Cinquenta", "Sessenta", "Setenta", "Oitenta",
                             "Noventa"};
const char* const kHundreds[] = {"", "Cento", "Duzentos", "Trezentos", "Quatrocentos", "Quinhentos", "Seiscentos",
                                 "Setecentos", "Oitocentos", "Novecentos"};
const char* const kMonths[] = {"Janeiro", "Fevereiro", "Março", "Abril", "Maio", "Junho", "Julho", "Agosto",
                               "Setembro", "Outubro", "Novembro", "Dezembro"};

std::string hundredsToWords(std::string_view group) {
  int h = group[0] - '0', t = group[1] - '0', u = group[2] - '0';
  std::string tens, unit, hundreds;
  if (t == 1 && u != 0) {
    unit = kTeens[u];
  } else {
    if (t != 0) tens = kTens[t];
    if (u != 0) unit = kUnits[u];
  }
  if (h == 1 && tens.empty() && unit.empty()) hundreds = "Cem";
  else if (h != 0) hundreds = kHundreds[h];
  std::string r = hundreds;
  if (!hundreds.empty() && (!tens.empty() || !unit.empty())) r += " e ";
  r += tens;
  if (!tens.empty() && !unit.empty()) r += " e ";
  r += unit;
  return r;
}

}  // namespace

std::string FloatToExt(double value, std::string* outOfRange) {
  // A negative zero would print a sign and NaN letters where the digit groups are read below.
  if (value == 0) value = 0;
  if (value > 999999.99 || value < 0 || std::isnan(value)) {
    std::string msg =
        "O valor está fora do intervalo permitido.O número deve ser maior ou igual a zero e menor que 999.999,99."
        " Se não for corrigido o número não será escrito por extenso.";
    if (outOfRange) *outOfRange = msg;
    else detail::showInformation(msg);
    return {};
  }
  char buf[32];
  std::snprintf(buf, sizeof buf, "%09.2f", value);
  std::string s = buf;
  std::string thousandsGroup = s.substr(0, 3), hundredsGroup = s.substr(3, 3), cents = s.substr(7, 2);
  std::string thousands = hundredsToWords(thousandsGroup);
  std::string hundreds = hundredsToWords(hundredsGroup);
  std::string centWords = hundredsToWords("0" + cents);
  // nothing to write (0, or less than half a cent)
  if (thousands.empty() && hundreds.empty() && centWords.empty()) return {};
  std::string r = thousands;
  if (!thousands.empty()) {
    if (hundredsGroup == "000") r += " Mil Reais";
    else if (hundredsGroup[0] == '0' && hundredsGroup[1] == '0') r += " Mil e ";  // 1.005: "Um Mil e Cinco"
    else r += " Mil, ";
  }
  if (!thousands.empty() || !hundreds.empty()) r += hundreds;
  if (thousands.empty()) {
    if (hundredsGroup == "001") r += " Real";
    else if (hundredsGroup != "000") r += " Reais";
  } else if (hundredsGroup != "000") {
    r += " Reais";
  }
  if (!centWords.empty()) {
    r = (!thousands.empty() || !hundreds.empty()) ? r + " e " + centWords : centWords;
    r += cents == "01" ? " Centavo." : " Centavos.";
  } else {
    r += ".";
  }
  return r;
}

std::string GetMonthName(int month) {
  if (month < 1 || month > 12) throw std::out_of_range("Month out of range: " + std::to_string(month));
  return kMonths[month - 1];
}

bool Inteiros(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

std::string GetNumbers(std::string_view text) { return pk::digitsOnly(text); }

bool FirstIsNumber(std::string_view text) { return !text.empty() && text[0] >= '0' && text[0] <= '9'; }

int CopyNumbersUntilChar(std::string_view text) {
  long long n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') break;
    n = n * 10 + (c - '0');
    if (n > INT_MAX) throw std::out_of_range("'" + std::string(text) + "' is not a valid integer value");
  }
  return static_cast<int>(n);
}

bool IsKeyCharacter(char32_t c) { return c >= 32 && c <= 255; }

void OnlyInteger(char32_t key) {
  if ((key >= U'0' && key <= U'9') || key == 8) return;
  throw EAbort();
}

void OnlyNumbers(char32_t& key, bool allowDecimal) {
  if (key == 8 || (key >= U'0' && key <= U'9')) return;
  if ((key == U',' || key == U'.') && allowDecimal) {
    key = formatSettings().decimalSeparator;
    return;
  }
  throw EAbort();
}

void GetDecSeparator(char32_t& key) {
  if (key == U',' || key == U'.') key = formatSettings().decimalSeparator;
}

}  // namespace Funcoes
