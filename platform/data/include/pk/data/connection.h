#pragma once
// Database connections on Qt SQL's QIBASE driver (Firebird).
//
// An empty host opens the database file directly through the embedded engine (no server); a host
// goes through that server over TCP. The connection always speaks ISO8859_1 to the server and the
// program sees UTF-8/QString. Every thread opens its own connection (openConnection with a name of
// its own); a QSqlDatabase is never shared between threads.
#include <QObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>
#include <QVariantMap>
#include <QString>

#include <chrono>
#include <functional>
#include <stdexcept>
#include <string>

namespace pk::data {

// A database error with the engine's message (Portuguese texts come from callers).
class DataError : public std::runtime_error {
 public:
  explicit DataError(const std::string& what, int engineCode = 0, bool loginRefused = false)
      : std::runtime_error(what), engineCode_(engineCode), loginRefused_(loginRefused) {}
  // The engine's error number (isc_* code or SQLCODE) when known, else 0.
  int engineCode() const { return engineCode_; }
  // True when the server refused the user name or password.
  bool loginRefused() const { return loginRefused_; }

 private:
  int engineCode_;
  bool loginRefused_;
};

struct ConnectionParams {
  QString host;      // empty: embedded engine
  QString database;  // file path (on the server when a host is given)
  QString user = QStringLiteral("SYSDBA");
  QString password;
  QString role;
  QString charset = QStringLiteral("ISO8859_1");
  int pageSize = 16384;  // used when the database is created
};

// Makes the embedded engine usable by this process: the lock folder of the installation
// (FIREBIRD_LOCK, when not already set: embeddedLockFolder of the program's folder; the programs it
// starts inherit it), and the engine's root with its shared-server setting, both in private folders
// of the user (pk::os::privateFolder). Call before the first connection; openConnection and
// createDatabase call it themselves. Throws DataError naming the folder and the cause when the user
// has no private folder for them.
void prepareEmbeddedEnvironment();
// How many of the embedded engine's requests for an ICU version other than the process's own were
// answered at once, without the dynamic loader's search (prepareEmbeddedEnvironment arranges it).
int engineIcuVersionsAnswered();
// The embedded engine's lock folder for the programs of `programFolder`: this user's own, one per
// program folder (under pk::os::privateFolder("pk-firebird")). Throws DataError as above.
QString embeddedLockFolder(const QString& programFolder);

// How long the embedded engine may take to answer the first attach of a process before
// openConnection gives it up as hung (DataError with the reason) instead of waiting for ever; the
// environment's PK_ATTACH_TIMEOUT (seconds) replaces the default.
constexpr std::chrono::milliseconds attachDeadlineDefault() { return std::chrono::seconds(45); }
void setAttachDeadline(std::chrono::milliseconds deadline);

// Loads the embedded engine in the background: one attach to the database and a detach, in a thread
// of its own. The engine's first attach in a process is slow (it loads itself and looks for its
// Unicode library through many library names); a program starts this first and shows its first
// window meanwhile, and its own connection later finds the engine ready. Only for the embedded
// engine (an empty host; otherwise nothing happens). Errors are left to the program's own
// connection, which meets them again and reports them. One warm-up a process; later calls do nothing.
void warmUpEmbeddedEngine(const ConnectionParams& params);

// Runs `then` in `context`'s thread once the warm-up has ended (soon, through the event loop, when
// it has ended already or none was started), or at the attach deadline when it hangs. Nothing runs
// when `context` is gone by then.
void afterEngineWarmUp(QObject* context, std::function<void()> then);

// Opens a new named connection (replacing one of the same name). Throws DataError on failure;
// its loginRefused() tells a refused user name or password from other failures.
QSqlDatabase openConnection(const ConnectionParams& params, const QString& connectionName);

// Cancels the statements running now on every connection openConnection opened in this process, from
// any thread (not from a signal handler): the call running one fails with the engine's "operation was
// cancelled" error, and the connection stays usable. A connection with nothing running is left alone.
// Runs by itself when the program is asked to end (pk::os::requestEnd), so a query that would run
// for minutes does not hold the program's end.
void cancelRunningStatements();

// A report's call into the engine (its statement's run, a fetch of its rows), held from before the
// caller looks at pk::os::endRequested() until the call has returned. An end request that comes
// meanwhile may send its cancel while the call has not reached the engine yet, which cancels nothing:
// the statements are then cancelled again, off the requesting thread, until every such call has
// returned, so one that reaches the engine after the request still ends at once.
class CancelledOnEnd {
 public:
  CancelledOnEnd();
  ~CancelledOnEnd();
  CancelledOnEnd(const CancelledOnEnd&) = delete;
  CancelledOnEnd& operator=(const CancelledOnEnd&) = delete;
};

// Closes and removes a named connection.
void closeConnection(const QString& connectionName);

// The bytes the connection gives a text character at most: the driver describes a text column's
// length in them (4 for each character of a VARCHAR(500) on a UTF-8 connection), so a column's
// length in characters is that length divided by this. Asked of the server once per connection.
int textBytesPerCharacter(const QSqlDatabase& db);

// The columns of an executed query (QSqlQuery::record()). The driver asks the server about every
// scaled numeric column each time a query's columns are read (one statement per column); here that
// answer is kept for the columns as the engine describes them, so that a statement reopened (a data
// module's, a window's) reads its columns without asking again. Columns described otherwise (after a
// change of the table, in another database) are asked for anew.
QSqlRecord resultRecord(const QSqlQuery& q);

// Creates a new, empty database (dialect 3, default character set ISO8859_1). Throws DataError.
void createDatabase(const ConnectionParams& params);

// Turns the database's forced (synchronous) writes on or off; no other connection may be open.
// Only throw-away databases (tests, benchmarks) turn them off. Throws DataError.
void setForcedWrites(const ConnectionParams& params, bool on);

// Next value of a generator: SELECT GEN_ID(<name>, <step>) FROM RDB$DATABASE. The name must be a
// plain identifier (letters, digits, _ and $): it comes from the program, never from typed text.
// Step 0 reads the current value without changing it. Throws DataError.
int generatorId(QSqlDatabase& db, const QString& generator, int step = 1);

// Runs one statement with positional values (no result rows). Throws DataError.
void exec(QSqlDatabase& db, const QString& sql, const QVariantList& values = {});

// The first row of a query with positional values, by upper-case column name; empty when there
// is no row. Throws DataError.
QVariantMap readRow(QSqlDatabase& db, const QString& sql, const QVariantList& values = {});

// One transaction of `db` for work that must change nothing (report statements): begun when the
// object is made, every statement of the connection runs in it, and it is rolled back, never
// committed, when the object ends. The driver starts no read-only transaction; a statement that
// writes all the same (a selectable procedure) is undone with it. Throws DataError when it cannot
// begin (another transaction of the connection is open).
class UncommittedTransaction {
 public:
  explicit UncommittedTransaction(QSqlDatabase db);
  ~UncommittedTransaction();
  UncommittedTransaction(const UncommittedTransaction&) = delete;
  UncommittedTransaction& operator=(const UncommittedTransaction&) = delete;

 private:
  QSqlDatabase db_;
};

// Runs `work` inside one transaction of `db` and commits it. When two workstations touch the same
// row at once (update conflict, lock conflict, deadlock, or a key another one inserted first) the
// transaction is rolled back and `work` runs again, up to `attempts` times; any other error, or
// the last conflict, is thrown after the rollback. `work` reports failures by throwing DataError.
void runInTransaction(QSqlDatabase& db, const std::function<void()>& work, int attempts = 5);

}  // namespace pk::data
