// Build tool: writes a report definition for the program folder from its readable source.
//   reportdefgen <source.zqd> <target.zqd> <statement of data set 1> [<statement of data set 2> ...]
// The source is the definition without its statements; each statement file (UTF-8 text) is stored
// in its data set's SQL keys by the definition writer, so the shipped files hold exactly what the
// launcher's own writing would.
#include <QCoreApplication>
#include <QFile>

#include <cstdio>

#include "pk/ReportFiles.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (args.size() < 3) {
    std::fprintf(stderr, "usage: reportdefgen <source.zqd> <target.zqd> [statement.sql ...]\n");
    return 2;
  }
  QFile::remove(args[2] + ".tmp");
  if (!QFile::copy(args[1], args[2] + ".tmp")) {
    std::fprintf(stderr, "cannot copy %s\n", qPrintable(args[1]));
    return 1;
  }
  try {
    reportfiles::TReportDefinition def(args[2] + ".tmp");
    for (int i = 3; i < args.size(); ++i) {
      QFile sql(args[i]);
      if (!sql.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read " + args[i].toStdString());
      def.SetSQL(i - 2, QString::fromUtf8(sql.readAll()).trimmed());
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", qPrintable(args[1]), e.what());
    return 1;
  }
  QFile::remove(args[2]);
  if (!QFile::rename(args[2] + ".tmp", args[2])) return 1;
  return 0;
}
