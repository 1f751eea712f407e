// The global search over a real database, and the report catalogue with its system tables.
#include "pk/data/connection.h"
#include "pk/deniedfiles.h"
#include "pk/db/testdb.h"
#include "pk/ini.h"
#include "pk/testmain.h"
#include "vx/ModuleInterface.h"
#include "vx/Search.h"
#include "vx/User.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vx;

namespace {

QString hex(const QString& text) { return QString::fromLatin1(text.toLatin1().toHex().toUpper()); }

class SearchTest : public pk::db::TestDatabase {
 protected:
  void SetUp() override {
    TestDatabase::SetUp();
    QDir().mkpath(prog() + "/Packages");
    for (const char* m : {"ordmod", "searchmod"})
      QFile::link(QStringLiteral(REG_TEST_PROGRAM "/Packages/%1.so").arg(m), prog() + "/Packages/" + m + ".so");
    for (const char* sql : {
             "CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, CODE CHAR(5), NM VARCHAR(60), DOC VARCHAR(20), "
             "VAL DECIMAL(18,2), DT TIMESTAMP, EMP INTEGER)",
         })
      pk::data::exec(database(), sql);
    rows({{1, "A1", "João & Cia", "111", 10.5, "2024-02-05 10:11:12", 1},
          {2, "B2", "MARIA CONCEIÇÃO", "123", 123, "2024-03-01 00:00:00", 1},
          {3, "C3", "Pedro 123", "999", 7, "2023-12-31 23:59:59", 1},
          {1234, "D4", "Outro", "000", 0, "2024-02-06 08:00:00", 1},
          {5, "E5", "Joana", "555", 1, "2024-02-05 00:00:00", 2}});
  }
  void TearDown() override {
    reg.reset();
    TestDatabase::TearDown();
  }
  QString prog() const { return folder() + "/prog"; }
  void rows(const std::vector<std::tuple<int, QString, QString, QString, double, QString, int>>& list) {
    for (const auto& [id, code, nm, doc, val, dt, emp] : list)
      pk::data::exec(database(), "INSERT INTO T VALUES (?, ?, ?, ?, ?, ?, ?)",
                     {id, code, nm, doc, val, QDateTime::fromString(dt, "yyyy-MM-dd hh:mm:ss"), emp});
  }
  void definition(const QString& sql, const QString& properties, const QString& extra = {}) {
    QFile f(prog() + "/Packages/searchmod.sqm");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(("[DATASETS]\r\nCount=2\r\n[DATASET001]\r\nExecuted=1\r\nName=Dados\r\nSQL=" + hex(sql) +
             "\r\n[DATASET002]\r\nExecuted=0\r\nName=Nunca\r\nSQL=" + hex("SELECT X FROM NADA") + "\r\n" + extra +
             "[Properties]\r\n" + properties)
                .toUtf8());
  }
  // The registry of a program with the test modules, the database and a super user.
  void start() {
    reg = std::make_unique<TModuleInterface>(prog());
    reg->SetSubSystemName("OS");
    reg->RegisterModule("ordmod");  // the main module
    reg->RegisterModule("searchmod");
    reg->SetDBConnection(database());
    auto user = std::make_unique<TUser>(reg.get());
    user->SetSuperUser(true);
    reg->SetUser(std::move(user));
    reg->AddParam("CodEmpresa", QMetaType::Int, 1);
    reg->OnEndSearch = [this](int id) { ended << id; };
  }
  // Searches and waits for the end; the results' texts.
  QStringList search(const QString& text) {
    ended.clear();
    reg->Search(text);
    waitEnd(reg->SearchID());
    QStringList out;
    for (int i = 0; i < reg->CountSearchResults(); ++i) out << reg->SearchResult(i)->TextFound;
    return out;
  }
  void waitEnd(int id) {
    QElapsedTimer t;
    t.start();
    while (!ended.contains(id) && t.elapsed() < 20000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_TRUE(ended.contains(id)) << "search " << id << " did not end";
  }
  std::unique_ptr<TModuleInterface> reg;
  QList<int> ended;
};

const char* kProps =
    "Dados.ID.PrimaryKey=1\r\nDados.ID.Show=1\r\nDados.ID.DisplayLabel=Código\r\nDados.ID.Parcial=1\r\n"
    "Dados.NM.Show=1\r\nDados.NM.Parcial=1\r\nDados.NM.DisplayLabel=Nome\r\n"
    "Dados.CODE.PrimaryKey=1\r\nDados.CODE.DisplayLabel=Sigla\r\n"
    "Dados.DOC.EditMask=9.99;0;_\r\nDados.DOC.DisplayLabel=Documento\r\n"
    "Dados.VAL.DisplayFormat=,0.00\r\nDados.VAL.DisplayLabel=Valor\r\nDados.DT.DisplayLabel=Data\r\n"
    "Nunca.X.Show=1\r\n";

}  // namespace

TEST(SearchText, FoldingKindsValueTextsAndMasks) {
  using namespace vx::search;
  EXPECT_EQ(PrepareText("João & Conceição ÁÉÍÓÚàèìòù ãõâêîôû çü ñ"), "JOAO E CONCEICAO AEIOUAEIOU AOAEIOU CU ñ");
  EXPECT_EQ(PrepareText("  ab "), "  AB ");  // not trimmed
  struct Case {
    const char* text;
    TTextKind::Kind kind;
  } cases[] = {{"123", TTextKind::Number}, {"-1,5", TTextKind::Number}, {"1.234", TTextKind::Text},
               {"05/02/2024", TTextKind::Date}, {"5/2", TTextKind::Date}, {"31/02/2024", TTextKind::Text},
               {"05/02/2024 10:11", TTextKind::Date}, {"JOAO", TTextKind::Text}};
  for (const Case& c : cases) EXPECT_EQ(ClassifyText(c.text).kind, c.kind) << c.text;
  EXPECT_EQ(ClassifyText("05/02/24").date, QDate(2024, 2, 5));
  EXPECT_EQ(ClassifyText("1,5").number, 1.5);

  EXPECT_EQ(ValueText(123.5), "123,5");
  EXPECT_EQ(ValueText(100.0), "100");
  EXPECT_EQ(ValueText(1e20), "1E20");
  EXPECT_EQ(ValueText(QDateTime(QDate(2024, 2, 5), QTime(0, 0))), "05/02/2024");
  EXPECT_EQ(ValueText(QDateTime(QDate(2024, 2, 5), QTime(10, 11, 12))), "05/02/2024 10:11:12");
  EXPECT_EQ(FormatMaskText("999.999.999-99;0;_", "12345678901"), "123.456.789-01");
  EXPECT_EQ(FormatMaskText("999.999.999-99;0;_", "123"), "123.___.___-__");
  EXPECT_EQ(FormatMaskText("999.999.999-99;1;_", "123.456"), "123.456");

  TSearchResult r;
  EXPECT_EQ(r.GetKeyFields(), "");
  r.KeyFields = {"ID", "CODE"};
  EXPECT_EQ(r.GetKeyFields(), "ID|;|CODE");
}

TEST_F(SearchTest, DefinitionIsReadFromItsFile) {
  // The statement in two pieces, a line for a data set that is not loaded, an unknown property.
  const QString sql = "SELECT ID, NM FROM T";
  definition("", "Dados.ID.Show=1\r\nDados.ID.Width=8\r\nDados.ID.Align=2\r\nDados.ID.Foo=1\r\nNunca.X.Show=1\r\n",
             "");
  QFile f(prog() + "/Packages/searchmod.sqm");
  ASSERT_TRUE(f.open(QIODevice::ReadWrite));
  QString text = QString::fromUtf8(f.readAll());
  text.replace("SQL=\r\n", "SQL=" + hex(sql.left(7)) + "\r\nSQL1=" + hex(sql.mid(7)) + "\r\n");
  f.resize(0);
  f.write(text.toUtf8());
  f.close();
  start();
  TSearchInstance* s = reg->ModuleByName("searchmod")->SearchInstance();
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(s->CountQueries(), 1);  // only executed data sets
  EXPECT_EQ(s->GetQuery(0)->SQL(), sql);
  EXPECT_EQ(s->QueryByName("DADOS"), s->GetQuery(0));
  TSearchField* id = s->GetQuery(0)->FieldByName("id");
  ASSERT_NE(id, nullptr);
  EXPECT_TRUE(id->Show);
  EXPECT_EQ(id->Width, 8);
  EXPECT_EQ(id->Align, 2);
  EXPECT_EQ(reg->ModuleByName("ordmod")->SearchInstance(), nullptr);
}

// A definition that is there and cannot be read stops the module's registration naming it and why; it
// is not taken for an empty one (the module would be searched with nothing, silently).
TEST_F(SearchTest, ADefinitionThatCannotBeReadIsRefusedNamingIt) {
  definition("SELECT ID, NM FROM T", kProps);
  const QString sqm = prog() + "/Packages/searchmod.sqm";
  ASSERT_TRUE(QFile::setPermissions(sqm, QFileDevice::Permissions()));
  QString error;
  {
    pk::testmain::NoFileOverride asUser;
    try {
      start();
    } catch (const std::exception& e) {
      error = QString::fromUtf8(e.what());
    }
  }
  QFile::setPermissions(sqm, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  EXPECT_EQ(error, QStringLiteral("O arquivo de pesquisa \"%1\" não pôde ser lido (sem permissão de acesso).").arg(sqm));
}

// A definition is read whole or refused naming it: past its bound (a sparse stretch: no disk taken), or
// with a section it reads named twice (only the first would be read, the other's lines dropped unsaid).
TEST(SearchDefinition, IsReadWholeOrRefusedNamingIt) {
  QTemporaryDir dir;
  const QString sqm = dir.filePath("mod.sqm");
  const QByteArray head = "[DATASETS]\r\nCount=1\r\n[DATASET001]\r\nExecuted=1\r\nName=Dados\r\nSQL=" +
                          hex("SELECT ID FROM T").toLatin1() + "\r\n";
  const QByteArray props = "[Properties]\r\nDados.ID.Show=1\r\n";
  const QString damaged = "O arquivo de pesquisa \"" + sqm + "\" está danificado: ";
  const struct {
    QByteArray text;
    QString error;
  } cases[] = {
      {head + props + "[DATASETS]\r\nCount=2\r\n", damaged + "a seção [DATASETS] aparece mais de uma vez."},
      {head + props + "[properties]\r\nDados.ID.Width=8\r\n", damaged + "a seção [Properties] aparece mais de uma vez."},
      {head + "[DATASET001]\r\nSQL1=" + hex(" WHERE ID = 1").toLatin1() + "\r\n" + props,
       damaged + "a seção [DATASET001] aparece mais de uma vez."},
      // A piece's line no key and value, or a key no join names: joined without it, the search runs cut.
      {head + "SQL1 " + hex(" WHERE ID = 1").toLatin1() + "\r\n" + props,
       "O arquivo \"" + sqm + "\" está danificado: a linha 7 da seção [DATASET001] (\"SQL1 " + hex(" WHERE ID = 1") +
           "\") não é um valor no formato chave=valor."},
      {head + "SQL1\xC2\xA0=" + hex(" WHERE ID = 1").toLatin1() + "\r\n" + props,
       "O arquivo \"" + sqm + "\" está danificado: o valor SQL1<U+00A0> da seção [DATASET001] fica fora do texto, que "
       "termina no valor SQL."},
      {head + props, "(no error)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    QFile f(sqm);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(c.text);
    f.close();
    TSearchInstance s(nullptr);
    EXPECT_EQ(QString::fromStdString(pk::testmain::errorOf([&] { s.LoadFromFile(sqm); })), c.error);
  }
  {
    QFile f(sqm);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(head);
    ASSERT_TRUE(f.seek(qint64(64) << 20));
    f.write("\r\n" + props);
  }
  TSearchInstance s(nullptr);
  EXPECT_EQ(QString::fromStdString(pk::testmain::errorOf([&] { s.LoadFromFile(sqm); })),
            "O arquivo de pesquisa \"" + sqm + "\" não pôde ser lido por inteiro (uma linha passa de 64 KiB ou o arquivo "
            "passa de 64 MiB).");
}

TEST_F(SearchTest, RecordsAreFoundByTheMatchingRules) {
  definition("SELECT ID, NM, CODE, DOC, VAL, DT FROM T WHERE EMP = :CODEMPRESA ORDER BY ID", kProps);
  start();
  struct Case {
    const char* text;
    QStringList found;
  } cases[] = {
      {"joao", {"1 - João & Cia"}},                 // case and accents
      {"conceição", {"2 - MARIA CONCEIÇÃO"}},
      {"E CIA", {"1 - João & Cia"}},                // "&" is the letter E
      {"123", {"2 - MARIA CONCEIÇÃO", "3 - Pedro 123"}},  // DOC equals 123, NM contains it; never ID 1234
      {"12", {"3 - Pedro 123"}},                    // the partial ID 1234 is compared as a number: no
      {"05/02/2024", {"1 - João & Cia"}},           // that day at any time; EMP 2 is not this company's
      {"01/03/2024", {"2 - MARIA CONCEIÇÃO"}},
      {"B", {}},                                    // CODE is compared whole
      {"b2", {"2 - MARIA CONCEIÇÃO"}},
      {"10,5", {"1 - João & Cia"}},
      {"xyz", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(search(c.text), c.found) << c.text;

  // "123": the first matching field decides (NM is tested before DOC for row 3, DOC for row 2).
  search("123");
  ASSERT_EQ(reg->CountSearchResults(), 2);
  const TSearchResult* two = reg->SearchResult(0);
  EXPECT_EQ(two->ResultType, rtRecord);
  EXPECT_EQ(two->FieldName, "Documento");
  EXPECT_EQ(two->FieldValue, "1.23");  // through its edit mask
  EXPECT_EQ(two->GetKeyFields(), "ID|;|CODE");
  EXPECT_EQ(two->GetKeyValues(), "2|;|B2");
  EXPECT_EQ(reg->SearchResult(1)->FieldName, "Nome");
  ASSERT_EQ(reg->CountSearchResultGroups(), 1);
  EXPECT_EQ(reg->SearchResultGroups(0)->Count, 2);
  EXPECT_EQ(two->Group, reg->SearchResultGroups(0));
  EXPECT_EQ(reg->SearchTerms(), "123");

  search("10,5");
  ASSERT_EQ(reg->CountSearchResults(), 1);
  EXPECT_EQ(reg->SearchResult(0)->FieldValue, "10,50");  // display format
}

TEST_F(SearchTest, StatementsThatCannotBeNarrowedAreReadWhole) {
  // Two columns of one name cannot be a derived table: the rows are read and checked here.
  definition("SELECT T.ID, T.NM, U.NM FROM T JOIN T U ON U.ID = T.ID ORDER BY T.ID", kProps);
  start();
  EXPECT_EQ(search("pedro"), QStringList({"3 - Pedro 123"}));
}

TEST_F(SearchTest, TheStatementsOrderIsKept) {
  // The order is moved out of the narrowed statement when it names result columns; kept inside otherwise.
  const QStringList down = {"3 - Pedro 123", "2 - MARIA CONCEIÇÃO"};
  for (const char* order : {"ORDER BY ID DESC", "ORDER BY 1 DESC", "ORDER BY T.ID DESC", "ORDER BY NM DESC",
                            "ORDER BY UPPER(NM) DESC NULLS LAST", "ORDER BY ID + 0 DESC", "ORDER BY ID DESC ROWS 5"}) {
    definition(QStringLiteral("SELECT ID, NM, DOC FROM T %1").arg(order), kProps);
    start();
    EXPECT_EQ(search("123"), down) << order;
    reg.reset();
  }
}

TEST_F(SearchTest, ModulesStaleSearchesAndTheWorkersOwnConnection) {
  definition("SELECT ID, NM FROM T ORDER BY ID", kProps);
  start();
  int started = 0;
  reg->OnStartSearch = [&](int) { ++started; };
  reg->Search("   ");
  EXPECT_EQ(started, 0);
  EXPECT_EQ(reg->SearchID(), 0);

  // Module results: descriptions ("Módulo de teste"); the main module (the first) never is one.
  EXPECT_EQ(search("MODULO DE"), QStringList({"Módulo de teste"}));
  EXPECT_EQ(reg->SearchResult(0)->ResultType, rtModule);
  EXPECT_EQ(reg->SearchResult(0)->ModuleInstance, reg->ModuleByName("searchmod"));
  EXPECT_EQ(reg->SearchResultGroups(0)->ModuleInstance, nullptr);

  // Two quick searches: only the second's results and end arrive.
  reg->Search("jo");
  const int first = reg->SearchID();
  reg->Search("pedro");
  waitEnd(reg->SearchID());
  EXPECT_FALSE(ended.contains(first));
  for (int i = 0; i < reg->CountSearchResults(); ++i) EXPECT_EQ(reg->SearchResult(i)->SearchID, reg->SearchID());
  EXPECT_EQ(reg->CountSearchResults(), 1);

  // The worker reads through its own connection: a row the main connection has not committed is
  // not there for it.
  QSqlDatabase db = database();
  ASSERT_TRUE(db.transaction());
  QSqlQuery ins(db);
  ASSERT_TRUE(ins.exec("INSERT INTO T (ID, NM) VALUES (77, 'Invisivel')")) << ins.lastError().text().toStdString();
  EXPECT_EQ(search("invisivel"), QStringList());
  ASSERT_TRUE(db.commit());
  EXPECT_EQ(search("invisivel"), QStringList({"77 - Invisivel"}));

  reg->ClearSearch();
  EXPECT_EQ(reg->CountSearchResults(), 0);
  EXPECT_EQ(reg->SearchTerms(), "");
}

// The modules' statements run side by side: one held up by a locked row does not hold back the
// other module's group, and the groups and their results still come in the modules' order.
TEST_F(SearchTest, ASlowModuleDoesNotHoldTheOthersBack) {
  QFile::link(QStringLiteral(REG_TEST_PROGRAM "/Packages/searchmod2.so"), prog() + "/Packages/searchmod2.so");
  definition("SELECT ID, NM FROM T WHERE ID < 100 WITH LOCK", kProps);  // waits for a locked row
  {
    QFile f(prog() + "/Packages/searchmod2.sqm");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(("[DATASETS]\r\nCount=1\r\n[DATASET001]\r\nExecuted=1\r\nName=Outros\r\nSQL=" +
             hex("SELECT ID, NM FROM T ORDER BY ID") +
             "\r\n[Properties]\r\nOutros.ID.PrimaryKey=1\r\nOutros.ID.Show=1\r\nOutros.NM.Show=1\r\n"
             "Outros.NM.Parcial=1\r\n")
                .toUtf8());
  }
  start();
  reg->RegisterModule("searchmod2");
  QList<TModuleInstance*> found;
  reg->OnSearchFindResult = [&](TSearchResult* r) { found << r->ModuleInstance; };

  QSqlDatabase db = database();
  ASSERT_TRUE(db.transaction());
  QSqlQuery lock(db);
  ASSERT_TRUE(lock.exec("UPDATE T SET NM = NM WHERE ID = 1")) << lock.lastError().text().toStdString();
  ended.clear();
  reg->Search("jo");
  QElapsedTimer t;
  t.start();
  while (found.isEmpty() && t.elapsed() < 20000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  ASSERT_FALSE(found.isEmpty()) << "the free module's results did not come while the other waited";
  EXPECT_EQ(found.first(), reg->ModuleByName("searchmod2"));
  EXPECT_TRUE(ended.isEmpty());
  db.rollback();
  waitEnd(reg->SearchID());

  ASSERT_EQ(reg->CountSearchResultGroups(), 2);
  EXPECT_EQ(reg->SearchResultGroups(0)->ModuleInstance, reg->ModuleByName("searchmod"));
  EXPECT_EQ(reg->SearchResultGroups(1)->ModuleInstance, reg->ModuleByName("searchmod2"));
  QStringList texts;
  for (int i = 0; i < reg->CountSearchResults(); ++i) {
    EXPECT_EQ(reg->SearchResult(i)->Id, i);
    const bool first = reg->SearchResult(i)->ModuleInstance == reg->ModuleByName("searchmod");
    texts << (first ? "searchmod: " : "searchmod2: ") + reg->SearchResult(i)->TextFound;
  }
  EXPECT_EQ(texts, QStringList({"searchmod: 1 - João & Cia", "searchmod: 5 - Joana", "searchmod2: 1 - João & Cia",
                                "searchmod2: 5 - Joana"}));
}

TEST_F(SearchTest, CatalogueAndSystemTables) {
  definition("SELECT ID FROM T", "");
  QDir().mkpath(prog() + "/Reports");
  auto report = [&](const QString& file, const QString& info) {
    QFile f(prog() + "/Reports/" + file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(("[INFORMACOES]\r\n" + info).toUtf8());
  };
  report("vendas.zqd", "Tipo=F\r\nNomeRel=vendas\r\nDescricaoRel=Vendas d'Ávila\r\nArvoreRel=\\Vendas\\\\Mensais\\\r\n"
                       "Data=01/02/2024 08:00:00\r\n");
  report("caixa.ZQD", "NomeRel=caixa\r\nDescricaoRel=Caixa'); DELETE FROM T; --\r\n");
  QDir().mkpath(prog() + "/Reports/pasta.zqd");  // a folder is no report
  pk::data::exec(database(), "INSERT INTO SYS_PARAMS (CD_VRS) VALUES (7)");

  start();
  reg->User()->FavoritesReports << prog() + "/Reports/vendas.zqd";
  reg->GetReports();
  ASSERT_EQ(reg->Reports.size(), 2u);
  const TReportRec& caixa = reg->Reports[0];
  const TReportRec& vendas = reg->Reports[1];
  EXPECT_EQ(caixa.RepType, "R");
  EXPECT_EQ(caixa.DateMod.date(), QDate::currentDate());
  EXPECT_EQ(caixa.CommandFile, "caixa.ZQD");
  EXPECT_EQ(vendas.Tree, "Vendas\\Mensais");
  EXPECT_TRUE(vendas.Favorite);
  EXPECT_FALSE(caixa.Favorite);
  EXPECT_TRUE(vendas.Visible);

  QSqlQuery q(database());
  ASSERT_TRUE(q.exec("SELECT NM_SYS, NM_REP, DS_REP, TP_REP, TX_TRE, CD_VRS FROM SYS_REPORTS ORDER BY NM_REP"));
  ASSERT_TRUE(q.next());
  EXPECT_EQ(q.value(2).toString(), "Caixa'); DELETE FROM T; --");  // a value, not SQL
  ASSERT_TRUE(q.next());
  EXPECT_EQ(q.value(0).toString(), "OS");
  EXPECT_EQ(q.value(2).toString(), "Vendas d'Ávila");
  EXPECT_EQ(q.value(4).toString(), "Vendas\\Mensais");
  EXPECT_EQ(q.value(5).toInt(), 7);
  ASSERT_TRUE(q.exec("SELECT COUNT(*) FROM T") && q.next());
  EXPECT_EQ(q.value(0).toInt(), 5);
  ASSERT_TRUE(q.exec("SELECT NM_MOD, DS_CAT, TX_DIR, CD_VRS, CD_MOD FROM SYS_MODULES WHERE NM_SYS = 'OS' ORDER BY CD_MOD"));
  ASSERT_TRUE(q.next());  // both test modules have a category
  EXPECT_EQ(q.value(0).toString(), "ordmod");
  EXPECT_EQ(q.value(2).toString(), "Read\r\nNew\r\nTerceirizar Serviços");
  EXPECT_EQ(q.value(3).toInt(), 7);
  EXPECT_EQ(q.value(4).toInt(), 0);

  // The next login of the same version writes nothing.
  pk::data::exec(database(), "UPDATE SYS_REPORTS SET DS_REP = 'mudado'");
  pk::data::exec(database(), "UPDATE SYS_MODULES SET DS_MOD = 'mudado'");
  reg.reset();
  start();
  reg->GetReports();
  ASSERT_TRUE(q.exec("SELECT COUNT(*) FROM SYS_REPORTS WHERE DS_REP = 'mudado'") && q.next());
  EXPECT_EQ(q.value(0).toInt(), 2);
  ASSERT_TRUE(q.exec("SELECT COUNT(*) FROM SYS_MODULES WHERE DS_MOD = 'mudado'") && q.next());
  EXPECT_EQ(q.value(0).toInt(), 2);
  // A new version rewrites both.
  pk::data::exec(database(), "UPDATE SYS_PARAMS SET CD_VRS = 8");
  reg.reset();
  start();
  reg->GetReports();
  ASSERT_TRUE(q.exec("SELECT COUNT(*) FROM SYS_REPORTS WHERE DS_REP = 'mudado' OR CD_VRS <> 8") && q.next());
  EXPECT_EQ(q.value(0).toInt(), 0);

  // Visibility: an ordinary user sees the reports named in VisibleReports only.
  reg->User()->SetSuperUser(false);
  reg->GetReports();
  EXPECT_FALSE(reg->Reports[0].Visible);
  reg->User()->VisibleReports << "VENDAS";
  reg->GetReports();
  EXPECT_FALSE(reg->Reports[0].Visible);
  EXPECT_TRUE(reg->Reports[1].Visible);
  EXPECT_TRUE(reg->GetReportVisible("vendas"));
}

// CPF/CNPJ, telephones and CEP are shown with their masks, as everywhere else.
TEST_F(SearchTest, DocumentsPhonesAndPostalCodesAreShownMasked) {
  pk::data::exec(database(), "CREATE TABLE C (ID INTEGER NOT NULL PRIMARY KEY, NM VARCHAR(60), NR_CPF VARCHAR(18), "
                             "NR_TEL VARCHAR(14), NR_CEP VARCHAR(9))");
  pk::data::exec(database(), "INSERT INTO C VALUES (1, 'ANA PAULA', '52998224725', '41988887777', '80010000')");
  pk::data::exec(database(), "INSERT INTO C VALUES (2, 'BOA VISTA LTDA', '11444777000161', '4132325555', '81020000')");
  definition("SELECT ID, NM, NR_CPF, NR_TEL, NR_CEP FROM C ORDER BY ID",
             "Dados.ID.PrimaryKey=1\r\nDados.ID.Show=1\r\nDados.NM.Show=1\r\nDados.NM.Parcial=1\r\n"
             "Dados.NR_CPF.Show=1\r\nDados.NR_CPF.Parcial=1\r\nDados.NR_TEL.Show=1\r\nDados.NR_CEP.Show=1\r\n");
  start();
  EXPECT_EQ(search("ana"), QStringList({"1 - ANA PAULA - 529.982.247-25 - (41)98888-7777 - 80010-000"}));
  EXPECT_EQ(search("boa vista"),
            QStringList({"2 - BOA VISTA LTDA - 11.444.777/0001-61 - (41)3232-5555 - 81020-000"}));
  search("11444777");
  ASSERT_EQ(reg->CountSearchResults(), 1);
  EXPECT_EQ(reg->SearchResult(0)->FieldValue, "11.444.777/0001-61");
}

// A number typed as it is shown, with its mask, finds what its digits find; the full number where
// the column is compared whole, a piece where it is compared in part.
TEST_F(SearchTest, NumbersTypedWithTheirMaskFindTheirRows) {
  pk::data::exec(database(), "CREATE TABLE C (ID INTEGER NOT NULL PRIMARY KEY, NM VARCHAR(60), NR_CPF VARCHAR(18), "
                             "NR_TEL VARCHAR(14), NR_CEP VARCHAR(9), DOC VARCHAR(10))");
  pk::data::exec(database(), "INSERT INTO C VALUES (1, 'ANA PAULA', '52998224725', '41988887777', '80010000', '123')");
  pk::data::exec(database(), "INSERT INTO C VALUES (2, 'OFICINA 27.186', '27186548000124', '1932345678', '81020000', NULL)");
  definition("SELECT ID, NM, NR_CPF, NR_TEL, NR_CEP, DOC FROM C ORDER BY ID",
             "Dados.ID.PrimaryKey=1\r\nDados.ID.Show=1\r\nDados.NM.Show=1\r\nDados.NM.Parcial=1\r\n"
             "Dados.NR_CPF.Parcial=1\r\nDados.NR_TEL.DisplayLabel=Telefone\r\nDados.NR_CEP.DisplayLabel=CEP\r\n"
             "Dados.DOC.EditMask=9.99;0;_\r\n");
  start();
  struct Case {
    const char* typed;
    QStringList found;
  };
  const Case cases[] = {
      {"529.982.247-25", {"1 - ANA PAULA"}},
      {"27.186.548/0001-24", {"2 - OFICINA 27.186"}},
      {"(41)98888-7777", {"1 - ANA PAULA"}},
      {"(19) 3234-5678", {"2 - OFICINA 27.186"}},
      {"81020-000", {"2 - OFICINA 27.186"}},
      {"1.23", {"1 - ANA PAULA"}},               // an edit mask of the definition
      {"982.247", {"1 - ANA PAULA"}},            // part of a CPF compared in part
      {"98888-7777", {}},                        // part of a telephone compared whole
      {"27.186", {"2 - OFICINA 27.186"}},        // the name holds it as typed; the CNPJ has it too
      {"529.982.247-26", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(search(c.typed), c.found) << c.typed;
  search("(41)98888-7777");
  ASSERT_EQ(reg->CountSearchResults(), 1);
  EXPECT_EQ(reg->SearchResult(0)->FieldName, "Telefone");
  EXPECT_EQ(reg->SearchResult(0)->FieldValue, "(41)98888-7777");
}
