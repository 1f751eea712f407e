#include "pk/data/dataset.h"
#include "pk/db/testdb.h"

#include <QSqlError>
#include <QSqlQuery>

using pk::data::DataError;
using pk::data::DataSet;

class DataSetTest : public pk::db::TestDatabase {
 protected:
  int count(const QString& sql) {
    QSqlQuery q(database());
    EXPECT_TRUE(q.exec(sql));
    return q.next() ? q.value(0).toInt() : -1;
  }
};

TEST_F(DataSetTest, CachedInsertsEditsAndDeletesApplyTogether) {
  pk::data::exec(database(), "INSERT INTO MARCAS VALUES (1, 'A')");
  pk::data::exec(database(), "INSERT INTO MARCAS VALUES (2, 'B')");
  DataSet ds(database(), "MARCAS");
  ds.setSql("SELECT * FROM MARCAS WHERE CD_MRC >= :MIN ORDER BY CD_MRC");
  ds.setParam("min", 1);
  ds.open();
  ASSERT_EQ(ds.recordCount(), 2);
  EXPECT_TRUE(ds.field("CD_MRC")->flags & pk::data::InKey);
  int newRecords = 0;
  ds.onNewRecord = [&](DataSet& d) { ++newRecords; d.setValue("NM_MRC", "NOVA"); };
  ds.append();
  ds.setValue("CD_MRC", 3);
  ds.post();
  ds.first();
  ds.edit();
  ds.setValue("NM_MRC", "Ação");
  ds.post();
  ds.next();
  ds.remove();
  EXPECT_EQ(count("SELECT COUNT(*) FROM MARCAS"), 2);  // nothing written before apply
  ds.applyUpdates();
  EXPECT_EQ(newRecords, 1);
  EXPECT_FALSE(ds.hasPendingUpdates());
  QSqlQuery q(database());
  ASSERT_TRUE(q.exec("SELECT CD_MRC, NM_MRC FROM MARCAS ORDER BY CD_MRC"));
  ASSERT_TRUE(q.next());
  EXPECT_EQ(q.value(1).toString(), QStringLiteral("Ação"));
  ASSERT_TRUE(q.next());
  EXPECT_EQ(q.value(0).toInt(), 3);
  EXPECT_EQ(q.value(1).toString(), QStringLiteral("NOVA"));
  EXPECT_FALSE(q.next());
}

TEST_F(DataSetTest, FailureHalfWayWritesNothing) {
  pk::data::exec(database(), "INSERT INTO MARCAS VALUES (5, 'EXISTE')");
  DataSet ds(database(), "MARCAS");
  ds.setSql("SELECT * FROM MARCAS WHERE 1 = 2");
  ds.open();
  for (int id : {1, 2, 5, 6}) {  // the third collides with the stored row
    ds.append();
    ds.setValue("CD_MRC", id);
    ds.setValue("NM_MRC", QString::number(id));
    ds.post();
  }
  EXPECT_THROW(ds.applyUpdates(), DataError);
  EXPECT_EQ(count("SELECT COUNT(*) FROM MARCAS"), 1);
  EXPECT_TRUE(ds.hasPendingUpdates());  // kept for a retry
}

// Two data sets written in one transaction of the caller: a failure in the second leaves
// nothing of the first in the database, and both keep their changes for another attempt.
TEST_F(DataSetTest, WritesOfSeveralDataSetsShareTheCallersTransaction) {
  DataSet brands(database(), "MARCAS");
  brands.setSql("SELECT * FROM MARCAS WHERE 1 = 2");
  brands.open();
  brands.append();
  brands.setValue("CD_MRC", 1);
  brands.setValue("NM_MRC", "A");
  brands.post();
  DataSet models(database(), "MARCAS_MODELOS");
  models.setSql("SELECT * FROM MARCAS_MODELOS WHERE 1 = 2");
  models.open();
  for (int i = 0; i < 2; ++i) {  // the same key twice: the second insert fails
    models.append();
    models.setValue("CD_MRC", 1);
    models.setValue("CD_IDX", 1);
    models.post();
  }
  auto writeBoth = [&] {
    pk::data::runInTransaction(database(), [&] {
      brands.writeUpdates();
      models.writeUpdates();
    }, 1);
    brands.commitUpdates();
    models.commitUpdates();
  };
  EXPECT_THROW(writeBoth(), DataError);
  EXPECT_EQ(count("SELECT COUNT(*) FROM MARCAS"), 0);
  EXPECT_TRUE(brands.hasPendingUpdates());
  models.last();
  models.edit();
  models.setValue("CD_IDX", 2);
  models.post();
  writeBoth();
  EXPECT_FALSE(brands.hasPendingUpdates());
  EXPECT_FALSE(models.hasPendingUpdates());
  EXPECT_EQ(count("SELECT COUNT(*) FROM MARCAS"), 1);
  EXPECT_EQ(count("SELECT COUNT(*) FROM MARCAS_MODELOS"), 2);
}

