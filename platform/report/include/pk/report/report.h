#pragma once
// The report engine: loads a band template (FORMAT.md), binds data sources and variables,
// lays the pages out and writes them to a PDF (fonts embedded) or a printer.
#include <functional>
#include <memory>
#include <stdexcept>

#include <QString>
#include <QVariant>

#include "pk/report/datasource.h"
#include "pk/format.h"

class QPrinter;

namespace pk::report {

class ReportError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
  explicit ReportError(const QString& message) : std::runtime_error(message.toStdString()) {}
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

  // Functions callable from template expressions, e.g. FileExists('...'). Names ignore case.
  void registerFunction(const QString& name, Function fn);
  void setFormatSettings(const pk::format::FormatSettings& settings);

  // Lays the report out; must run before the outputs. Throws ReportError.
  void prepare();
  int pageCount() const;

  void exportPdf(const QString& path, const PdfInfo& info = {});
  void print(QPrinter& printer);
  // Renders one page into an image (previews, tests); `dpi` picks the resolution.
  QImage renderPage(int page, int dpi = 96) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> d;
};

}  // namespace pk::report
