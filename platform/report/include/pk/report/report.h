#pragma once
// The report engine: loads a band template (FORMAT.md), binds data sources and variables,
// lays the pages out and writes them to a PDF (fonts embedded) or a printer.
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

#include <QImage>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "pk/report/datasource.h"
#include "pk/format.h"

class QIODevice;
class QPrinter;

namespace pk::report {

class ReportError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
  explicit ReportError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// A named object (the template's `name` attribute) as a before-print handler sees it, once for
// every time it is printed. The handler may hide it, change a memo's or QR code's text, or give a
// picture its image.
struct ObjectPrint {
  QString name;
  QString kind;  // Memo, Line, Rect, Picture, QRCode
  bool visible = true;
  QString text;  // Memo and QRCode: the text with its placeholders filled in
  QImage image;  // Picture: when set, drawn instead of the file or field
};

// Page margins in millimetres that replace the template's for the next preparations; a negative
// value keeps the template's.
struct PageMargins {
  double left = -1, top = -1, right = -1, bottom = -1;
};

// A memo as a prepared page holds it: the box it was given (mm from the page's top left), its place
// among the template's objects (document order, from 0), the font size it prints at and the whole
// text it was given, its lines as the layout broke them. What a check of a template compares with
// the words a PDF shows.
struct PlacedMemo {
  int object = -1;
  QRectF box;
  double fontSize = 0;
  QString text;
};

struct PdfInfo {
  QString title;    // empty: the template's title
  QString author;
  QString subject;
  QString creator;
};

class Report {
 public:
  using Function = std::function<QVariant(const QVariantList& args)>;

  Report();
  ~Report();
  Report(const Report&) = delete;
  Report& operator=(const Report&) = delete;

  // Throws ReportError naming the file when it is missing, or the element that is not understood.
  void loadFromFile(const QString& path);
  void loadFromString(const QString& xml, const QString& baseDir = {});
  bool loaded() const;
  QString title() const;

  // Data sources are looked up by name without regard to case; the report does not own them.
  void addDataSource(const QString& name, DataSource* source);

  // A variable's value is an expression ('text', 12, Other."FIELD", ...); a value holding a line
  // break is taken as plain text.
  void clearVariables();
  void setVariable(const QString& name, const QString& expression);
  QString variable(const QString& name) const;
  bool hasVariable(const QString& name) const;
  // The caller's variables as it named them; the template's own and the built-ins are not listed.
  QStringList variableNames() const;

  // Functions callable from template expressions, e.g. FileExists('...'). Names ignore case.
  void registerFunction(const QString& name, Function fn);
  void setFormatSettings(const pk::format::FormatSettings& settings);

  using BeforePrint = std::function<void(ObjectPrint&)>;
  void setBeforePrint(BeforePrint handler);
  void setPageMargins(const PageMargins& margins);
  // Whether one preparation reads the named data source from its first row once and never goes
  // back: exactly one MasterData band of the template walks it and no DetailData band does. Such a
  // source may let its rows go as they are passed (other bands only read its current row).
  bool walksOnce(const QString& sourceName) const;
  // Whether the template has an object / a page (`name` attribute of Page) of that name (case ignored).
  bool hasObject(const QString& name) const;
  bool hasPage(const QString& name) const;

  // Lays the report out; must run before the outputs. With `append` the new pages follow those of
  // the previous preparation (several documents in one output). Throws ReportError.
  void prepare(bool append = false);
  int pageCount() const;
  // Prepared pages are packed; past this many bytes of them (32 MiB by default) the further pages
  // wait in a temporary file until they are drawn. Takes effect at the next preparation.
  void setPagesInMemory(qint64 bytes);

  // Called after each page an output (PDF, printer) has drawn: its number from 1 and the page
  // count, so a long output can say how far it got.
  using Progress = std::function<void(int page, int pages)>;
  void setProgress(Progress progress);

  void exportPdf(const QString& path, const PdfInfo& info = {});
  // The same PDF written to an open device (a buffer, a socket, ...).
  void exportPdf(QIODevice* device, const PdfInfo& info = {});
  void print(QPrinter& printer);
  // Renders one page into an image (previews, tests); `dpi` picks the resolution.
  QImage renderPage(int page, int dpi = 96) const;
  // The memos of a prepared page (from 0), in the order they are drawn.
  std::vector<PlacedMemo> placedMemos(int page) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> d;
};

}  // namespace pk::report