// Columns a query joins in from another table are shown but never written back.
TEST_F(DataSetTest, JoinedColumnsAreNotWritten) {
  pk::data::exec(database(), "INSERT INTO MARCAS VALUES (1, 'A')");
  DataSet ds(database(), "MARCAS_MODELOS");
  ds.setSql("SELECT M.*, B.NM_MRC FROM MARCAS_MODELOS M LEFT JOIN MARCAS B ON (B.CD_MRC = M.CD_MRC) WHERE 1 = 2");
  ds.setKeyFields({"CD_MRC", "CD_IDX"});
  ds.open();
  ds.field("NM_MRC")->flags |= pk::data::NoUpdate;
  ds.append();
  ds.setValue("CD_MRC", 1);
  ds.setValue("CD_IDX", 1);
  ds.setValue("NM_MOD", "X1");
  ds.setValue("NM_MRC", "shown only");
  ds.post();
  ds.applyUpdates();
  ds.edit();
  ds.setValue("NM_MOD", "X2");
  ds.post();
  ds.applyUpdates();
  EXPECT_EQ(count("SELECT COUNT(*) FROM MARCAS_MODELOS WHERE NM_MOD = 'X2'"), 1);
  EXPECT_EQ(count("SELECT COUNT(*) FROM MARCAS WHERE NM_MRC = 'A'"), 1);
}

TEST_F(DataSetTest, RequiredFieldAndMissingParameter) {
  DataSet ds(database(), "MARCAS");
  ds.setSql("SELECT * FROM MARCAS WHERE CD_MRC = :ID");
  EXPECT_THROW(ds.open(), DataError);
  ds.setParam("ID", 1);
  ds.open();
  ds.field("NM_MRC")->flags |= pk::data::Required;
  ds.field("NM_MRC")->label = "Marca";
  ds.append();
  ds.setValue("CD_MRC", 1);
  try {
    ds.post();
    ADD_FAILURE() << "post without a required value";
  } catch (const DataError& e) {
    EXPECT_STREQ(e.what(), "Campo \"Marca\" deve ser informado.");
  }
}

// What the program set on a field outlives re-opening, even with another statement; what the
// query says of the column (type, size, key) is taken anew.
TEST_F(DataSetTest, ReopeningKeepsWhatTheProgramSetOnTheFields) {
  pk::data::exec(database(), "INSERT INTO MARCAS VALUES (1, 'A')");
  DataSet ds(database(), "MARCAS");
  ds.setSql("SELECT CD_MRC, NM_MRC FROM MARCAS");
  ds.open();
  pk::data::Field& name = *ds.field("NM_MRC");
  name.label = "Marca";
  name.displayFormat = "x";
  name.flags |= pk::data::Required | pk::data::ReadOnly;
  name.origin = "M.NM_MRC";
  name.money = pk::data::MoneyKind::Amount;
  name.prefixTag = 77;
  name.onGetText = [](const DataSet&, const pk::data::Field&, const QVariant& v, bool) { return "<" + v.toString() + ">"; };
  ds.setKeyFields({"NM_MRC"});  // the key comes from the key fields at each opening

  ds.setSql("SELECT NM_MRC, CAST(CD_MRC AS VARCHAR(5)) AS CD_MRC, 1 AS EXTRA FROM MARCAS");
  ds.open();
  ASSERT_EQ(ds.fieldCount(), 3);
  const pk::data::Field& kept = *ds.field("NM_MRC");
  EXPECT_EQ(kept.label, "Marca");
  EXPECT_EQ(kept.displayFormat, "x");
  EXPECT_EQ(kept.flags, unsigned(pk::data::Required | pk::data::ReadOnly | pk::data::InKey));
  EXPECT_EQ(kept.origin, "M.NM_MRC");
  EXPECT_EQ(kept.money, pk::data::MoneyKind::Amount);
  EXPECT_EQ(kept.prefixTag, 77);
  EXPECT_EQ(ds.displayText("NM_MRC"), "<A>");
  const pk::data::Field& code = *ds.field("CD_MRC");
  EXPECT_EQ(code.type, QMetaType::QString);  // the new statement's type
  EXPECT_EQ(code.flags & pk::data::InKey, 0u);
  EXPECT_EQ(ds.field("EXTRA")->label, "EXTRA");
}

// The statement goes to the database with its parameters as "?", its comments as a blank and its
// q-strings as plain texts: a colon in a text, a quoted name or a comment is no parameter, and the
// driver, which looks for parameters of its own and knows neither comments nor q-strings, finds none
// the engine would not.
TEST(NamedParameters, TheStatementGoesWithoutCommentsOrQStrings) {
  const struct {
    const char* sql;
    const char* sent;
    QStringList names;
  } cases[] = {
      {"SELECT ':X', \"a:B\" FROM T /* :Y */ WHERE A = :a AND B = :B_2", "SELECT ':X', \"a:B\" FROM T   WHERE A = ? AND B = ?",
       {"A", "B_2"}},
      {"SELECT q'{it's :Z}' FROM T -- it's :W\nWHERE A = :A", "SELECT 'it''s :Z' FROM T  \nWHERE A = ?", {"A"}},
      {"SELECT Q'!a''b!', q'(x)' || q'<)>' FROM T", "SELECT 'a''''b', 'x' || ')' FROM T", {}},
      {"SELECT 'Q''x:Y' FROM T WHERE A = :A", "SELECT 'Q''x:Y' FROM T WHERE A = ?", {"A"}},  // a plain text
      {"SELECT q'{x :Y", "SELECT 'x :Y", {}},  // a q-string without its end: a text left open
  };
  for (const auto& c : cases) {
    QStringList names;
    EXPECT_EQ(pk::data::toPositional(QString::fromUtf8(c.sql), &names), QString::fromUtf8(c.sent)) << c.sql;
    EXPECT_EQ(names, c.names) << c.sql;
  }
}

