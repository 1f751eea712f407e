#pragma once
// One printjob run: connect, read the definition and filter values, open the data sets and
// produce the output the mode asks for. What touches the desktop goes through `Ui`.
#include <QString>

#include "cmdline.h"
#include "pk/reportdesigner.h"

namespace pk::report {
class Report;
}

namespace printjob {

class Ui {
 public:
  virtual ~Ui() = default;
  virtual void error(const QString& message) = 0;    // box "Erro"
  virtual void info(const QString& message) = 0;     // box "Informação"
  virtual void warning(const QString& message) = 0;  // box "Aviso"
  virtual void openDocument(const QString& path) = 0;  // shows the output, or says where it is
  // Save dialog for delimited text without an output name; empty when cancelled.
  virtual QString askSaveFile(const QString& filter, const QString& defaultSuffix) = 0;
  virtual void print(pk::report::Report& report) = 0;
  // Opens the template designer on the template, modally, and returns when it is closed. Throws
  // pk::report::ReportError when the template cannot be read (the file is then left untouched).
  virtual void design(const QString& templatePath, pk::designer::DesignerData data) = 0;
  // The window is about to show a message: make it an ordinary window.
  virtual void beforeMessage() {}
};

// The desktop implementation: message boxes (skipped on a headless platform, where nobody could
// answer them; the text always goes to standard error), the preview window, QPrinter, QFileDialog.
class DesktopUi : public Ui {
 public:
  void error(const QString& message) override;
  void info(const QString& message) override;
  void warning(const QString& message) override;
  void openDocument(const QString& path) override;
  QString askSaveFile(const QString& filter, const QString& defaultSuffix) override;
  void print(pk::report::Report& report) override;
  void design(const QString& templatePath, pk::designer::DesignerData data) override;
};

inline constexpr const char* kCreator = "Pelruk - Sistema de Gestão";
inline constexpr const char* kNoDatasetMessage = "Nenhuma query foi criada para o relatório.";
inline constexpr const char* kNoScreenMessage = "O editor de modelos de relatório precisa de uma tela.";

// Exit codes of printjob.
enum ExitCode { ExitOk = 0, ExitError = 1 };

class Runner {
 public:
  Runner(RunSettings settings, QString programDir, Ui& ui);
  // The whole run; never throws. Returns the exit code.
  int run();
  // The PDF of the last plain or e-mail run (tests, callers).
  const QString& pdfPath() const { return pdfPath_; }

 private:
  void generate();
  RunSettings s_;
  QString dir_;
  Ui& ui_;
  QString pdfPath_;
  int exit_ = ExitOk;
};

}  // namespace printjob
