// Cancelling the statements of the process's connections from another thread: what a program asked
// to end does while its main thread waits inside a query that would run for hours.
#include "pk/data/connection.h"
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
#include <mutex>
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