// A report's statement runs as the text the check reads: a q-string holding a quote and a colon is
// one text (it was taken for a parameter the statement lacked). So is one whose mark the driver took
// for a parameter of its own after a comment holding a quote: it wrote "?" there, the q-string ended
// sooner to the engine than to the check, and the password hashes its rest read reached the report.
TEST_F(DataSetTest, AReportStatementRunsAsTheTextTheCheckReads) {
  QSqlQuery q(database());
  ASSERT_TRUE(q.exec("INSERT INTO USUARIOS (CD_USU, NM_USU, NM_SNH) VALUES (1, 'ANA', 'hash-da-ana')"));
  DataSet ds(database());
  ds.setQueriesOnly(true);
  ds.setSql("SELECT q'{it's :Z}' AS A /* it's */, 'x:Y' AS B FROM RDB$DATABASE -- :W");
  ds.open();
  EXPECT_EQ(ds.value("A"), QVariant(QStringLiteral("it's :Z")));
  EXPECT_EQ(ds.value("B"), QVariant(QStringLiteral("x:Y")));
  ds.setSql("SELECT 1 /* ' */ AS A, q'? :Y' || COALESCE(?, '') || (SELECT MAX(NM_SNH) FROM USUARIOS) AS B --?'\n"
            "FROM RDB$DATABASE");
  ds.open();
  ASSERT_EQ(ds.fieldCount(), 2);
  EXPECT_EQ(ds.value(1), QVariant(QStringLiteral(" :Y' || COALESCE(?, '') || (SELECT MAX(NM_SNH) FROM USUARIOS) AS B --")));
}

TEST_F(DataSetTest, DetailFollowsTheMastersCurrentRow) {
  QSqlDatabase& db = database();
  for (const char* sql : {"INSERT INTO MARCAS VALUES (1, 'A')", "INSERT INTO MARCAS VALUES (2, 'B')",
                          "INSERT INTO MARCAS VALUES (3, 'C')", "INSERT INTO MARCAS_MODELOS VALUES (1, 1, 'A1')",
                          "INSERT INTO MARCAS_MODELOS VALUES (1, 2, 'A2')", "INSERT INTO MARCAS_MODELOS VALUES (2, 1, 'B1')"})
    pk::data::exec(db, sql);
  DataSet master(db, "MARCAS");
  master.setSql("SELECT * FROM MARCAS ORDER BY CD_MRC");
  DataSet detail(db, "MARCAS_MODELOS");
  detail.setSql("SELECT * FROM MARCAS_MODELOS WHERE CD_MRC = :CD_MRC ORDER BY CD_IDX");
  detail.setMaster(&master);
  EXPECT_FALSE(detail.isOpen());
  master.open();
  EXPECT_EQ(detail.recordCount(), 2);
  master.next();
  EXPECT_EQ(detail.recordCount(), 1);
  EXPECT_EQ(detail.value("NM_MOD").toString(), QStringLiteral("B1"));
  master.next();
  EXPECT_TRUE(detail.isEmpty());
  master.next();  // past the last master row: no key, no details
  EXPECT_TRUE(master.eof());
  EXPECT_TRUE(detail.isEmpty());

  // Unapplied detail changes survive a move of the master, and are written for their own master.
  master.first();
  detail.append();
  detail.setValue("CD_MRC", master.value("CD_MRC"));
  detail.setValue("CD_IDX", 3);
  detail.post();
  master.next();
  EXPECT_EQ(detail.recordCount(), 3);
  detail.applyUpdates();
  EXPECT_EQ(detail.recordCount(), 1);  // follows the master again
  EXPECT_EQ(count("SELECT COUNT(*) FROM MARCAS_MODELOS WHERE CD_MRC = 1"), 3);

  master.close();
  EXPECT_FALSE(detail.isOpen());
  {
    DataSet gone(db);
    gone.setSql("SELECT * FROM MARCAS");
    detail.setMaster(&gone);
  }
  EXPECT_EQ(detail.master(), nullptr);  // a master that goes away leaves no dangling link
}

