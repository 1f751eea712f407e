#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "pk/SQLParse.h"

using namespace SQLParse;

namespace {

struct GetCase {
  const char* sql;
  std::string (*get)(const std::string&);
  const char* expected;
};

TEST(SQLParseClauses, GettersFindTheOuterClause) {
  const GetCase cases[] = {
      {"SELECT A FROM T WHERE X = 1 ORDER BY A", GetSQLWhere, "WHERE X = 1"},
      {"SELECT A FROM T ORDER BY A", GetSQLWhere, ""},
      {"select a from t where b=1", GetSQLWhere, "where b=1"},
      // subqueries, quoted texts and comments hide their keywords
      {"SELECT (SELECT 1 FROM U WHERE Y=2) FROM T", GetSQLWhere, ""},
      {"SELECT 'x WHERE y' FROM T", GetSQLWhere, ""},
      {"SELECT A FROM T /* WHERE B=1 */ ORDER BY A", GetSQLWhere, ""},
      {"SELECT A FROM T -- WHERE B=1\r\nORDER BY A", GetSQLWhere, ""},
      {"SELECT A FROM T // WHERE B=1\nORDER BY A", GetSQLWhere, ""},
      {"SELECT A FROM T WHERE C = 'it''s' AND D = \"ORDER\" ORDER BY A", GetSQLWhere,
       "WHERE C = 'it''s' AND D = \"ORDER\""},
      {"SELECT A FROM T WHERE B IN (SELECT C FROM U ORDER BY C) GROUP BY A", GetSQLWhere,
       "WHERE B IN (SELECT C FROM U ORDER BY C)"},
      // the WHERE of a later UNION branch belongs to that branch
      {"SELECT A FROM V UNION SELECT A FROM W WHERE B=1", GetSQLWhere, ""},
      {"SELECT A FROM V WHERE C=2 UNION SELECT A FROM W WHERE B=1", GetSQLWhere, "WHERE C=2"},
      {"SELECT 1 UNION SELECT A FROM W", GetSQLFrom, ""},
      // a keyword inside a longer word is no keyword
      {"SELECT FROMDATE FROM T", GetSQLFrom, "FROM T"},
      {"SELECT FROMDATE FROM T", GetSQLSelect, "SELECT FROMDATE"},
      {"SELECT A, B FROM T T1 JOIN U ON U.ID = T1.ID WHERE A > 0 GROUP BY A HAVING COUNT(*) > 1 "
       "PLAN (T NATURAL) ORDER BY 1 FOR UPDATE OF A",
       GetSQLGroup, "GROUP BY A"},
      {"SELECT A FROM T GROUP BY A HAVING COUNT(*) > 1 ORDER BY 1", GetSQLHaving, "HAVING COUNT(*) > 1"},
      {"SELECT A FROM T UNION SELECT B FROM U ORDER BY 1", GetSQLUnion, "UNION SELECT B FROM U"},
      {"SELECT A FROM T PLAN (T NATURAL) ORDER BY 1", GetSQLPlan, "PLAN (T NATURAL)"},
      {"SELECT A FROM T ORDER BY A DESC;", GetSQLOrder, "ORDER BY A DESC"},
      {"SELECT A FROM T WHERE B = 1 FOR UPDATE OF A", GetSQLForUpdate, "FOR UPDATE OF A"},
      {"  /* c */ SELECT EXTRACT(YEAR FROM D) FROM T", GetSQLSelect, "SELECT EXTRACT(YEAR FROM D)"},
      {"UPDATE T SET A = (SELECT 1 FROM U)", GetSQLSelect, ""},
      {"", GetSQLWhere, ""},
  };
  for (const GetCase& c : cases) EXPECT_EQ(c.get(c.sql), c.expected) << c.sql;
}

struct SetCase {
  const char* sql;
  void (*set)(std::string&, const std::string&);
  const char* clause;
  const char* expected;
};

TEST(SQLParseClauses, SettersReplaceOrInsertOnTheirOwnLine) {
  const SetCase cases[] = {
      {"SELECT A FROM T ORDER BY A", SetSQLWhere, "WHERE B = 2", "SELECT A FROM T\r\nWHERE B = 2\r\nORDER BY A"},
      {"SELECT A FROM T WHERE X=1  GROUP BY A", SetSQLWhere, " WHERE (X=1) AND (Y=2) ",
       "SELECT A FROM T\r\nWHERE (X=1) AND (Y=2)\r\nGROUP BY A"},
      {"SELECT A FROM T WHERE X = 1", SetSQLOrder, "ORDER BY A", "SELECT A FROM T WHERE X = 1\r\nORDER BY A\r\n"},
      {"SELECT A FROM T", SetSQLOrder, "ORDER BY A", "SELECT A FROM T\r\nORDER BY A\r\n"},
      {"SELECT A FROM T ORDER BY A", SetSQLOrder, "ORDER BY B DESC", "SELECT A FROM T\r\nORDER BY B DESC\r\n"},
      {"SELECT A FROM T WHERE X = 1 ORDER BY A", SetSQLWhere, "", "SELECT A FROM T\r\n\r\nORDER BY A"},
      {"SELECT A FROM T\r\nORDER BY A", SetSQLOrder, "", "SELECT A FROM T\r\n\r\n"},
      {"SELECT A FROM T WHERE X = 1", SetSQLGroup, "GROUP BY A", "SELECT A FROM T WHERE X = 1\r\nGROUP BY A\r\n"},
      {"SELECT A FROM T", SetSQLSelect, "SELECT B, C", "SELECT B, C\r\nFROM T"},
      {"A, B FROM T", SetSQLSelect, "SELECT X", "SELECT X\r\nFROM T"},
      {"SELECT A FROM T", SetSQLFrom, "FROM U", "SELECT A\r\nFROM U\r\n"},
      {"SELECT A FROM T", SetSQLForUpdate, "FOR UPDATE", "SELECT A FROM T\r\nFOR UPDATE"},
      // a WHERE of a later UNION branch is left alone: the new one goes after the first FROM
      {"SELECT A FROM V UNION SELECT A FROM W WHERE B=1", SetSQLWhere, "WHERE C=3",
       "SELECT A FROM V\r\nWHERE C=3\r\nUNION SELECT A FROM W WHERE B=1"},
  };
  for (const SetCase& c : cases) {
    std::string sql = c.sql;
    c.set(sql, c.clause);
    EXPECT_EQ(sql, c.expected) << c.sql;
  }
}

TEST(SQLParseClauses, TableNameAndDefinitions) {
  EXPECT_EQ(GetPrimaryTableName("SELECT A FROM CLIENTES C JOIN X ON 1=1 WHERE A=1"), "CLIENTES");
  EXPECT_EQ(GetPrimaryTableName("SELECT A\r\nFROM\r\n  ORDENS\r\nWHERE A=1"), "ORDENS");
  EXPECT_EQ(GetPrimaryTableName("SELECT 1"), "");

  EXPECT_TRUE(GetIsTriggerOrProcedureDDL("CREATE TRIGGER T FOR X AS BEGIN END"));
  EXPECT_TRUE(GetIsTriggerOrProcedureDDL("/* new */ alter\r\nprocedure P AS BEGIN END"));
  EXPECT_FALSE(GetIsTriggerOrProcedureDDL("CREATE TABLE TRIGGER (A INT)"));
  EXPECT_FALSE(GetIsTriggerOrProcedureDDL("SELECT 1 FROM RDB$DATABASE"));
  // the select of a procedure body is not the statement's select list
  EXPECT_EQ(GetSQLSelect("CREATE PROCEDURE P AS BEGIN SELECT 1 FROM T INTO :X; END"), "");

  TStrings cols{"stale"};
  GetSQLForUpdateColumns("SELECT A FROM T FOR UPDATE OF A, \"My Col\" , C", cols);
  EXPECT_EQ(cols, (TStrings{"A", "\"My Col\"", "C"}));
  GetSQLForUpdateColumns("SELECT A FROM T FOR UPDATE", cols);
  EXPECT_TRUE(cols.empty());
}

TEST(SQLParseScanner, EndKeywordsRangesAndAdjacency) {
  int start = 0, end = 0;
  std::string found;
  EXPECT_TRUE(ParseStr("SELECT A FROM T WHERE B=1", "FROM", false, {"WHERE"}, start, end, found));
  EXPECT_EQ(start, 10);
  EXPECT_EQ(end, 17);
  EXPECT_EQ(found, "WHERE");

  // runs to the end: false, start kept, end one past the text
  start = end = 0;
  EXPECT_FALSE(ParseStr("SELECT A FROM T", "FROM", false, {"WHERE"}, start, end, found));
  EXPECT_EQ(start, 10);
  EXPECT_EQ(end, 16);

  // first word only
  start = end = 0;
  EXPECT_FALSE(ParseStr("X SELECT A", "SELECT", true, {"FROM"}, start, end, found));
  EXPECT_EQ(start, 0);

  // loose end: the terminator is found even inside a word
  start = end = 0;
  EXPECT_TRUE(ParseStr("abc^def", "", false, {"^"}, start, end, found, true));
  EXPECT_EQ(start, 1);
  EXPECT_EQ(end, 4);

  // a "(" end keyword switches parenthesis counting off
  start = end = 0;
  EXPECT_TRUE(ParseStr("SUM(X)", "SUM", false, {"("}, start, end, found));
  EXPECT_EQ(end, 4);

  start = end = 0;
  EXPECT_FALSE(ParseStr("", "SELECT", false, {}, start, end, found));
  EXPECT_EQ(end, 0);
}

TEST(SQLParseWhere, AddWhereClauseJoinsConditions) {
  struct Case {
    const char *where, *condition, *low, *high;
  } cases[] = {
      {"", "A = 1", "WHERE A = 1", "WHERE A = 1"},
      {"  WHERE A = 1 ", "", "WHERE A = 1", "WHERE A = 1"},
      {"WHERE A = 1", "B = 2", "WHERE A = 1\r\n  AND B = 2", "WHERE B = 2\r\n  AND A = 1"},
      {"WHERE A = 1 OR A = 2", "B = 2", " WHERE (A = 1 OR A = 2)\r\n  AND B = 2",
       "WHERE ( B = 2 ) \r\n  AND  ( A = 1 OR A = 2\r\n)"},
      // an OR in lower case binds just as loosely
      {"WHERE a = 1 or a = 2", "B = 2", " WHERE (a = 1 or a = 2)\r\n  AND B = 2",
       "WHERE ( B = 2 ) \r\n  AND  ( a = 1 or a = 2\r\n)"},
      // a new condition with OR is enclosed too, so it cannot widen the old one
      {"WHERE A = 1", "B = 2 OR C = 3", " WHERE (A = 1)\r\n  AND (B = 2 OR C = 3)",
       "WHERE ( B = 2 OR C = 3 ) \r\n  AND  ( A = 1\r\n)"},
  };
  for (const Case& c : cases) {
    std::string w = c.where;
    AddWhereClause(w, c.condition);
    EXPECT_EQ(w, c.low) << c.where << " + " << c.condition;
    w = c.where;
    AddWhereClauseHigh(w, c.condition);
    EXPECT_EQ(w, c.high) << c.where << " + " << c.condition;
  }
}

TEST(SQLParseScript, StatementsTerminatorAndSetCommands) {
  const std::string script =
      "SET SQL DIALECT 3;\n"
      "CREATE TABLE T (A INT); -- a table\n"
      "SET TERM ^ ;\n"
      "CREATE PROCEDURE P AS BEGIN INSERT INTO T VALUES (1); /* kept */ END^\n"
      "SET TERM ; ^\n"
      ";;\n"
      "INSERT INTO T VALUES ('a;b')";
  std::string stmt, cmd, param, term;
  int pos = 1, end = 0;
  std::vector<std::string> got;
  while (GetNextScriptStatement(script, stmt, cmd, param, pos, end, term))
    got.push_back(cmd.empty() ? stmt : cmd + "|" + param);
  EXPECT_EQ(got, (std::vector<std::string>{
                     "SQL|DIALECT 3",
                     "CREATE TABLE T (A INT)",
                     "CREATE PROCEDURE P AS BEGIN INSERT INTO T VALUES (1); /* kept */ END",
                     "INSERT INTO T VALUES ('a;b')",
                 }));
  EXPECT_EQ(term, ";");
  EXPECT_FALSE(GetNextScriptStatement("", stmt, cmd, param, pos, end, term));
}

TEST(SQLParseServer, ParametersBecomePlaceholders) {
  TStrings names, cols;
  std::string server;
  int comments = -1;
  EXPECT_EQ(MakeServerSQL("SELECT A FROM T WHERE B = :B", &names, nullptr, server, ':', false, comments), 0);
  EXPECT_EQ(server, "SELECT A FROM T WHERE B = ? /* B */ ");
  EXPECT_EQ(names, TStrings{"B"});
  EXPECT_EQ(comments, 0);

  EXPECT_EQ(MakeServerSQL("SELECT ? FROM T", &names, nullptr, server, ':', false, comments), 1);
  EXPECT_EQ(server, "SELECT ? /* PRM_0 */  FROM T");
  EXPECT_EQ(names, TStrings{"PRM_0"});

  // select-list names come last; texts, brackets and comments hold no parameters
  EXPECT_EQ(MakeServerSQL("SELECT :X, ':no' FROM T /* :c */ WHERE A = ? AND B[1:2] = :Y||'z' // :d\nAND C = :\"q r\"",
                          &names, nullptr, server, ':', true, comments),
            1);
  EXPECT_EQ(names, (TStrings{"PRM_1", "Y", "\"q r\"", "X"}));
  EXPECT_EQ(server,
            "SELECT ? /* X */ , ':no' FROM T /* :c */ WHERE A = ? /* PRM_1 */  AND B[1:2] = ? /* Y */ ||'z' "
            "AND C = ? /* \"q r\" */ ");
  EXPECT_EQ(comments, 8);

  // dropped comments leave a blank only where words would run together
  MakeServerSQL("SELECT A/*x*/FROM T--y\nWHERE(B=1) // z\r\n", nullptr, nullptr, server, ':', false, comments);
  EXPECT_EQ(server, "SELECT A FROM T WHERE(B=1) \n");

  EXPECT_EQ(MakeServerSQL("", &names, nullptr, server, ':', false, comments), 0);
  EXPECT_EQ(server, "");
}

TEST(SQLParseServer, ColumnsOfTheSelectList) {
  TStrings cols;
  std::string server;
  int comments = 0;
  MakeServerSQL("SELECT DISTINCT A, COUNT(*) AS N, 'x,y' Q, T.* FROM T", nullptr, &cols, server, ':', false, comments);
  EXPECT_EQ(cols, (TStrings{"A", " COUNT(*) AS N", " 'x,y' Q", "<*>", " T.* "}));
  MakeServerSQL("SELECT A=1 FROM T", nullptr, &cols, server, ':', false, comments);
  EXPECT_EQ(cols, TStrings{"A\\=1 "});
}

TEST(SQLParseLiterals, QuotingAndEscaping) {
  EXPECT_TRUE(isLitCriteria(" 'abc' ", '\''));
  EXPECT_FALSE(isLitCriteria("'", '\''));
  EXPECT_FALSE(isLitCriteria("\"a\"", '\''));
  EXPECT_TRUE(isLitCriteria("\"a\"", ' '));
  EXPECT_EQ(cvLitCriteria("it's", '\''), "it''s");
  EXPECT_EQ(mkLitCriteria("it's", '\''), "'it''s'");
  EXPECT_EQ(mkLitCriteria("'it''s'", '\''), "'it''s'");
  // begins and ends with a quote, yet is not one literal: quoted as a whole
  EXPECT_EQ(mkLitCriteria("'a' OR 'b'", '\''), "'''a'' OR ''b'''");
  EXPECT_EQ(stLitCriteria("'it''s'"), "it's");
  EXPECT_EQ(stLitCriteria("\"A\"\"B\""), "A\"B");
  EXPECT_EQ(stLitCriteria("plain"), "plain");

  EXPECT_EQ(getLitSafePos(',', "\"a,b\",c", 0), 6);
  EXPECT_EQ(getLitSafePos(',', "a,b,c", 3), 4);
  EXPECT_EQ(getLitSafePos(';', "abc", 1), 0);
  EXPECT_EQ(getLitSafeStrPos("OF", "\"OF\" OF", 1), 6);
  EXPECT_EQ(getLitSafeStrPos("of", "X OF", 1), 0);

  EXPECT_EQ(SetCharValues("a=b;c#d\\e\r\n\tf"), "a\\=b\\;c\\#d\\\\e\\N\\K\\Jf");
  EXPECT_EQ(SetCharValues("Ação €"), "A#231#227o €");

  for (char c : std::string("!()*,/:;<=>? \t\n")) EXPECT_TRUE(CharIsDelimiter(c)) << int(c);
  for (char c : std::string("A_$.'\"+-|")) EXPECT_FALSE(CharIsDelimiter(c)) << c;
}

TEST(SQLParseIdent, DialectRules) {
  struct Case {
    int dialect;
    const char *name, *ident, *var;
  } cases[] = {
      {3, "Cliente", "CLIENTE", "\"Cliente\""},
      {3, "CLIENTE", "CLIENTE", "CLIENTE"},
      {3, "ORDER", "\"ORDER\"", "\"ORDER\""},
      {3, "length", "\"length\"", "\"length\""},
      {3, "Nome Cliente", "\"Nome Cliente\"", "\"Nome Cliente\""},
      {3, " A$1 ", "A$1", "\" A$1 \""},
      {3, "\"Já\"", "\"Já\"", "\"\"\"Já\"\"\""},
      {3, "1A", "\"1A\"", "\"1A\""},
      {3, "a\"b", "\"a\"\"b\"", "\"a\"\"b\""},
      {3, "", "\"\"", "\"\""},
      {1, " Cliente ", "CLIENTE", "CLIENTE"},
      {1, "ação", "AÇÃO", "AÇÃO"},
      {1, "", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(mkIdent(c.dialect, c.name), c.ident) << c.name;
    EXPECT_EQ(mkVARIdent(c.dialect, c.name), c.var) << c.name;
  }
  EXPECT_EQ(ReservedWords().size(), 267u);
  EXPECT_TRUE(IsReservedWord("where"));
  EXPECT_FALSE(IsReservedWord("CLIENTE"));
}

}  // namespace

TEST(SQLParseReadOnly, OnlyOneStatementThatReads) {
  const std::vector<std::pair<const char*, bool>> cases = {
      {"SELECT * FROM CLIENTES", true},
      {"  /* lista */ select a, b from t where c = 'UPDATE' -- DELETE\r\n order by 1;", true},
      {"WITH RECURSIVE r AS (SELECT 1 AS n FROM RDB$DATABASE UNION ALL SELECT n + 1 FROM r WHERE n < 3) SELECT * FROM r",
       true},
      {"SELECT (SELECT COUNT(*) FROM t) FROM RDB$DATABASE", true},
      {"SELECT \"UPDATE\" FROM \"DELETE\"", true},
      {"UPDATE CLIENTES SET NM_CLI = 'X'", false},
      {"update clientes set nm_cli = 'x' returning cd_cli", false},
      {"DELETE FROM CLIENTES", false},
      {"INSERT INTO T VALUES (1)", false},
      {"MERGE INTO T USING S ON T.A = S.A WHEN MATCHED THEN DELETE", false},
      {"EXECUTE BLOCK AS BEGIN DELETE FROM T; END", false},
      {"EXECUTE PROCEDURE P", false},
      {"CREATE TABLE X (A INTEGER)", false},
      {"SET GENERATOR G TO 0", false},
      {"WITH c AS (SELECT * FROM T) DELETE FROM T", false},
      {"SELECT * FROM T; DELETE FROM T", false},
      {"SELECT * FROM T FOR UPDATE WITH LOCK", false},
      {"/* SELECT */ DELETE FROM T", false},
      {"-- SELECT\nDELETE FROM T", false},
      {"", false},
      {"  -- nada\n", false},
  };
  for (const auto& [sql, reads] : cases) EXPECT_EQ(SQLParse::IsReadOnlyQuery(sql), reads) << sql;
}

// Texts the engine reads differently from a naive scan: a q'...' text holding a quote, and "//",
// which is no comment to the engine, cannot hide what follows from the check.
TEST(SQLParseReadOnly, QuotedTextsAndCommentsAsTheEngineReadsThem) {
  EXPECT_TRUE(IsReadOnlyQuery("SELECT q'{it's}' FROM RDB$DATABASE"));
  EXPECT_FALSE(IsReadOnlyQuery("SELECT q'{'}' FROM T FOR UPDATE WITH LOCK --'"));
  EXPECT_FALSE(IsReadOnlyQuery("SELECT 4 //*x*/ 2 FROM T WITH LOCK"));
  EXPECT_TRUE(IsReadOnlyQuery("SELECT 'a''b', \"x\"\"y\" FROM T /* ; DELETE */"));
}

TEST(SQLParseReportQuery, RefusesSecretsSequenceStepsAndLocks) {
  struct Case {
    const char* sql;
    const char* refusal;  // a part of it; "" for a statement that may run
  };
  const Case cases[] = {
      {"SELECT CD_EMP, NM_RAZ FROM EMITENTE", ""},
      {"SELECT COUNT(*), SUM(NR_VLR) * 2 FROM NUMERARIOS", ""},
      {"SELECT U.NM_USU, U.CD_EMP FROM USUARIOS U", ""},
      {"SELECT GEN_ID(GEN_VENDAS, 0) FROM RDB$DATABASE", ""},
      {"SELECT TRIM(TRAILING '.' FROM 'NM_SNH') FROM RDB$DATABASE", ""},  // a text, not a name
      // the certificate and the columns that hold secrets, however they are written
      {"SELECT CD_EMP, NM_SNH_ARQ_CRT_PFX FROM CERTIFICADO_DIGITAL", "certificado digital (NM_SNH_ARQ_CRT_PFX)"},
      {"select cd_emp from \"CERTIFICADO_DIGITAL\"", "(CERTIFICADO_DIGITAL)"},
      {"WITH RECURSIVE B (N, C) AS (SELECT 1, ASCII_VAL(SUBSTRING(C.BB_ARQ_CRT_PFX FROM 1 FOR 1)) FROM "
       "RDB$DATABASE JOIN X C ON 1 = 1 UNION ALL SELECT N + 1, 0 FROM B WHERE N < 10) SELECT * FROM B",
       "(BB_ARQ_CRT_PFX)"},
      {"SELECT NM_USU, nm_snh FROM USUARIOS", "(NM_SNH)"},
      {"SELECT TX_NFS_CHV_AUT FROM NFSE_PARAMETROS", "(TX_NFS_CHV_AUT)"},
      {"SELECT \"nm_nfs_web_snh\" FROM NFSE_PARAMETROS", "(NM_NFS_WEB_SNH)"},
      {"SELECT * FROM USUARIOS", "todas as colunas (*) de USUARIOS"},
      // a blank before the closing quote is no part of the name
      {"SELECT \"NM_SNH_ARQ_CRT_PFX \" FROM T", "(NM_SNH_ARQ_CRT_PFX)"},
      {"SELECT A FROM \"CERTIFICADO_DIGITAL   \"", "(CERTIFICADO_DIGITAL)"},
      {"SELECT * FROM \"NFSE_PARAMETROS \"", "todas as colunas (*) de NFSE_PARAMETROS"},
      {"SELECT \" NM_SNH\" FROM USUARIOS", ""},  // a leading blank is: no such column
      // the monitoring tables: another connection's statements
      {"SELECT MON$SQL_TEXT FROM MON$STATEMENTS", "monitoramento do banco de dados (MON$SQL_TEXT)"},
      {"select count(*) from \"MON$ATTACHMENTS \"", "(MON$ATTACHMENTS)"},
      {"SELECT X.* FROM (SELECT * FROM NFSE_PARAMETROS) X", "de NFSE_PARAMETROS"},
      // sequence steps and row locks
      {"SELECT GEN_ID(GEN_NOTAS_FISCAIS_SERVICO, 1000000) FROM RDB$DATABASE", "sequências (GEN_ID)"},
      {"SELECT gen_id(GEN_LOTE_NFSE, 1 - 1) FROM RDB$DATABASE", "sequências (GEN_ID)"},
      {"SELECT NEXT /* */ VALUE FOR GEN_LOTE_NFSE FROM RDB$DATABASE", "(NEXT VALUE FOR)"},
      {"SELECT q'{'}', GEN_ID(GEN_VENDAS, 5) FROM RDB$DATABASE --'", "(GEN_ID)"},
      {"SELECT 4 //*x*/ GEN_ID(GEN_VENDAS, 1) FROM RDB$DATABASE", "(GEN_ID)"},
      {"SELECT (SELECT 1 FROM T WITH LOCK) FROM RDB$DATABASE", "(WITH LOCK)"},
      // still only one statement that reads
      {"DELETE FROM T", "somente consultas que leem dados"},
  };
  for (const Case& c : cases) {
    const TReportQueryCheck r = CheckReportQuery(c.sql);
    if (*c.refusal == 0)
      EXPECT_EQ(r.refusal, "") << c.sql;
    else
      EXPECT_NE(r.refusal.find(c.refusal), std::string::npos) << c.sql << "\n" << r.refusal;
  }
  // Every name is handed over for the caller to look up among the routines.
  // Named as the engine names them: an unquoted name in capitals, a quoted one as written less its
  // trailing blanks (leading ones stay).
  EXPECT_EQ(CheckReportQuery("SELECT NR_RPS FROM prc_rps_autoinc(1, COALESCE(:S, '1')) P, \"Outra  \" O, "
                             "\" V\", \"a \"\"b\"\" \"").names,
            (TStrings{"SELECT", "NR_RPS", "FROM", "PRC_RPS_AUTOINC", "COALESCE", "S", "P", "Outra", "O", " V",
                      "a \"b\""}));
  // A statement longer than the engine takes is refused unread.
  const std::string longo = "SELECT '" + std::string(kMaxStatementBytes, 'x') + "' FROM RDB$DATABASE";
  EXPECT_NE(CheckReportQuery(longo).refusal.find("mais do que o banco de dados aceita"), std::string::npos);
}

// How deep the engine nests a statement's expressions, told from its tokens: a chain of operators
// nests one node per operator, parentheses and CASE one level each, and the
// items of a list stand side by side.
TEST(SQLParseReportQuery, ExpressionDepth) {
  auto chain = [](const std::string& item, const std::string& op, int n) {
    std::string s = item;
    for (int i = 1; i < n; ++i) s += op + item;
    return s;
  };
  struct Case {
    std::string sql;
    int depth;
  };
  const Case cases[] = {
      {"SELECT CD_CLI FROM CLIENTES", 0},
      {"SELECT A FROM T WHERE A = 1 AND B = 2 OR NOT C = 3", 3},
      {"SELECT A || B || C, D + E FROM T", 2},             // a list's items side by side
      {"SELECT COALESCE(A, B || C || D) FROM T", 3},
      {"SELECT ((((1)))) FROM RDB$DATABASE", 4},
      {"SELECT CASE WHEN A = 1 THEN CASE WHEN B = 2 THEN 1 END END FROM T", 4},
      {"SELECT 1 FROM T WHERE " + chain("1=1", " AND ", 24000), 23999},
      {"SELECT " + chain("'a'", "||", 7000) + " FROM RDB$DATABASE", 6999},
      {"SELECT " + std::string(8000, '(') + "1" + std::string(8000, ')') + " FROM RDB$DATABASE", 8000},
      {"SELECT A FROM T WHERE A IN (" + chain("1", ", ", 1500) + ")", 1},  // a list, not a chain
      {"SELECT '((((' || \"a-b\" FROM T -- ((((", 1},  // texts, names and comments are no expressions
      {"SELECT ((1 FROM T", 2},                          // unbalanced: closed at the end
  };
  for (const Case& c : cases) EXPECT_EQ(ExpressionDepth(c.sql), c.depth) << c.sql.substr(0, 80);

  // Refused past the bound, before the engine could parse it; up to the bound it may run.
  const std::string deep = "SELECT 1 FROM RDB$DATABASE WHERE " + chain("1=1", " AND ", 24000);
  EXPECT_EQ(CheckReportQuery(deep).refusal,
            "o comando encadeia expressões em 23999 níveis, mais do que o banco de dados aceita (1000)");
  const std::string fits = "SELECT 1 FROM RDB$DATABASE WHERE " + chain("X = 1", " AND ", kMaxExpressionDepth + 1);
  EXPECT_EQ(CheckReportQuery(fits).refusal, "");
  EXPECT_NE(CheckReportQuery(fits + " AND X = 1").refusal, "");
}

// A SIMILAR TO pattern's groups nest on the engine's stack, one level for each, and a group can open
// at any "(" of it: a statement holding SIMILAR (in any case, anywhere) is refused when it opens more
// than 1,000 parentheses in all, however its pattern is spelled (an escaped "(", a "(" in a class, a
// quantifier as the ESCAPE character, texts joined by "||", a plain text that begins with Q', a number
// written against SIMILAR), and one whose pattern is not written in it cannot be measured at all.
TEST(SQLParseReportQuery, SimilarToPatternDepth) {
  const auto times = [](const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
  };
  const std::string open(1001, '('), close(1001, ')');
  const std::string where = "SELECT 1 FROM RDB$DATABASE WHERE 'a' SIMILAR TO '";
  const auto refused = [](int openings) {
    return "o comando usa SIMILAR TO e abre " + std::to_string(openings) +
           " parênteses, mais do que o banco de dados aceita num padrão (1000)";
  };
  const std::string computed = "o padrão de SIMILAR TO deve ser um texto escrito no comando: um padrão calculado, de um "
                               "parâmetro ou de uma coluna não pode ser verificado antes de chegar ao banco de dados";
  // A quantifier written as the ESCAPE character still quantifies to the engine: every "(" after one
  // opens a group.
  const std::string quantified = "S*(" + times("a*(", 1000) + "%" + close;
  const struct {
    std::string sql;
    std::string refusal;
  } cases[] = {
      {where + open + "a" + close + "'", refused(1001)},
      {where + std::string(1000, '(') + "a" + std::string(1000, ')') + "'", ""},
      {"SELECT 1 FROM RDB$DATABASE WHERE 'a' similar to '" + open + "' || 'a' || '" + close + "' AND 1 = 1", refused(1001)},
      {"SELECT 1 FROM RDB$DATABASE WHERE 'a' SIMILAR TO q'{" + open + "a" + close + "}'", refused(1001)},
      // Every "(" counts, whatever the engine makes of it.
      {where + times("\\(", 1001) + "' ESCAPE '\\'", refused(1001)},
      {where + times("[(]", 1001) + "'", refused(1001)},
      {where + quantified.substr(0, 2000) + "' || '" + quantified.substr(2000) + "' ESCAPE '*'", refused(1001)},
      {where + times("a+(", 1001) + "%" + close + "' ESCAPE /* + */ '+'", refused(1001)},
      {where + times("a?(", 1001) + "%" + close + "' ESCAPE '?'", refused(1001)},
      {where + times("a{1}(", 1001) + "%" + close + "' ESCAPE '}'", refused(1001)},
      {"WITH P AS (SELECT 1 AS N FROM RDB$DATABASE WHERE 'a' SIMILAR TO '" + quantified + "' ESCAPE '*') SELECT N FROM P",
       refused(1002)},
      {"SELECT 1 FROM RDB$DATABASE ORDER BY 'a' SIMILAR TO '" + quantified + "' ESCAPE '*'", refused(1001)},
      {"SELECT SUBSTRING('a' SIMILAR '%*\"" + quantified + "*\"%' ESCAPE '*') FROM RDB$DATABASE", refused(1002)},
      // A plain text that begins with Q' is no q-string: nothing of it is cut.
      {where + "Q''x[a]y' || '" + open + "%" + close + "'", refused(1001)},
      {"SELECT 1 FROM RDB$DATABASE WHERE 1SIMILAR TO '" + open + "%" + close + "'", refused(1001)},
      // Without SIMILAR a text's "(" opens nothing.
      {"SELECT '" + open + "' FROM RDB$DATABASE WHERE 'a' LIKE '(%'", ""},
      {"SELECT 1 FROM RDB$DATABASE WHERE 'a' SIMILAR TO ('(a' || ')') ESCAPE '#'", ""},
      // A pattern made as the statement runs cannot be measured first, nor one SIMILAR hides behind a
      // number written against it.
      {"SELECT 1 FROM RDB$DATABASE WHERE 'a' SIMILAR TO RPAD('', 6000, '(') || 'a'", computed},
      {"SELECT 1 FROM RDB$DATABASE WHERE 1SIMILAR TO RPAD('', 6000, '(') || 'a'", computed},
      {"SELECT 1 FROM RDB$DATABASE WHERE 1.5e1Similar TO RPAD('', 6000, '(') || 'a'", computed},
      {"SELECT 1 FROM RDB$DATABASE WHERE 'a' SIMILAR TO ?", computed},
      {"SELECT 1 FROM RDB$DATABASE R WHERE 'a' SIMILAR TO R.RDB$CHARACTER_SET_NAME AND 1 = 1", computed},
      {"SELECT SUBSTRING('a' SIMILAR ? ESCAPE '\\') FROM RDB$DATABASE", computed},
  };
  for (const auto& c : cases) EXPECT_EQ(CheckReportQuery(c.sql).refusal, c.refusal) << c.sql.substr(0, 90);
}

TEST(SQLParseReportQuery, RoutineBodiesMustOnlyRead) {
  TStrings called;
  EXPECT_EQ(RoutineBodyRefusal("BEGIN FOR SELECT N FROM OUTRA INTO :N DO SUSPEND; END", called), "");
  EXPECT_NE(std::find(called.begin(), called.end(), "OUTRA"), called.end());
  EXPECT_EQ(RoutineBodyRefusal("DECLARE VARIABLE X INTEGER; BEGIN UPDATE S SET N = N + 1; SUSPEND; END", called),
            "altera dados (UPDATE)");
  EXPECT_EQ(RoutineBodyRefusal("BEGIN X = GEN_ID(G, 1); SUSPEND; END", called), "avança sequências (GEN_ID)");
  EXPECT_EQ(RoutineBodyRefusal("BEGIN SELECT TX_SNH FROM CERTIFICADO_DIGITAL INTO :S; SUSPEND; END", called),
            "lê senhas, chaves ou o certificado digital (TX_SNH)");
  EXPECT_EQ(RoutineBodyRefusal("  ", called), "não tem o código disponível para verificação");
}
