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

// The application's title: "Report Preview" for a run; none for the template designer.
QString applicationTitle(const RunSettings& s);
// Gives the application its title as its name, by which the desktop lists the program. It is no
// display name: the desktop would add that to every window's title, and the windows (the preview,
// its save and print dialogs) carry Portuguese titles of their own.
void nameApplication(const RunSettings& s);

// True when the window stays hidden for the whole run.
bool runsHidden(const RunSettings& s);

}  // namespace printjob