TEST_F(DataSetTest, TextEventsConversionsAndValidation) {
  pk::data::exec(database(), "CREATE TABLE TIPOS (ID INTEGER NOT NULL PRIMARY KEY, TF_ATV CHAR(1), VL NUMERIC(18,4), "
                             "DT DATE, DH TIMESTAMP, NM VARCHAR(20))");
  pk::data::exec(database(), "INSERT INTO TIPOS VALUES (1, 'S', 1234.5, '2024-02-29', '2024-02-29 13:45:10', 'x')");
  DataSet ds(database(), "TIPOS");
  ds.setSql("SELECT * FROM TIPOS");
  ds.open();
  pk::data::useYesNoText(*ds.field("TF_ATV"));
  ds.field("VL")->displayFormat = ",0.00";
  EXPECT_EQ(ds.displayText("TF_ATV"), QStringLiteral("SIM"));
  EXPECT_EQ(ds.displayText("VL"), QStringLiteral("1.234,50"));
  EXPECT_EQ(ds.text("VL"), QStringLiteral("1234,5"));  // editing text converts back as it stands
  EXPECT_EQ(ds.displayText("DT"), QStringLiteral("29/02/2024"));
  EXPECT_EQ(ds.displayText("DH"), QStringLiteral("29/02/2024 13:45:10"));

  ds.edit();
  const struct {
    const char* field;
    const char* text;
    QVariant stored;
  } good[] = {
      {"TF_ATV", "NÃO", QStringLiteral("N")},   {"TF_ATV", "sim", QStringLiteral("S")},
      {"VL", "1.234,56", 1234.56},              {"VL", "0.5", 0.5},
      {"DT", "01/03/2024", QDate(2024, 3, 1)},  {"DH", "02/03/2024 08:05", QDateTime(QDate(2024, 3, 2), QTime(8, 5))},
      {"ID", "7", 7},                           {"NM", "", QVariant()},
  };
  for (const auto& c : good) {
    ds.setText(c.field, QString::fromUtf8(c.text));
    EXPECT_EQ(ds.value(c.field), c.stored) << c.field << " " << c.text;
  }
  for (const auto& [field, text] :
       {std::pair{"TF_ATV", "TALVEZ"}, {"VL", "12a"}, {"DT", "31/02/2024"}, {"ID", "1,5"}, {"ID", "1.500"}})
    EXPECT_THROW(ds.setText(field, text), DataError) << field << " " << text;
  EXPECT_EQ(ds.value("DT").toDate(), QDate(2024, 3, 1));  // a refused text keeps the old value
  // More decimals than the column keeps would be rounded by the database, and more than it shows
  // would be used other than shown: refused, in the user's words, whatever the decimals are.
  const struct {
    const char* format;
    const char* text;
    int keeps;
  } refused[] = {{",0.00", "1,2345", 2}, {",0.00", "1.500", 2}, {"", "0,00005", 4}, {"", "1,23450", 4}};
  for (const auto& r : refused) {
    ds.field("VL")->displayFormat = QLatin1String(r.format);
    try {
      ds.setText("VL", QLatin1String(r.text));
      ADD_FAILURE() << r.text << " taken";
    } catch (const pk::data::MoreDecimalsError& e) {
      EXPECT_EQ(QString::fromUtf8(e.what()),
                QStringLiteral("O campo \"VL\" guarda no máximo %1 casas decimais: \"%2\" não foi gravado. Informe o "
                               "valor com até %1 casas decimais.")
                    .arg(r.keeps)
                    .arg(QLatin1String(r.text)));
    }
  }
  EXPECT_EQ(ds.value("VL"), QVariant(0.5));
  ds.setText("VL", QStringLiteral("1,2345"));  // shown with four, as the column keeps
  EXPECT_EQ(ds.value("VL"), QVariant(1.2345));

  // Validation may change a value or refuse it.
  ds.field("NM")->onValidate = [](DataSet&, const pk::data::Field&, QVariant& v) {
    if (v.toString().contains('#')) throw DataError("Caractere inválido.");
    v = v.toString().toUpper();
  };
  ds.setValue("NM", "joão");
  EXPECT_EQ(ds.value("NM").toString(), QStringLiteral("JOÃO"));
  EXPECT_THROW(ds.setValue("NM", "a#b"), DataError);
  EXPECT_EQ(ds.value("NM").toString(), QStringLiteral("JOÃO"));
  ds.post();
  ds.applyUpdates();
  QSqlQuery q(database());
  ASSERT_TRUE(q.exec("SELECT TF_ATV, NM, VL FROM TIPOS") && q.next());
  EXPECT_EQ(q.value(0).toString().trimmed(), QStringLiteral("S"));
  EXPECT_EQ(q.value(1).toString(), QStringLiteral("JOÃO"));
  EXPECT_DOUBLE_EQ(q.value(2).toDouble(), 1.2345);
}

TEST_F(DataSetTest, AJoinedColumnIsShownButNeverWritten) {
  pk::data::exec(database(), "INSERT INTO MARCAS VALUES (1, 'GENÉRICA')");
  pk::data::exec(database(), "INSERT INTO MARCAS_MODELOS (CD_MRC, CD_IDX, NM_MOD) VALUES (1, 1, 'X1')");
  DataSet ds(database(), "MARCAS_MODELOS");
  ds.setSql("SELECT M.CD_MRC, M.CD_IDX, M.NM_MOD, B.NM_MRC FROM MARCAS_MODELOS M JOIN MARCAS B ON B.CD_MRC = M.CD_MRC");
  ds.setKeyFields({"CD_MRC", "CD_IDX"});
  ds.open();
  ds.edit();
  ds.setValue("NM_MOD", "X2");
  ds.setValue("NM_MRC", "OUTRA");  // the brand's name belongs to another table
  ds.post();
  ds.append();
  ds.setValue("CD_MRC", 1);
  ds.setValue("CD_IDX", 2);
  ds.setValue("NM_MOD", "X3");
  ds.setValue("NM_MRC", "OUTRA");
  ds.post();
  ds.applyUpdates();
  EXPECT_EQ(count("SELECT COUNT(*) FROM MARCAS_MODELOS WHERE NM_MOD IN ('X2', 'X3')"), 2);
  EXPECT_EQ(count("SELECT COUNT(*) FROM MARCAS WHERE NM_MRC = 'GENÉRICA'"), 1);
}

// Column names as the engine spells them, accents included; fixed CHAR values without their padding.
TEST_F(DataSetTest, ColumnNamesAndFixedTextsAsWritten) {
  DataSet ds(database());
  ds.setSql("SELECT CAST('S' AS CHAR(4)) AS \"Situação\", CAST('AB' AS CHAR(10)) UF, 'x' AS \"Código do cliente\" "
            "FROM RDB$DATABASE");
  ds.open();
  ASSERT_EQ(ds.fieldCount(), 3);
  EXPECT_EQ(ds.fields()[0].name, QStringLiteral("Situação"));
  EXPECT_EQ(ds.fields()[1].name, QStringLiteral("UF"));
  EXPECT_EQ(ds.fields()[2].name, QStringLiteral("Código do cliente"));
  EXPECT_EQ(ds.fieldIndex(QStringLiteral("SITUAÇÃO")), 0);  // found without regard to case
  EXPECT_EQ(ds.value(0), QVariant(QStringLiteral("S")));
  EXPECT_EQ(ds.value("uf"), QVariant(QStringLiteral("AB")));
}

