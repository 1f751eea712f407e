#pragma once
// The grid printer's fixed-width text: the fields of the list window's data (repvw.dat) laid out
// by the column layout it handed over (repvwi.dat) as the header's lines and each row's lines.
//
// Column width W by the field's class (L: length of the trimmed caption; V: length of the column's
// longest value):
//   integer (up to 32 bits)  the display width, at most 8, at least L and V; caption and value padded
//                            on the right
//   any other number         14, or L or V when longer; caption and value padded on the left
//                            (right-aligned); no display format means "0.00"
//   date, time, date-time    length of the display format, at least L and V; no display format means
//                            the short date "dd/mm/yyyy"; padded on the right
//   anything else            the display width, at most 50, at least L, at least the length of the
//                            edit mask's text; padded on the right
// Every piece is followed by two blanks. No value and no heading is ever cut: a text longer than its
// column goes on over as many lines of its row as it takes (broken after a blank, or inside a word
// longer than the column), inside its own column, the other columns blank there; so a row, and the
// header, may take several lines.
// A line holds every visible column. The text columns whose values are longer than they are widen
// into the room the line leaves (the one whose longest value takes the most lines first), as far as
// their longest value: the room the page chosen for the line holds, or, when the columns add up to
// more than kReadableLine characters, what the text columns wider than their longest values give
// up, up to kReadableLine. A line still longer than that has its text columns narrowed, the widest
// first, to their heading, then further (never below a few characters, their edit mask's text, or a
// CPF/CNPJ, telephone or CEP column's longest number). Then the page is chosen to fit the line
// (fitPage), so no column is ever left out or cut at the margin.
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
inline constexpr int kLineCut = 300;             // a line of a row is cut to this
// The longest line the landscape page prints at a readable size (its fixed-width font at two thirds).
inline constexpr int kReadableLine = 250;
inline constexpr int kNarrowestText = 6;  // a text column is never narrowed below this
inline constexpr int kLineFieldSize = kLineCut;  // characters of a line of the line table's field LINHA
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
  int longest = 0;        // V: the longest value's length
  pk::format::NumberKind number = pk::format::NumberKind::None;  // told once by the field's name
};

class GridLines {
 public:
  // Applies the layout to the data's fields: every field starts hidden; entry nn of the layout
  // moves its field to position nn and sets caption, format or width, mask and visibility.
  // Throws std::runtime_error when an entry names a field the data does not have.
  // `progress`, when given, hears how far the measuring of the rows got (every row is measured for
  // its columns' longest values): the row and the count.
  GridLines(const pk::data::DataSet& data, const pk::IniFile& layout,
            const std::function<void(int row, int rows)>& progress = {});

  QString title() const { return title_; }
  // The page the lines are printed on (fitPage of the model asked for and the header's length).
  const PageModel& model() const { return model_; }
  // Fields in their final order (visible and hidden).
  const std::vector<Column>& columns() const { return columns_; }

  // The header's lines (one unless a heading is wider than its column).
  QStringList headerLines() const;
  // The lines of row `row` of the data, each cut to kLineCut characters.
  QStringList rowLines(int row) const;
  // The row as the line table's field LINHA holds it: its lines, one below the other.
  QString rowText(int row) const { return rowLines(row).join(u'\n'); }

 private:
  QString cell(const Column& c, int row) const;
  void measure(const std::function<void(int row, int rows)>& progress);
  int lineLength() const;
  static int narrowest(const Column& c);
  static int textFloor(const Column& c);
  void narrowToFit();
  void widenInto(int room);
  QStringList layOut(const QStringList& texts) const;
  const pk::data::DataSet& data_;
  QString title_;
  PageModel model_;
  std::vector<Column> columns_;
};

}  // namespace sheetgen
