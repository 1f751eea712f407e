#pragma once
// Display formats and the text of values, one formatter for every layer (data sets, reports,
// windows), written as the report templates, definitions and field descriptions write them:
// numbers "#,##0.00" / ",0.00" ("," anywhere in the integer part asks for thousands separators,
// "0" a required digit, "#" an optional one, text in quotes or around the digits kept as it stands,
// up to three sections "positive;negative;zero"); dates and times "dd/mm/yyyy hh:nn:ss"
// (d, m, y, h, n, s, z; "m" right after an hour means minutes; "/" and ":" are the separators below).
#include <QDateTime>
#include <QString>
#include <QVariant>

namespace pk::format {

struct FormatSettings {
  QChar decimalSeparator = u',';
  QChar thousandSeparator = u'.';
  QChar dateSeparator = u'/';
  QChar timeSeparator = u':';
  QString shortDate = QStringLiteral("dd/mm/yyyy");
  QString longTime = QStringLiteral("hh:nn:ss");
};

// The Brazilian settings the whole system works with.
const FormatSettings& defaultFormatSettings();

QString formatFloat(const QString& pattern, double value, const FormatSettings& fs = defaultFormatSettings());
QString formatDateTime(const QString& pattern, const QDateTime& value, const FormatSettings& fs = defaultFormatSettings());
// A count as every window and progress shows it, thousands separated: 300000 -> "300.000".
QString countText(qint64 count, const FormatSettings& fs = defaultFormatSettings());
// Shortest round-trip text of a number with the decimal separator of `fs` (no thousands).
QString floatToText(double value, const FormatSettings& fs = defaultFormatSettings());
// Parses text written by floatToText (also accepts '.'); nullopt-like: ok=false on failure.
double textToFloat(const QString& text, bool* ok, const FormatSettings& fs = defaultFormatSettings());

// A number as a user types it, read the one way every field, grid cell, filter and dialog of the
// system reads it. "," or "." alone is the decimal separator, as the keypad's key is ("1,5", "1.5"
// and ",5"); with both, the last one is the decimal separator and the others group the whole part
// in threes ("1.234.567,89", "1,234.5"); a sign before it and blanks around it. Every decimal typed
// counts, zeros at the end too: with `decimals` >= 0, a number typed with more than that is refused,
// so "1.500" in a field of two decimals is refused, never read as 1,50 (nor as 1.500,00); with -1
// any number of decimals is taken.
struct TypedNumber {
  enum Reading { Empty, Number, NotANumber, TooManyDecimals };
  Reading reading = Empty;
  double value = 0;  // Number, TooManyDecimals
  QString plain;     // the same number as "-1234.5": "." for decimals, no grouping (exact digits)
  int decimals = 0;  // decimals typed
  bool ok() const { return reading == Number; }
};
TypedNumber readTypedNumber(const QString& text, int decimals = -1);
// The decimals a number display format shows: ",0.000" 3, "0.00##" 4, "#,##0" 0; -1 without a
// format (a date's letters count as none).
int formatDecimals(const QString& pattern);
// Dates in the short-date format (dd/mm/yyyy), times hh:nn[:ss]; invalid values on failure.
QDate textToDate(const QString& text, const FormatSettings& fs = defaultFormatSettings());
QTime textToTime(const QString& text);

// Text of a value: with `pattern` when given (numbers and dates only), else the plain form
// (integers as digits, floats shortest, dates short, date-times with time).
QString formatValue(const QVariant& value, const QString& pattern, const FormatSettings& fs = defaultFormatSettings());

// Registration numbers, telephones and postal codes as people write them, told by the column that
// holds them: NR_CPF* and NR_CNPJ* (11 digits 999.999.999-99, 14 digits 99.999.999/9999-99),
// NR_TEL*, NR_CEL* and NR_FAX* ((99)9999-9999, (99)99999-9999, or without the area code), NR_CEP*
// (99999-999). Punctuation already in the value is ignored; a value of another length, with
// letters, or in another column is shown as it stands.
enum class NumberKind { None, CpfCnpj, Phone, PostalCode };
NumberKind numberKindOf(const QString& column);
QString maskedNumber(NumberKind kind, const QString& text);
inline QString maskedNumber(const QString& column, const QString& text) {
  return maskedNumber(numberKindOf(column), text);
}
// What such a column holds of a number typed with its punctuation ("529.982.247-25", "(41)
// 98888-7777"): the text without the dots, hyphens, slashes, parentheses and blanks the masks put
// between the digits. Any other column's text as it stands.
QString bareNumber(const QString& column, const QString& text);
// The most digits a number of the kind has: a CNPJ 14, a telephone with its area code 11, a CEP 8.
int mostDigits(NumberKind kind);
// Such a number as people type or paste it, read the one way every input of such a column takes it
// (the record windows, the custom filter's values, the issuing program's fields, a grid's cells): what
// the column holds of it is the text without its punctuation (bareNumber), and a telephone written
// with Brazil's country code ("+55 41 98888-7777" as a contact card or a messenger copies it, or 12
// and 13 digits beginning with 55) is the number without the code. A text of more digits than the
// kind has, or a telephone of another country ("+1 ..."), is refused whole by the input, in words:
// never cut into another number.
struct TypedDigits {
  enum Reading { Empty, Fits, TooMany, Foreign };
  Reading reading = Empty;
  QString value;   // what the column holds of it (TooMany, Foreign: what it would hold)
  int digits = 0;  // the digits of `value`
};
TypedDigits readTypedDigits(NumberKind kind, const QString& text);

}  // namespace pk::format
