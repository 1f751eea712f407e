#include "pk/db/testdb.h"

#include "pk/db/admin.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QTcpSocket>

#include <atomic>

namespace pk::db {

void ensureApplication() {
  if (QCoreApplication::instance()) return;
  static int argc = 1;
  static char name[] = "pk-test";
  static char* argv[] = {name, nullptr};
  new QCoreApplication(argc, argv);  // lives for the whole test program
}

void TestDatabase::SetUp() {
  ensureApplication();
  static std::atomic<int> counter{0};
  dir_ = std::make_unique<QTemporaryDir>();
  ASSERT_TRUE(dir_->isValid());
  params_.database = dir_->filePath(QStringLiteral("TEST.FDB"));
  ASSERT_NO_THROW(buildDatabase(params_, seeded_));
  name_ = QStringLiteral("pk-test-%1").arg(++counter);
  db_ = pk::data::openConnection(params_, name_);
}

QSqlDatabase TestDatabase::openSecond(const QString& name) {
  extra_ << name;
  return pk::data::openConnection(params_, name);
}

void TestDatabase::TearDown() {
  db_ = QSqlDatabase();
  for (const QString& n : extra_) pk::data::closeConnection(n);
  if (!name_.isEmpty()) pk::data::closeConnection(name_);
  dir_.reset();
}

QString serverSysdbaPassword() {
  QFile f(QStringLiteral("/etc/firebird/3.0/SYSDBA.password"));
  if (!f.open(QIODevice::ReadOnly)) return {};
  static const QRegularExpression re(QStringLiteral("^ISC_PASSWORD=\"?([^\"\\n]*)\"?"),
                                     QRegularExpression::MultilineOption);
  const auto m = re.match(QString::fromUtf8(f.readAll()));
  return m.hasMatch() ? m.captured(1) : QString();
}

bool serverReachable() {
  QTcpSocket s;
  s.connectToHost(QStringLiteral("127.0.0.1"), 3050);
  return s.waitForConnected(1000);
}

}  // namespace pk::db
