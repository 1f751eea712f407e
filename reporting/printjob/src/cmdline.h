#pragma once
// The run settings of printjob, read once from its command line.
#include <QString>
#include <QStringList>

namespace printjob {

enum class Mode { Plain, Spreadsheet, DelimitedText, PdfForEmail, Designer };

struct RunSettings {
  Mode mode = Mode::Plain;
  QString definitionPath;
  int companyCode = 0;
  QString openFlag = QStringLiteral("1");  // the PDF is opened only when this is exactly "1"
  QString outputName;
  bool print = false;
  bool header = true;  // delimited text: header line and success message
};

// `args` are the arguments after the program name. Switches compare exactly (case counts).
RunSettings parseCommandLine(const QStringList& args);

// The application's title, which the desktop adds to every window's: "Report Preview" for a run; none
// for the template designer, whose window names itself in Portuguese.
QString applicationTitle(const RunSettings& s);

// True when the window stays hidden for the whole run.
bool runsHidden(const RunSettings& s);

}  // namespace printjob