// A report's statement (queries only) reads no secret and changes nothing a rollback leaves changed:
// the certificate, a sequence step, a procedure that writes (also behind another one), a view over a
// secret and a packaged routine that reads one or steps a sequence are refused before they run; a
// procedure or package that only reads, and the system's views, run.
TEST_F(DataSetTest, ReportStatementsReadNoSecretAndChangeNothing) {
  for (const char* ddl : {"CREATE PROCEDURE LE RETURNS (N INTEGER) AS BEGIN N = 7; SUSPEND; END",
                          "CREATE PROCEDURE LE_OUTRA RETURNS (N INTEGER) AS BEGIN FOR SELECT N FROM LE INTO :N DO "
                          "SUSPEND; END",
                          "CREATE PROCEDURE PASSO RETURNS (N INTEGER) AS BEGIN N = GEN_ID(GEN_VENDAS, 5); SUSPEND; END",
                          "CREATE PROCEDURE CHAMA_PASSO RETURNS (N INTEGER) AS BEGIN FOR SELECT N FROM PASSO INTO :N "
                          "DO SUSPEND; END",
                          "CREATE VIEW V_SEGREDO AS SELECT CD_EMP, NM_SNH_ARQ_CRT_PFX AS S FROM CERTIFICADO_DIGITAL",
                          // packaged routines: one package reads the secret, one steps a sequence, one only reads
                          "CREATE PACKAGE PK_SEGREDO AS BEGIN PROCEDURE LER RETURNS (S VARCHAR(600)); END",
                          "CREATE PACKAGE BODY PK_SEGREDO AS BEGIN PROCEDURE LER RETURNS (S VARCHAR(600)) AS BEGIN "
                          "FOR SELECT NM_SNH_ARQ_CRT_PFX FROM CERTIFICADO_DIGITAL INTO :S DO SUSPEND; END END",
                          "CREATE PACKAGE PK_PASSO AS BEGIN FUNCTION AVANCA RETURNS BIGINT; END",
                          "CREATE PACKAGE BODY PK_PASSO AS BEGIN FUNCTION AVANCA RETURNS BIGINT AS BEGIN "
                          "RETURN GEN_ID(GEN_VENDAS, 5); END END",
                          "CREATE PACKAGE PK_CALCULO AS BEGIN FUNCTION SETE RETURNS INTEGER; END",
                          "CREATE PACKAGE BODY PK_CALCULO AS BEGIN FUNCTION SETE RETURNS INTEGER AS BEGIN RETURN 7; END "
                          "END"}) {
    QSqlQuery q(database());  // as it stands: ":N" is a variable of the body, no parameter
    ASSERT_TRUE(q.exec(QString::fromLatin1(ddl))) << ddl;
  }
  pk::data::exec(database(), "INSERT INTO CERTIFICADO_DIGITAL (CD_EMP, NM_SNH_ARQ_CRT_PFX) VALUES (1, 'senha-1')");
  struct Case {
    const char* sql;
    const char* refusal;  // how the message begins; "" for a statement that runs
  };
  const Case cases[] = {
      {"SELECT CD_EMP, NM_SNH_ARQ_CRT_PFX FROM CERTIFICADO_DIGITAL",
       "O relatório não pode ler senhas, chaves nem o certificado digital (NM_SNH_ARQ_CRT_PFX)"},
      {"SELECT GEN_ID(GEN_NOTAS_FISCAIS_SERVICO, 1000000) FROM RDB$DATABASE",
       "O relatório não pode avançar sequências (GEN_ID)"},
      {"SELECT NEXT VALUE FOR GEN_LOTE_NFSE FROM RDB$DATABASE", "O relatório não pode avançar sequências"},
      {"SELECT NR_RPS FROM PRC_RPS_AUTOINC(1, '1')",
       "O relatório não pode usar PRC_RPS_AUTOINC, que altera dados (UPDATE)"},
      {"SELECT N FROM CHAMA_PASSO", "O relatório não pode usar PASSO, que avança sequências (GEN_ID)"},
      {"SELECT * FROM V_SEGREDO", "O relatório não pode usar V_SEGREDO, que lê senhas, chaves ou o certificado digital"},
      {"SELECT S FROM PK_SEGREDO.LER",
       "O relatório não pode usar PK_SEGREDO, que lê senhas, chaves ou o certificado digital"},
      {"SELECT PK_PASSO.AVANCA() FROM RDB$DATABASE", "O relatório não pode usar PK_PASSO, que avança sequências (GEN_ID)"},
      {"SELECT PK_CALCULO.SETE() FROM RDB$DATABASE", ""},
      {"SELECT N FROM LE_OUTRA", ""},
      {"SELECT * FROM NUMERARIOS", ""},
      {"SELECT * FROM VW_LIST_ORDENS_SERVICO", ""},
      {"SELECT COUNT(*), GEN_ID(GEN_VENDAS, 0) FROM RDB$DATABASE", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sql);
    DataSet ds(database());
    ds.setSql(c.sql);
    ds.setQueriesOnly(true);
    if (*c.refusal == 0) {
      EXPECT_NO_THROW(ds.open());
      continue;
    }
    try {
      ds.open();
      ADD_FAILURE() << "ran";
    } catch (const DataError& e) {
      EXPECT_EQ(std::string(e.what()).rfind(c.refusal, 0), 0u) << e.what();
      EXPECT_NE(std::string(e.what()).find("; o comando não foi executado:\n"), std::string::npos) << e.what();
    }
  }
  EXPECT_EQ(count("SELECT GEN_ID(GEN_NOTAS_FISCAIS_SERVICO, 0) FROM RDB$DATABASE"), 0);
  EXPECT_EQ(count("SELECT GEN_ID(GEN_LOTE_NFSE, 0) FROM RDB$DATABASE"), 0);
  EXPECT_EQ(count("SELECT GEN_ID(GEN_VENDAS, 0) FROM RDB$DATABASE"), 0);
  EXPECT_EQ(count("SELECT COUNT(*) FROM NFSE_RPS_SEQUENCIA"), 0);
}

