#include "fiscal/json.h"

#include <cstdio>

#include "fiscal/exception.h"
#include "fiscal/xml.h"
#include "pk/ascii.h"
#include "pk/codepage.h"

#include <cmath>
#include <limits>

namespace fiscal {

namespace {
const json* member(const json& j, std::string_view name) {
  if (!j.is_object()) return nullptr;
  auto it = j.find(std::string(name));
  return it == j.end() ? nullptr : &*it;
}
// The first text of `j` that is no UTF-8 (a member's name or value), with the member that holds it:
// an item of an array goes by the array's member. False when every text is UTF-8.
bool TextoInvalido(const json& j, const std::string& membro, std::string& onde, std::string& texto) {
  if (j.is_string()) {
    if (pk::codepage::isValidUtf8(j.get_ref<const std::string&>())) return false;
    onde = membro, texto = j.get_ref<const std::string&>();
    return true;
  }
  if (j.is_object()) {
    for (const auto& [nome, valor] : j.items()) {
      if (!pk::codepage::isValidUtf8(nome)) {
        onde = membro, texto = nome;
        return true;
      }
      if (TextoInvalido(valor, nome, onde, texto)) return true;
    }
  } else if (j.is_array()) {
    for (const auto& valor : j)
      if (TextoInvalido(valor, membro, onde, texto)) return true;
  }
  return false;
}

std::string dump(const json& j, TInvalidUTF8 invalid) {
  if (invalid == TInvalidUTF8::Replace) return j.dump(-1, ' ', false, json::error_handler_t::replace);
  try {
    return j.dump(-1, ' ', false, json::error_handler_t::strict);
  } catch (const json::type_error&) {
    std::string membro, texto;
    if (!TextoInvalido(j, "", membro, texto)) throw;
    throw EFiscalJSONInvalidUTF8(std::move(membro), std::move(texto));
  }
}
}  // namespace

EFiscalJSONInvalidUTF8::EFiscalJSONInvalidUTF8(std::string member, std::string value)
    : EFiscalDFeException(member.empty() ? std::string("Um texto do documento JSON não é UTF-8 válido.")
                                         : "O valor de \"" + member + "\" não é texto UTF-8 válido."),
      member_(std::move(member)),
      value_(std::move(value)) {}

bool IsJSON(std::string_view text) { return json::accept(text); }

std::string ParseJSONString(std::string_view text) {
  json j = json::parse(text, nullptr, false);
  if (!j.is_string()) throw EFiscalDFeException("JSON inválido");
  return j.get<std::string>();
}

std::string QuoteJSON(std::string_view value) { return dump(json(std::string(value)), TInvalidUTF8::Replace); }

TFiscalJSONObject TFiscalJSONObject::Parse(std::string_view text) {
  json j = json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) throw EFiscalDFeException("JSON inválido");
  return TFiscalJSONObject(std::move(j));
}
std::optional<TFiscalJSONObject> TFiscalJSONObject::TryParse(std::string_view text) {
  json j = json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return std::nullopt;
  return TFiscalJSONObject(std::move(j));
}

TFiscalJSONObject& TFiscalJSONObject::AddPair(std::string_view name, std::string_view value, bool addIfEmpty) {
  if (!value.empty() || addIfEmpty) j_[std::string(name)] = std::string(value);
  return *this;
}
TFiscalJSONObject& TFiscalJSONObject::AddPair(std::string_view name, const char* value, bool addIfEmpty) {
  return AddPair(name, std::string_view(value ? value : ""), addIfEmpty);
}
TFiscalJSONObject& TFiscalJSONObject::AddPair(std::string_view name, long long value, bool addIfEmpty) {
  if (value != 0 || addIfEmpty) j_[std::string(name)] = value;
  return *this;
}
TFiscalJSONObject& TFiscalJSONObject::AddPair(std::string_view name, double value, bool addIfEmpty) {
  if (value != 0 || addIfEmpty) j_[std::string(name)] = value;
  return *this;
}
TFiscalJSONObject& TFiscalJSONObject::AddPairBool(std::string_view name, bool value) {
  j_[std::string(name)] = value;
  return *this;
}
TFiscalJSONObject& TFiscalJSONObject::AddPairDate(std::string_view name, TDateTime value, bool addIfEmpty) {
  if (value > 0) j_[std::string(name)] = FormatDateTime("yyyy-mm-dd", value);
  else if (addIfEmpty) j_[std::string(name)] = "";
  return *this;
}
TFiscalJSONObject& TFiscalJSONObject::AddPair(std::string_view name, const TFiscalJSONObject& value) {
  j_[std::string(name)] = value.raw();
  return *this;
}
TFiscalJSONObject& TFiscalJSONObject::AddPair(std::string_view name, const TFiscalJSONArray& value) {
  j_[std::string(name)] = value.raw();
  return *this;
}

bool TFiscalJSONObject::Exists(std::string_view name) const { return member(j_, name) != nullptr; }

