#pragma once
// A program folder for printjob tests: Config.ini, a small Firebird database (embedded engine),
// and report definitions, filter values and templates under Reports/.
#include <QString>
#include <QTemporaryDir>

namespace printjob::testing {

class ProgramFolder {
 public:
  // `salesRows` extra generated sales rows are added to the fixed sample.
  explicit ProgramFolder(int salesRows = 0);
  QString path() const { return dir_.path(); }
  QString reports() const { return dir_.path() + "/Reports"; }
  bool ok() const { return ok_; }
  QString error() const { return error_; }

  void write(const QString& relative, const QByteArray& bytes) const;
  QByteArray read(const QString& relative) const;
  // A definition whose DATASET001 runs `sql` (stored hex-coded); `extra` is appended INI text.
  void writeDefinition(const QString& name, const QString& sql, const QString& extra = {}) const;
  // The keys SQL, SQL1, ... of a data set that runs `sql`, as the launcher writes them.
  static QString statementKeys(const QString& sql);
  // Copies the built printjob program beside the Config.ini of this folder.
  QString installProgram() const;

  static const char* kSalesTemplate;

 private:
  QTemporaryDir dir_;
  bool ok_ = false;
  QString error_;
};

}  // namespace printjob::testing
