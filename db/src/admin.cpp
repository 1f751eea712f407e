#include "pk/db/admin.h"

#include "pk/password.h"
#include "pk/scramble.h"

#include <QCryptographicHash>
#include <QFile>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

static void initScripts() { Q_INIT_RESOURCE(dbscripts); }

namespace pk::db {

using pk::data::DataError;

namespace {

QString readResource(const QString& name) {
  initScripts();
  QFile f(QStringLiteral(":/pk/db/") + name);
  if (!f.open(QIODevice::ReadOnly)) throw DataError("missing built-in script " + name.toStdString());
  return QString::fromUtf8(f.readAll());
}

bool isDdl(const QString& stmt) {
  const QString head = stmt.left(40).trimmed().toUpper();
  for (const char* w : {"CREATE ", "ALTER ", "DROP ", "RECREATE ", "DECLARE ", "COMMENT ", "GRANT "})
    if (head.startsWith(QLatin1String(w))) return true;
  return false;
}

}  // namespace

QStringList splitScript(const QString& script) {
  QStringList out;
  QString term = QStringLiteral(";");
  QString cur;
  const int n = script.size();
  auto flush = [&] {
    const QString stmt = cur.trimmed();
    cur.clear();
    if (stmt.isEmpty()) return;
    // SET TERM <new> — the statement was ended by the old terminator.
    const QString up = stmt.toUpper();
    if (up.startsWith(QLatin1String("SET TERM")) && stmt.size() > 8 && stmt[8].isSpace()) {
      term = stmt.mid(8).trimmed();
      return;
    }
    out << stmt;
  };
  for (int i = 0; i < n;) {
    const QChar c = script[i];
    if (c == QLatin1Char('-') && i + 1 < n && script[i + 1] == QLatin1Char('-')) {
      while (i < n && script[i] != QLatin1Char('\n')) ++i;
      continue;
    }
    if (c == QLatin1Char('/') && i + 1 < n && script[i + 1] == QLatin1Char('*')) {
      const int end = script.indexOf(QLatin1String("*/"), i + 2);
      i = end < 0 ? n : end + 2;
      cur += QLatin1Char(' ');
      continue;
    }
    if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
      int j = i + 1;
      while (j < n) {
        if (script[j] == c) {
          if (j + 1 < n && script[j + 1] == c) { j += 2; continue; }
          break;
        }
        ++j;
      }
      cur += script.mid(i, j + 1 - i);
      i = j + 1;
      continue;
    }
    if (script.mid(i, term.size()) == term) {
      flush();
      i += term.size();
      continue;
    }
    cur += c;
    ++i;
  }
  flush();
  return out;
}

void runScript(QSqlDatabase& db, const QString& script) {
  bool inTransaction = false;
  for (const QString& stmt : splitScript(script)) {
    const bool ddl = isDdl(stmt);
    if (ddl && inTransaction) {
      if (!db.commit()) throw DataError(db.lastError().text().toStdString());
      inTransaction = false;
    }
    if (!ddl && !inTransaction) {
      if (!db.transaction()) throw DataError(db.lastError().text().toStdString());
      inTransaction = true;
    }
    QSqlQuery q(db);
    if (!q.exec(stmt)) {
      const std::string msg = q.lastError().text().toStdString() + "\nin: " + stmt.left(200).toStdString();
      if (inTransaction) db.rollback();
      throw DataError(msg);
    }
  }
  if (inTransaction && !db.commit()) throw DataError(db.lastError().text().toStdString());
}

QString schemaScript() { return readResource(QStringLiteral("schema.sql")); }
QString seedScript() { return readResource(QStringLiteral("seed.sql")); }
QString citiesScript() { return readResource(QStringLiteral("seed-cities.sql")); }

void buildDatabase(const pk::data::ConnectionParams& params, bool seed) {
  pk::data::createDatabase(params);
  const QString name = QStringLiteral("pk-db-build");
  {
    QSqlDatabase db = pk::data::openConnection(params, name);
    try {
      runScript(db, schemaScript());
      if (seed) {
        runScript(db, citiesScript());
        runScript(db, seedScript());
        addDemoUser(db);
      }
    } catch (...) {
      db.close();
      pk::data::closeConnection(name);
      throw;
    }
    db.close();
  }
  pk::data::closeConnection(name);
}

