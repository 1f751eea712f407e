// The list window's print command: the hand-over files for the grid printer, and the whole road
// from the "Imprimir" button over the demo clients to the grid printer's PDF.
#include "fixture.h"

#include "shared/UViz_Master.h"
#include "vx/PkDataSet.h"

#include "pdftext.h"
#include "pk/dataconn/connutils.h"
#include "pk/db/testdb.h"
#include "pk/ini.h"

#include <QElapsedTimer>
#include <QFontMetrics>
#include <QRegularExpression>
#include <QTest>
#include <QThread>

using namespace shared;

namespace {

class TFrmViz_ClientesDemo : public TFrmViz_Master {
  Q_OBJECT
 public:
  TFrmViz_ClientesDemo(vx::TModuleInstance* m, QSqlDatabase db, const QString& where)
      : TFrmViz_Master(nullptr, m, {}, vtList, ktNone),
        ds(db, "CLIENTES", "SELECT CD_CLI, NM_CLI, NR_CPF, DT_CAD, NR_TEL, VL_LIM FROM CLIENTES " + where + " ORDER BY CD_CLI") {
    ds.Open();
    ds.FieldRef(ds.FieldByName("VL_LIM")).SetMoney(pk::data::MoneyKind::Value);
    SetMainDS(&ds);
    DBGrd->AddColumn("CD_CLI", "Código", 60);
    DBGrd->AddColumn("NM_CLI", "Nome", 2000);
    DBGrd->AddColumn("NR_CPF", "CPF/CNPJ", 0);
    DBGrd->AddColumn("DT_CAD", "Cadastro", 90);
    DBGrd->AddColumn("NR_TEL", "Telefone", 110);
    DBGrd->AddColumn("VL_LIM", "Limite", 80);
    setWindowTitle("Cadastro de Clientes");
  }
  vx::TPkDataSet ds;
};

class PrintGridTest : public pk::db::TestDatabase {
 protected:
  PrintGridTest() : pk::db::TestDatabase(true) {}
  void SetUp() override {
    pk::db::TestDatabase::SetUp();
    pk::data::exec(database(), "ALTER TABLE CLIENTES ADD VL_LIM DECIMAL(18,2)");
    pk::data::exec(database(), "UPDATE CLIENTES SET VL_LIM = CD_CLI * 1000.5");
    env = std::make_unique<RegistryEnv>();
    auto company = std::make_unique<vx::TCompany>();
    company->Id = 1;
    env->registry->SetCompany(std::move(company));
  }
  void TearDown() override {
    env.reset();
    pk::db::TestDatabase::TearDown();
  }
  TFrmViz_ClientesDemo* Open(const QString& where = {}) {
    auto* w = CreateForm<TFrmViz_ClientesDemo>(env->module, database(), where);
    if (w) {
      w->DBGrd->Column(2).Visible = false;
      w->DBGrd->Column(2).Width = 0;
      w->DBGrd->ColumnsChanged();
    }
    return w;
  }
  QString dir() const { return env->folder.path(); }
  std::unique_ptr<RegistryEnv> env;
};

}  // namespace

