// The embedded engine still finds the ICU the program runs with, and no longer searches for every
// other version of it on the way.
#include "pk/data/connection.h"
#include "pk/db/testdb.h"

#include <QSqlQuery>

class EngineIcu : public pk::db::TestDatabase {};

TEST_F(EngineIcu, TheEngineTakesTheProgramsIcuWithoutSearchingForOthers) {
  QSqlQuery q(database());
  // Upper case of a UTF-8 text and an accent-insensitive comparison: both need the engine's ICU.
  ASSERT_TRUE(q.exec(QStringLiteral("SELECT UPPER(CAST('ação' AS VARCHAR(10) CHARACTER SET UTF8)), "
                                    "CASE WHEN _UTF8 'ação' COLLATE UNICODE_CI_AI = _UTF8 'ACAO' THEN 1 ELSE 0 END "
                                    "FROM RDB$DATABASE")));
  ASSERT_TRUE(q.next());
  EXPECT_EQ(q.value(0).toString(), QStringLiteral("AÇÃO"));
  EXPECT_EQ(q.value(1).toInt(), 1);
  // The versions the engine tried before reaching the program's own were answered without a search.
  EXPECT_GT(pk::data::engineIcuVersionsAnswered(), 0);
}
