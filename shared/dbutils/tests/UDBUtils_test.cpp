// The database utilities and the grid filter against a real database.
#include "shared/UDBUtils.h"

#include "pk/dataconn/DMConnection.h"
#include "pk/dataconn/connutils.h"
#include "pk/db/testdb.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace UDBUtils;

namespace {

class Filter : public pk::db::TestDatabase {
 protected:
  void SetUp() override {
    TestDatabase::SetUp();
    QSqlDatabase& db = database();
    pk::data::exec(db, "CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, NM VARCHAR(40), DT TIMESTAMP, "
                       "VL NUMERIC(15,4), TF_DEL CHAR(1))");
    const QVariantList rows[] = {
        {1, "JOSE DA SILVA", QDateTime(QDate(2024, 3, 1), QTime(23, 59)), 10.5, "N"},
        {2, "JOSE SOUZA", QDateTime(QDate(2024, 3, 5), QTime(0, 0)), 20.0, QVariant()},
        {3, "D'AVILA SILVA", QDateTime(QDate(2024, 3, 6), QTime(8, 0)), 30.0, "N"},
        {4, "JOSE SILVA APAGADO", QDateTime(QDate(2024, 3, 2), QTime(8, 0)), 40.0, "S"},
        {5, "JOãO SILVA", QDateTime(QDate(2024, 2, 28), QTime(8, 0)), 50.0, "N"},
    };
    for (const QVariantList& r : rows) pk::data::exec(db, "INSERT INTO T VALUES (?, ?, ?, ?, ?)", r);
    ds = std::make_unique<pk::data::DataSet>(db, "T");
    ds->setSql("SELECT A.ID, A.NM, A.DT, A.VL, A.TF_DEL,\n"
               "  (SELECT COUNT(*) FROM T B WHERE B.VL > A.VL) MAIORES\n"
               "FROM T A\n"
               "WHERE A.ID = 1\n"
               "ORDER BY A.ID");
    ds->open();
    for (const char* f : {"ID", "NM", "DT", "VL"}) SetPrefix(*ds->field(f), "A");
  }
  void TearDown() override {
    ds.reset();
    TestDatabase::TearDown();
  }
  QList<int> ids() {
    QList<int> out;
    for (ds->first(); !ds->eof(); ds->next()) out << ds->value("ID").toInt();
    std::sort(out.begin(), out.end());
    return out;
  }
  std::unique_ptr<pk::data::DataSet> ds;
};

}  // namespace

