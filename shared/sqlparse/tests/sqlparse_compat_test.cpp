#include "pk/shared/sqlparse.h"

#include <gtest/gtest.h>

using namespace pk::sqlparse;

TEST(SqlParse, FindsWhereAtTopLevelOnly) {
  struct Case { const char* sql; const char* where; };
  const Case cases[] = {
      {"SELECT A FROM T WHERE X = 1 ORDER BY A", "WHERE X = 1"},
      {"SELECT A FROM T", ""},
      {"SELECT (SELECT 1 FROM U WHERE Y=2) FROM T", ""},
      {"SELECT 'WHERE' FROM T /* WHERE */", ""},
      {"select a from t where b=1", "where b=1"},
      {"SELECT A FROM T WHERE A IN (SELECT B FROM U ORDER BY B) GROUP BY A", "WHERE A IN (SELECT B FROM U ORDER BY B)"},
  };
  for (const auto& c : cases) EXPECT_EQ(getSQLWhere(c.sql), c.where) << c.sql;
  EXPECT_EQ(getSQLFrom("SELECT FROMDATE FROM T"), "FROM T");
}

TEST(SqlParse, SetsClausesInPlace) {
  EXPECT_EQ(setSQLWhere("SELECT A FROM T ORDER BY A", "WHERE B = 2"),
            "SELECT A FROM T\r\nWHERE B = 2\r\nORDER BY A");
  EXPECT_EQ(setSQLWhere("SELECT A FROM T WHERE X = 1 ORDER BY A", "WHERE B = 2"),
            "SELECT A FROM T\r\nWHERE B = 2\r\nORDER BY A");
  EXPECT_EQ(setSQLOrder("SELECT A FROM T WHERE X = 1", "ORDER BY A"),
            "SELECT A FROM T WHERE X = 1\r\nORDER BY A\r\n");
  EXPECT_EQ(setSQLOrder("SELECT A FROM T\r\nORDER BY A", ""), "SELECT A FROM T\r\n\r\n");
}

TEST(SqlParse, AddWhereClause) {
  std::string w;
  addWhereClause(w, "A = 1");
  EXPECT_EQ(w, "WHERE A = 1");
  addWhereClause(w, "B = 2");
  EXPECT_EQ(w, "WHERE A = 1\r\n  AND B = 2");
  w = "WHERE A = 1 OR A = 2";
  addWhereClause(w, "B = 2");
  EXPECT_EQ(w, " WHERE (A = 1 OR A = 2)\r\n  AND B = 2");
  w = "WHERE A = 1";
  addWhereClause(w, "  ");
  EXPECT_EQ(w, "WHERE A = 1");
}

TEST(SqlParse, MkIdent) {
  EXPECT_EQ(mkIdent(3, "Cliente"), "CLIENTE");
  EXPECT_EQ(mkIdent(3, "ORDER"), "\"ORDER\"");
  EXPECT_EQ(mkIdent(3, "nome completo"), "\"nome completo\"");
  EXPECT_EQ(mkIdent(3, "a\"b"), "\"a\"\"b\"");
  EXPECT_EQ(mkIdent(3, ""), "\"\"");
  EXPECT_EQ(mkIdent(1, "Cliente"), "CLIENTE");
}