QList<SchemaStep> schemaSteps() {
  static const QList<SchemaStep> steps = [] {
    QList<SchemaStep> out;
    const QString text = readResource(QStringLiteral("changes.sql"));
    static const QRegularExpression head(QStringLiteral("^-- step (\\d+):[ \\t]*(.*)$"),
                                         QRegularExpression::MultilineOption);
    auto it = head.globalMatch(text);
    QRegularExpressionMatch prev;
    auto close = [&](qsizetype end) {
      if (!prev.hasMatch()) return;
      SchemaStep s;
      s.version = prev.captured(1).toInt();
      s.description = prev.captured(2).trimmed();
      s.script = text.mid(prev.capturedEnd(0), end - prev.capturedEnd(0)).trimmed();
      if (!out.isEmpty() && s.version <= out.last().version)
        throw DataError("changes.sql: step " + std::to_string(s.version) + " is out of order");
      out << s;
    };
    while (it.hasNext()) {
      const QRegularExpressionMatch m = it.next();
      close(m.capturedStart(0));
      prev = m;
    }
    close(text.size());
    if (out.isEmpty()) throw DataError("changes.sql has no steps");
    return out;
  }();
  return steps;
}

int latestSchemaVersion() { return schemaSteps().last().version; }

QList<int> upgradeDatabase(QSqlDatabase& db) {
  int current = 0;
  {
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT CD_VRS FROM SYS_PARAMS"))) throw DataError(q.lastError().text().toStdString());
    if (!q.next() || q.value(0).isNull())
      throw DataError("O banco de dados não informa a sua versão (SYS_PARAMS.CD_VRS); nada foi alterado.");
    current = q.value(0).toInt();
    if (q.next()) throw DataError("O banco de dados tem mais de uma versão em SYS_PARAMS; nada foi alterado.");
  }
  const int latest = latestSchemaVersion();
  if (current > latest)
    throw DataError("O banco de dados (versão " + std::to_string(current) + ") é mais novo que este programa (versão " +
                    std::to_string(latest) + "); nada foi alterado.");
  QList<int> applied;
  for (const SchemaStep& step : schemaSteps()) {
    if (step.version <= current) continue;
    if (!db.transaction()) throw DataError(db.lastError().text().toStdString());
    try {
      for (const QString& stmt : splitScript(step.script)) {
        QSqlQuery q(db);
        if (!q.exec(stmt))
          throw DataError("versão " + std::to_string(step.version) + ": " + q.lastError().text().toStdString() +
                          "\nin: " + stmt.left(200).toStdString());
      }
      pk::data::exec(db, QStringLiteral("UPDATE SYS_PARAMS SET CD_VRS = ?"), {step.version});
      if (!db.commit()) throw DataError(db.lastError().text().toStdString());
    } catch (...) {
      db.rollback();
      throw;
    }
    applied << step.version;
  }
  return applied;
}

DemoUser demoUser() { return {QStringLiteral("DEMO"), QStringLiteral("PELRUK1")}; }

void addDemoUser(QSqlDatabase& db) {
  const DemoUser u = demoUser();
  // User names are kept shifted (the login compares them so); the password as a salted hash.
  const std::string shifted = pk::scramble::shift(u.name.toLatin1().toStdString());
  const QString storedName = QString::fromLatin1(shifted.data(), static_cast<int>(shifted.size()));
  QSqlQuery q(db);
  q.prepare(QStringLiteral("SELECT COUNT(*) FROM USUARIOS WHERE NM_USU = ?"));
  q.addBindValue(storedName);
  if (!q.exec() || !q.next()) throw DataError(q.lastError().text().toStdString());
  if (q.value(0).toInt() > 0) return;
  const int id = pk::data::generatorId(db, QStringLiteral("GEN_USUARIOS"), 1);
  const QString hash = QString::fromStdString(pk::password::hashPassword(u.password.toStdString()));
  db.transaction();
  try {
    pk::data::exec(db,
                   QStringLiteral("INSERT INTO USUARIOS (CD_USU, NM_USU, NM_SNH, TF_ALT_SNH, CD_EMP, CD_FNC, TF_DEL) "
                                  "VALUES (?, ?, ?, 'N', 1, 1, 'N')"),
                   {id, storedName, hash});
    // Rights header: super user (byte 0), three filler bytes, item count 0 (little endian).
    const QByteArray rights("\x01\x00\x00\x00\x00\x00\x00\x00", 8);
    const QByteArray empty;
    const QString digest =
        QString::fromLatin1(QCryptographicHash::hash(empty, QCryptographicHash::Md5).toHex().toUpper()).left(25);
    // The demo tool bar: clients, service orders and the report repository.
    const QString buttons = QStringLiteral("custbook\r\njobcards\r\n-\r\nReports");
    pk::data::exec(db,
                   QStringLiteral("INSERT INTO USUARIOS_DIREITOS (CD_USU, BB_DIR, BB_DIR_MOD, BB_DIR_REL, TX_CHK, "
                                  "BB_BTN_LST) VALUES (?, ?, ?, ?, ?, ?)"),
                   {id, rights, empty, empty, digest + digest, buttons});
    if (!db.commit()) throw DataError(db.lastError().text().toStdString());
  } catch (...) {
    db.rollback();
    throw;
  }
}

}  // namespace pk::db