TEST_F(Filter, SearchesBindTypedValues) {
  struct Case {
    QStringList fields, values;
    QList<int> expected;
  };
  const Case cases[] = {
      {{"NM"}, {"jose silva"}, {1}},                // blank matches any text; old WHERE replaced
      {{"NM"}, {"d'avila"}, {3}},                   // a quote is just a character
      {{"NM"}, {"x' OR '1'='1"}, {}},               // and never SQL
      {{"NM"}, {"joão"}, {5}},                      // accents and case do not matter,
      {{"NM"}, {"JOAO SILVA"}, {5}},                // as in the global search
      {{"NM"}, {"josé"}, {1, 2}},
      {{"NM"}, {"joÃo"}, {5}},
      {{"NM"}, {"jo_o"}, {}},                       // "_" and "\" are characters, not patterns
      {{"NM"}, {"jos\\"}, {}},
      {{"NM"}, {"jose%silva"}, {1}},                // "%" is any text, like a blank
      {{"NM"}, {"jo\u20ACo"}, {}},                 // a character the column cannot hold
      {{"DT"}, {"05/03/2024"}, {2}},                // time of day ignored
      {{"DT", "DT"}, {"01/03/2024", "05/03/2024"}, {1, 2}},  // closed range; 4 is deleted
      {{"VL", "VL"}, {"20", "50"}, {2, 3, 5}},
      {{"VL"}, {"10,5"}, {1}},                      // Brazilian decimal comma
      {{"NM", "VL"}, {"jose", "20"}, {2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.values.join('|').toStdString());
    Filtro(*ds, c.fields, c.values, "a.nm", "", {}, {}, ktNone, false);
    ASSERT_TRUE(ds->isOpen());
    EXPECT_EQ(ids(), c.expected);
  }
  // The prefix survives the re-query, values never reach the text, the subquery is intact.
  EXPECT_EQ(GetFieldName(*ds->field("NM")), "A.NM");
  const QString sql = ds->sql();
  EXPECT_TRUE(sql.contains(QRegularExpression(
      "WHERE CAST\\(A.NM AS VARCHAR\\(32765\\) CHARACTER SET ISO8859_1\\) COLLATE PT_BR LIKE CAST\\(:vDATA0 AS VARCHAR\\(\\d+\\) CHARACTER SET ISO8859_1\\) ESCAPE '\\\\'\r\nAND A.VL = :vDATA1")))
      << sql.toStdString();
  EXPECT_TRUE(sql.contains("(SELECT COUNT(*) FROM T B WHERE B.VL > A.VL) MAIORES")) << sql.toStdString();
  EXPECT_FALSE(sql.contains("A.ID = 1"));
  EXPECT_FALSE(sql.contains("JOSE"));
  EXPECT_TRUE(sql.trimmed().endsWith("ORDER BY A.NM")) << sql.toStdString();
  EXPECT_EQ(ds->param("vDATA0").toString(), "JOSE%");
}

// However long the typed text, the search runs: a text longer than the column finds nothing, and
// blanks (any text) never make a pattern too long for its parameter.
TEST_F(Filter, LongSearchTextsAreSearches) {
  pk::data::exec(database(), "INSERT INTO T (ID, NM, TF_DEL) VALUES (6, ?, 'N')", {QString(40, 'X')});
  struct Case {
    QString value;
    QList<int> expected;
  };
  const Case cases[] = {
      {QString(1000, 'a'), {}},
      {QString(60000, 'a'), {}},
      {QString(40, 'x'), {6}},                             // as long as the column
      {QString(41, 'x'), {}},                              // one more cannot match
      {"jose" + QString(5000, ' ') + "silva", {1}},         // blanks are one "any text"
      {QString(3000, ' ') + "silva" + QString(3000, ' '), {1, 3, 5}},
      {"j o s e", {1, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value.left(50).toStdString() + " (" + std::to_string(c.value.size()) + ")");
    ASSERT_NO_THROW(Filtro(*ds, {"NM"}, {c.value}, "", "", {}, {}, ktNone, false));
    ASSERT_TRUE(ds->isOpen());
    EXPECT_EQ(ids(), c.expected);
  }
}

// A fixed-length column is searched the same way: its padding and its length change nothing; so is
// a column worked out by the statement (a view's CASE), whatever character set the server gives it.
TEST_F(Filter, FixedLengthTextsMatchWithoutAccents) {
  pk::data::exec(database(), "CREATE TABLE M (ID INTEGER NOT NULL PRIMARY KEY, NM CHAR(10))");
  pk::data::exec(database(), "INSERT INTO M VALUES (1, 'SÃO JOSÉ')");
  pk::data::exec(database(), "INSERT INTO M VALUES (2, 'SP')");
  pk::data::DataSet m(database(), "M");
  pk::data::exec(database(), "CREATE VIEW V AS SELECT ID, NM, CASE WHEN ID = 1 THEN 'CANCELADO' ELSE 'SITUAÇÃO' END AS SIT FROM M");
  m.setSql("SELECT ID, NM, SIT FROM V");
  m.open();
  struct Case {
    const char* field;
    QString value;
    QList<int> expected;
  };
  const Case cases[] = {
      {"NM", "sao jose", {1}}, {"NM", "São", {1}}, {"NM", "s", {1, 2}}, {"NM", "sp", {2}},
      {"NM", "SAO JOSE DOS CAMPOS", {}}, {"NM", "spx", {}}, {"SIT", "situacao", {2}}, {"SIT", "c", {1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field + (" " + c.value.toStdString()));
    ASSERT_NO_THROW(Filtro(m, {c.field}, {c.value}, "", "", {}, {}, ktNone, false));
    QList<int> got;
    for (m.first(); !m.eof(); m.next()) got << m.value("ID").toInt();
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, c.expected);
  }
}

TEST_F(Filter, DeletedRowsFixedConditionAndWindowParameters) {
  Filtro(*ds, {"NM"}, {"jose silva"}, "", "", {}, {}, ktNone, true);
  EXPECT_EQ(ids(), (QList<int>{1, 4}));

  // The fixed condition narrows the whole search even with an OR in it.
  Filtro(*ds, {"NM"}, {""}, "", "A.VL < :MAXIMO OR A.ID = 3", {"MAXIMO"}, {35}, ktNone, false);
  EXPECT_EQ(ids(), (QList<int>{1, 2, 3}));
  EXPECT_TRUE(ds->sql().contains("(A.VL < :MAXIMO OR A.ID = 3)\r\nAND COALESCE(TF_DEL, 'N') = 'N'"));

  // No fields: the text is rewritten (conditions still start with WHERE), the data set stays closed.
  Filtro(*ds, {}, {}, "nm", "", {}, {}, ktNone, false);
  EXPECT_FALSE(ds->isOpen());
  EXPECT_TRUE(ds->sql().contains("FROM T A\r\nWHERE COALESCE(TF_DEL, 'N') = 'N'")) << ds->sql().toStdString();
}

TEST_F(Filter, KeyOrderingAndErrors) {
  for (auto& f : ds->fields()) f.flags &= ~unsigned(pk::data::InKey);  // the layer flags the table's key
  const QString before = ds->sql();
  EXPECT_THROW(
      {
        try {
          Filtro(*ds, {"NM"}, {"jose"}, "", "", {}, {}, ktFieldProviderFlag, false);
        } catch (const EDBUtilsError& e) {
          EXPECT_STREQ(e.what(), "Nenhuma chave primaria foi definida.");
          throw;
        }
      },
      EDBUtilsError);
  EXPECT_EQ(ds->sql(), before);
  EXPECT_FALSE(ds->isOpen());

  ds->field("ID")->flags |= pk::data::InKey;
  Filtro(*ds, {"NM"}, {"jose"}, "a.nm desc", "", {}, {}, ktFieldProviderFlag, false);
  EXPECT_TRUE(ds->sql().trimmed().endsWith("ORDER BY A.NM DESC, ID")) << ds->sql().toStdString();
  EXPECT_EQ(ids(), (QList<int>{1, 2}));

  // A value that is not a date leaves the data set closed with the new text.
  EXPECT_THROW(Filtro(*ds, {"DT"}, {"31/02/2024"}, "", "", {}, {}, ktNone, false), EDBUtilsError);
  EXPECT_FALSE(ds->isOpen());
  EXPECT_TRUE(ds->sql().contains("CAST(A.DT AS DATE) = :vDATA0"));
  EXPECT_THROW(Filtro(*ds, {"VL"}, {"dez"}, "", "", {}, {}, ktNone, false), EDBUtilsError);
}

TEST(DBUtils, PrefixesAndFieldNames) {
  pk::data::Field f;
  f.name = "nm_cli";
  EXPECT_EQ(GetPrefix(f), "");
  EXPECT_EQ(GetFieldName(f), "NM_CLI");
  SetPrefix(f, "C");
  EXPECT_EQ(f.prefixTag, 67);
  EXPECT_EQ(GetFieldName(f), "C.NM_CLI");
  SetPrefix(f, "CL");
  EXPECT_EQ(f.prefixTag, 0x434C);
  EXPECT_EQ(GetPrefix(f), "CL");
  SetPrefix(f, "ÇÃOS");  // four Windows-1252 bytes, the first with its high bit set
  EXPECT_EQ(GetPrefix(f), "ÇÃOS");
  try {
    SetPrefix(f, "CLIEN");
    FAIL();
  } catch (const EDBUtilsError& e) {
    EXPECT_STREQ(e.what(), "The prefix can not contain more than 4 characters.");
  }
  EXPECT_EQ(GetPrefix(f), "ÇÃOS");
  SetPrefix(f, "");
  EXPECT_EQ(f.prefixTag, 0);
}

class DBUtilsDb : public pk::db::TestDatabase {};

TEST_F(DBUtilsDb, GeneratorAndConnectionSettings) {
  EXPECT_EQ(GetGeneratorID(database(), "GEN_LOTE_NFSE", 0), 0);
  EXPECT_EQ(GetGeneratorID(database(), "GEN_LOTE_NFSE", 1), 1);
  EXPECT_EQ(GetGeneratorID(database(), "GEN_LOTE_NFSE", 0), 1);
  EXPECT_THROW(GetGeneratorID(database(), "GEN_NAO_EXISTE", 1), pk::data::DataError);

  QTemporaryDir dir;
  SaveConnection("LOCALHOST", "/dados/EMPRESA.FDB", "OPERADOR", "segredo", "CAIXA", dir.path());
  pk::dataconn::TFDConnection c("unused");
  c.Tag = 7;
  UDBUtils::LoadConnection(c, dir.path());  // qualified: the connection library has one too (ADL)
  EXPECT_EQ(c.Tag, 7);  // this loader leaves the local flag alone
  EXPECT_EQ(c.Params.host, "LOCALHOST");
  EXPECT_EQ(c.Params.database, "/dados/EMPRESA.FDB");
  EXPECT_EQ(c.Params.password, "segredo");
  EXPECT_EQ(c.Params.role, "CAIXA");
}
