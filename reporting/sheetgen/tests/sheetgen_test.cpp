// The grid printer's whole run over a real database: the hand-over files in a program folder
// become a PDF under ReportPreview with the company heading, the title, the header and the lines;
// and the program's start switch, company code and failures.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>


#include <QDate>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "pdftext.h"
#include "pk/data/dataset.h"
#include "pk/dataconn/connutils.h"
#include "pk/db/testdb.h"
#include "pk/qttest.h"
#include "runner.h"

using namespace sheetgen;
using pk::report::testing::pdfText;

namespace {

struct RecordingUi : Ui {
  QStringList errors, opened, steps;
  void error(const QString& m) override { errors << m; }
  void openDocument(const QString& p) override { opened << p; }
  void progress(const QString& text, qint64, qint64) override { steps << text; }
};

class SheetgenRun : public pk::db::TestDatabase {
 protected:
  SheetgenRun() : pk::db::TestDatabase(true) {}
  void SetUp() override {
    pk::db::TestDatabase::SetUp();
    dir = folder() + "/prog";
    QDir().mkpath(dir + "/Reports");
    for (const char* t : {"sheetgen_ret.fr3", "sheetgen_pai.fr3"})
      ASSERT_TRUE(QFile::copy(QStringLiteral(PK_DIST_DIR "/Reports/") + t, dir + "/Reports/" + t));
    pk::dataconn::saveConnection(dir, params().host, params().database, params().user, params().password, {});
  }
  // The clients list as a list window hands it over.
  void handOver(int model, const QString& fields,
                const QString& sql = "SELECT CD_CLI, NM_CLI, NR_CPF, DT_CAD, NM_EST FROM CLIENTES ORDER BY CD_CLI") {
    pk::data::DataSet ds(database());
    ds.setSql(sql);
    ds.open();
    ds.saveToFile(dir + "/repvw.dat");
    QFile f(dir + "/repvwi.dat");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QStringLiteral("[INFORMATION]\r\nName=Cadastro de Clientes\r\nModel=%1\r\n").arg(model).toUtf8() + fields.toUtf8());
  }
  QString dir;
};

const char* kClientColumns =
    "Count=5\r\n"
    "[FIELD_00]\r\nFieldName=CD_CLI\r\nDisplayLabel=Código\r\nDisplayFormat=00000\r\nVisible=1\r\n"
    "[FIELD_01]\r\nFieldName=NM_CLI\r\nDisplayLabel=Nome\r\nDisplayWidth=30\r\nVisible=1\r\n"
    "[FIELD_02]\r\nFieldName=NR_CPF\r\nDisplayLabel=CPF/CNPJ\r\nDisplayWidth=18\r\nVisible=0\r\n"
    "[FIELD_03]\r\nFieldName=DT_CAD\r\nDisplayLabel=Cadastro\r\nDisplayFormat=dd/mm/yyyy\r\nVisible=1\r\n"
    "[FIELD_04]\r\nFieldName=NM_EST\r\nDisplayLabel=UF\r\nDisplayWidth=2\r\nVisible=1\r\n";

}  // namespace

// The last line counts the rows as the list counts them, in thousands.
TEST_F(SheetgenRun, TheTotalCountsTheRowsAsTheListDoes) {
  handOver(0, kClientColumns,
           "SELECT FIRST 1234 C.CD_CLI, C.NM_CLI, C.NR_CPF, C.DT_CAD, C.NM_EST FROM CLIENTES C, RDB$TYPES T1, RDB$TYPES T2");
  RecordingUi ui;
  Runner r(dir, 1, ui);
  ASSERT_EQ(r.run(), ExitOk) << ui.errors.join('\n').toStdString();
  const QString text = pdfText(r.pdfPath());
  EXPECT_TRUE(text.contains("Total de registros: 1.234")) << text.right(300).toStdString();
}

