#include "pk/db/testdb.h"

#include "pk/db/admin.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLockFile>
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

QString templateDatabase(bool seeded) {
  static QString files[2];
  QString& file = files[seeded ? 1 : 0];
  if (!file.isEmpty()) return file;
  ensureApplication();
  QString dir = QString::fromLocal8Bit(qgetenv("PK_DIST_DIR"));
  if (dir.isEmpty()) dir = QStringLiteral(PK_DIST_DIR);
  dir += QStringLiteral("/../testdata");
  QDir().mkpath(dir);
  // Named after what it is built from, so a changed script builds a new one.
  QByteArray source = "forced-writes-off\n" + schemaScript().toUtf8();
  if (seeded) source += (citiesScript() + seedScript()).toUtf8();
  const QString name = QStringLiteral("%1/%2-%3.fdb")
                           .arg(QDir(dir).absolutePath(), seeded ? QStringLiteral("seeded") : QStringLiteral("schema"),
                                QString::fromLatin1(QCryptographicHash::hash(source, QCryptographicHash::Sha1).toHex()));
  // Test processes start side by side: one builds, the others wait for it.
  QLockFile lock(name + QStringLiteral(".lock"));
  lock.setStaleLockTime(0);
  if (!lock.lock()) throw pk::data::DataError("cannot lock " + name.toStdString());
  if (!QFile::exists(name)) {
    pk::data::ConnectionParams p;
    p.database = name + QStringLiteral(".part");
    QFile::remove(p.database);
    buildDatabase(p, seeded);
    pk::data::setForcedWrites(p, false);
    if (!QFile::rename(p.database, name)) throw pk::data::DataError("cannot rename " + p.database.toStdString());
  }
  file = name;
  return file;
}

void TestDatabase::SetUp() {
  ensureApplication();
  static std::atomic<int> counter{0};
  dir_ = std::make_unique<QTemporaryDir>();
  ASSERT_TRUE(dir_->isValid());
  params_.database = dir_->filePath(QStringLiteral("TEST.FDB"));
  QString source;
  ASSERT_NO_THROW(source = templateDatabase(seeded_));
  ASSERT_TRUE(QFile::copy(source, params_.database));
  QFile::setPermissions(params_.database, QFile::ReadOwner | QFile::WriteOwner);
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
