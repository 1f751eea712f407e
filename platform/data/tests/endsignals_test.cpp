// Termination signals belong to the program: opening connections leaves its handlers in place, so the
// engine never shuts the connections down behind the program's back (nor races its end).
#include "pk/data/connection.h"
#include "pk/db/testdb.h"

#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <signal.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace {

std::atomic<int> gCaught{0};
void onEndSignal(int) { gCaught.fetch_add(1); }

[[noreturn]] void endWith(int code, const char* why) {
  std::fprintf(stderr, "%s\n", why);
  std::fflush(nullptr);
  std::_Exit(code);  // not the engine's clean-up: a shutdown it left running could hold it
}

}  // namespace

TEST(EndSignals, StayWithTheProgramAndTheConnectionsStayOpen) {
  // A fresh process, whose first attach is the one under test.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        pk::db::ensureApplication();
        struct sigaction act {};
        act.sa_handler = onEndSignal;
        sigemptyset(&act.sa_mask);
        for (int sig : {SIGINT, SIGTERM, SIGHUP}) ::sigaction(sig, &act, nullptr);

        QTemporaryDir dir;
        pk::data::ConnectionParams params;
        params.database = dir.filePath(QStringLiteral("TEST.FDB"));
        if (!pk::db::copyDatabaseFile(pk::db::templateDatabase(false), params.database)) endWith(3, "no database");
        QFile::setPermissions(params.database, QFile::ReadOwner | QFile::WriteOwner);
        QSqlDatabase db = pk::data::openConnection(params, QStringLiteral("end-signals"));

        for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
          struct sigaction now {};
          ::sigaction(sig, nullptr, &now);
          if (now.sa_handler != onEndSignal) endWith(1, "a connection took over an end signal");
        }
        ::raise(SIGTERM);
        ::raise(SIGINT);
        if (gCaught.load() != 2) endWith(2, "the program's handler did not run");
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("SELECT 1 FROM RDB$DATABASE")) || !q.next()) endWith(4, "the connection was shut");
        endWith(0, "kept");
      },
      ::testing::ExitedWithCode(0), "kept");
}
