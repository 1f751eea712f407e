#pragma once
// Row exports of one data source: delimited text and spreadsheet.
#include <QString>

#include "pk/report/datasource.h"
#include "pk/format.h"

namespace pk::report {

// Every separator character in `text` becomes a blank.
QString replaceSeparator(const QString& text, QChar separator);

// Spreadsheet column letters for a column counted from 1: 1 "A", 26 "Z", 27 "AA", 53 "BA".
QString excelColumnName(int column);

// Writes all rows from the first: optional header line "//" + for each field its display name,
// a blank and the separator; then one line per row, values joined by the separator (separators in
// values become blanks). Integers of up to 32 bits as digits, other numbers as ",0.00", everything
// else as text. CR LF line ends, Windows-1252 text. Throws ReportError when the file cannot be written,
// or when it would pass `maxBytes` (then the file is removed): one run's output is bounded.
inline constexpr qint64 kMaxDelimitedBytes = qint64(1) << 30;
void exportDelimited(DataSource& source, QChar separator, const QString& path, bool header,
                     const pk::format::FormatSettings& fs = pk::format::defaultFormatSettings(),
                     qint64 maxBytes = kMaxDelimitedBytes);

// Spreadsheet: the title in A1 (18 pt, bold over A1:D1), field names in row 3 (bold over A3:Z3),
// column widths from the display widths (at most 255), rows from row 4; dates as date cells
// ("dd/mm/yyyy", with time "dd/mm/yyyy hh:mm:ss"), numbers as numbers, the rest as text. More rows than
// a sheet holds throw ReportError (no file is left).
void exportXlsx(DataSource& source, const QString& title, const QString& path);

}  // namespace pk::report