TEST_F(PrintGridTest, HandOverFilesDescribeEveryColumnAndAnEmptyListPrintsNothing) {
  auto* list = Open();
  ASSERT_TRUE(list) << env->lastText().toStdString();
  list->SetModelPrint(1);  // "Paisagem"
  const TGridPrintOut out = list->GridPrintOut();
  EXPECT_EQ(out.Folder, dir());
  EXPECT_EQ(out.Company, 1);
  out.WriteLayout(dir() + "/repvwi.dat");

  const pk::IniFile ini((dir() + "/repvwi.dat").toStdString());
  EXPECT_EQ(ini.readString("INFORMATION", "Name"), "Cadastro de Clientes");
  EXPECT_EQ(ini.readInteger("INFORMATION", "Model", -1), 1);
  EXPECT_EQ(ini.readInteger("INFORMATION", "Count"), 6);  // the hidden column counts
  struct Expect {
    const char* field;
    const char* label;
    bool format;  // DisplayFormat, else DisplayWidth
    bool visible;
  };
  const Expect want[] = {{"CD_CLI", "Código", true, true},    {"NM_CLI", "Nome", false, true},
                         {"NR_CPF", "CPF/CNPJ", false, false}, {"DT_CAD", "Cadastro", true, true},
                         {"NR_TEL", "Telefone", false, true},  {"VL_LIM", "Limite", true, true}};
  for (int i = 0; i < 6; ++i) {
    const std::string sec = QStringLiteral("FIELD_%1").arg(i, 2, 10, QLatin1Char('0')).toStdString();
    EXPECT_EQ(ini.readString(sec, "FieldName"), want[i].field) << sec;
    EXPECT_EQ(QString::fromStdString(ini.readString(sec, "DisplayLabel")), QString::fromUtf8(want[i].label)) << sec;
    EXPECT_EQ(ini.valueExists(sec, "DisplayFormat"), want[i].format) << sec;
    EXPECT_EQ(ini.valueExists(sec, "DisplayWidth"), !want[i].format) << sec;
    EXPECT_FALSE(ini.valueExists(sec, "EditMask")) << sec;  // no field here has a mask
    EXPECT_EQ(ini.readBool(sec, "Visible", !want[i].visible), want[i].visible) << sec;
  }
  EXPECT_EQ(ini.readString("FIELD_05", "DisplayFormat"), ",0.00");  // the money format of the window
  EXPECT_EQ(ini.readInteger("FIELD_01", "DisplayWidth"), 50);       // a very wide column
  EXPECT_EQ(ini.readInteger("FIELD_02", "DisplayWidth"), 1);        // a column 0 pixels wide
  const int tel = int(ini.readInteger("FIELD_04", "DisplayWidth"));
  const QFontMetrics fm(list->DBGrd->font());
  EXPECT_LE(fm.horizontalAdvance(QString(tel - 1, u'A')), 110);
  EXPECT_GT(fm.horizontalAdvance(QString(tel, u'A')), 110);

  // The data file is the list's data set in the layer's storage.
  pk::data::DataSet back;
  back.loadFromBytes(out.Data);
  EXPECT_EQ(back.fetchedCount(), 3);
  EXPECT_EQ(back.fieldCount(), 6);
  EXPECT_EQ(back.valueAt(1, 1).toString(), "COMÉRCIO BOA VISTA LTDA");

  // An empty list prints nothing.
  auto* empty = Open("WHERE CD_CLI < 0");
  ASSERT_TRUE(empty);
  empty->RunCommand([empty] { empty->BtnImprimirClick(); });
  EXPECT_EQ(env->lastText(), "Não existe nenhum registro a ser impresso.");
  EXPECT_EQ(env->boxes.last().caption, "Informação");
  EXPECT_FALSE(QFile::exists(dir() + "/repvw.dat"));
}

// A column the list shows through words of its own prints those words, not the stored codes.
TEST_F(PrintGridTest, ColumnsShownAsWordsAreHandedOverAsWords) {
  auto* list = Open();
  ASSERT_TRUE(list);
  auto& fields = list->ds.DataSet().fields();
  fields[0].onGetText = [](const pk::data::DataSet&, const pk::data::Field&, const QVariant& v, bool) {
    return QStringLiteral("CLIENTE %1").arg(v.toInt());
  };
  const TGridPrintOut out = list->GridPrintOut();
  pk::data::DataSet back;
  back.loadFromBytes(out.Data);
  ASSERT_EQ(back.fetchedCount(), 3);
  EXPECT_EQ(back.fields()[0].type, QMetaType::QString);
  EXPECT_EQ(back.valueAt(2, 0).toString(), "CLIENTE 3");
  EXPECT_EQ(back.valueAt(2, 1).toString(), QStringLiteral("JOSÉ CARLOS PEREIRA"));  // the others as stored
  EXPECT_EQ(back.valueAt(2, 3).toDate(), QDate(2024, 3, 5));
  EXPECT_FALSE(out.Columns[0].HasDisplayFormat);  // printed by its column's width, as text
  EXPECT_TRUE(out.Columns[3].HasDisplayFormat);
}

