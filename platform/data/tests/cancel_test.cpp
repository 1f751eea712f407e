// Cancelling the statements of the process's connections from another thread: what a program asked
// to end does while its main thread waits inside a query that would run for hours.
#include "pk/data/connection.h"
#include "pk/db/testdb.h"

#include <QDeadlineTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

#include <atomic>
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
