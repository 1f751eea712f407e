#pragma once
// The one reading of a date a user types, in every date field of every program (the record windows,
// the filter and search dates, the issuing program's fields, a grid's date cells): "dd/mm/aaaa", a
// day or month of one digit too, with "hh:mm" or "hh:mm:ss" after it where the field keeps a time
// of day. A date that does not exist (31/02/2026) is refused in words naming the field, never moved
// to another; a date typed into a search or a filter also keeps to the dates one can mean there.
#include <QDateTime>
#include <QString>

namespace pk::data {

// The dates a search or a filter can mean: outside them a date is a slip (01/12/3112, 18/12/1812).
QDate firstSearchDate();
QDate lastSearchDate();

enum class DateUse {
  Value,   // stored into a record: any date that exists
  Search,  // a search's or a filter's: firstSearchDate() to lastSearchDate()
};

struct TypedDate {
  QDateTime value;  // midnight where no time was typed; invalid when nothing was typed or refused
  QString refusal;  // why the text is no date, in the user's words; empty when it is one (or empty)
  bool Empty() const { return !value.isValid() && refusal.isEmpty(); }
};

// What `text`, typed into the field labelled `caption`, is: a blank of an input mask ("_" or " ")
// is no digit, and a text of nothing else than blanks and the mask's "/" and ":" is empty (refused
// for a search, which needs a date).
// `withTime`: the field keeps a time of day too (a date alone is midnight).
TypedDate readTypedDate(const QString& text, const QString& caption, bool withTime = false,
                        DateUse use = DateUse::Value);

}  // namespace pk::data