namespace {

// The program folder of a print-out: the grid printer with its templates and the connection settings.
void PrintingFolder(const QString& dir, const pk::data::ConnectionParams& p) {
  ASSERT_TRUE(QFile::copy(QStringLiteral(PK_DIST_DIR "/sheetgen"), dir + "/sheetgen"));
  QDir().mkpath(dir + "/Reports");
  for (const char* t : {"sheetgen_ret.fr3", "sheetgen_pai.fr3"})
    ASSERT_TRUE(QFile::copy(QStringLiteral(PK_DIST_DIR "/Reports/") + t, dir + "/Reports/" + t));
  pk::dataconn::saveConnection(dir, p.host, p.database, p.user, p.password, {});
}

// The grid printer's PDF, once it is written whole (the printer runs on its own); empty after 90 s.
QString PrintedPdf(const QString& dir) {
  QString pdf;
  QElapsedTimer clock;
  clock.start();
  while (pdf.isEmpty() && clock.elapsed() < 90000) {
    const QStringList found = QDir(dir + "/ReportPreview").entryList({"*.pdf"});
    if (!found.isEmpty()) pdf = dir + "/ReportPreview/" + found.first();
    else QThread::msleep(100);
  }
  auto whole = [&pdf] {
    QFile f(pdf);
    return f.open(QIODevice::ReadOnly) && f.readAll().trimmed().endsWith("%%EOF");
  };
  while (!pdf.isEmpty() && !whole() && clock.elapsed() < 90000) QThread::msleep(100);
  return !pdf.isEmpty() && whole() ? pdf : QString();
}

}  // namespace

// A list that has shown only its first rows (one fetch) prints every row its query gives, and its
// total is theirs: with words of its own in a column or without, the hand-over holds them all, and
// the grid printer's PDF lists each client once with "Total de registros: 143".
TEST_F(PrintGridTest, AListPrintsEveryRowOfItsQueryNotOnlyThoseShown) {
  for (int k = 4; k <= 143; ++k)
    pk::data::exec(database(),
                   "INSERT INTO CLIENTES (CD_CLI, NM_CLI, DT_CAD, TF_DEL, VL_LIM) VALUES (?, ?, DATE '2024-04-01', 'N', ?)",
                   {k, QStringLiteral("CLIENTE NUMERO %1").arg(k, 4, 10, QLatin1Char('0')), k});
  auto* list = Open();
  ASSERT_TRUE(list);
  ASSERT_LT(list->ds.DataSet().fetchedCount(), 143);  // the list read one packet
  for (const bool words : {false, true}) {
    SCOPED_TRACE(words);
    auto* shown = Open();
    ASSERT_TRUE(shown);
    if (words)
      shown->ds.DataSet().fields()[0].onGetText = [](const pk::data::DataSet&, const pk::data::Field&, const QVariant& v,
                                                      bool) { return QStringLiteral("N%1").arg(v.toInt()); };
    pk::data::DataSet back;
    back.loadFromBytes(shown->GridPrintOut().Data);
    ASSERT_EQ(back.fetchedCount(), 143);
    EXPECT_EQ(back.valueAt(142, 1).toString(), "CLIENTE NUMERO 0143");
  }

  PrintingFolder(dir(), params());
  list->RunCommand([list] { list->BtnImprimirClick(); });
  const QString pdf = PrintedPdf(dir());
  ASSERT_FALSE(pdf.isEmpty());
  const QString text = pk::report::testing::pdfText(pdf);
  for (int k = 4; k <= 143; ++k) {
    const QString name = QStringLiteral("CLIENTE NUMERO %1").arg(k, 4, 10, QLatin1Char('0'));
    EXPECT_EQ(text.count(name), 1) << name.toStdString();
  }
  EXPECT_EQ(text.count(QStringLiteral("ANA PAULA SOUZA")), 1);
  EXPECT_TRUE(text.contains("Total de registros: 143")) << text.toStdString();
}

// A long hand-over says how far it got, and the list then lets go of the rows it read only for the
// print: it holds what it had read before, on the same row.
TEST_F(PrintGridTest, TheHandOverSaysHowFarItGotAndTheListLetsItsRowsGo) {
  for (int k = 4; k <= 143; ++k)
    pk::data::exec(database(), "INSERT INTO CLIENTES (CD_CLI, NM_CLI, TF_DEL) VALUES (?, ?, 'N')",
                   {k, QStringLiteral("CLIENTE NUMERO %1").arg(k)});
  auto* list = Open();
  ASSERT_TRUE(list);
  list->ds.SetRecNo(3);
  const int read = list->ds.DataSet().fetchedCount();
  ASSERT_LT(read, 143);
  TPrintProgress progress(list);
  ASSERT_TRUE(QTest::qWaitFor([&] { return progress.Due(); }));  // as if the reading had taken a while
  const TGridPrintOut out = list->GridPrintOut(progress);
  EXPECT_EQ(progress.Text(), "Preparando a impressão: 143 de 143 registros.");
  pk::data::DataSet back;
  back.loadFromBytes(out.Data);
  EXPECT_EQ(back.fetchedCount(), 143);
  EXPECT_EQ(list->ds.DataSet().fetchedCount(), read);
  EXPECT_EQ(list->ds.RecNo(), 3);
  EXPECT_EQ(list->ds.Value(list->ds.FieldByName("CD_CLI")).toInt(), 3);
}