TEST_F(SheetgenRun, PrintsTheVisibleColumnsUnderTheCompanyHeading) {
  // The name column one character short of the longest name.
  handOver(0, QString::fromUtf8(kClientColumns).replace("DisplayWidth=30", "DisplayWidth=22"));
  QDir().mkpath(dir + "/ReportPreview");
  QFile old(dir + "/ReportPreview/velho.pdf");
  ASSERT_TRUE(old.open(QIODevice::WriteOnly));
  old.close();

  RecordingUi ui;
  Runner r(dir, 1, ui);
  ASSERT_EQ(r.run(), ExitOk) << ui.errors.join('\n').toStdString();
  EXPECT_FALSE(QFile::exists(dir + "/ReportPreview/velho.pdf"));  // the preview folder is emptied first
  ASSERT_EQ(ui.opened, QStringList{r.pdfPath()});
  EXPECT_TRUE(QFileInfo(r.pdfPath()).fileName().contains(QRegularExpression("^\\d{12}\\.pdf$")));

  const QString text = pdfText(r.pdfPath());
  EXPECT_TRUE(text.contains("ASSISTÊNCIA TÉCNICA MODELO LTDA")) << text.toStdString();
  EXPECT_TRUE(text.contains("RUA XV DE NOVEMBRO, 1200")) << text.toStdString();
  EXPECT_TRUE(text.contains("Cadastro de Clientes"));
  EXPECT_TRUE(text.contains(QRegularExpression("Código +Nome +Cadastro +UF"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QRegularExpression("00001 +ANA PAULA SOUZA +01/02/2024 +PR")));
  // The name's column widens to the longest name: the page has the room.
  EXPECT_TRUE(text.contains(QRegularExpression("00002 +COMÉRCIO BOA VISTA LTDA +10/02/2024 +PR"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QRegularExpression("00003 +JOSÉ CARLOS PEREIRA +05/03/2024 +SP")));
  EXPECT_FALSE(text.contains("CPF/CNPJ"));     // the hidden column
  EXPECT_FALSE(text.contains("52998224725"));
  EXPECT_TRUE(text.contains("Total de registros: 3"));
  // It said how far it got, from reading the rows to the last page written.
  ASSERT_FALSE(ui.steps.isEmpty());
  EXPECT_EQ(ui.steps.first(), "Lendo os registros da lista...");
  EXPECT_TRUE(ui.steps.contains("Lendo os registros da lista: 0 de 3.")) << ui.steps.join('\n').toStdString();
  EXPECT_TRUE(ui.steps.contains("Preparando as páginas: 0 de 3 registros.")) << ui.steps.join('\n').toStdString();
  EXPECT_TRUE(ui.steps.contains("Preparando as páginas: 3 de 3 registros.")) << ui.steps.join('\n').toStdString();
  EXPECT_EQ(ui.steps.last(), "Gravando o PDF: página 1 de 1.");
  // The heading writes the CNPJ and the phone as people read them.
  EXPECT_TRUE(text.contains("CNPJ/CPF: 11.222.333/0001-81")) << text.toStdString();
  EXPECT_TRUE(text.contains("Telefone: (41)3333-4444")) << text.toStdString();
}

// A list wider than the page asked for prints every column: on a landscape page, and with a smaller
// fixed-width font when even that is too narrow.
TEST_F(SheetgenRun, AWideListPrintsEveryColumnOnThePage) {
  QString wide = "Count=5\r\n";
  const char* names[] = {"CD_CLI", "NM_CLI", "NR_CPF", "DT_CAD", "NM_EST"};
  for (int i = 0; i < 5; ++i)
    wide += QStringLiteral("[FIELD_%1]\r\nFieldName=%2\r\nDisplayLabel=Coluna%3%4\r\nDisplayWidth=50\r\nVisible=1\r\n")
                .arg(i, 2, 10, QChar('0'))
                .arg(names[i])
                .arg(i)
                .arg(QString(40, u'x'));
  handOver(0, wide);
  RecordingUi ui;
  Runner r(dir, 1, ui);
  ASSERT_EQ(r.run(), ExitOk) << ui.errors.join('\n').toStdString();
  const QString text = pdfText(r.pdfPath());
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(text.contains(QStringLiteral("Coluna%1").arg(i))) << i << text.toStdString();
  EXPECT_TRUE(text.contains(QRegularExpression("JOSÉ CARLOS PEREIRA +390.533.447-05 +05/03/2024 +SP"))) << text.toStdString();
  // The page is landscape: wider than high.
  QProcess info;
  info.start("pdfinfo", {r.pdfPath()});
  ASSERT_TRUE(info.waitForFinished(30000));
  const QRegularExpressionMatch size =
      QRegularExpression("Page size: +([0-9.]+) x ([0-9.]+)").match(QString::fromUtf8(info.readAllStandardOutput()));
  ASSERT_TRUE(size.hasMatch());
  EXPECT_GT(size.captured(1).toDouble(), size.captured(2).toDouble());
}

TEST(SheetgenHeading, DocumentsAndPhonesAreFormatted) {
  const struct {
    const char *column, *text, *shown;
  } cases[] = {{"NR_CPF", "11222333000181", "11.222.333/0001-81"}, {"NR_CPF", "52998224725", "529.982.247-25"},
               {"NR_CPF", "123", "123"},                         {"NR_TEL", "4133334444", "(41)3333-4444"},
               {"NR_TEL", "41988887777", "(41)98888-7777"},      {"NR_FAX", "(41) 3333-4444", "(41)3333-4444"},
               {"NR_TEL", "", ""},                               {"NM_RAZ", "4133334444", "4133334444"},
               {"NR_CEP", "80010000", "80010-000"}};
  for (const auto& c : cases) EXPECT_EQ(CompanyText(c.column, c.text), QString::fromUtf8(c.shown)) << c.column << c.text;
}

// Every failure here comes before the database is needed.
TEST(SheetgenFailures, AreShownAndEndTheRun) {
  QTemporaryDir tmp;
  const QString dir = tmp.path();
  QDir().mkpath(dir + "/Reports");
  RecordingUi ui;
  EXPECT_EQ(Runner(dir, 1, ui).run(), ExitError);
  EXPECT_TRUE(ui.errors.last().contains("repvw.dat")) << ui.errors.last().toStdString();

  pk::data::DataSet ds;
  pk::data::Field f;
  f.name = "NM_CLI";
  f.type = QMetaType::QString;
  ds.createTable({f});
  ds.saveToFile(dir + "/repvw.dat");
  auto layout = [&](const QByteArray& text) {
    QFile l(dir + "/repvwi.dat");
    ASSERT_TRUE(l.open(QIODevice::WriteOnly));
    l.write(text);
  };
  layout("[INFORMATION]\r\nCount=1\r\n[FIELD_00]\r\nFieldName=NM_FNT\r\n");
  EXPECT_EQ(Runner(dir, 1, ui).run(), ExitError);
  EXPECT_EQ(ui.errors.last(), "O campo \"NM_FNT\" não existe nos dados da listagem.");
  layout("[INFORMATION]\r\nModel=1\r\nCount=1\r\n[FIELD_00]\r\nFieldName=NM_CLI\r\n");
  EXPECT_EQ(Runner(dir, 1, ui).run(), ExitError);  // no landscape template
  EXPECT_TRUE(ui.errors.last().contains("sheetgen_pai.fr3")) << ui.errors.last().toStdString();
  EXPECT_TRUE(ui.opened.isEmpty());
}

// A hand-over data file that is no list's data, or larger than any hand-over, is refused in the
// user's words naming it; the large one unread, at once.
TEST(SheetgenFailures, ABadOrOversizedDataFileIsRefusedNamingIt) {
  QTemporaryDir tmp;
  const QString dir = tmp.path(), data = dir + "/repvw.dat";
  QDir().mkpath(dir + "/Reports");
  pk::data::DataSet ds;
  pk::data::Field f;
  f.name = "NM_CLI";
  f.type = QMetaType::QString;
  ds.createTable({f});
  ds.append();
  ds.setValue(0, "ANA");
  ds.post();
  const QByteArray good = ds.saveToBytes();
  auto write = [&](const QByteArray& bytes) {
    QFile out(data);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
  };
  RecordingUi ui;
  write(good.left(good.size() - 2));
  EXPECT_EQ(Runner(dir, 1, ui).run(), ExitError);
  EXPECT_EQ(ui.errors.last(), "O arquivo de dados da listagem \"" + data +
                                  "\" não pôde ser lido: não é uma tabela de dados válida (termina antes do fim).");
  write("PK\x03\x04 outra coisa");
  EXPECT_EQ(Runner(dir, 1, ui).run(), ExitError);
  EXPECT_EQ(ui.errors.last(), "O arquivo de dados da listagem \"" + data +
                                  "\" não pôde ser lido: não é uma tabela de dados válida (é outro tipo de arquivo).");
  // 512 MiB: refused by its size, never read (a sparse file takes no room on the disk).
  write(good);
  ASSERT_TRUE(QFile(data).resize(512LL * 1024 * 1024));
  EXPECT_EQ(Runner(dir, 1, ui).run(), ExitError);
  EXPECT_EQ(ui.errors.last(), "O arquivo de dados da listagem \"" + data +
                                  "\" passa de 256 MiB, mais do que uma listagem entregue para impressão pode ter: ele "
                                  "não foi lido.");
  EXPECT_TRUE(ui.opened.isEmpty());

  // The layout file too, within what a list's columns take: a link to an endless system file, 1 GiB
  // (sparse) and a pipe are refused naming it, and no print is made.
  write(good);
  const QString layout = dir + "/repvwi.dat";
  const QString tooLarge = "O arquivo de colunas da listagem \"" + layout +
                           "\" passa de 1 MiB, mais do que as colunas de uma listagem podem ocupar: ele não foi lido.";
  const struct {
    std::function<bool()> put;
    QString error;
  } layouts[] = {
      {[&] { return QFile::link("/proc/self/pagemap", layout); }, tooLarge},
      {[&] {
         QFile l(layout);
         return l.open(QIODevice::WriteOnly) && l.write("[INFORMATION]\r\nCount=1\r\n[FIELD_00]\r\nFieldName=NM_CLI\r\n") > 0 &&
                l.resize(qint64(1) << 30);
       },
       tooLarge},
      {[&] { return ::mkfifo(QFile::encodeName(layout).constData(), 0600) == 0; },
       "O arquivo de colunas da listagem \"" + layout + "\" não pôde ser lido (não é um arquivo comum, é um canal (FIFO))."},
  };
  for (const auto& l : layouts) {
    SCOPED_TRACE(l.error.toStdString());
    QFile::remove(layout);
    ASSERT_TRUE(l.put());
    ui.errors.clear();
    EXPECT_EQ(Runner(dir, 1, ui).run(), ExitError);
    EXPECT_EQ(ui.errors, QStringList{l.error});
    EXPECT_TRUE(ui.opened.isEmpty());
  }
}

// The program itself, in another process, while this one keeps the embedded database open.
TEST_F(SheetgenRun, TheProgramNeedsItsSwitchAndAnIntegerCompany) {
  handOver(1, kClientColumns);
  const QString program = dir + "/sheetgen";
  ASSERT_TRUE(QFile::copy(QStringLiteral(PK_DIST_DIR "/sheetgen"), program));
  auto run = [&](const QStringList& args, QString* err) { return pk::qttest::runProgram(program, args, err); };
  QString err;
  EXPECT_EQ(run({"-XX00", "1"}, &err), ExitRefused);
  EXPECT_TRUE(err.isEmpty()) << err.toStdString();
  EXPECT_FALSE(QDir(dir + "/ReportPreview").exists());
  EXPECT_EQ(run({"-SG81", "abc"}, &err), ExitError);
  EXPECT_TRUE(err.contains("'abc' is not a valid integer value")) << err.toStdString();
  EXPECT_EQ(run({"-SG81", "1"}, &err), ExitOk) << err.toStdString();
  const QStringList pdfs = QDir(dir + "/ReportPreview").entryList({"*.pdf"});
  ASSERT_EQ(pdfs.size(), 1);
  const QString text = pdfText(dir + "/ReportPreview/" + pdfs[0]);
  EXPECT_TRUE(text.contains(QRegularExpression("00002 +COMÉRCIO BOA VISTA LTDA"))) << text.toStdString();
}

// A value of several lines (CR LF, LF, CR, a tab) prints on its row's one line, a blank for each break:
// the rest of the value and the columns after it print too, each row once.
TEST_F(SheetgenRun, AValueOfSeveralLinesPrintsWholeOnItsRow) {
  const char* names[] = {"LINHA UM\r\nLINHA DOIS", "PRIMEIRA\nSEGUNDA\rTERCEIRA", "NOME\tCOM TAB\r\n"};
  for (int k = 0; k < 3; ++k)
    pk::data::exec(database(), "UPDATE CLIENTES SET NM_CLI = ? WHERE CD_CLI = ?", {QString::fromUtf8(names[k]), k + 1});
  handOver(0, QString::fromUtf8(kClientColumns));
  RecordingUi ui;
  Runner r(dir, 1, ui);
  ASSERT_EQ(r.run(), ExitOk) << ui.errors.join('\n').toStdString();
  const QString text = pdfText(r.pdfPath());
  EXPECT_TRUE(text.contains(QRegularExpression("00001 +LINHA UM LINHA DOIS +01/02/2024 +PR\n"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QRegularExpression("00002 +PRIMEIRA SEGUNDA TERCEIRA +10/02/2024 +PR\n"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QRegularExpression("00003 +NOME COM TAB +05/03/2024 +SP\n"))) << text.toStdString();
  EXPECT_TRUE(text.contains("Total de registros: 3"));
}