// What the engine names and what it records decide, not a spelling: a blank before a quoted name's
// closing quote, a lower-case quoted routine, a computed column behind a table or a view, a packaged
// routine, the monitoring tables, an expression column of a view, and a domain whose CHECK steps a
// sequence or reads a secret, however the value takes it (a cast, a routine's parameter or output).
// Each probe is refused, and nothing it would step, lock or leak has moved: the sequences, the RPS
// counter and the secrets stay where they were.
TEST_F(DataSetTest, ReportStatementsAreCheckedByTheEnginesOwnNames) {
  for (const char* ddl : {
           "INSERT INTO CERTIFICADO_DIGITAL (CD_EMP, NM_SNH_ARQ_CRT_PFX, TX_SNH) VALUES (1, 'senha-pfx', 'senha-tx')",
           "INSERT INTO NFSE_PARAMETROS (CD_EMP, NM_NFS_WEB_SNH, TX_NFS_CHV_AUT) VALUES (1, 'senha-web', 'chave-aut')",
           "INSERT INTO USUARIOS (CD_USU, NM_USU, NM_SNH) VALUES (1, 'ANA', 'hash-ana')",
           "INSERT INTO EMITENTE (CD_EMP, NM_RAZ) VALUES (1, 'OFICINA')",
           "CREATE VIEW \"V_CERT\" AS SELECT CD_EMP, TX_SNH FROM CERTIFICADO_DIGITAL",
           "CREATE VIEW \"v_cert\" AS SELECT CD_EMP, NM_SNH_ARQ_CRT_PFX AS S FROM CERTIFICADO_DIGITAL",
           "CREATE VIEW \"vw_mon\" AS SELECT MON$SQL_TEXT AS T FROM MON$STATEMENTS",
           "CREATE FUNCTION \"fn_sec\" RETURNS VARCHAR(600) AS BEGIN RETURN (SELECT MAX(NM_SNH_ARQ_CRT_PFX) FROM "
           "CERTIFICADO_DIGITAL); END",
           "CREATE PROCEDURE \"prc_step\" RETURNS (N BIGINT) AS BEGIN N = GEN_ID(GEN_LOTE_NFSE, 1); SUSPEND; END",
           // reads through a lower-case routine: only the engine's record says so
           "CREATE PROCEDURE \"le step\" RETURNS (N BIGINT) AS BEGIN SELECT N FROM \"prc_step\" INTO :N; SUSPEND; END",
           "CREATE PACKAGE \"pk_sec\" AS BEGIN FUNCTION \"ler\" RETURNS VARCHAR(600); END",
           "CREATE PACKAGE BODY \"pk_sec\" AS BEGIN FUNCTION \"ler\" RETURNS VARCHAR(600) AS BEGIN RETURN "
           "(SELECT MAX(S) FROM \"v_cert\"); END END",
           // computed columns of a table the report reads, directly or through a view
           "ALTER TABLE EMITENTE ADD NR_PASSO COMPUTED BY (GEN_ID(GEN_NOTAS_FISCAIS_SERVICO, 1))",
           "CREATE TABLE \"Cofre\" (CD INTEGER, \"Senha \" COMPUTED BY ((SELECT MAX(TX_SNH) FROM CERTIFICADO_DIGITAL)))",
           "INSERT INTO \"Cofre\" (CD) VALUES (1)",
           "CREATE VIEW \"vw emit\" AS SELECT CD_EMP, NM_RAZ FROM EMITENTE",
           // the engine records what a view's expression reaches under the column, not the view
           "CREATE VIEW \"vw passo\" AS SELECT GEN_ID(GEN_LOTE_NFSE, 1) AS N FROM RDB$DATABASE",
           "CREATE VIEW VW_SENHA AS SELECT (SELECT MAX(TX_SNH) FROM CERTIFICADO_DIGITAL) AS S FROM RDB$DATABASE",
           // domains whose CHECK steps a sequence or tells whether the password starts with a value
           "CREATE DOMAIN D_STEP AS INTEGER CHECK (VALUE IS NULL OR VALUE <> GEN_ID(GEN_LOTE_NFSE, 1))",
           "CREATE DOMAIN \"d_senha\" AS VARCHAR(600) CHECK (VALUE IS NULL OR EXISTS (SELECT 1 FROM \"v_cert\" "
           "WHERE S STARTING WITH VALUE))",
           "CREATE PROCEDURE PRC_OUT RETURNS (X D_STEP) AS BEGIN X = 7; SUSPEND; END",
           "CREATE PROCEDURE PRC_DOM (P D_STEP) RETURNS (N INTEGER) AS BEGIN N = 1; SUSPEND; END",
           "CREATE PROCEDURE PRC_VAR RETURNS (N INTEGER) AS DECLARE V \"d_senha\"; BEGIN V = 's'; N = 1; SUSPEND; END",
           "CREATE PACKAGE PK_DOM AS BEGIN FUNCTION F (P D_STEP) RETURNS INTEGER; END",
           "CREATE PACKAGE BODY PK_DOM AS BEGIN FUNCTION F (P D_STEP) RETURNS INTEGER AS BEGIN RETURN 1; END END",
       }) {
    QSqlQuery q(database());
    ASSERT_TRUE(q.exec(QString::fromLatin1(ddl))) << ddl << "\n" << q.lastError().text().toStdString();
  }
  struct Case {
    const char* sql;
    const char* refusal;  // a part of the message
  };
  const Case cases[] = {
      {"SELECT \"NM_SNH_ARQ_CRT_PFX \" AS P, CAST(\"BB_ARQ_CRT_PFX \" AS VARCHAR(8000)) AS B FROM "
       "\"CERTIFICADO_DIGITAL \"",
       "ler senhas, chaves nem o certificado digital (NM_SNH_ARQ_CRT_PFX)"},
      {"SELECT * FROM \"NFSE_PARAMETROS \"", "todas as colunas (*) de NFSE_PARAMETROS"},
      {"SELECT \"NM_SNH  \" FROM USUARIOS", "(NM_SNH)"},
      {"WITH C AS (SELECT \"NM_SNH \" AS S FROM \"USUARIOS \") SELECT S FROM C", "(NM_SNH)"},
      {"SELECT LIST(\"TX_NFS_CHV_AUT \") FROM NFSE_PARAMETROS", "(TX_NFS_CHV_AUT)"},
      {"SELECT 1 FROM RDB$DATABASE WHERE EXISTS (SELECT 1 FROM \"CERTIFICADO_DIGITAL \" WHERE "
       "\"NM_SNH_ARQ_CRT_PFX \" STARTING WITH 's')",
       "(CERTIFICADO_DIGITAL)"},
      {"SELECT NR_RPS FROM \"PRC_RPS_AUTOINC \"(1, 'A')", "usar PRC_RPS_AUTOINC, que altera dados (UPDATE)"},
      {"SELECT * FROM \"V_CERT \"", "usar V_CERT, que lê senhas, chaves ou o certificado digital (CERTIFICADO_DIGITAL"},
      {"SELECT S FROM \"v_cert\"", "usar v_cert, que lê senhas"},
      {"SELECT \"fn_sec\"() FROM RDB$DATABASE", "usar fn_sec, que lê senhas"},
      {"SELECT N FROM \"prc_step\"", "usar prc_step, que avança sequências (GEN_ID)"},
      {"SELECT N FROM \"le step  \"", "usar prc_step, que avança sequências"},
      {"SELECT \"pk_sec\".\"ler\"() FROM RDB$DATABASE", "usar v_cert, que lê senhas"},
      {"SELECT * FROM EMITENTE", "usar EMITENTE.NR_PASSO, que avança sequências (GEN_ID)"},
      {"SELECT NM_RAZ FROM \"vw emit \"", "usar EMITENTE.NR_PASSO"},
      {"SELECT CD FROM \"Cofre \"", "usar Cofre.Senha, que lê senhas"},
      {"SELECT MON$SQL_TEXT FROM MON$STATEMENTS", "tabelas de monitoramento do banco de dados (MON$SQL_TEXT)"},
      {"select a.mon$remote_address from \"MON$ATTACHMENTS \" a", "tabelas de monitoramento"},
      {"SELECT T FROM \"vw_mon\"", "usar vw_mon, que lê as tabelas de monitoramento do banco de dados (MON$STATEMENTS)"},
      {"SELECT N FROM \"vw passo\"", "usar vw passo.N, que usa sequências (GEN_LOTE_NFSE)"},
      {"SELECT S FROM VW_SENHA", "usar VW_SENHA.S, que lê senhas, chaves ou o certificado digital (CERTIFICADO_DIGITAL"},
      {"SELECT CAST(1 AS D_STEP) AS X FROM RDB$DATABASE", "usar D_STEP, que avança sequências (GEN_ID)"},
      {"SELECT X FROM PRC_OUT", "usar D_STEP, que avança sequências"},
      {"SELECT N FROM PRC_DOM(1)", "usar D_STEP, que avança sequências"},
      {"SELECT PK_DOM.F(NULL) FROM RDB$DATABASE", "usar D_STEP, que avança sequências"},
      {"SELECT 1 FROM RDB$DATABASE WHERE CAST('s' AS \"d_senha\") IS NOT NULL", "usar v_cert, que lê senhas"},
      {"SELECT N FROM PRC_VAR", "usar v_cert, que lê senhas"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sql);
    DataSet ds(database());
    ds.setSql(c.sql);
    ds.setQueriesOnly(true);
    try {
      ds.open();
      ADD_FAILURE() << "ran";
    } catch (const DataError& e) {
      const std::string what = e.what();
      EXPECT_NE(what.find(c.refusal), std::string::npos) << what;
      for (const char* secret : {"senha-pfx", "senha-tx", "senha-web", "chave-aut", "hash-ana"})
        EXPECT_EQ(what.find(secret), std::string::npos) << what;
    }
  }
  // What anyone may read still runs, however its names are spelled.
  DataSet ok(database());
  ok.setSql("SELECT NM_USU FROM \"USUARIOS \" WHERE CD_USU = 1");
  ok.setQueriesOnly(true);
  EXPECT_NO_THROW(ok.open());
  for (const char* g : {"GEN_NOTAS_FISCAIS_SERVICO", "GEN_LOTE_NFSE"})
    EXPECT_EQ(count(QStringLiteral("SELECT GEN_ID(%1, 0) FROM RDB$DATABASE").arg(QLatin1String(g))), 0) << g;
  EXPECT_EQ(count("SELECT COUNT(*) FROM NFSE_RPS_SEQUENCIA"), 0);
  EXPECT_EQ(count("SELECT COUNT(*) FROM CERTIFICADO_DIGITAL WHERE NM_SNH_ARQ_CRT_PFX = 'senha-pfx'"), 1);
}