// Reading the rows the list had not read says how far it got of all the list's rows, also when the
// window shows only once the reading is under way: it counted then only the rows read ("2.050 de
// 2.050.", the bar full the whole time). A clock of the test's: each look at it is 150 ms later.
TEST_F(PrintGridTest, ReadingTheListSaysHowFarItGotOfAllItsRows) {
  pk::data::exec(database(), "INSERT INTO CLIENTES (CD_CLI, NM_CLI, TF_DEL) WITH RECURSIVE D AS (SELECT 0 AS I FROM "
                             "RDB$DATABASE UNION ALL SELECT I + 1 FROM D WHERE I < 49) SELECT 4 + A.I * 50 + B.I, "
                             "'CLIENTE ' || (4 + A.I * 50 + B.I), 'N' FROM D A CROSS JOIN D B");
  auto* list = Open();
  ASSERT_TRUE(list);
  ASSERT_LT(list->ds.DataSet().fetchedCount(), 1000);
  TPrintProgress progress(list, [now = qint64(0)]() mutable { return now += 150; });
  ASSERT_TRUE(ReadEveryRow(list->ds, progress));
  EXPECT_EQ(list->ds.DataSet().fetchedCount(), 2503);
  EXPECT_EQ(progress.Text(), "Lendo os registros da lista: 2.050 de 2.503.");
}

TEST_F(PrintGridTest, PrintingTheDemoClientsGivesTheGridPrintersPdf) {
  PrintingFolder(dir(), params());

  auto* list = Open();
  ASSERT_TRUE(list);
  list->RunCommand([list] { list->BtnImprimirClick(); });
  ASSERT_TRUE(QFile::exists(dir() + "/repvw.dat"));
  ASSERT_TRUE(QFile::exists(dir() + "/repvwi.dat"));

  // The printer runs on its own; its PDF appears in ReportPreview.
  QString pdf;
  QElapsedTimer clock;
  clock.start();
  while (pdf.isEmpty() && clock.elapsed() < 90000) {
    const QStringList found = QDir(dir() + "/ReportPreview").entryList({"*.pdf"});
    if (!found.isEmpty()) pdf = dir() + "/ReportPreview/" + found.first();
    else QThread::msleep(100);
  }
  ASSERT_FALSE(pdf.isEmpty());
  // The file is there as soon as the printer starts writing it: read it once it is whole (on a
  // busy machine a fixed pause was not always enough).
  auto whole = [&pdf] {
    QFile f(pdf);
    return f.open(QIODevice::ReadOnly) && f.readAll().trimmed().endsWith("%%EOF");
  };
  while (!whole() && clock.elapsed() < 90000) QThread::msleep(100);
  ASSERT_TRUE(whole()) << pdf.toStdString();
  const QString text = pk::report::testing::pdfText(pdf);
  EXPECT_TRUE(text.contains("Cadastro de Clientes")) << text.toStdString();
  EXPECT_TRUE(text.contains(QRegularExpression("Código +Nome +Cadastro +Telefone +Limite"))) << text.toStdString();
  // Telephones as the list shows them: the mask their number of digits asks for.
  EXPECT_TRUE(text.contains(QRegularExpression("1 +ANA PAULA SOUZA +01/02/2024 +\\(41\\)98888-7777 +1.000,50")));
  EXPECT_TRUE(text.contains(QRegularExpression("2 +COMÉRCIO BOA VISTA LTDA +10/02/2024 +\\(41\\)3232-5555 +2.001,00")));
  EXPECT_TRUE(text.contains(QRegularExpression("3 +JOSÉ CARLOS PEREIRA +05/03/2024 +\\(11\\)97777-6666 +3.001,50")));
  EXPECT_FALSE(text.contains("CPF/CNPJ"));
  EXPECT_FALSE(text.contains("52998224725"));
}

#include "printgrid_test.moc"
