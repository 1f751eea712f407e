#pragma once
// One run of the grid printer: the list window's files (repvw.dat, repvwi.dat) in the program
// folder become fixed-width lines in the portrait or landscape template, under the company's
// heading from EMITENTE; the PDF goes to ReportPreview (emptied first) and is opened.
#include <QString>

#include <functional>

namespace sheetgen {

// A column of the company's heading as the print-out shows it: the CPF/CNPJ (NR_CPF) and the
// phone numbers (NR_TEL..., NR_CEL..., NR_FAX) and the CEP (NR_CEP) with their masks; anything else as
// it stands.
QString CompanyText(const QString& column, const QString& text);

// Exit codes of sheetgen.
enum ExitCode { ExitOk = 0, ExitError = 1, ExitRefused = 2 };

// What touches the desktop.
class Ui {
 public:
  virtual ~Ui() = default;
  virtual void error(const QString& message) = 0;       // box "Erro"
  virtual void openDocument(const QString& path) = 0;  // shows the PDF, or says where it is
  // How far the run got ("Preparando as páginas: 1.000 de 300.000 registros."; `total` 0 when not
  // known); asked often, from the run's own thread.
  virtual void progress(const QString& text, qint64 done, qint64 total) {}
};

// Message boxes and the desktop's viewer; on a headless platform, where nobody could answer or
// look, the message only goes to standard error and nothing is opened.
class DesktopUi : public Ui {
 public:
  void error(const QString& message) override;
  void openDocument(const QString& path) override;
  void progress(const QString& text, qint64 done, qint64 total) override {
    if (onProgress) onProgress(text, done, total);
  }
  std::function<void(const QString&, qint64, qint64)> onProgress;  // the window that shows it
};

inline constexpr const char* kDataFile = "repvw.dat";
inline constexpr const char* kLayoutFile = "repvwi.dat";

// Reads the command line (arguments after the program name): the start switch, then the company
// code. False when the switch is not the grid printer's (the program then ends silently).
// Throws std::runtime_error "'<text>' is not a valid integer value" for a company code that is
// not an integer.
bool parseCommandLine(const QStringList& args, int* company);

class Runner {
 public:
  Runner(QString programDir, int company, Ui& ui);
  // The whole run; never throws. Returns the exit code.
  int run();
  const QString& pdfPath() const { return pdfPath_; }

 private:
  void generate();
  QString dir_;
  int company_;
  Ui& ui_;
  QString pdfPath_;
};

}  // namespace sheetgen
