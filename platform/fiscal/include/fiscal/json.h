#pragma once
// JSON objects and arrays that keep their members in insertion order (nlohmann ordered_json).
// Add operations skip an empty text or a zero number unless `addIfEmpty` is set.
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "fiscal/datetime.h"
#include "fiscal/exception.h"

namespace fiscal {

using json = nlohmann::ordered_json;

class TFiscalJSONArray;

// What a text that is not valid UTF-8 becomes when written out: an error, or U+FFFD in place of each
// malformed sequence (a body that must go out whatever the issuer typed).
enum class TInvalidUTF8 { Throw, Replace };

// The error of writing out a text that is not valid UTF-8: the member that holds it (an array's item
// goes by its array's member; empty for a text outside any member) and the text as it stands, so that
// the caller can say which of the user's values it is.
class EFiscalJSONInvalidUTF8 : public EFiscalDFeException {
 public:
  EFiscalJSONInvalidUTF8(std::string member, std::string value);
  const std::string& Member() const { return member_; }
  const std::string& Value() const { return value_; }

 private:
  std::string member_, value_;
};

// Whether the text is well-formed JSON of any kind (object, array, string, number, literal).
bool IsJSON(std::string_view text);
// The value of a text that is a JSON string (quotes and escapes undone); throws EFiscalDFeException on
// any other text, well-formed or not.
std::string ParseJSONString(std::string_view text);
// The value as a JSON string, quotes included, invalid UTF-8 replaced.
std::string QuoteJSON(std::string_view value);

class TFiscalJSONObject {
 public:
  TFiscalJSONObject() : j_(json::object()) {}
  explicit TFiscalJSONObject(json j) : j_(std::move(j)) {}
  // Throws EFiscalDFeException on malformed text or when the text is not an object.
  static TFiscalJSONObject Parse(std::string_view text);
  // Nothing on malformed text or a text that is not an object.
  static std::optional<TFiscalJSONObject> TryParse(std::string_view text);

  TFiscalJSONObject& AddPair(std::string_view name, std::string_view value, bool addIfEmpty = true);
  TFiscalJSONObject& AddPair(std::string_view name, const char* value, bool addIfEmpty = true);
  TFiscalJSONObject& AddPair(std::string_view name, long long value, bool addIfEmpty = true);
  TFiscalJSONObject& AddPair(std::string_view name, int value, bool addIfEmpty = true) {
    return AddPair(name, static_cast<long long>(value), addIfEmpty);
  }
  TFiscalJSONObject& AddPair(std::string_view name, double value, bool addIfEmpty = true);
  TFiscalJSONObject& AddPairBool(std::string_view name, bool value);
  // "yyyy-MM-dd"; nothing (or "" with addIfEmpty) for a date that is not positive.
  TFiscalJSONObject& AddPairDate(std::string_view name, TDateTime value, bool addIfEmpty = true);
  TFiscalJSONObject& AddPair(std::string_view name, const TFiscalJSONObject& value);
  TFiscalJSONObject& AddPair(std::string_view name, const TFiscalJSONArray& value);

  bool Exists(std::string_view name) const;
  // Whether the member is there and is an object (an array): absent, null or any other kind is not.
  bool IsObject(std::string_view name) const;
  bool IsArray(std::string_view name) const;
  bool IsBoolean(std::string_view name) const;
  // The name, as written, of the first member (in document order) whose name is one of `names`
  // whatever the case; empty when none is.
  std::string NameNoCase(std::initializer_list<std::string_view> names) const;
  // A missing member gives an empty or zero value; numbers given as text are read leniently.
  std::string AsString(std::string_view name) const;
  long long AsInteger(std::string_view name) const;
  double AsFloat(std::string_view name) const;
  bool AsBoolean(std::string_view name) const;
  TDateTime AsISODate(std::string_view name) const;
  TDateTime AsISODateTime(std::string_view name) const;
  // A Brazilian date-time text "dd/mm/yyyy hh:nn:ss" (time optional); 0 when unreadable.
  TDateTime AsDateTimeBr(std::string_view name) const;
  TFiscalJSONObject AsJSONObject(std::string_view name) const;
  TFiscalJSONArray AsJSONArray(std::string_view name) const;

  std::string ToJSON(TInvalidUTF8 invalid = TInvalidUTF8::Throw) const;  // compact, no blanks
  const json& raw() const { return j_; }
  json& raw() { return j_; }

 private:
  json j_;
};

class TFiscalJSONArray {
 public:
  TFiscalJSONArray() : j_(json::array()) {}
  explicit TFiscalJSONArray(json j) : j_(std::move(j)) {}
  static TFiscalJSONArray Parse(std::string_view text);
  int Count() const { return static_cast<int>(j_.size()); }
  TFiscalJSONObject ItemAsJSONObject(int i) const;
  std::string ItemAsString(int i) const;
  TFiscalJSONArray& AddElement(const TFiscalJSONObject& o);
  TFiscalJSONArray& AddElement(std::string_view s);
  std::string ToJSON(TInvalidUTF8 invalid = TInvalidUTF8::Throw) const;
  const json& raw() const { return j_; }

 private:
  json j_;
};

}  // namespace fiscal
