#pragma once
// The program's own preview of a print-out: the PDF's pages, "Imprimir" (the print dialog, then the
// pages as drawn) and "Salvar como..." (a copy where the user wants it), and where the file lies.
// Every report program and the template designer show their PDFs here, so a print-out never
// depends on a desktop viewer being installed.
#include <QByteArray>
#include <QDialog>
#include <QString>

class QLabel;
class QPdfDocument;
class QPdfView;
class QPrinter;

namespace pk::reportrun {

// Shows a report program's output: a PDF in the preview window (modal), anything else with the
// desktop's program for it. Never silent: where nothing can be shown (no screen, no program for the
// file), the message says where the file was written.
void showDocument(const QString& path);

class PreviewWindow : public QDialog {
 public:
  // `pdf` is the document; `filePath` where it was written (shown; empty when it lives only here).
  // An empty `title` takes the document's own.
  PreviewWindow(QByteArray pdf, const QString& title, const QString& filePath = {}, QWidget* parent = nullptr);
  // The file's PDF. Throws pk::report::ReportError naming the file when it cannot be read.
  static PreviewWindow* fromFile(const QString& filePath, const QString& title, QWidget* parent = nullptr);
  ~PreviewWindow() override;

  int pageCount() const;
  const QString& filePath() const { return file_; }
  // Draws every page on `printer` (already set up); false after saying why.
  bool printTo(QPrinter& printer);
  // Writes the PDF to `target` whole (an existing file is replaced); false after saying why.
  bool saveAs(const QString& target);

 private:
  void print();  // "Imprimir": the print dialog first
  void save();   // "Salvar como...": asks where
  void fail(const QString& message);

  QByteArray pdf_;
  QString file_;
  QString title_;
  QPdfDocument* doc_ = nullptr;
  QPdfView* view_ = nullptr;
  QLabel* where_ = nullptr;
};

}  // namespace pk::reportrun
