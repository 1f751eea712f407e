#pragma once
// The library's own words shared between its sources.
#include <QString>

namespace pk::data {

// `text` is no value of the type `type` (QMetaType) at all: what was typed, the field, and the form a
// value takes (invalidValueMessage adds a date's own reasons before these words).
QString notAValueMessage(const QString& caption, const QString& text, int type);

}  // namespace pk::data
