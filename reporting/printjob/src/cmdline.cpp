#include "cmdline.h"

#include <QCoreApplication>

namespace printjob {

namespace {

int toInt(const QString& s) {
  bool ok = false;
  int v = s.trimmed().toInt(&ok);
  return ok ? v : 0;
}

// An output name shorter than two characters (the launcher's single blank) means none.
QString outputName(const QString& s) { return s.size() < 2 ? QString() : s; }

}  // namespace

RunSettings parseCommandLine(const QStringList& args) {
  auto arg = [&](int n) { return n >= 1 && n <= args.size() ? args[n - 1] : QString(); };
  RunSettings s;
  const QString first = arg(1);
  if (first == u"-e") {
    s.mode = Mode::Spreadsheet;
    s.definitionPath = arg(2);
    s.companyCode = toInt(arg(3));
  } else if (first == u"-csv") {
    s.mode = Mode::DelimitedText;
    s.definitionPath = arg(2);
    s.companyCode = toInt(arg(3));
    bool isInt = false;
    int h = arg(4).trimmed().toInt(&isInt);
    s.header = !isInt || h == 1;
    s.outputName = arg(5);  // a full file name, taken as it stands
  } else if (first == u"-m") {
    // Multi-page form: 2 and 4 are not used; 5 is the print switch. The company code comes from
    // argument 8 when given (no caller passes one), so a print switch never reads as a company.
    s.mode = Mode::Plain;
    s.definitionPath = arg(3);
    s.print = arg(5) == u"-printer";
    s.companyCode = toInt(arg(8));
    s.openFlag = arg(6);
    s.outputName = outputName(arg(7));
  } else if (first == u"-design") {
    s.mode = Mode::Designer;
    s.definitionPath = arg(2);
    s.companyCode = toInt(arg(3));
  } else if (first == u"-pdf_eml") {
    s.mode = Mode::PdfForEmail;
    s.definitionPath = arg(2);
    s.outputName = outputName(arg(3));
    s.companyCode = toInt(arg(4));
  } else {
    s.definitionPath = first;
    s.openFlag = arg(2);
    s.outputName = outputName(arg(3));
    s.print = arg(4) == u"-printer";
    s.companyCode = toInt(arg(5));
    if (arg(6) == u"-csv") s.mode = Mode::DelimitedText;
  }
  return s;
}

bool runsHidden(const RunSettings& s) {
  return (s.mode == Mode::DelimitedText && !s.outputName.isEmpty()) ||
         (s.mode == Mode::PdfForEmail && !s.outputName.isEmpty()) || s.mode == Mode::Designer;
}

QString applicationTitle(const RunSettings& s) {
  return s.mode == Mode::Designer ? QString() : QStringLiteral("Report Preview");
}

void nameApplication(const RunSettings& s) {
  if (const QString title = applicationTitle(s); !title.isEmpty()) QCoreApplication::setApplicationName(title);
}

}  // namespace printjob
