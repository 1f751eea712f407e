#include "pdftext.h"

#include <QProcess>

namespace pk::report::testing {

QString runTool(const QString& program, const QStringList& args, int* exitCode) {
  QProcess p;
  p.start(program, args);
  p.waitForFinished(60000);
  if (exitCode) *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  return QString::fromUtf8(p.readAllStandardOutput());
}

QString pdfText(const QString& pdfPath) {
  return runTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdfPath, QStringLiteral("-")});
}

QString zipEntry(const QString& zipPath, const QString& entry) {
  return runTool(QStringLiteral("unzip"), {QStringLiteral("-p"), zipPath, entry});
}

}  // namespace pk::report::testing
