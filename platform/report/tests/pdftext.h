#pragma once
// Test helpers: text of a PDF through pdftotext (as lines, or as words with their places), entries
// of a zip (xlsx) through unzip.
#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

namespace pk::report {
class Report;
}

namespace pk::report::testing {

// Runs a program with an argument vector (no shell); returns its standard output.
QString runTool(const QString& program, const QStringList& args, int* exitCode = nullptr);
QString pdfText(const QString& pdfPath);  // pdftotext -layout
QString zipEntry(const QString& zipPath, const QString& entry);

// The words of a PDF with their boxes, in millimetres from the page's top left (pdftotext -bbox).
struct PdfWord {
  int page = 0;  // from 0
  QString text;
  double left = 0, top = 0, right = 0, bottom = 0;
};
struct PdfWords {
  std::vector<double> pageHeights;  // mm
  std::vector<PdfWord> words;       // pages in order, each as pdftotext reads it
};
PdfWords pdfWords(const QString& pdfPath);

// What is wrong with how `markers` (whole words) print: each once, in reading order (page, then
// line, then left to right), every one of them above `limit` (mm from the page's top). Empty: all
// well.
QString checkPrintedInOrder(const PdfWords& pdf, const QStringList& markers, double limit);
// What is wrong with how a long word prints in a memo spanning `left`..`right` (mm from the page's
// left): the words that start in that span, in reading order, must hold it exactly once, its pieces
// none past `right`, and no word of the document may reach past `pageRight`. Empty: all well.
QString checkWordInColumn(const PdfWords& pdf, const QString& word, double left, double right, double pageRight);
// What is wrong with how the memos of a prepared report print in its PDF (`pdf`, read from what
// the report exported): every word lies inside the box of a memo, the words inside each memo's box
// (the smallest box that holds a word is its memo's) read as the memo's whole text, every character
// once and in order (blanks and line breaks aside), and no two words lie over each other. A fault
// names the memo by its place among the template's objects and the start of its text. Empty: all
// well.
QString checkMemosInTheirBoxes(const Report& report, const PdfWords& pdf);
// A list printed as lines of fixed-width columns (the grid printer's), its header on every page: the
// columns in order, each with its heading and its values, row after row. Each column is padded on
// the right (a column of right-aligned numbers is not told apart here).
struct ListColumn {
  QString caption;
  QStringList values;
};
// What is wrong with how such a list prints in a PDF. On each page the header's first line is the
// line whose first word begins the first column's heading, and the columns start where its groups of
// words start (two blanks or more apart); the list's lines are that line and the lines below it whose
// words all lie on the fixed-width font's grid (the page footer and the report's summary do not), the
// header's until a line has a word in the first column (the first column holds a value on every
// row). Every word of them must lie inside one column and over no other word, and each column's
// words must read as its heading on every page and as its values in order over the pages, every
// character once (blanks aside). Empty: all well.
QString checkListColumns(const PdfWords& pdf, const std::vector<ListColumn>& columns);
// Pages (from 0) without a word between `top` and `limit` (mm from the page's top): pages that
// hold nothing but their header and footer.
QList<int> pagesWithoutBody(const PdfWords& pdf, double top, double limit);

}  // namespace pk::report::testing