std::string TFiscalJSONObject::AsString(std::string_view name) const {
  const json* m = member(j_, name);
  if (!m || m->is_null()) return {};
  if (m->is_string()) return m->get<std::string>();
  return m->dump();
}
namespace {
// A number from a reply may be far outside the integer range (1e300): cut it at the limits
// instead of a conversion the language leaves undefined.
long long clampToInteger(double v) {
  if (std::isnan(v)) return 0;
  if (v >= 9223372036854775807.0) return std::numeric_limits<long long>::max();
  if (v <= -9223372036854775808.0) return std::numeric_limits<long long>::min();
  return static_cast<long long>(v);
}
}  // namespace

long long TFiscalJSONObject::AsInteger(std::string_view name) const {
  const json* m = member(j_, name);
  if (!m) return 0;
  if (m->is_number_integer()) return m->get<long long>();
  if (m->is_number()) return clampToInteger(m->get<double>());
  if (m->is_string()) return clampToInteger(TFiscalXmlReader::LerNumero(m->get<std::string>()));
  if (m->is_boolean()) return m->get<bool>() ? 1 : 0;
  return 0;
}
double TFiscalJSONObject::AsFloat(std::string_view name) const {
  const json* m = member(j_, name);
  if (!m) return 0;
  if (m->is_number()) return m->get<double>();
  if (m->is_string()) return TFiscalXmlReader::LerNumero(m->get<std::string>());
  return 0;
}
bool TFiscalJSONObject::AsBoolean(std::string_view name) const {
  const json* m = member(j_, name);
  if (!m) return false;
  if (m->is_boolean()) return m->get<bool>();
  if (m->is_number()) return m->get<double>() != 0;
  if (m->is_string()) { auto s = m->get<std::string>(); return s == "true" || s == "1" || s == "S"; }
  return false;
}
TDateTime TFiscalJSONObject::AsISODate(std::string_view name) const { return DateOf(IsoToDateTime(AsString(name))); }
TDateTime TFiscalJSONObject::AsISODateTime(std::string_view name) const { return IsoToDateTime(AsString(name)); }
TDateTime TFiscalJSONObject::AsDateTimeBr(std::string_view name) const {
  const std::string s = AsString(name);
  const TDateTime data = StringToDateTimeFmt(s, "DD/MM/YYYY");
  if (data <= 0) return 0;
  int h = 0, m = 0, seg = 0;
  const size_t blank = s.find(' ');
  if (blank != std::string::npos &&
      std::sscanf(s.c_str() + blank + 1, "%2d:%2d:%2d", &h, &m, &seg) >= 2 && h < 24 && m < 60 && seg < 60)
    return data + (h * 3600 + m * 60 + seg) / 86400.0;
  return data;
}
bool TFiscalJSONObject::IsObject(std::string_view name) const {
  const json* m = member(j_, name);
  return m && m->is_object();
}
bool TFiscalJSONObject::IsArray(std::string_view name) const {
  const json* m = member(j_, name);
  return m && m->is_array();
}
bool TFiscalJSONObject::IsBoolean(std::string_view name) const {
  const json* m = member(j_, name);
  return m && m->is_boolean();
}
std::string TFiscalJSONObject::NameNoCase(std::initializer_list<std::string_view> names) const {
  if (!j_.is_object()) return {};
  for (const auto& [nome, valor] : j_.items())
    for (std::string_view n : names)
      if (pk::equalsNoCase(nome, n)) return nome;
  return {};
}
TFiscalJSONObject TFiscalJSONObject::AsJSONObject(std::string_view name) const {
  const json* m = member(j_, name);
  return (m && m->is_object()) ? TFiscalJSONObject(*m) : TFiscalJSONObject();
}
TFiscalJSONArray TFiscalJSONObject::AsJSONArray(std::string_view name) const {
  const json* m = member(j_, name);
  return (m && m->is_array()) ? TFiscalJSONArray(*m) : TFiscalJSONArray();
}
std::string TFiscalJSONObject::ToJSON(TInvalidUTF8 invalid) const { return dump(j_, invalid); }

TFiscalJSONArray TFiscalJSONArray::Parse(std::string_view text) {
  json j = json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_array()) throw EFiscalDFeException("JSON inválido");
  return TFiscalJSONArray(std::move(j));
}
TFiscalJSONObject TFiscalJSONArray::ItemAsJSONObject(int i) const {
  if (i < 0 || i >= Count() || !j_[static_cast<size_t>(i)].is_object()) return TFiscalJSONObject();
  return TFiscalJSONObject(j_[static_cast<size_t>(i)]);
}
std::string TFiscalJSONArray::ItemAsString(int i) const {
  if (i < 0 || i >= Count()) return {};
  const json& m = j_[static_cast<size_t>(i)];
  return m.is_string() ? m.get<std::string>() : m.dump();
}
TFiscalJSONArray& TFiscalJSONArray::AddElement(const TFiscalJSONObject& o) { j_.push_back(o.raw()); return *this; }
TFiscalJSONArray& TFiscalJSONArray::AddElement(std::string_view s) { j_.push_back(std::string(s)); return *this; }
std::string TFiscalJSONArray::ToJSON(TInvalidUTF8 invalid) const { return dump(j_, invalid); }

}  // namespace fiscal