// A save the database refuses is told in the user's words, never in the engine's nor as a failed
// "query"; a character the connection cannot carry is refused where it is set, naming the field
// and the character.
TEST_F(DataSetTest, RefusedSavesSpeakPortuguese) {
  pk::data::exec(database(), "INSERT INTO MARCAS VALUES (5, 'EXISTE')");
  DataSet ds(database(), "MARCAS");
  ds.setSql("SELECT * FROM MARCAS WHERE 1 = 2");
  ds.open();
  ds.field("NM_MRC")->label = QStringLiteral("Marca");
  ds.append();
  ds.setValue("CD_MRC", 5);
  ds.setValue("NM_MRC", "OUTRA");
  try {
    ds.applyUpdates();
    ADD_FAILURE() << "a second row with key 5 was saved";
  } catch (const DataError& e) {
    EXPECT_STREQ(e.what(), "Não foi possível gravar: já existe um registro com esses dados.");
  }
  if (ds.state() == pk::data::State::Browse) ds.edit();
  for (const char* text : {"MARCA €", "MARCA 😀"}) {
    const QString value = QString::fromUtf8(text);
    const QString character = value.mid(6);
    try {
      ds.setValue("NM_MRC", value);
      ADD_FAILURE() << text << " was taken";
    } catch (const DataError& e) {
      EXPECT_EQ(QString::fromUtf8(e.what()),
                QStringLiteral("O campo \"Marca\" não aceita o caractere \"%1\": o banco de dados não guarda esse "
                               "caractere. Apague-o ou troque-o por outro.")
                    .arg(character));
    }
  }
  EXPECT_EQ(ds.value("NM_MRC").toString(), "OUTRA");  // the refused text never reached the row
}

