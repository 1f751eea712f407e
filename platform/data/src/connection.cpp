#include "pk/data/connection.h"

#include <ibase.h>

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

#include <cstdlib>
#include <mutex>
#include <unistd.h>

namespace pk::data {

namespace {

bool writableDir(const QString& path) {
  QFileInfo fi(path);
  return fi.isDir() && access(QFile::encodeName(path).constData(), W_OK | X_OK) == 0;
}

QString quoteLiteral(const QString& s) {
  QString out = s;
  out.replace(QLatin1Char('\''), QLatin1String("''"));
  return QLatin1Char('\'') + out + QLatin1Char('\'');
}

std::string statusText(const ISC_STATUS* status) {
  std::string text;
  char buf[512];
  const ISC_STATUS* p = status;
  while (fb_interpret(buf, sizeof buf, &p)) {
    if (!text.empty()) text += "; ";
    text += buf;
  }
  return text;
}

}  // namespace

void prepareEmbeddedEnvironment() {
  static std::once_flag once;
  std::call_once(once, [] {
    if (std::getenv("FIREBIRD_LOCK")) return;
    // The engine's default lock folder belongs to the server account; a normal user gets its own.
    if (writableDir(QStringLiteral("/tmp/firebird"))) return;
    QString dir = QString::fromLocal8Bit(qgetenv("XDG_RUNTIME_DIR"));
    dir = dir.isEmpty() ? QDir::tempPath() + QStringLiteral("/pk-firebird-%1").arg(getuid())
                        : dir + QStringLiteral("/pk-firebird");
    QDir().mkpath(dir);
    QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    setenv("FIREBIRD_LOCK", QFile::encodeName(dir).constData(), 1);
  });
}

QSqlDatabase openConnection(const ConnectionParams& p, const QString& name) {
  prepareEmbeddedEnvironment();
  if (QSqlDatabase::contains(name)) QSqlDatabase::removeDatabase(name);
  QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), name);
  db.setHostName(p.host);
  db.setDatabaseName(p.database);
  db.setUserName(p.user);
  db.setPassword(p.password);
  QString options = QStringLiteral("ISC_DPB_LC_CTYPE=") + p.charset;
  if (!p.role.isEmpty()) options += QStringLiteral(";ISC_DPB_SQL_ROLE_NAME=") + p.role;
  db.setConnectOptions(options);
  if (!db.open()) {
    const QSqlError err = db.lastError();
    bool ok = false;
    const int code = err.nativeErrorCode().toInt(&ok);
    // The driver reports only the generic SQLCODE; the engine's login message tells the case.
    const bool login = err.text().contains(QLatin1String("user name and password are not defined"),
                                           Qt::CaseInsensitive);
    throw DataError(err.text().toStdString(), ok ? code : 0, login);
  }
  return db;
}

void closeConnection(const QString& name) {
  {
    QSqlDatabase db = QSqlDatabase::database(name, false);
    if (db.isValid()) db.close();
  }
  QSqlDatabase::removeDatabase(name);
}

void createDatabase(const ConnectionParams& p) {
  prepareEmbeddedEnvironment();
  const QString target = p.host.isEmpty() ? p.database : p.host + QLatin1Char(':') + p.database;
  const QString sql = QStringLiteral("CREATE DATABASE %1 USER %2 PASSWORD %3 PAGE_SIZE %4 DEFAULT CHARACTER SET %5")
                          .arg(quoteLiteral(target), quoteLiteral(p.user), quoteLiteral(p.password))
                          .arg(p.pageSize)
                          .arg(p.charset);
  const QByteArray bytes = sql.toUtf8();
  ISC_STATUS_ARRAY status{};
  isc_db_handle dbh = 0;
  isc_tr_handle trh = 0;
  if (isc_dsql_execute_immediate(status, &dbh, &trh, 0, bytes.constData(), 3, nullptr)) {
    throw DataError(statusText(status), static_cast<int>(status[1]), status[1] == isc_login);
  }
  isc_detach_database(status, &dbh);
}

int generatorId(QSqlDatabase& db, const QString& generator, int step) {
  static const QRegularExpression plain(QStringLiteral("^[A-Za-z][A-Za-z0-9_$]*$"));
  if (!plain.match(generator).hasMatch()) throw DataError("invalid generator name: " + generator.toStdString());
  QSqlQuery q(db);
  if (!q.exec(QStringLiteral("SELECT GEN_ID(%1, %2) GEN_VALUE FROM RDB$DATABASE").arg(generator).arg(step)) ||
      !q.next())
    throw DataError(q.lastError().text().toStdString());
  return static_cast<int>(q.value(0).toLongLong());
}

void exec(QSqlDatabase& db, const QString& sql, const QVariantList& values) {
  QSqlQuery q(db);
  if (!q.prepare(sql)) throw DataError(q.lastError().text().toStdString());
  for (int i = 0; i < values.size(); ++i) q.bindValue(i, values[i]);
  if (!q.exec()) throw DataError(q.lastError().text().toStdString());
}

void runInTransaction(QSqlDatabase& db, const std::function<void()>& work, int attempts) {
  for (int attempt = 1;; ++attempt) {
    if (!db.transaction()) throw DataError(db.lastError().text().toStdString());
    try {
      work();
      if (!db.commit()) throw DataError(db.lastError().text().toStdString());
      return;
    } catch (const DataError& e) {
      db.rollback();
      const QString text = QString::fromStdString(e.what());
      const bool conflict = text.contains(QLatin1String("deadlock"), Qt::CaseInsensitive) ||
                            text.contains(QLatin1String("lock conflict"), Qt::CaseInsensitive) ||
                            text.contains(QLatin1String("update conflicts"), Qt::CaseInsensitive) ||
                            text.contains(QLatin1String("violation of PRIMARY or UNIQUE KEY"), Qt::CaseInsensitive);
      if (!conflict || attempt >= attempts) throw;
    } catch (...) {
      db.rollback();
      throw;
    }
  }
}

}  // namespace pk::data
