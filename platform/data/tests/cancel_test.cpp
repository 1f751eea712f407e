// Cancelling the statements of the process's connections from another thread: what a program asked
// to end does while its main thread waits inside a query that would run for hours.
#include "pk/data/connection.h"
#include "pk/data/dataset.h"
#include "pk/endrequest.h"
#include "pk/db/testdb.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QThread>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

namespace {

// Hours of work for the engine, on its own tables only.
const char* const kEndless =
    "SELECT COUNT(*) FROM RDB$FIELDS A CROSS JOIN RDB$FIELDS B CROSS JOIN RDB$FIELDS C CROSS JOIN RDB$FIELDS D";

class CancelStatements : public pk::db::TestDatabase {};

}  // namespace

TEST_F(CancelStatements, ARunningQueryFailsAtOnceAndEveryConnectionGoesOn) {
  std::atomic<bool> seenRunning{false}, idleStillWorks{false};
  std::thread canceller([&, params = params()] {
    {
      // Its own connection, idle while the cancel goes out (and cancelled along with the others).
      QSqlDatabase watcher = pk::data::openConnection(params, QStringLiteral("canceller"));
      QSqlQuery q(watcher);
      const QDeadlineTimer limit(120000);
      while (!seenRunning && !limit.hasExpired()) {
        if (q.exec(QStringLiteral("SELECT COUNT(*) FROM MON$STATEMENTS WHERE MON$STATE = 1 AND "
                                  "MON$ATTACHMENT_ID <> CURRENT_CONNECTION AND MON$SQL_TEXT CONTAINING 'CROSS JOIN RDB$FIELDS D'")) &&
            q.next() && q.value(0).toInt() > 0)
          seenRunning = true;
        else
          QThread::msleep(20);
      }
      pk::data::cancelRunningStatements();
      idleStillWorks = q.exec(QStringLiteral("SELECT 1 FROM RDB$DATABASE")) && q.next();
      q.finish();
    }
    pk::data::closeConnection(QStringLiteral("canceller"));
  });

  QSqlQuery q(database());
  const bool ran = q.exec(QString::fromLatin1(kEndless)) && q.next();
  canceller.join();
  ASSERT_TRUE(seenRunning);
  EXPECT_FALSE(ran) << "the query ran to its end: " << q.value(0).toLongLong();
  EXPECT_TRUE(q.lastError().text().contains(QStringLiteral("cancelled"), Qt::CaseInsensitive))
      << q.lastError().text().toStdString();
  EXPECT_TRUE(idleStillWorks);
  QSqlQuery after(database());
  EXPECT_TRUE(after.exec(QStringLiteral("SELECT 1 FROM RDB$DATABASE")) && after.next())
      << after.lastError().text().toStdString();
}

namespace {

// The state of one of this process's threads as the kernel tells it ('R' running, 'S' waiting, ...).
char threadState(pid_t tid) {
  QFile f(QStringLiteral("/proc/self/task/%1/stat").arg(tid));
  if (!f.open(QIODevice::ReadOnly)) return 0;
  const QByteArray stat = f.readAll();
  const qsizetype end = stat.lastIndexOf(')');
  return end >= 0 && end + 2 < stat.size() ? stat[end + 2] : char(0);
}

}  // namespace

// A server that is gone while a connection still sends it a statement: the cancel request for that
// connection waits for ever. Meanwhile another connection of the process closes at once: the cancel
// does not hold what a closing connection needs.
TEST(CancelOnAServerGone, AConnectionClosesWhileACancelWaits) {
  pk::db::ensureApplication();
  pk::db::ServerDatabase server;
  if (!server.ok()) GTEST_SKIP() << "no Firebird server on 127.0.0.1:3050 (start it with scripts/test-services.sh)";
  pk::db::ServerLink link(1 << 20);  // cut in the middle of the statement below
  // Opened before the cancel starts, so the cancel knows it.
  QTemporaryDir local;
  ASSERT_TRUE(local.isValid());
  pk::data::ConnectionParams embedded;
  embedded.database = local.filePath(QStringLiteral("LOCAL.FDB"));
  pk::data::createDatabase(embedded);
  pk::data::openConnection(embedded, QStringLiteral("closes-meanwhile"));

  std::atomic<pid_t> cancellerId{0};
  std::atomic<bool> cancelled{false};
  std::thread sender, canceller;
  // However the test ends, what waits on the link ends with it.
  const auto finish = qScopeGuard([&] {
    link.restore();
    if (canceller.joinable()) canceller.join();
    if (sender.joinable()) sender.join();
  });
  sender = std::thread([params = server.params(link.host())] {
    try {
      QSqlDatabase db = pk::data::openConnection(params, QStringLiteral("sends-to-a-server-gone"));
      QSqlQuery q(db);
      q.exec(QStringLiteral("SELECT 1 FROM RDB$DATABASE /*%1*/").arg(QString(9 << 20, u'x')));
    } catch (const pk::data::DataError& e) {
      ADD_FAILURE() << e.what();
    }
    pk::data::closeConnection(QStringLiteral("sends-to-a-server-gone"));
  });
  ASSERT_TRUE(link.waitCut(120000));
  canceller = std::thread([&] {
    cancellerId = pid_t(::gettid());
    pk::data::cancelRunningStatements();
    cancelled = true;
  });
  // The cancel request is out and waits.
  QDeadlineTimer limit(60000);
  while ((cancellerId == 0 || threadState(cancellerId) != 'S') && !limit.hasExpired()) QThread::yieldCurrentThread();
  ASSERT_EQ(threadState(cancellerId), 'S');
  // Should the close wait on the cancel, the link comes back after a while, so the test ends.
  std::mutex mutex;
  std::condition_variable done;
  bool closed = false;
  std::thread watchdog([&] {
    std::unique_lock lock(mutex);
    if (!done.wait_for(lock, std::chrono::seconds(30), [&] { return closed; })) link.restore();
  });
  pk::data::closeConnection(QStringLiteral("closes-meanwhile"));
  const bool closedWhileCut = link.isCut() && !cancelled;
  {
    std::lock_guard lock(mutex);
    closed = true;
  }
  done.notify_all();
  watchdog.join();
  EXPECT_TRUE(closedWhileCut) << "the close waited for the cancel";
}

