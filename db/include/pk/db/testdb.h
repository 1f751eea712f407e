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

// Copies a test's database file (false when it cannot, or `to` exists). Unlike QFile::copy it does
// not wait for the disk: a test's database lives no longer than its test.
bool copyDatabaseFile(const QString& from, const QString& to);

// Makes sure a QCoreApplication exists (tests without their own main).
void ensureApplication();

// The server's SYSDBA password from the Debian package file, or empty when not readable.
QString serverSysdbaPassword();
// True when a Firebird server answers on 127.0.0.1:3050.
bool serverReachable();

// A relay on loopback to the Firebird server (127.0.0.1:3050) that carries every connection made to
// its port until the clients have sent `cutAfter` bytes in all; from then on it carries nothing,
// either way, as a cut cable or a stopped server would: what a client still writes fills the buffers
// and waits, what it waits for never comes. Connect with the host "127.0.0.1/<port()>".
// restore() carries again (so that what waits can end); the destructor closes everything.
class ServerLink {
 public:
  explicit ServerLink(long long cutAfter);
  ~ServerLink();
  ServerLink(const ServerLink&) = delete;
  ServerLink& operator=(const ServerLink&) = delete;
  int port() const { return port_; }
  QString host() const { return QStringLiteral("127.0.0.1/%1").arg(port_); }
  bool isCut() const;
  // Waits up to `ms` for the cut; true once it is.
  bool waitCut(int ms) const;
  void restore();

 private:
  struct State;
  void carry();
  std::unique_ptr<State> state_;
  int port_ = 0;
};

// A database for the server, in a folder its account can reach: a new empty one, or a copy of the
// database file `copyOf`; and the parameters to reach it through `host` (the server itself when
// empty). Not ok() when there is no server or its password cannot be read. Throws DataError.
struct ServerDatabase {
  explicit ServerDatabase(const QString& copyOf = {});
  ~ServerDatabase();
  pk::data::ConnectionParams params(const QString& host = {}) const;
  bool ok() const { return !file_.isEmpty(); }

 private:
  std::unique_ptr<QTemporaryDir> dir_;
  QString file_, password_;
};

}  // namespace pk::db
