#include "pk/data/connection.h"

#include "engineicu.h"
#include "fbstatus.h"
#include "pk/endrequest.h"
#include "pk/process.h"
#include "pk/writefile.h"

#include <ibase.h>

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QHash>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>
#include <QUuid>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <mutex>
#include <signal.h>
#include <thread>
#include <unistd.h>

namespace pk::data {

namespace {

QString quoteLiteral(const QString& s) {
  QString out = s;
  out.replace(QLatin1Char('\''), QLatin1String("''"));
  return QLatin1Char('\'') + out + QLatin1Char('\'');
}

// The installed engine's root folder (the one holding firebird.conf), or empty.
QString installedEngineRoot() {
  QStringList candidates;
  for (const QString& base : {QStringLiteral("/usr/lib"), QStringLiteral("/usr/lib64")}) {
    const QDir lib(base);
    for (const QString& arch : lib.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
      candidates << base + u'/' + arch + QStringLiteral("/firebird/3.0");
    candidates << base + QStringLiteral("/firebird/3.0");
  }
  candidates << QStringLiteral("/opt/firebird");
  for (const QString& c : candidates)
    if (QFileInfo::exists(c + QStringLiteral("/firebird.conf"))) return c;
  return {};
}

// In its default mode ("Super") the embedded engine keeps a database file to one process, so the
// host, printjob, sheetgen and taxslip could not open the same database at once (the second one
// gets "Database already opened with engine instance, incompatible with current"). Every process
// of the system therefore runs the engine from a private root whose firebird.conf adds
// "ServerMode = SuperClassic": processes then share the file, coordinated through the lock folder.
// Everything else in that root links to the installed one.
// A private folder of the user (pk::os::privateFolder), or DataError with the reason.
QString ownFolder(const char* name) {
  try {
    return QFile::decodeName(QByteArray::fromStdString(pk::os::privateFolder(name)));
  } catch (const std::runtime_error& e) {
    throw DataError(std::string("O banco de dados não pode ser aberto. ") + e.what());
  }
}

void shareEmbeddedDatabases() {
  if (std::getenv("FIREBIRD")) return;
  const QString installed = installedEngineRoot();
  if (installed.isEmpty()) return;
  // The engine loads code from this folder: it is this user's own, never one planted in /tmp.
  const QString root = ownFolder("pk-firebird-root");
  for (const QFileInfo& fi : QDir(installed).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
    const QString name = fi.fileName();
    if (name == QLatin1String("firebird.conf")) continue;
    const QString target = root + u'/' + name;
    if (name == QLatin1String("intl")) {
      // The engine loads the character sets only from a real file under its root, not through a link.
      if (QFileInfo(target).isSymLink()) QFile::remove(target);
      QDir().mkpath(target);
      for (const QFileInfo& f : QDir(fi.absoluteFilePath()).entryInfoList(QDir::Files))
        if (!QFileInfo::exists(target + u'/' + f.fileName()) || QFileInfo(target + u'/' + f.fileName()).size() != f.size()) {
          const QString temp = target + u'/' + f.fileName() + QStringLiteral(".%1").arg(getpid());
          QFile::remove(temp);
          if (QFile::copy(f.absoluteFilePath(), temp))
            ::rename(QFile::encodeName(temp).constData(), QFile::encodeName(target + u'/' + f.fileName()).constData());
        }
      continue;
    }
    if (!QFileInfo(target).isSymLink()) QFile::link(fi.absoluteFilePath(), target);
  }
  QFile in(installed + QStringLiteral("/firebird.conf"));
  if (!in.open(QIODevice::ReadOnly)) return;
  const QByteArray conf = in.readAll() + "\nServerMode = SuperClassic\n";
  const QString target = root + QStringLiteral("/firebird.conf");
  QFile current(target);
  if (!current.open(QIODevice::ReadOnly) || current.readAll() != conf) {
    current.close();
    // Written beside and renamed, so a process starting meanwhile never reads half a file.
    if (pk::replaceFile(QFile::encodeName(target).toStdString(), std::string_view(conf.constData(), std::size_t(conf.size()))) != 0)
      return;
  }
  setenv("FIREBIRD", QFile::encodeName(root).constData(), 1);
}

}  // namespace

QString embeddedLockFolder(const QString& programFolder) {
  const QString base = ownFolder("pk-firebird");
  const QByteArray folder = QFile::encodeName(QDir(programFolder).canonicalPath().isEmpty()
                                                  ? QDir::cleanPath(QDir(programFolder).absolutePath())
                                                  : QDir(programFolder).canonicalPath());
  return base + u'/' + QString::fromLatin1(QCryptographicHash::hash(folder, QCryptographicHash::Sha256).toHex().left(16));
}

namespace {

// The engine's client library puts handlers of its own on SIGINT and SIGTERM at the process's first
// attach (only then). On a signal they shut every connection down from a thread of their own while
// the program still uses them, and at the program's end that shutdown and the library's own clean-up
// can wait on each other for ever (or the program crashes under them). How a program ends on a
// signal is its own affair (pk::app::EndOnSignals), and the engine's clean-up runs at its end anyway.
// So the first attach is one the library turns down at once (a parameter block of no known version:
// no file or server is touched), and the handlers in place before it are put back.
void keepEndSignals() {
  constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
  struct sigaction saved[std::size(kSignals)];
  for (std::size_t i = 0; i < std::size(kSignals); ++i) ::sigaction(kSignals[i], nullptr, &saved[i]);
  // The engine is loaded here too, so whatever its loading sets up is undone with the rest.
  const char* root = std::getenv("FIREBIRD");
  shortenEngineIcuSearch(root && *root ? QFile::decodeName(root) : installedEngineRoot());
  ISC_STATUS_ARRAY status{};
  isc_db_handle dbh = 0;
  const char refused[] = {0};  // no such parameter block version
  if (!isc_attach_database(status, 0, "", &dbh, sizeof refused, refused)) isc_detach_database(status, &dbh);
  for (std::size_t i = 0; i < std::size(kSignals); ++i) ::sigaction(kSignals[i], &saved[i], nullptr);
}

}  // namespace

void prepareEmbeddedEnvironment() {
  static std::once_flag once;
  std::call_once(once, [] {
    shareEmbeddedDatabases();
    if (const char* given = std::getenv("FIREBIRD_LOCK"); given && *given) {
      QDir().mkpath(QFile::decodeName(given));
      return;
    }
    // Not the engine's default folder, which every embedded user and the server of the machine share:
    // one program that dies holding the engine's shared mutex there hangs all the others. The programs
    // of one program folder share a folder of their own (they still see each other's locks).
    // The engine maps files from here: a folder of this user's own, never one planted in /tmp.
    const QString dir = embeddedLockFolder(QString::fromStdString(pk::os::programDir()));
    QDir().mkpath(dir);
    QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    setenv("FIREBIRD_LOCK", QFile::encodeName(dir).constData(), 1);
  });
  // After the environment: the client library reads it once, at its first use.
  static std::once_flag endSignals;
  std::call_once(endSignals, keepEndSignals);
}

namespace {

// The warm-up thread of the process. It is waited for when the program ends, before the engine's
// own clean-up runs.
struct WarmUp {
  std::mutex mutex;
  QThread* thread = nullptr;
  QDeadlineTimer deadline;  // when the first attach is given up as hung
  ~WarmUp() {
    if (!thread) return;
    thread->wait();
    delete thread;
  }
};

// Once an attach has not answered, the engine's own clean-up at the program's end would wait for it
// for ever too: the program ends at once instead. Registered then, so it runs before that clean-up.
void endWithoutTheEngine() {
  std::fflush(nullptr);
  std::_Exit(EXIT_FAILURE);
}

// PK_ATTACH_TIMEOUT (seconds) lets an installation on slow disks allow more.
qint64 initialAttachDeadline() {
  bool ok = false;
  const int seconds = qEnvironmentVariableIntValue("PK_ATTACH_TIMEOUT", &ok);
  return ok && seconds > 0 ? qint64(seconds) * 1000 : qint64(attachDeadlineDefault().count());
}

std::atomic<qint64> g_attachDeadlineMs{initialAttachDeadline()};

WarmUp& warmUp() {
  static WarmUp w;
  return w;
}

}  // namespace

void warmUpEmbeddedEngine(const ConnectionParams& p) {
  if (!p.host.isEmpty() || p.database.isEmpty()) return;
  WarmUp& w = warmUp();
  std::lock_guard<std::mutex> lock(w.mutex);
  if (w.thread) return;
  prepareEmbeddedEnvironment();  // here: it sets the environment, which no other thread may read meanwhile
  const QByteArray target = QFile::encodeName(p.database);
  QByteArray dpb;
  dpb += char(isc_dpb_version1);
  auto add = [&dpb](char tag, const QByteArray& value) {
    dpb += tag;
    dpb += char(std::min<qsizetype>(value.size(), 255));
    dpb += value.left(255);
  };
  add(char(isc_dpb_user_name), p.user.toUtf8());
  if (!p.password.isEmpty()) add(char(isc_dpb_password), p.password.toUtf8());
  w.deadline = QDeadlineTimer(g_attachDeadlineMs.load());
  w.thread = QThread::create([target, dpb] {
    ISC_STATUS_ARRAY status{};
    isc_db_handle dbh = 0;
    if (!isc_attach_database(status, static_cast<short>(target.size()), target.constData(), &dbh,
                             static_cast<short>(dpb.size()), dpb.constData()))
      isc_detach_database(status, &dbh);
  });
  w.thread->start();
}

void afterEngineWarmUp(QObject* context, std::function<void()> then) {
  WarmUp& w = warmUp();
  QThread* thread = nullptr;
  {
    std::lock_guard<std::mutex> lock(w.mutex);
    thread = w.thread;
  }
  // Runs once, whichever comes first: the thread's end, or finding it ended already.
  auto once = std::make_shared<std::function<void()>>(std::move(then));
  auto run = [once] {
    if (!*once) return;
    const std::function<void()> f = std::move(*once);
    *once = nullptr;
    f();
  };
  if (thread) QObject::connect(thread, &QThread::finished, context, run, Qt::QueuedConnection);
  if (!thread || thread->isFinished()) {
    QTimer::singleShot(0, context, run);
  } else {
    // An attach that never answers must not keep the program waiting for ever: at the deadline the
    // program goes on, and its own connection reports the hung engine.
    QDeadlineTimer deadline;
    {
      std::lock_guard<std::mutex> lock(w.mutex);
      deadline = w.deadline;
    }
    QTimer::singleShot(std::chrono::milliseconds(std::max<qint64>(0, deadline.remainingTime())), context, run);
  }
}

void setAttachDeadline(std::chrono::milliseconds deadline) { g_attachDeadlineMs = deadline.count(); }

namespace {

// The embedded engine answers its first attach of the process (the warm-up's) within the deadline,
// else DataError: an engine whose shared lock memory was left locked by a program that died would
// otherwise hang the program here for ever.
void awaitEmbeddedEngine(const ConnectionParams& p) {
  warmUpEmbeddedEngine(p);
  WarmUp& w = warmUp();
  QThread* thread = nullptr;
  QDeadlineTimer deadline;
  {
    std::lock_guard<std::mutex> lock(w.mutex);
    thread = w.thread;
    deadline = w.deadline;
  }
  if (!thread || thread->wait(deadline)) return;
  static std::once_flag registered;
  std::call_once(registered, [] { std::atexit(endWithoutTheEngine); });
  throw DataError(QStringLiteral("O banco de dados não respondeu em %1 segundos. Outro programa do sistema pode ter "
                                 "sido encerrado de forma anormal e deixado o banco de dados bloqueado: feche todos "
                                 "os programas do sistema e tente novamente.")
                      .arg(std::max<qint64>(1, g_attachDeadlineMs.load() / 1000))
                      .toStdString());
}

// The attachments of the connections this process opened, by driver, for cancelling their statements
// from another thread: a QSqlDatabase may only be touched by its own thread, the engine's handle by
// any. A handle whose connection has been closed meanwhile is refused by the client library.
struct OpenAttachments {
  std::mutex mutex;
  QHash<const QObject*, isc_db_handle> handles;
};

OpenAttachments& openAttachments() {
  static OpenAttachments* a = new OpenAttachments;  // a cancel may come while the program ends
  return *a;
}

void rememberAttachment(const QSqlDatabase& db) {
  QSqlDriver* driver = db.driver();
  const QVariant handle = driver ? driver->handle() : QVariant();
  // The driver gives the engine's handle under its own name or as the plain type it is (an unsigned int).
  const bool engineHandle = handle.isValid() && (qstrcmp(handle.typeName(), "isc_db_handle") == 0 ||
                                                 handle.metaType() == QMetaType::fromType<isc_db_handle>());
  if (!engineHandle || handle.metaType().sizeOf() != qsizetype(sizeof(isc_db_handle))) return;
  const isc_db_handle h = *static_cast<const isc_db_handle*>(handle.constData());
  {
    OpenAttachments& a = openAttachments();
    std::lock_guard lock(a.mutex);
    a.handles.insert(driver, h);
  }
  QObject::connect(driver, &QObject::destroyed, [driver] {
    OpenAttachments& a = openAttachments();
    std::lock_guard lock(a.mutex);
    a.handles.remove(driver);
  });
}

}  // namespace

void cancelRunningStatements() {
  // The handles are taken under the lock and cancelled outside it: a cancel request can wait for ever
  // on a server that is gone (its connection still sending), and a connection that closes meanwhile
  // must not wait for it. A handle is a number the client library looks up under its own lock, so
  // one whose connection has closed by then is refused there, never followed.
  QList<isc_db_handle> handles;
  {
    OpenAttachments& a = openAttachments();
    std::lock_guard lock(a.mutex);
    handles = a.handles.values();
  }
  for (isc_db_handle h : std::as_const(handles)) {
    ISC_STATUS_ARRAY status{};
    fb_cancel_operation(status, &h, fb_cancel_raise);  // nothing running, or closed: nothing to do
  }
}

namespace {

// The report calls under way (CancelledOnEnd); never destroyed: a request may come while the program ends.
struct CallsUnderWay {
  std::mutex mutex;
  std::condition_variable returned;
  int count = 0;
};

CallsUnderWay& callsUnderWay() {
  static CallsUnderWay* c = new CallsUnderWay;
  return *c;
}

// What an end request does on the data layer's behalf: the running statements are cancelled; while a
// report call that was on its way then is still under way, they are cancelled again every little while.
void cancelOnEndRequest() {
  cancelRunningStatements();
  {
    CallsUnderWay& c = callsUnderWay();
    std::lock_guard lock(c.mutex);
    if (c.count == 0) return;
  }
  // On a thread of its own: the request's other hooks do not wait for it, and a cancel that waits for
  // ever (a server gone) holds nothing but this thread.
  std::thread([] {
    CallsUnderWay& c = callsUnderWay();
    std::unique_lock lock(c.mutex);
    while (c.count > 0) {
      lock.unlock();
      cancelRunningStatements();
      lock.lock();
      c.returned.wait_for(lock, std::chrono::milliseconds(20), [&c] { return c.count == 0; });
    }
  }).detach();
}

}  // namespace

CancelledOnEnd::CancelledOnEnd() {
  CallsUnderWay& c = callsUnderWay();
  std::lock_guard lock(c.mutex);
  ++c.count;
}

CancelledOnEnd::~CancelledOnEnd() {
  CallsUnderWay& c = callsUnderWay();
  std::lock_guard lock(c.mutex);
  if (--c.count == 0) c.returned.notify_all();
}

QSqlDatabase openConnection(const ConnectionParams& p, const QString& name) {
  prepareEmbeddedEnvironment();
  if (p.host.isEmpty() && !p.database.isEmpty()) awaitEmbeddedEngine(p);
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
  rememberAttachment(db);
  // A program asked to end leaves its running statements at once (see pk::app::EndOnSignals).
  static std::once_flag cancelOnEnd;
  std::call_once(cancelOnEnd, [] { pk::os::onEndRequest(cancelOnEndRequest); });
  return db;
}

UncommittedTransaction::UncommittedTransaction(QSqlDatabase db) : db_(std::move(db)) {
  if (!db_.transaction()) throw DataError(db_.lastError().text().toStdString());
}

UncommittedTransaction::~UncommittedTransaction() {
  if (db_.isOpen()) db_.rollback();
}

void closeConnection(const QString& name) {
  {
    QSqlDatabase db = QSqlDatabase::database(name, false);
    if (db.isValid()) db.close();
  }
  QSqlDatabase::removeDatabase(name);
}

QSqlRecord resultRecord(const QSqlQuery& q) {
  const QSqlResult* result = q.result();
  const QVariant handle = result && q.isActive() && q.isSelect() ? result->handle() : QVariant();
  // (The driver gives the statement's handle under its own name or as the plain type it is.)
  const bool statementHandle = handle.isValid() && (qstrcmp(handle.typeName(), "isc_stmt_handle") == 0 ||
                                                    handle.metaType() == QMetaType::fromType<isc_stmt_handle>());
  if (!statementHandle || handle.metaType().sizeOf() != qsizetype(sizeof(isc_stmt_handle)))
    return q.record();
  isc_stmt_handle statement = *static_cast<const isc_stmt_handle*>(handle.constData());
  if (!statement) return q.record();
  // The columns as the engine describes them, with the database they come from: the key of the record.
  short columns = 16;
  std::vector<char> area;
  XSQLDA* described = nullptr;
  for (int attempt = 0; attempt < 2; ++attempt) {
    area.assign(XSQLDA_LENGTH(columns), 0);
    described = reinterpret_cast<XSQLDA*>(area.data());
    described->version = SQLDA_VERSION1;
    described->sqln = columns;
    ISC_STATUS_ARRAY status;
    if (isc_dsql_describe(status, &statement, SQLDA_VERSION1, described)) return q.record();
    if (described->sqld <= described->sqln) break;
    columns = described->sqld;
  }
  if (described->sqld > described->sqln) return q.record();
  QByteArray key = q.driver() ? q.driver()->property("pk_database").toByteArray() : QByteArray();
  if (key.isEmpty()) {
    // (A connection's database named once per connection: the driver outlives no connection.)
    key = QUuid::createUuid().toByteArray();
    if (q.driver()) const_cast<QSqlDriver*>(q.driver())->setProperty("pk_database", key);
  }
  for (int i = 0; i < described->sqld; ++i) {
    const XSQLVAR& v = described->sqlvar[i];
    key += '\0';
    key.append(v.aliasname, v.aliasname_length).append('\1').append(v.relname, v.relname_length);
    key.append('\1').append(v.sqlname, v.sqlname_length);
    key += QByteArray::number(v.sqltype) + ',' + QByteArray::number(v.sqlscale) + ',' + QByteArray::number(v.sqlsubtype) +
           ',' + QByteArray::number(v.sqllen);
  }
  static std::mutex mutex;
  static QHash<QByteArray, QSqlRecord> known;
  {
    std::lock_guard lock(mutex);
    if (auto it = known.constFind(key); it != known.constEnd()) return *it;
  }
  QSqlRecord record = q.record();
  std::lock_guard lock(mutex);
  if (known.size() >= 4096) known.clear();
  known.insert(key, record);
  return record;
}

int textBytesPerCharacter(const QSqlDatabase& db) {
  static std::mutex mutex;
  static QHash<QString, int> known;
  const QString name = db.connectionName();
  {
    std::lock_guard lock(mutex);
    if (auto it = known.constFind(name); it != known.constEnd()) return *it;
  }
  // A one-character text of a single-byte character set, as this connection describes it.
  QSqlQuery q(db);
  if (!q.exec(QStringLiteral("SELECT CAST('x' AS VARCHAR(1) CHARACTER SET ISO8859_1) FROM RDB$DATABASE")))
    return 1;  // asked again next time
  const int bytes = std::max(1, q.record().field(0).length());
  std::lock_guard lock(mutex);
  known.insert(name, bytes);
  return bytes;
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

void setForcedWrites(const ConnectionParams& p, bool on) {
  prepareEmbeddedEnvironment();
  const QByteArray target = QFile::encodeName(p.host.isEmpty() ? p.database : p.host + QLatin1Char(':') + p.database);
  const QByteArray user = p.user.toUtf8(), password = p.password.toUtf8();
  QByteArray dpb;
  dpb += char(isc_dpb_version1);
  auto add = [&dpb](char tag, const QByteArray& value) {
    dpb += tag;
    dpb += char(value.size());
    dpb += value;
  };
  add(char(isc_dpb_user_name), user);
  if (!password.isEmpty()) add(char(isc_dpb_password), password);
  add(char(isc_dpb_force_write), QByteArray(1, on ? 1 : 0));
  ISC_STATUS_ARRAY status{};
  isc_db_handle dbh = 0;
  if (isc_attach_database(status, static_cast<short>(target.size()), target.constData(), &dbh,
                          static_cast<short>(dpb.size()), dpb.constData()))
    throw DataError(statusText(status), static_cast<int>(status[1]), status[1] == isc_login);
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

QVariantMap readRow(QSqlDatabase& db, const QString& sql, const QVariantList& values) {
  QSqlQuery q(db);
  q.setForwardOnly(true);
  if (!q.prepare(sql)) throw DataError(q.lastError().text().toStdString());
  for (int i = 0; i < values.size(); ++i) q.bindValue(i, values[i]);
  if (!q.exec()) throw DataError(q.lastError().text().toStdString());
  QVariantMap row;
  if (q.next()) {
    const QSqlRecord r = resultRecord(q);
    for (int i = 0; i < r.count(); ++i) row.insert(r.fieldName(i).toUpper(), q.value(i));
  }
  return row;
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