namespace {

[[noreturn]] void endWith(int code, const char* why) {
  std::fprintf(stderr, "%s\n", why);
  std::fflush(nullptr);
  std::_Exit(code);  // not the engine's clean-up, which a statement still running would hold
}

// A connection of a fresh process to a copy of the schema database.
QSqlDatabase freshConnection(QTemporaryDir& dir) {
  pk::db::ensureApplication();
  pk::data::ConnectionParams params;
  params.database = dir.filePath(QStringLiteral("TEST.FDB"));
  if (!pk::db::copyDatabaseFile(pk::db::templateDatabase(false), params.database)) endWith(10, "no database");
  QFile::setPermissions(params.database, QFile::ReadOwner | QFile::WriteOwner);
  return pk::data::openConnection(params, QStringLiteral("ends"));
}

// The end is asked for after a report's statement was checked and before it reaches the engine: the
// request's cancel goes out while nothing runs. Exits 0 when the statement, once running, was cancelled
// all the same.
[[noreturn]] void askToEndWhileAStatementIsOnItsWay() {
  QTemporaryDir dir;
  QSqlDatabase db = freshConnection(dir);
  pk::data::DataSet ds(db);
  ds.setQueriesOnly(true);
  ds.setSql(QString::fromLatin1(kEndless));
  std::mutex mutex;
  std::condition_variable changed;
  bool asked = false;
  bool opened = false;
  bool cutByTheTest = false;
  std::thread requester;
  // Past the check, before the statement runs: the request is made and has done its first cancel.
  ds.subscribe([&](const pk::data::DataSetNotice& n) {
    if (n.kind != pk::data::DataSetNotice::AboutToReset || requester.joinable()) return;
    requester = std::thread([&] {
      pk::os::requestEnd();
      std::lock_guard lock(mutex);
      asked = true;
      changed.notify_all();
    });
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return asked; });
  });
  // A statement left running is cut short after a minute, so that the test ends (and fails).
  std::thread watchdog([&] {
    std::unique_lock lock(mutex);
    if (changed.wait_for(lock, std::chrono::seconds(60), [&] { return opened; })) return;
    cutByTheTest = true;
    lock.unlock();
    pk::data::cancelRunningStatements();
  });
  std::string error;
  try {
    ds.open();
  } catch (const pk::data::DataError& e) {
    error = e.what();
  }
  {
    std::lock_guard lock(mutex);
    opened = true;
    changed.notify_all();
  }
  watchdog.join();
  if (requester.joinable()) requester.join();
  if (!asked) endWith(2, "the end was not asked for while the statement was on its way");
  if (cutByTheTest) endWith(3, "the statement ran on after the end request");
  if (error.empty()) endWith(4, "the statement ran to its end");
  if (!QString::fromStdString(error).contains(QStringLiteral("cancel"), Qt::CaseInsensitive)) endWith(5, error.c_str());
  endWith(0, "cancelled");
}

// The end asked for between two fetches of a report's rows. Exits 0 when no more rows are read.
[[noreturn]] void askToEndBetweenTwoFetches() {
  QTemporaryDir dir;
  QSqlDatabase db = freshConnection(dir);
  pk::data::DataSet ds(db);
  ds.setQueriesOnly(true);
  ds.setPacketSize(1);
  ds.setSql(QStringLiteral("SELECT RDB$FIELD_NAME FROM RDB$FIELDS"));
  ds.open();
  if (ds.fetchedCount() != 1) endWith(2, "the first packet is not one row");
  pk::os::requestEnd();
  try {
    ds.fetchMore(1);
  } catch (const pk::data::DataError& e) {
    if (QString::fromUtf8(e.what()).contains(QStringLiteral("cancel"), Qt::CaseInsensitive)) endWith(0, "cancelled");
    endWith(3, e.what());
  }
  endWith(4, "read on after the end request");
}

}  // namespace

// A report's statement that reaches the engine only after the end request's cancel went out is
// cancelled all the same (the program ends at once instead of waiting for it until the grace period's
// last resort); nor are a report's rows read on once the end is asked for. Each in a process of its
// own: an end request is for good.
TEST(CancelOnEnd, AReportStatementStartedAfterTheRequestsCancelIsCancelled) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(askToEndWhileAStatementIsOnItsWay(), ::testing::ExitedWithCode(0), "cancelled");
}

TEST(CancelOnEnd, AReportReadsNoMoreRowsAfterTheRequest) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(askToEndBetweenTwoFetches(), ::testing::ExitedWithCode(0), "cancelled");
}
