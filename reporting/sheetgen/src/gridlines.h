#pragma once
// The grid printer's fixed-width text: the fields of the list window's data (repvw.dat) laid out
// by the column layout it handed over (repvwi.dat) as one header line and one line per row.
//
// Column width W by the field's class (L: length of the trimmed caption):
//   integer (up to 32 bits)  the display width, at most 8, at least L; caption and value padded on
//                            the right, the value never cut
//   any other number         14, or L when longer; caption and value padded on the left
//                            (right-aligned), never cut; no display format means "0.00"
//   date, time, date-time    length of the display format, at least L; no display format means
//                            the short date "dd/mm/yyyy"; padded on the right, never cut
//   anything else            the display width, at most 50, at least L, at least the length of the
//                            edit mask's text; padded on the right, a longer value cut to W
//                            with "…" as its last character
// Every piece is followed by two blanks. A line holds every visible column: when the columns add up
// to more than kReadableLine characters, the text columns are narrowed (the widest first: to their
// longest value, then to their heading, then further with the heading cut, marked "…" like a cut
// value) until the line fits; then
// the page is chosen to fit it (fitPage), so no column is ever left out or cut at the margin.
#include <QString>
#include <QStringList>

#include "pk/format.h"

#include <functional>
#include <vector>

namespace pk {
class IniFile;
}
namespace pk::data {
class DataSet;
}

namespace sheetgen {

// The page model chosen by the list window ("Model" of repvwi.dat).
struct PageModel {
  int lineLimit;         // characters a line of the template's fixed-width font holds
  QString templateName;  // in <program folder>/Reports
  double fontScale = 1;  // applied to the fixed-width font of the header and the lines
};
PageModel pageModel(int model);  // 0 portrait, anything else landscape
// The page a line of `lineLength` characters is printed on: the model asked for when the line fits
// it; else landscape when it fits there; else landscape with the fixed-width font made smaller so
// that the whole line fits the page's width.
PageModel fitPage(int model, int lineLength);

enum class FieldClass { Integer, Numeric, DateTime, Other };
FieldClass classOf(int metaType);

// A field's own display width when the layout gives none (integers): the data-access layer keeps
// no display widths, so the widths its integer fields are shown with by default.
inline constexpr int kIntegerDisplayWidth = 10;
inline constexpr int kDefaultDisplayWidth = 20;  // the layout's default for other fields
inline constexpr int kLineCut = 300;             // a row line is cut to this
// The longest line the landscape page prints at a readable size (its fixed-width font at two thirds).
inline constexpr int kReadableLine = 250;
inline constexpr int kNarrowestText = 6;  // a text column is never narrowed below this
inline constexpr int kLineFieldSize = kLineCut;  // characters of the line table's field LINHA
inline constexpr const char* kDefaultTitle = "Q&Z Parvel";

// Number of characters an edit mask shows (its literals and input places; the directives "!",
// ">", "<" and the escape "\" show nothing), that is the length of an empty value shown with it.
int maskLength(const QString& editMask);
// A text shown through an edit mask: input places take the value's characters in turn (blanks once
// it runs out), literals are the mask's own; when the mask keeps its literals in the data
// (second mask field not "0"), the value's characters at literal places are passed over.
QString applyMask(const QString& editMask, const QString& value);

// One field of the data with the layout applied.
struct Column {
  int field = -1;
  FieldClass kind = FieldClass::Other;
  QString caption;        // trimmed
  QString displayFormat;  // numbers and dates
  int displayWidth = kDefaultDisplayWidth;
  QString editMask;
  bool visible = false;
  int width = 0;          // W
  pk::format::NumberKind number = pk::format::NumberKind::None;  // told once by the field's name
};

class GridLines {
 public:
  // Applies the layout to the data's fields: every field starts hidden; entry nn of the layout
  // moves its field to position nn and sets caption, format or width, mask and visibility.
  // Throws std::runtime_error when an entry names a field the data does not have.
  // `progress`, when given, hears how far the measuring of the rows got (a wide list is measured
  // row by row to narrow its text columns): the row and the count.
  GridLines(const pk::data::DataSet& data, const pk::IniFile& layout,
            const std::function<void(int row, int rows)>& progress = {});

  QString title() const { return title_; }
  // The page the lines are printed on (fitPage of the model asked for and the header's length).
  const PageModel& model() const { return model_; }
  // Fields in their final order (visible and hidden).
  const std::vector<Column>& columns() const { return columns_; }

  QString headerLine() const;
  // The line of row `row` of the data, cut to kLineCut characters.
  QString rowLine(int row) const;
  // Every row's line as the line table stores it (kLineFieldSize characters at most).
  QStringList rowLines() const;

 private:
  QString cell(const Column& c, int row) const;
  void narrowToFit(const std::function<void(int row, int rows)>& progress);
  const pk::data::DataSet& data_;
  QString title_;
  PageModel model_;
  std::vector<Column> columns_;
};

}  // namespace sheetgen