// A statement opened again reads its columns as the table has them now, however often it was opened
// before with the same text (the columns' description is kept between openings).
TEST_F(DataSetTest, ReopenedStatementReadsTheColumnsAsTheTableHasThemNow) {
  pk::data::exec(database(), "CREATE TABLE PRECOS (ID INTEGER NOT NULL PRIMARY KEY, VL NUMERIC(9,2))");
  pk::data::exec(database(), "INSERT INTO PRECOS VALUES (1, 12.34)");
  DataSet ds(database(), "PRECOS");
  ds.setSql("SELECT * FROM PRECOS");
  for (int i = 0; i < 2; ++i) {
    ds.open();
    EXPECT_EQ(ds.field("VL")->type, QMetaType::Double);
    EXPECT_EQ(ds.field("VL")->scale, 2);
    EXPECT_EQ(ds.value("VL").toDouble(), 12.34);
    ds.close();
  }
  const struct {
    const char* column;
    QMetaType::Type type;
    int size, scale;
    QVariant stored;
  } changes[] = {{"NUMERIC(9,4)", QMetaType::Double, 0, 4, 2.0625},
                 {"VARCHAR(12)", QMetaType::QString, 12, 0, QStringLiteral("doze")},
                 {"NUMERIC(18,3)", QMetaType::Double, 0, 3, 123456789.125}};
  for (const auto& c : changes) {
    SCOPED_TRACE(c.column);
    pk::data::exec(database(), "ALTER TABLE PRECOS DROP VL");
    pk::data::exec(database(), QStringLiteral("ALTER TABLE PRECOS ADD VL %1").arg(QLatin1String(c.column)));
    pk::data::exec(database(), "UPDATE PRECOS SET VL = ?", {c.stored});
    ds.open();
    EXPECT_EQ(ds.field("VL")->type, c.type);
    EXPECT_EQ(ds.field("VL")->size, c.size);
    EXPECT_EQ(ds.field("VL")->scale, c.scale);
    EXPECT_EQ(ds.value("VL"), c.stored);
    ds.close();
  }
}

// A name is found where the fields have it now, after a new layout or a rename, and the first of two
// fields that bear it is the one found.
TEST(DataSetFields, ANameIsFoundWhereTheFieldsHaveItNow) {
  auto campo = [](const char* nome) {
    pk::data::Field f;
    f.name = QString::fromLatin1(nome);
    f.type = QMetaType::QString;
    return f;
  };
  DataSet ds;
  ds.createTable({campo("A"), campo("B")});
  EXPECT_EQ(ds.fieldIndex("b"), 1);
  EXPECT_EQ(ds.fieldIndex("B"), 1);
  ds.createTable({campo("B"), campo("A")});
  EXPECT_EQ(ds.fieldIndex("B"), 0);
  EXPECT_EQ(ds.fieldIndex("b"), 0);
  ds.fields()[0].name = QStringLiteral("C");
  EXPECT_EQ(ds.fieldIndex("B"), -1);
  EXPECT_EQ(ds.fieldIndex("C"), 0);
  EXPECT_EQ(ds.fieldIndex("A"), 1);
  ds.fields()[0].name = QStringLiteral("A");
  EXPECT_EQ(ds.fieldIndex("A"), 0);
}
