#pragma once
// Test support: a fresh database in a temporary folder for each test fixture, copied from a template
// built once per build folder (forced writes off: a test database is thrown away).
//   class MyTest : public pk::db::TestDatabase {};   // schema only
//   TEST_F(MyTest, X) { QSqlDatabase& db = database(); ... }
// Set `seeded` (constructor argument) for the fixed and demo data. The Qt application object the
// SQL layer needs is created on first use.
#include "pk/data/connection.h"

#include <gtest/gtest.h>

#include <QSqlDatabase>
#include <QTemporaryDir>

#include <memory>

namespace pk::db {

class TestDatabase : public ::testing::Test {
 protected:
  explicit TestDatabase(bool seeded = false) : seeded_(seeded) {}
  void SetUp() override;
  void TearDown() override;

  QSqlDatabase& database() { return db_; }
  const pk::data::ConnectionParams& params() const { return params_; }
  QString folder() const { return dir_->path(); }
  // A second connection to the same database (another "workstation" or a worker thread).
  QSqlDatabase openSecond(const QString& name);

 private:
  bool seeded_;
  std::unique_ptr<QTemporaryDir> dir_;
  pk::data::ConnectionParams params_;
  QString name_;
  QSqlDatabase db_;
  QStringList extra_;
};

// The template database a fixture copies (schema only, or seeded), built on first use under the
// build folder and shared by the test processes that run side by side. Throws DataError.
QString templateDatabase(bool seeded);

// Makes sure a QCoreApplication exists (tests without their own main).
void ensureApplication();

// The server's SYSDBA password from the Debian package file, or empty when not readable.
QString serverSysdbaPassword();
// True when a Firebird server answers on 127.0.0.1:3050.
bool serverReachable();

}  // namespace pk::db
