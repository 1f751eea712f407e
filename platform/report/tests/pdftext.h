#pragma once
// Test helpers: text of a PDF through pdftotext, entries of a zip (xlsx) through unzip.
#include <QString>
#include <QStringList>

namespace pk::report::testing {

// Runs a program with an argument vector (no shell); returns its standard output.
QString runTool(const QString& program, const QStringList& args, int* exitCode = nullptr);
QString pdfText(const QString& pdfPath);  // pdftotext -layout
QString zipEntry(const QString& zipPath, const QString& entry);

}  // namespace pk::report::testing
