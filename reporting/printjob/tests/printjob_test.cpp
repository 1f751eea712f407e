#include <gtest/gtest.h>

#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <functional>
#include <map>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QDeadlineTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include "dbconfig.h"
#include "fixture.h"
#include "pdftext.h"
#include "pk/ReportFiles.h"
#include "pk/SQLParse.h"
#include "pk/codepage.h"
#include "pk/data/connection.h"
#include "pk/db/testdb.h"
#include "pk/ini.h"
#include "pk/qttest.h"
#include "pk/report/report.h"
#include "reportjob.h"
#include "runner.h"
#include "sqldatasource.h"

using namespace printjob;
using printjob::testing::ProgramFolder;
using pk::report::testing::pdfText;

namespace {

struct RecordingUi : Ui {
  QStringList errors, infos, warnings, opened;
  int printed = 0;
  QString saveAnswer;
  void error(const QString& m) override { errors << m; }
  void info(const QString& m) override { infos << m; }
  void warning(const QString& m) override { warnings << m; }
  void openDocument(const QString& p) override { opened << p; }
  QString askSaveFile(const QString&, const QString&) override { return saveAnswer; }
  // The designer as printjob opens it, driven by the test instead of a user.
  void design(const QString& path, pk::designer::DesignerData data) override {
    pk::designer::DesignerWindow w(path, std::move(data));
    designed << path;
    if (onDesign) onDesign(w);
  }
  QStringList designed;
  std::function<void(pk::designer::DesignerWindow&)> onDesign;
  void print(pk::report::Report& r) override {
    ++printed;
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(printedTo);
    r.print(printer);
  }
  QString printedTo;
};

const char* kSalesSql =
    "SELECT V.CD_VND, V.NM_CLI, V.DT_VND, V.NR_VLR FROM VENDAS V WHERE V.CD_EMP = :CodEmpresa ORDER BY V.NM_CLI, V.CD_VND";

// Filters: the company (bound to its parameter), a date range (generated condition) and a client
// name (text, LIKE).
const char* kFilters =
    "[FILTERS]\r\nCount=3\r\n"
    "[FILTER001]\r\nName=CodEmpresa\r\nDescription=Empresa\r\nDataType=Inteiro\r\nRanged=0\r\n"
    "[FILTER002]\r\nName=DT\r\nDescription=Período\r\nDataType=Data\r\nNome Campo=V.DT_VND\r\n"
    "[FILTER003]\r\nName=V.NM_CLI\r\nDescription=Cliente\r\nDataType=String\r\nRanged=0\r\nNome Campo=V.NM_CLI\r\n";

class PrintjobRun : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(folder.ok()) << folder.error().toStdString(); }
  void values(const QString& text) { folder.write("Reports/vendas.rfv", text.toUtf8()); }
  int run(const QStringList& args) {
    Runner r(parseCommandLine(args), folder.path(), ui);
    int code = r.run();
    pdf = r.pdfPath();
    return code;
  }
  QString def() const { return folder.reports() + "/vendas.zqd"; }
  // Runs each statement on a connection of its own to the folder's database (PSQL as it stands) and
  // returns the first row of the last one, its values joined by "|".
  QString onDatabase(const QStringList& statements) {
    const DbSettings cfg = readDbSettings(folder.path());
    pk::data::ConnectionParams params;
    params.database = cfg.databaseName;
    params.user = cfg.user;
    params.password = cfg.password;
    const QString name = QStringLiteral("printjob-test-direct");
    QStringList row;
    {
      QSqlDatabase db = pk::data::openConnection(params, name);
      QSqlQuery q(db);
      for (const QString& sql : statements) EXPECT_TRUE(q.exec(sql)) << q.lastError().text().toStdString();
      if (q.isSelect() && q.next())
        for (int i = 0; i < q.record().count(); ++i) row << q.value(i).toString();
    }
    pk::data::closeConnection(name);
    return row.join(u'|');
  }
  // Runs `sql` as the main query of every mode and as a sub-report's query, each run expected to
  // fail; returns the errors shown.
  QStringList refusedInEveryMode(const QString& sql) {
    ui.errors.clear();
    folder.writeDefinition("vendas", sql);
    EXPECT_EQ(run({"-csv", def(), "1", "1", folder.path() + "/saida.csv"}), ExitError);
    EXPECT_EQ(run({"-e", def(), "1"}), ExitError);
    EXPECT_EQ(run({"-design", def(), "1"}), ExitError);
    EXPECT_EQ(run({def(), "0", "Recusado"}), ExitError);
    folder.writeDefinition("vendas", "SELECT CD_VND, NM_CLI FROM VENDAS",
                           "[DATASET002]\r\nName=Itens\r\nExecuted=1\r\n" + ProgramFolder::statementKeys(sql));
    QString zqd = folder.read("Reports/vendas.zqd");
    folder.write("Reports/vendas.zqd", zqd.replace("[DATASETS]\r\nCount=1", "[DATASETS]\r\nCount=2").toUtf8());
    EXPECT_EQ(run({def(), "0", "Recusado"}), ExitError);
    return ui.errors;
  }
  ProgramFolder folder;
  RecordingUi ui;
  QString pdf;
};

// Starts the installed program on the Qt platform `platform` (`extra` added to its environment).
void startProgram(QProcess& p, const QString& program, const QStringList& args, const QString& platform,
                  const QProcessEnvironment& extra = {}) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(extra);
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
  p.setProcessEnvironment(env);
  p.start(program, args);
}

// Whether a program told to end has ended within a minute (long enough for a loaded machine); one
// that has not is killed, so nothing is left running.
bool endsAfterTheSignal(QProcess& p) {
  if (p.waitForFinished(60000)) return true;
  p.kill();
  p.waitForFinished(10000);
  return false;
}

}  // namespace

TEST_F(PrintjobRun, GroupedPdfWithFiltersTotalsAndPageNumbers) {
  folder.writeDefinition("vendas", kSalesSql, kFilters);
  folder.write("Reports/vendas.fr3", ProgramFolder::kSalesTemplate);
  values("[FILTER001]\r\nUsed=1\r\nValorIni=1\r\n[FILTER002]\r\nUsed=1\r\nValorIni=01/03/2024\r\nValorFin=31/03/2024\r\n"
         "[FILTER003]\r\nUsed=0\r\nValorIni=\r\n");
  folder.write("ReportPreview/old.pdf", "x");
  ASSERT_EQ(run({def(), "1", "Rel", "", "1"}), ExitOk) << ui.errors.join('\n').toStdString();
  EXPECT_EQ(pdf, folder.path() + "/ReportPreview/Rel.pdf");
  EXPECT_EQ(ui.opened, QStringList{pdf});
  EXPECT_FALSE(QFile::exists(folder.path() + "/ReportPreview/old.pdf"));
  QString text = pdfText(pdf);
  EXPECT_TRUE(text.contains("Oficina Irmãos D'Ávila Ltda")) << text.toStdString();
  EXPECT_TRUE(text.contains("Vendas por cliente"));
  EXPECT_TRUE(text.contains("Empresa: 1"));
  EXPECT_TRUE(text.contains("Período: 01/03/2024 a 31/03/2024"));
  EXPECT_TRUE(text.contains("Cliente: Ana Souza"));
  EXPECT_TRUE(text.contains("000002"));
  EXPECT_TRUE(text.contains("15/03/2024"));
  EXPECT_TRUE(text.contains("Total do cliente: 1.400,50"));
  EXPECT_TRUE(text.contains("Total do cliente: 80,25"));  // April sale left out by the date range
  EXPECT_FALSE(text.contains("999,99"));
  EXPECT_TRUE(text.contains("1.250,50"));  // display format of the definition
  EXPECT_FALSE(text.contains("Ação & Cia"));  // other company
  EXPECT_TRUE(text.contains("Total geral: 1.522,75 (4 vendas)"));
  EXPECT_TRUE(text.contains("Página 1 de 1"));
  // Every filter takes part in one run only.
  pk::IniFile rfv((folder.reports() + "/vendas.rfv").toStdString());
  for (const char* sec : {"FILTER001", "FILTER002", "FILTER003"}) EXPECT_EQ(rfv.readString(sec, "Used"), "0") << sec;

  // A picture of the first page for review, under the build folder.
  QString png = QStringLiteral(PK_DIST_DIR "/../printjob-first-page");
  QProcess::execute("pdftoppm", {"-png", "-r", "70", "-f", "1", "-l", "1", "-singlefile", pdf, png});
  EXPECT_TRUE(QFile::exists(png + ".png"));
}

TEST_F(PrintjobRun, FilterValuesReachSqlOnlyAsParameters) {
  QString filters = QString::fromUtf8(kFilters).replace("Count=3", "Count=5") +
      QStringLiteral("[FILTER004]\r\nName=TP\r\nDescription=Tipo\r\nDataType=CheckList\r\nRanged=0\r\nNome Campo=V.TP\r\n"
                     "[FILTER005]\r\nName=CLI\r\nDescription=Código\r\nDataType=String\r\nRanged=0\r\nNome Campo=V.CD_CLI\r\n"
                     "Lookup SQL=SELECT CD_CLI, NM_CLI FROM VENDAS\r\nLookup Visualização=NM_CLI\r\nLookup Chave=CD_CLI\r\n");
  folder.writeDefinition("vendas", kSalesSql, filters);
  folder.write("Reports/vendas.fr3", ProgramFolder::kSalesTemplate);
  // A quote in a typed value is data, not SQL.
  values("[FILTER001]\r\nUsed=1\r\nValorIni=1\r\n[FILTER003]\r\nUsed=1\r\nValorIni=x' OR '1'='1\r\nStringValue=x' OR '1'='1\r\n");
  ASSERT_EQ(run({def(), "0", "Inj"}), ExitOk) << ui.errors.join('\n').toStdString();
  QString text = pdfText(pdf);
  EXPECT_FALSE(text.contains("Ana Souza"));
  EXPECT_TRUE(text.contains("Total geral: 0,00 (0 vendas)")) << text.toStdString();
  EXPECT_TRUE(ui.opened.isEmpty());

  values("[FILTER001]\r\nUsed=1\r\nValorIni=1\r\n[FILTER003]\r\nUsed=1\r\nValorIni=Bru\r\n"
         "[FILTER004]\r\nUsed=1\r\nValorIni=('S', 'X''); DROP TABLE VENDAS; --')\r\n"
         "[FILTER005]\r\nUsed=1\r\nValorIni=11\r\nStringValue=Bruno Lima\r\n");
  ASSERT_EQ(run({def(), "0", "Chk"}), ExitOk) << ui.errors.join('\n').toStdString();
  text = pdfText(pdf);
  EXPECT_TRUE(text.contains("Total geral: 1.080,24 (2 vendas)")) << text.toStdString();
  EXPECT_TRUE(text.contains("Cliente: Bru"));
  EXPECT_TRUE(text.contains("Código: Bruno Lima")) << text.toStdString();
}

TEST_F(PrintjobRun, FilterNarrowsAWhereClauseThatHoldsOr) {
  folder.writeDefinition("vendas",
                         "SELECT V.CD_VND, V.NM_CLI, V.DT_VND, V.NR_VLR FROM VENDAS V "
                         "WHERE V.CD_EMP = 3 or V.CD_EMP = :CodEmpresa ORDER BY V.NM_CLI, V.CD_VND",
                         kFilters);
  folder.write("Reports/vendas.fr3", ProgramFolder::kSalesTemplate);
  values("[FILTER001]\r\nUsed=1\r\nValorIni=1\r\n[FILTER003]\r\nUsed=1\r\nValorIni=Bru\r\n");
  ASSERT_EQ(run({def(), "0", "Or"}), ExitOk) << ui.errors.join('\n').toStdString();
  QString text = pdfText(pdf);
  EXPECT_TRUE(text.contains("Total geral: 1.080,24 (2 vendas)")) << text.toStdString();
  EXPECT_FALSE(text.contains("Ação & Cia"));
}

TEST_F(PrintjobRun, DelimitedTextSpreadsheetPrintAndEmailModes) {
  folder.writeDefinition("vendas", "SELECT CD_VND, NM_CLI, DT_VND, NR_VLR FROM VENDAS WHERE CD_VND IN (1, 6) ORDER BY CD_VND");
  folder.write("Reports/vendas.fr3", ProgramFolder::kSalesTemplate);
  QString csv = folder.path() + "/saida.csv";
  ASSERT_EQ(run({"-csv", def(), "1", "1", csv}), ExitOk);
  EXPECT_EQ(folder.read("saida.csv"), QByteArray("//CD_VND ;NM_CLI ;DT_VND ;NR_VLR ;\r\n"
                                                 "1;Ana Souza;01/03/2024;150,00\r\n"
                                                 "6;A\xE7\xE3o & Cia;11/03/2024;10,00\r\n"));
  EXPECT_EQ(ui.infos, QStringList{"Arquivo gerado com sucesso."});
  ui.saveAnswer.clear();
  ASSERT_EQ(run({"-csv", def(), "1", "1"}), ExitOk);  // dialog cancelled: nothing, silently
  EXPECT_EQ(ui.infos.size(), 1);

  ASSERT_EQ(run({"-e", def(), "1"}), ExitOk);
  ASSERT_EQ(ui.opened.size(), 1);
  EXPECT_TRUE(ui.opened[0].endsWith(".xlsx"));
  QString strings = pk::report::testing::zipEntry(ui.opened[0], "xl/sharedStrings.xml");
  EXPECT_TRUE(strings.contains("Vendas do período"));
  EXPECT_TRUE(strings.contains("Ação &amp; Cia"));

  ui.printedTo = folder.path() + "/impresso.pdf";
  folder.write("ReportPreview/a.pdf", "x");
  ASSERT_EQ(run({def(), "1", "", "-printer", "3"}), ExitOk) << ui.errors.join('\n').toStdString();
  EXPECT_EQ(ui.printed, 1);
  EXPECT_TRUE(pdf.isEmpty());
  EXPECT_TRUE(QDir(folder.path() + "/ReportPreview").entryList(QDir::Files).isEmpty());
  EXPECT_TRUE(pdfText(ui.printedTo).contains("Filial Norte"));  // company 3

  QString mail = folder.path() + "/anexo.pdf";
  ASSERT_EQ(run({"-pdf_eml", def(), mail, "1"}), ExitOk);
  EXPECT_TRUE(pdfText(mail).contains("Total geral: 160,00"));
  EXPECT_EQ(ui.opened.size(), 1);
}

// Every output shows fixed CHAR values without their padding and column names with their accents.
TEST_F(PrintjobRun, FixedTextsAndAccentedColumnNamesAsTheDatabaseHoldsThem) {
  folder.writeDefinition("vendas", "SELECT CD_VND, TP, NM_CLI AS \"Cliente Código\" FROM VENDAS "
                                   "WHERE CD_VND IN (1, 5) ORDER BY CD_VND");
  folder.write("Reports/vendas.fr3", R"(<Report><Page>
      <MasterData dataset="Vendas" height="5"><Memo width="100" height="5">([Vendas."TP"]) [Vendas."Cliente Código"]</Memo></MasterData>
    </Page></Report>)");
  const QString csv = folder.path() + "/saida.csv";
  ASSERT_EQ(run({"-csv", def(), "1", "1", csv}), ExitOk) << ui.errors.join('\n').toStdString();
  EXPECT_EQ(folder.read("saida.csv"), QByteArray("//CD_VND ;TP ;Cliente C\xF3""digo ;\r\n"
                                                 "1;S;Ana Souza\r\n"
                                                 "5;C;Carla Reis\r\n"));
  ASSERT_EQ(run({def(), "0", "Fixos"}), ExitOk) << ui.errors.join('\n').toStdString();
  const QString text = pdfText(pdf);
  EXPECT_TRUE(text.contains("(S) Ana Souza")) << text.toStdString();
  EXPECT_TRUE(text.contains("(C) Carla Reis")) << text.toStdString();
}

// A Config.ini password that cannot be read stops the run with the message every program gives;
// no other password is tried.
TEST_F(PrintjobRun, AnUnreadableDatabasePasswordIsRefused) {
  folder.writeDefinition("vendas", "SELECT CD_VND FROM VENDAS");
  folder.write("Reports/vendas.fr3", ProgramFolder::kSalesTemplate);
  folder.write("Config.ini", QStringLiteral("[DATABASE]\r\nHost=\r\nPath=%1\r\nFile=test.fdb\r\nUser=SYSDBA\r\n"
                                            "Password=not hex\r\nPass=masterkey\r\n")
                                 .arg(folder.path())
                                 .toUtf8());
  EXPECT_EQ(run({def(), "0", "Senha"}), ExitError);
  EXPECT_EQ(ui.errors, QStringList{"A senha do banco de dados em Config.ini (seção DATABASE, chave Password) não pôde "
                                   "ser lida. Informe a senha novamente."});
  EXPECT_TRUE(pdf.isEmpty());
}

// Config.ini is read within the bound its settings can take: a link to an endless system file, one
// past the bound (sparse: no disk taken) and a pipe are refused at once naming it, and nothing is made.
TEST_F(PrintjobRun, AConfigurationFilePastItsBoundIsRefusedNamingIt) {
  folder.writeDefinition("vendas", "SELECT CD_VND, NM_CLI, DT_VND, NR_VLR FROM VENDAS");
  folder.write("Reports/vendas.fr3", ProgramFolder::kSalesTemplate);
  const QString config = folder.path() + "/Config.ini";
  const QByteArray good = folder.read("Config.ini");
  const QString tooLarge = QStringLiteral("O arquivo de configuração \"%1\" passa de 1 MiB, mais do que as suas "
                                          "configurações podem ocupar: ele não foi lido.")
                               .arg(config);
  const struct {
    std::function<bool()> put;
    QString error;
  } cases[] = {
      {[&] { return QFile::link("/proc/self/pagemap", config); }, tooLarge},
      {[&] {
         QFile f(config);
         return f.open(QIODevice::WriteOnly) && f.write(good) == good.size() && f.resize(qint64(1) << 30);
       },
       tooLarge},
      {[&] { return ::mkfifo(QFile::encodeName(config).constData(), 0600) == 0; },
       QStringLiteral("O arquivo de configuração \"%1\" não pôde ser lido (não é um arquivo comum, é um canal (FIFO)).")
           .arg(config)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error.toStdString());
    QFile::remove(config);
    ASSERT_TRUE(c.put());
    ui.errors.clear();
    EXPECT_EQ(run({def(), "0", "config"}), ExitError);
    EXPECT_EQ(ui.errors, QStringList{c.error});
    EXPECT_FALSE(QFile::exists(folder.path() + "/ReportPreview/config.pdf"));
  }
  QFile::remove(config);
  folder.write("Config.ini", good);
  ui.errors.clear();
  EXPECT_EQ(run({def(), "0", "config"}), ExitOk) << ui.errors.join('\n').toStdString();
}

TEST_F(PrintjobRun, DetailQueriesFollowTheMasterAndFileDataSetsLoad) {
  folder.writeDefinition("vendas", "SELECT CD_VND, NM_CLI FROM VENDAS WHERE CD_VND IN (1, 2, 3) ORDER BY CD_VND",
                         "[DATASET002]\r\nName=Itens\r\nExecuted=1\r\n"
                         "SQL=" + QString::fromLatin1(QByteArray("SELECT DS_ITEM FROM ITENS WHERE CD_VND = :CD_VND ORDER BY DS_ITEM").toHex().toUpper()) +
                         "\r\n[DATASET003]\r\nName=Obs\r\nLoadFromFile=1\r\n");
  QString zqd = folder.read("Reports/vendas.zqd");
  folder.write("Reports/vendas.zqd", zqd.replace("[DATASETS]\r\nCount=1", "[DATASETS]\r\nCount=3").toUtf8());
  folder.write("Reports/vendas.xml",
               "<?xml version=\"1.0\"?><DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
               "<FIELD attrname=\"TEXTO\" fieldtype=\"string\" WIDTH=\"40\"/><FIELD attrname=\"DIA\" fieldtype=\"date\"/>"
               "</FIELDS><PARAMS/></METADATA><ROWDATA><ROW TEXTO=\"Garantia de 90 dias\" DIA=\"20240203\"/></ROWDATA></DATAPACKET>");
  folder.write("Reports/vendas.fr3", R"(<Report><Page>
      <MasterData dataset="Vendas" height="5"><Memo width="100" height="5">Venda [Vendas."CD_VND"]</Memo></MasterData>
      <DetailData dataset="Itens" height="5"><Memo x="10" width="100" height="5">- [Itens."DS_ITEM"]</Memo></DetailData>
      <ReportSummary height="5"><Memo width="150" height="5">[Obs."TEXTO"] desde [Obs."DIA"]</Memo></ReportSummary>
    </Page></Report>)");
  ASSERT_EQ(run({def(), "0", "Det"}), ExitOk) << ui.errors.join('\n').toStdString();
  QString text = pdfText(pdf);
  int v1 = text.indexOf("Venda 1"), v2 = text.indexOf("Venda 2"), v3 = text.indexOf("Venda 3");
  ASSERT_TRUE(v1 >= 0 && v2 > v1 && v3 > v2) << text.toStdString();
  EXPECT_GT(text.indexOf("- Película"), v1);
  EXPECT_LT(text.indexOf("- Troca de tela"), v2);
  EXPECT_GT(text.indexOf("- Bateria"), v2);
  EXPECT_LT(text.indexOf("- Bateria"), v3);
  EXPECT_TRUE(text.contains("Garantia de 90 dias desde 03/02/2024"));

  QFile::remove(folder.reports() + "/vendas.xml");
  EXPECT_EQ(run({def(), "0", "Det"}), ExitError);
  EXPECT_EQ(ui.errors.last(), "O arquivo de dados não foi encontrado.");
  // A pipe in its place: said at once, the program does not wait on it.
  const QString fifo = folder.reports() + "/vendas.xml";
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  QString err;
  EXPECT_EQ(pk::qttest::runProgram(folder.installProgram(), {def(), "0", "canal"}, &err), 1);
  EXPECT_TRUE(err.contains(QStringLiteral("O arquivo de dados %1 não pôde ser lido (não é um arquivo comum, é um canal (FIFO)).")
                               .arg(fifo)))
      << err.toStdString();
  // Past its bound (sparse: no disk taken), or without end: refused naming it, read no further.
  QFile::remove(fifo);
  {
    QFile big(fifo);
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    ASSERT_TRUE(big.resize(qint64(printjob::kMaxDataPacketBytes) + 1));
  }
  EXPECT_EQ(run({def(), "0", "grande"}), ExitError);
  EXPECT_EQ(ui.errors.last(), QStringLiteral("O arquivo de dados %1 não pôde ser lido (passa de 64 MiB).").arg(fifo));
  QFile::remove(fifo);
  ASSERT_TRUE(QFile::link("/proc/self/pagemap", fifo));
  EXPECT_EQ(run({def(), "0", "sem-fim"}), ExitError);
  EXPECT_EQ(ui.errors.last(), QStringLiteral("O arquivo de dados %1 não pôde ser lido (passa de 64 MiB).").arg(fifo));
}

// The program as started: its exit code and its message on standard error. Each start attaches the
// engine anew (seconds on a loaded machine): what the program adds to the run (exit codes, standard
// error, the designer's need of a screen) is checked on three starts; the messages and outputs of the
// run itself are checked in this process.
TEST_F(PrintjobRun, ProgramExitCodesAndMessages) {
  QString program = folder.installProgram();
  folder.writeDefinition("vendas", "SELECT CD_VND FROM VENDAS");
  auto runProgram = [&](const QStringList& args, QString* err) { return pk::qttest::runProgram(program, args, err); };
  QString err;
  EXPECT_EQ(runProgram({folder.reports() + "/naoexiste.zqd", "0", "X"}, &err), 1);
  EXPECT_TRUE(err.contains("Erro: Nenhuma query foi criada para o relatório. O arquivo do relatório \"" + folder.reports() +
                           "/naoexiste.zqd\" não foi encontrado."))
      << err.toStdString();
  // A data set without a statement, a definition with none to run, a data set's or a filter's section
  // lost to a byte-order mark before its header: each names the file (and the section).
  const QByteArray head = "[INFORMACOES]\r\nTipo=F\r\n[DATASETS]\r\nCount=1\r\n";
  const QByteArray sales = "[DATASET001]\r\nName=Vendas\r\nExecuted=1\r\n" +
                           ProgramFolder::statementKeys("SELECT CD_VND FROM VENDAS").toUtf8();
  const QString file = folder.reports() + "/falho.zqd";
  const struct {
    QByteArray text;
    QString error;
  } broken[] = {
      {head + "[DATASET001]\r\nName=Vendas\r\nExecuted=1\r\n",
       "O arquivo \"" + file + "\" não tem a consulta da seção [DATASET001] (o valor SQL falta ou está vazio). O "
       "relatório não foi executado."},
      {"[INFORMACOES]\r\nTipo=F\r\n[DATASETS]\r\nCount=0\r\n",
       "Nenhuma query foi criada para o relatório. O arquivo do relatório \"" + file +
           "\" não define nenhum conjunto de dados executado."},
      {head + "\xEF\xBB\xBF" + sales,
       "O arquivo \"" + file + "\" está danificado: falta a seção [DATASET001], uma das 1 que a seção [DATASETS] conta. O "
       "relatório não foi executado."},
      {head + sales + "[FILTERS]\r\nCount=1\r\n\xEF\xBB\xBF[FILTER001]\r\nName=CodEmpresa\r\nDataType=Inteiro\r\n",
       "O arquivo \"" + file + "\" está danificado: falta a seção [FILTER001], uma das 1 que a seção [FILTERS] conta. O "
       "relatório não foi executado."},
  };
  for (const auto& b : broken) {
    folder.write("Reports/falho.zqd", b.text);
    EXPECT_EQ(runProgram({file, "0", "X"}, &err), 1);
    EXPECT_TRUE(err.contains("Erro: " + b.error)) << err.toStdString();
  }
  EXPECT_EQ(run({def(), "0", "X"}), ExitError);  // no template
  EXPECT_TRUE(ui.errors.last().contains("Modelo de relatório não encontrado")) << ui.errors.last().toStdString();
  EXPECT_TRUE(ui.errors.last().contains("vendas.fr3"));
  EXPECT_EQ(run({"-design", def()}), ExitError);
  EXPECT_TRUE(ui.errors.last().contains("Modelo de relatório não encontrado")) << ui.errors.last().toStdString();
  EXPECT_TRUE(ui.designed.isEmpty());
  EXPECT_FALSE(QFile::exists(folder.reports() + "/vendas.fr3"));  // the designer makes no file on its own
  folder.write("Reports/vendas.fr3", "<Report><Page><MasterData dataset='Vendas' height='5'><Memo width='50' height='5'>[Vendas.\"CD_VND\"]</Memo></MasterData></Page></Report>");
  // With nobody to use it, the designer says so instead of waiting for ever.
  EXPECT_EQ(runProgram({"-design", def()}, &err), 1);
  EXPECT_TRUE(err.contains("O editor de modelos de relatório precisa de uma tela.")) << err.toStdString();
  // An absolute output name is the very file written.
  const QString wanted = folder.path() + "/saida/ordem 6.pdf";
  EXPECT_EQ(runProgram({def(), "0", wanted}, &err), 0) << err.toStdString();
  EXPECT_TRUE(pdfText(wanted).contains("6"));
  EXPECT_EQ(run({def(), "0", "ok"}), ExitOk) << ui.errors.join('\n').toStdString();
  EXPECT_TRUE(pdfText(folder.path() + "/ReportPreview/ok.pdf").contains("6"));
  // A name that ends in ".pdf" gets no second one.
  QFile::remove(folder.path() + "/ReportPreview/ok.pdf");
  EXPECT_EQ(run({def(), "0", "x.pdf"}), ExitOk) << ui.errors.join('\n').toStdString();
  EXPECT_EQ(QDir(folder.path() + "/ReportPreview").entryList(QDir::Files), QStringList{"x.pdf"});
  // The main data set must be a query.
  folder.write("Reports/vendas.zqd", "[DATASETS]\r\nCount=1\r\n[DATASET001]\r\nName=Vendas\r\nLoadFromFile=1\r\n");
  EXPECT_EQ(run({def(), "0", "ok"}), ExitError);
  EXPECT_EQ(ui.errors.last(), "A query principal não foi executada.");
}

// A definition or a filter-value file that cannot be read whole is never run on what was read: a
// statement on one line past the bound (its WHERE after a long comment) and a filter-value file past
// its own are refused, naming the file, and nothing is written.
TEST_F(PrintjobRun, FilesReadOnlyInPartAreRefusedNamingThem) {
  folder.write("Reports/vendas.fr3", ProgramFolder::kSalesTemplate);
  const QString sql = "SELECT CD_VND, NM_CLI, DT_VND, NR_VLR FROM VENDAS -- " + QString(40000, u'x') + "\r\nWHERE CD_VND = 6";
  const QByteArray hex = QByteArray::fromStdString(pk::codepage::utf8ToCp1252(sql.toStdString())).toHex().toUpper();
  ASSERT_GT(hex.size(), int(reportfiles::kMaxDefinitionLine));
  const QString head = "[INFORMACOES]\r\nTipo=F\r\nNome=Vendas\r\n[DATASETS]\r\nCount=1\r\n[DATASET001]\r\nName=Vendas\r\n"
                       "Executed=1\r\n";
  folder.write("Reports/vendas.zqd", (head + "SQL=" + QString::fromLatin1(hex) + "\r\n" + kFilters).toUtf8());
  ui.errors.clear();
  EXPECT_EQ(run({def(), "0", "cortado"}), ExitError);
  ASSERT_FALSE(ui.errors.isEmpty());
  EXPECT_EQ(ui.errors.last(), QStringLiteral("O arquivo do relatório \"%1\" não pôde ser lido por inteiro (uma linha "
                                             "passa de 64 KiB ou o arquivo passa de 64 MiB): o relatório não foi "
                                             "executado.")
                                  .arg(def()));
  EXPECT_FALSE(QFile::exists(folder.path() + "/ReportPreview/cortado.pdf"));
  // The same statement in the launcher's pieces runs, and finds the one sale.
  folder.writeDefinition("vendas", sql, kFilters);
  EXPECT_EQ(run({def(), "0", "inteiro"}), ExitOk) << ui.errors.join('\n').toStdString();
  EXPECT_TRUE(pdfText(folder.path() + "/ReportPreview/inteiro.pdf").contains("(1 vendas)"));
  // A filter-value file past its bound.
  values("[FILTER001]\r\nUsed=1\r\nValorIni=6\r\n" + QString(5 << 20, u';') + "\r\n");
  ui.errors.clear();
  EXPECT_EQ(run({def(), "0", "filtros"}), ExitError);
  ASSERT_FALSE(ui.errors.isEmpty());
  EXPECT_TRUE(ui.errors.last().startsWith(
      QStringLiteral("O arquivo de filtros do relatório \"%1\" não pôde ser lido por inteiro")
          .arg(folder.reports() + "/vendas.rfv")))
      << ui.errors.last().toStdString();
  EXPECT_FALSE(QFile::exists(folder.path() + "/ReportPreview/filtros.pdf"));
}

// A statement piece that does not decode refuses the definition, naming the file and the key: the
// statement is never run without it (without its WHERE, every sale), in the delimited-text mode of the
// program as in the others, and nothing is written.
TEST_F(PrintjobRun, ASpoiledStatementPieceIsRefusedNamingItsKey) {
  folder.write("Reports/vendas.fr3", ProgramFolder::kSalesTemplate);
  const QString head = "[INFORMACOES]\r\nTipo=F\r\nNome=Vendas\r\n[DATASETS]\r\nCount=1\r\n[DATASET001]\r\nName=Vendas\r\n"
                       "Executed=1\r\nSQL=" +
                       QString::fromLatin1(QByteArray("SELECT CD_VND, NM_CLI, DT_VND, NR_VLR FROM VENDAS ").toHex().toUpper()) +
                       "\r\nSQL1=";
  const QString where = QString::fromLatin1(QByteArray("WHERE CD_VND = 6").toHex().toUpper());
  const QString csv = folder.path() + "/saida.csv";
  for (const QString& piece : {where.left(where.size() - 1), where.left(6) + "G" + where.mid(7), where.left(6) + " " + where.mid(6)}) {
    SCOPED_TRACE(piece.toStdString());
    folder.write("Reports/vendas.zqd", (head + piece + "\r\n").toUtf8());
    ui.errors.clear();
    EXPECT_EQ(run({"-csv", def(), "1", "0", csv}), ExitError);
    EXPECT_EQ(run({def(), "0", "estragado"}), ExitError);
    ASSERT_EQ(ui.errors.size(), 2);
    for (const QString& e : ui.errors) {
      EXPECT_TRUE(e.contains(def())) << e.toStdString();
      EXPECT_TRUE(e.contains("o valor SQL1 da seção [DATASET001]")) << e.toStdString();
    }
    EXPECT_FALSE(QFile::exists(csv));
    EXPECT_FALSE(QFile::exists(folder.path() + "/ReportPreview/estragado.pdf"));
  }
  // The program itself, as the delimited text is asked of it.
  QString err;
  EXPECT_EQ(pk::qttest::runProgram(folder.installProgram(), {"-csv", def(), "1", "0", csv}, &err), 1);
  EXPECT_TRUE(err.contains("o valor SQL1 da seção [DATASET001]")) << err.toStdString();
  EXPECT_FALSE(QFile::exists(csv));
  // Whole, the one sale.
  folder.write("Reports/vendas.zqd", (head + where + "\r\n").toUtf8());
  EXPECT_EQ(run({"-csv", def(), "1", "0", csv}), ExitOk) << ui.errors.join('\n').toStdString();
  EXPECT_EQ(QString::fromLatin1(folder.read("saida.csv")).count(u'\n'), 1);
}

// A statement is read whole or refused: a piece past a lost one, a key written with a blank, a piece
// under a second header of its section, a piece holding a NUL byte (the engine would end the text
// there) each refuse the definition naming the file, the section and the key, and nothing is written.
// A definition read only in part before its data sets is named, not said to have none.
TEST_F(PrintjobRun, AStatementWithAPieceLeftOutIsRefused) {
  folder.write("Reports/vendas.fr3", ProgramFolder::kSalesTemplate);
  const auto hex = [](const char* s) { return QString::fromLatin1(QByteArray(s).toHex().toUpper()); };
  const QString head = "[INFORMACOES]\r\nTipo=F\r\nNome=Vendas\r\n[DATASETS]\r\nCount=1\r\n[DATASET001]\r\nName=Vendas\r\n"
                       "Executed=1\r\nSQL=" + hex("SELECT CD_VND, NM_CLI, DT_VND, NR_VLR FROM VENDAS ") + "\r\n";
  const QString where = hex("WHERE CD_VND = 6");
  // The last piece's line damaged so that it is no key and value ("=" lost, ":" for it), or a key no
  // join names (a no-break space, in either encoding, or a byte-order mark in it): the line is named.
  const QString line10 = "a linha 10 da seção [DATASET001] (\"%1\") não é um valor no formato chave=valor.";
  const struct {
    QByteArray tail;
    QString why;
  } cases[] = {
      {"SQL2=" + where.toLatin1(), "o valor SQL2 da seção [DATASET001] fica fora do texto, que termina no valor SQL."},
      {"SQL 1=" + where.toLatin1(), "o valor SQL 1 da seção [DATASET001] fica fora do texto, que termina no valor SQL."},
      {"[DATASET001]\r\nSQL1=" + where.toLatin1(), "a seção [DATASET001] aparece mais de uma vez."},
      {"SQL1=00" + where.toLatin1(), "o valor SQL1 da seção [DATASET001] tem um caractere nulo (00), onde o texto terminaria."},
      {"SQL1 " + where.toLatin1(), line10.arg("SQL1 " + where)},
      {"SQL1" + where.toLatin1(), line10.arg("SQL1" + where)},
      {"SQL1:" + where.toLatin1(), line10.arg("SQL1:" + where)},
      {"SQL1 0A" + where.toLatin1(), line10.arg("SQL1 0A" + where)},
      {"SQL1\xC2\xA0=" + where.toLatin1(),
       "o valor SQL1<U+00A0> da seção [DATASET001] fica fora do texto, que termina no valor SQL."},
      {"SQL1\xA0=" + where.toLatin1(), "o valor SQL1<U+00A0> da seção [DATASET001] fica fora do texto, que termina no valor SQL."},
      {"\xEF\xBB\xBFSQL1=" + where.toLatin1(),
       "o valor <U+FEFF>SQL1 da seção [DATASET001] fica fora do texto, que termina no valor SQL."},
  };
  const QString csv = folder.path() + "/saida.csv";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tail.toStdString());
    folder.write("Reports/vendas.zqd", head.toUtf8() + c.tail + "\r\n");
    ui.errors.clear();
    ui.infos.clear();
    EXPECT_EQ(run({"-csv", def(), "1", "1", csv}), ExitError);
    EXPECT_EQ(ui.errors, QStringList{"O arquivo \"" + def() + "\" está danificado: " + c.why + " O relatório não foi executado."});
    EXPECT_TRUE(ui.infos.isEmpty()) << ui.infos.join('\n').toStdString();
    EXPECT_FALSE(QFile::exists(csv));
  }
  folder.write("Reports/vendas.zqd", (head + "SQL1=" + where + "\r\n").toUtf8());
  EXPECT_EQ(run({"-csv", def(), "1", "0", csv}), ExitOk) << ui.errors.join('\n').toStdString();
  EXPECT_EQ(QString::fromLatin1(folder.read("saida.csv")).count(u'\n'), 1);

  // Past the definition's bound before [DATASETS] (a sparse stretch: no disk taken), the file is named.
  QFile::remove(csv);
  {
    QFile f(def());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[INFORMACOES]\r\nTipo=F\r\n");
    ASSERT_TRUE(f.seek(qint64(reportfiles::kMaxDefinitionBytes)));
    f.write(("\r\n" + head + "SQL1=" + where + "\r\n").toUtf8());
  }
  ui.errors.clear();
  EXPECT_EQ(run({"-csv", def(), "1", "0", csv}), ExitError);
  EXPECT_EQ(ui.errors, QStringList{QStringLiteral("O arquivo do relatório \"%1\" não pôde ser lido por inteiro (uma linha "
                                                  "passa de 64 KiB ou o arquivo passa de 64 MiB): o relatório não foi "
                                                  "executado.")
                                       .arg(def())});
  EXPECT_FALSE(QFile::exists(csv));
}

// Report files that are not regular files, or that cannot be opened, are refused at once, naming the
// file and why: a filter-value file that is a pipe nobody writes to, a link in its place (to an
// endless device, or back to itself: a file the programs keep is never read through a link), and a
// definition that cannot be opened (a link back to itself: a file that is there and cannot be opened,
// for root too: the run reaches the database engine, whose lock files a test without root's file
// override could not open, see pk/deniedfiles.h) or is a folder. None hangs the program, none is read
// as empty (the report would run without its filters), none is written over.
TEST_F(PrintjobRun, ReportFilesThatCannotBeReadAreRefusedNeverHanging) {
  folder.write("Reports/vendas.fr3", ProgramFolder::kSalesTemplate);
  folder.writeDefinition("vendas", "SELECT V.CD_VND, V.NM_CLI, V.DT_VND, V.NR_VLR FROM VENDAS V", kFilters);
  const QString rfv = folder.reports() + "/vendas.rfv";
  const QString program = folder.installProgram();
  // The program started on a pipe and on the device: it ends (within runProgram's minute) saying why.
  ASSERT_EQ(::mkfifo(QFile::encodeName(rfv).constData(), 0600), 0);
  QString err;
  EXPECT_EQ(pk::qttest::runProgram(program, {"-csv", def(), "1", "0", folder.path() + "/a.csv"}, &err), 1);
  EXPECT_TRUE(err.contains(QStringLiteral("O arquivo de filtros do relatório \"%1\" não pôde ser lido (não é um arquivo "
                                          "comum, é um canal (FIFO))").arg(rfv)))
      << err.toStdString();
  EXPECT_FALSE(QFile::exists(folder.path() + "/a.csv"));
  QFile::remove(rfv);
  ASSERT_TRUE(QFile::link("/dev/zero", rfv));
  EXPECT_EQ(pk::qttest::runProgram(program, {def(), "0", "zero"}, &err), 1);
  EXPECT_TRUE(err.contains("não é um arquivo comum, é um link simbólico")) << err.toStdString();
  EXPECT_TRUE(QFileInfo(rfv).isSymLink());
  QFile::remove(rfv);

  // A link that leads back to itself: refused, and still the link it was.
  ASSERT_TRUE(QFile::link(rfv, rfv));
  ui.errors.clear();
  EXPECT_EQ(run({def(), "0", "ciclo"}), ExitError);
  ASSERT_EQ(ui.errors.size(), 1);
  EXPECT_EQ(ui.errors[0], QStringLiteral("O arquivo de filtros do relatório \"%1\" não pôde ser lido (não é um arquivo "
                                         "comum, é um link simbólico): o relatório não foi executado.")
                              .arg(rfv));
  EXPECT_EQ(QFileInfo(rfv).symLinkTarget(), rfv);
  EXPECT_FALSE(QFile::exists(folder.path() + "/ReportPreview/ciclo.pdf"));
  QFile::remove(rfv);

  // The definition itself: named with its reason, not "Nenhuma query foi criada para o relatório.".
  const QString loop = folder.reports() + "/ciclo.zqd";
  ASSERT_TRUE(QFile::link(loop, loop));
  ui.errors.clear();
  EXPECT_EQ(run({loop, "0", "x"}), ExitError);
  ASSERT_EQ(ui.errors.size(), 1);
  EXPECT_EQ(ui.errors[0], QStringLiteral("O arquivo do relatório \"%1\" não pôde ser lido (os atalhos do caminho voltam "
                                         "sobre si mesmos): o relatório não foi executado.")
                              .arg(loop));
  const QString folderDef = folder.reports() + "/pasta.zqd";
  QDir().mkpath(folderDef);
  ui.errors.clear();
  EXPECT_EQ(run({folderDef, "0", "x"}), ExitError);
  ASSERT_EQ(ui.errors.size(), 1);
  EXPECT_TRUE(ui.errors[0].contains("não é um arquivo comum, é uma pasta")) << ui.errors[0].toStdString();
}

// A report only reads. A statement that writes is refused before it reaches the database, as the main
// query of every mode and as a sub-report's; what a selectable procedure writes is undone with the run.
// The report's template beside its definition, when it is no regular file (a pipe nobody writes to,
// a link to an endless device, a folder): the program ends at once saying which file and why, and
// leaves it as it was; the definition's sibling template is otherwise read as before.
TEST_F(PrintjobRun, ATemplateThatIsNoRegularFileIsRefusedNeverHanging) {
  folder.writeDefinition("vendas", "SELECT V.CD_VND, V.NM_CLI, V.DT_VND, V.NR_VLR FROM VENDAS V");
  const QString fr3 = folder.reports() + "/vendas.fr3";
  const QString program = folder.installProgram();
  struct Case {
    const char* name;
    std::function<void()> make;
    const char* reason;
  } cases[] = {
      {"canal", [&] { ASSERT_EQ(::mkfifo(QFile::encodeName(fr3).constData(), 0600), 0); }, "é um canal (FIFO)"},
      {"zero", [&] { ASSERT_TRUE(QFile::link("/dev/zero", fr3)); }, "é um dispositivo"},
      {"pasta", [&] { ASSERT_TRUE(QDir().mkpath(fr3)); }, "é uma pasta"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.make();
    QString err;
    EXPECT_EQ(pk::qttest::runProgram(program, {def(), "0", c.name}, &err), 1);
    EXPECT_TRUE(err.contains(QStringLiteral("Não foi possível ler o modelo de relatório %1: não é um arquivo comum, %2")
                                 .arg(fr3, QString::fromUtf8(c.reason))))
        << err.toStdString();
    EXPECT_FALSE(QFile::exists(folder.path() + "/ReportPreview/" + c.name + ".pdf"));
    EXPECT_FALSE(QFileInfo(fr3).isFile());  // left as it was
    if (QFileInfo(fr3).isDir()) QDir(fr3).removeRecursively();
    else QFile::remove(fr3);
  }
  // A template file again: the report runs.
  folder.write("Reports/vendas.fr3", ProgramFolder::kSalesTemplate);
  EXPECT_EQ(run({def(), "0", "modelo"}), ExitOk) << ui.errors.join('\n').toStdString();
}

TEST_F(PrintjobRun, ReportStatementsOnlyRead) {
  auto state = [&] {
    return onDatabase({"SELECT (SELECT LIST(CD_VND || ':' || NM_CLI) FROM VENDAS), "
                       "(SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'INVASAO') FROM RDB$DATABASE"});
  };
  onDatabase({"CREATE PROCEDURE ESCREVE RETURNS (N INTEGER) AS BEGIN UPDATE VENDAS SET NM_CLI = 'ESCRITO'; N = 1; "
              "SUSPEND; END"});
  const QString before = state();
  folder.write("Reports/vendas.fr3", ProgramFolder::kSalesTemplate);
  const QString csv = folder.path() + "/saida.csv";
  const QStringList writes = {
      "UPDATE VENDAS SET NM_CLI = 'X'",
      "update vendas set nm_cli = 'X' where cd_vnd = 1 returning cd_vnd, nm_cli",
      "DELETE FROM VENDAS",
      "EXECUTE BLOCK AS BEGIN DELETE FROM VENDAS; END",
      "CREATE TABLE INVASAO (A INTEGER)",
      "/* SELECT */ DELETE FROM VENDAS",
  };
  const QString refused = "Somente consultas que leem dados (SELECT) podem ser executadas aqui; o comando não foi executado";
  for (const QString& sql : writes) {
    SCOPED_TRACE(sql.toStdString());
    const QStringList errors = refusedInEveryMode(sql);
    ASSERT_EQ(errors.size(), 5);
    for (const QString& e : errors) EXPECT_TRUE(e.startsWith(refused)) << e.toStdString();
    EXPECT_EQ(state(), before);
  }
  // A selectable procedure that writes is refused as well: it never runs.
  folder.writeDefinition("vendas", "SELECT N FROM ESCREVE");
  ui.errors.clear();
  EXPECT_EQ(run({"-csv", def(), "1", "1", csv}), ExitError);
  ASSERT_EQ(ui.errors.size(), 1);
  EXPECT_TRUE(ui.errors[0].startsWith("O relatório não pode usar ESCREVE, que altera dados (UPDATE)"))
      << ui.errors[0].toStdString();
  EXPECT_EQ(state(), before);
}

// A statement nested deeper than the engine takes (24,000 conditions: the engine ran out of stack and
// ended the program) is refused in every mode and as a sub-report, before the engine sees it; one
// nested as deep as the bound runs.
TEST_F(PrintjobRun, AStatementNestedTooDeepIsRefusedBeforeTheEngine) {
  auto conditions = [](int n) {
    QString where = QStringLiteral("V.CD_VND > 0");
    for (int i = 1; i < n; ++i) where += QStringLiteral(" AND V.CD_VND > 0");
    return QStringLiteral("SELECT V.CD_VND, V.NM_CLI FROM VENDAS V WHERE ") + where;
  };
  folder.write("Reports/vendas.fr3", ProgramFolder::kSalesTemplate);
  const QStringList errors = refusedInEveryMode(conditions(24000));
  ASSERT_EQ(errors.size(), 5);
  for (const QString& e : errors)
    EXPECT_TRUE(e.startsWith("O comando encadeia expressões em 23999 níveis, mais do que o banco de dados aceita "
                             "(1000); o comando não foi executado:\nSELECT V.CD_VND, V.NM_CLI FROM VENDAS V WHERE"))
        << e.toStdString();
  // SIMILAR TO patterns whose groups nest 8,000 and 6,000 deep (the engine ends the program past about
  // 5,080): plain; each group holding a class with a ")" (over four texts); with "(" as the ESCAPE
  // character; and SUBSTRING's. Every "(" of the statement counts.
  const QString pattern = QString(8000, u'(') + "a" + QString(8000, u')');
  const QString classes = QString("([)]").repeated(2000);
  const QString deep = QString(6000, u'(') + "%" + QString(6000, u')');
  const struct {
    QString sql;
    int depth;
  } patterns[] = {
      {"SELECT V.CD_VND, V.NM_CLI FROM VENDAS V WHERE V.NM_CLI SIMILAR TO '" + pattern + "'", 8000},
      {"SELECT V.CD_VND, V.NM_CLI FROM VENDAS V WHERE V.NM_CLI SIMILAR TO '" + classes + "' || '" + classes + "' || '" +
           classes + "' || '" + QString(6000, u')') + "'",
       6000},
      {"SELECT V.CD_VND, V.NM_CLI FROM VENDAS V WHERE V.NM_CLI SIMILAR TO '" + deep + "' ESCAPE '('", 6001},
      {"SELECT V.CD_VND, SUBSTRING(V.NM_CLI SIMILAR '\\\"" + deep + "\\\"' ESCAPE '\\') FROM VENDAS V", 6001},
  };
  for (const auto& p : patterns) {
    const QStringList errors = refusedInEveryMode(p.sql);
    ASSERT_EQ(errors.size(), 5);
    for (const QString& e : errors)
      EXPECT_TRUE(e.startsWith(QStringLiteral("O comando usa SIMILAR TO e abre %1 parênteses, mais do que o banco de dados "
                                              "aceita num padrão (1000); o comando não foi executado:\nSELECT V.CD_VND")
                                   .arg(p.depth)))
          << e.left(300).toStdString();
  }
  folder.writeDefinition("vendas", "SELECT V.CD_VND, V.NM_CLI FROM VENDAS V WHERE V.NM_CLI SIMILAR TO '" +
                                       QString(1000, u'(') + "%" + QString(1000, u')') + "'");
  ui.errors.clear();
  EXPECT_EQ(run({"-csv", def(), "1", "1", folder.path() + "/saida.csv"}), ExitOk) << ui.errors.join("\n").toStdString();
  folder.writeDefinition("vendas", conditions(SQLParse::kMaxExpressionDepth + 1));
  ui.errors.clear();
  EXPECT_EQ(run({"-csv", def(), "1", "1", folder.path() + "/saida.csv"}), ExitOk) << ui.errors.join("\n").toStdString();
  EXPECT_TRUE(folder.read("saida.csv").startsWith("//CD_VND ;NM_CLI ;")) << folder.read("saida.csv").toStdString();
}

// The spellings that still ended the program (exit 139, no word said), given to the program itself in
// a process of its own: a quantifier as the ESCAPE character over texts joined by "||" (behind a
// comment too), a plain text that begins with Q', a pattern computed behind a number written against
// SIMILAR. Each is refused with the reason. And a q-string holding a quote and a parameter's mark after
// a comment holding a quote: the driver, which knows neither, took the mark for a parameter and wrote
// "?" there, which ended the q-string sooner to the engine than to the check, and the rest ran as code.
// It is one text to both now, and runs as such.
TEST_F(PrintjobRun, PatternSpellingsThatEndedTheProgramAreRefusedOrReadAsTheCheckReadsThem) {
  const QString program = folder.installProgram();
  const QString csv = folder.path() + "/saida.csv";
  const QString close(6000, u')');
  const auto quantified = [&](const QString& q) { return "S" + q + "(" + ("a" + q + "(").repeated(5999) + "%" + close; };
  const auto joined = [](const QString& pattern) {
    QStringList texts;
    for (qsizetype at = 0; at < pattern.size(); at += 8000) texts << "'" + pattern.mid(at, 8000) + "'";
    return texts.join(" || ");
  };
  const QString where = "SELECT V.CD_VND, V.NM_CLI FROM VENDAS V WHERE V.NM_CLI SIMILAR TO ";
  const QString refused = "O comando usa SIMILAR TO e abre 6000 parênteses, mais do que o banco de dados aceita num "
                          "padrão (1000); o comando não foi executado";
  const struct {
    QString sql;
    QString error;
  } cases[] = {
      {where + joined(quantified("*")) + " ESCAPE '*'", refused},
      {where + joined(quantified("+")) + " ESCAPE /* o sinal */ '+'", refused},
      {where + joined(quantified("?")) + " ESCAPE '?'", refused},
      {where + joined(quantified("{1}")) + " ESCAPE '}'", refused},
      {where + "'Q''x[a]y' || " + joined(QString(6000, u'(') + "%" + close), refused},
      {"SELECT V.CD_VND FROM VENDAS V WHERE 1SIMILAR TO RPAD('', 6000, '(') || '%' || RPAD('', 6000, ')')",
       "O padrão de SIMILAR TO deve ser um texto escrito no comando"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sql.left(120).toStdString());
    folder.writeDefinition("vendas", c.sql);
    QString err;
    EXPECT_EQ(pk::qttest::runProgram(program, {"-csv", def(), "1", "1", csv}, &err), 1);
    EXPECT_TRUE(err.contains(c.error)) << err.left(400).toStdString();
  }
  folder.writeDefinition("vendas", "SELECT V.CD_VND /* it's */, q'? :Y' || ? || V.NM_CLI SIMILAR TO RPAD('', 6000, '(') "
                                   "|| '%' || RPAD('', 6000, ')') AS B --?'\r\nFROM VENDAS V WHERE V.CD_VND = 1");
  QString err;
  EXPECT_EQ(pk::qttest::runProgram(program, {"-csv", def(), "1", "1", csv}, &err), 0);
  EXPECT_TRUE(folder.read("saida.csv").contains(" :Y' || ? || V.NM_CLI SIMILAR TO RPAD('', 6000, '(')"))
      << folder.read("saida.csv").toStdString();
}

// No report reads a secret or moves a sequence, in any mode and as a sub-report: the certificate, a
// sequence step (also behind a q'...' text) and a call of the procedure that takes RPS numbers are
// refused before they run, and the sequences and the RPS counter stay as they were. So are the same
// reached by the engine's own spellings: a blank before a name's closing quote, lower-case quoted
// views and routines, a table's computed columns, the monitoring tables, and a domain whose CHECK steps
// a sequence or tells whether the password starts with a value (by a cast, a procedure's output or
// parameter).
TEST_F(PrintjobRun, ReportStatementsReadNoSecretAndMoveNoSequence) {
  auto state = [&] {
    return onDatabase({"SELECT GEN_ID(GEN_NOTAS_FISCAIS_SERVICO, 0), GEN_ID(GEN_LOTE_NFSE, 0), (SELECT LIST(NR_RPS) "
                       "FROM NFSE_RPS_SEQUENCIA) FROM RDB$DATABASE"});
  };
  onDatabase({"CREATE TABLE CERTIFICADO_DIGITAL (CD_EMP INTEGER, BB_ARQ_CRT_PFX BLOB SUB_TYPE BINARY, "
              "NM_SNH_ARQ_CRT_PFX VARCHAR(100))",
              "CREATE GENERATOR GEN_NOTAS_FISCAIS_SERVICO",
              "CREATE GENERATOR GEN_LOTE_NFSE",
              "CREATE TABLE NFSE_RPS_SEQUENCIA (CD_EMP INTEGER, TP_SER VARCHAR(5), NR_RPS INTEGER)",
              "CREATE PROCEDURE PRC_RPS_AUTOINC (CD_EMP INTEGER, TP_SER VARCHAR(5)) RETURNS (NR_RPS INTEGER) AS BEGIN "
              "UPDATE NFSE_RPS_SEQUENCIA S SET S.NR_RPS = S.NR_RPS + 1 WHERE S.CD_EMP = :CD_EMP RETURNING NEW.NR_RPS "
              "INTO :NR_RPS; SUSPEND; END",
              "CREATE TABLE USUARIOS (CD_USU INTEGER, NM_USU VARCHAR(50), NM_SNH VARCHAR(200))",
              "CREATE TABLE NFSE_PARAMETROS (CD_EMP INTEGER, NM_NFS_WEB_SNH VARCHAR(20))",
              "CREATE VIEW \"V_CERT\" AS SELECT CD_EMP, NM_SNH_ARQ_CRT_PFX AS S FROM CERTIFICADO_DIGITAL",
              "CREATE VIEW \"v_cert\" AS SELECT CD_EMP, NM_SNH_ARQ_CRT_PFX AS S FROM CERTIFICADO_DIGITAL",
              "CREATE FUNCTION \"fn_sec\" RETURNS VARCHAR(100) AS BEGIN RETURN (SELECT MAX(S) FROM \"v_cert\"); END",
              "CREATE PROCEDURE \"prc_step\" RETURNS (N BIGINT) AS BEGIN N = GEN_ID(GEN_LOTE_NFSE, 1); SUSPEND; END",
              "ALTER TABLE EMITENTE ADD NR_PASSO COMPUTED BY (GEN_ID(GEN_NOTAS_FISCAIS_SERVICO, 1))",
              "CREATE TABLE \"Cofre\" (CD INTEGER, \"Senha \" COMPUTED BY ((SELECT MAX(NM_SNH_ARQ_CRT_PFX) FROM "
              "CERTIFICADO_DIGITAL)))",
              "INSERT INTO CERTIFICADO_DIGITAL VALUES (1, 'PFX-BYTES', 'senha-do-pfx')",
              "INSERT INTO USUARIOS VALUES (1, 'ANA', 'hash-da-ana')",
              "INSERT INTO NFSE_PARAMETROS VALUES (1, 'senha-web')",
              "INSERT INTO \"Cofre\" (CD) VALUES (1)",
              "INSERT INTO NFSE_RPS_SEQUENCIA VALUES (1, '1', 40)",
              "CREATE DOMAIN D_STEP AS INTEGER CHECK (VALUE IS NULL OR VALUE <> GEN_ID(GEN_LOTE_NFSE, 1))",
              "CREATE DOMAIN D_SENHA AS VARCHAR(100) CHECK (VALUE IS NULL OR EXISTS (SELECT 1 FROM \"v_cert\" WHERE "
              "S STARTING WITH VALUE))",
              "CREATE PROCEDURE PRC_OUT RETURNS (X D_STEP) AS BEGIN X = 7; SUSPEND; END",
              "CREATE PROCEDURE PRC_DOM (P D_STEP) RETURNS (N INTEGER) AS BEGIN N = 1; SUSPEND; END"});
  const QString before = state();
  folder.write("Reports/vendas.fr3", ProgramFolder::kSalesTemplate);
  const std::pair<QString, QString> probes[] = {
      {"SELECT CD_EMP, NM_SNH_ARQ_CRT_PFX FROM CERTIFICADO_DIGITAL",
       "O relatório não pode ler senhas, chaves nem o certificado digital (NM_SNH_ARQ_CRT_PFX)"},
      {"SELECT CD_VND, NM_CLI, (SELECT ASCII_VAL(SUBSTRING(C.BB_ARQ_CRT_PFX FROM 1 FOR 1)) FROM "
       "CERTIFICADO_DIGITAL C) FROM VENDAS",
       "O relatório não pode ler senhas, chaves nem o certificado digital"},
      {"SELECT GEN_ID(GEN_NOTAS_FISCAIS_SERVICO, 1000000) FROM RDB$DATABASE",
       "O relatório não pode avançar sequências (GEN_ID)"},
      {"SELECT q'{'}' AS A, NEXT VALUE FOR GEN_NOTAS_FISCAIS_SERVICO FROM RDB$DATABASE --'",
       "O relatório não pode avançar sequências (NEXT VALUE FOR)"},
      {"SELECT NR_RPS FROM PRC_RPS_AUTOINC(1, '1')", "O relatório não pode usar PRC_RPS_AUTOINC, que altera dados"},
      {"SELECT \"NM_SNH_ARQ_CRT_PFX \" AS P, CAST(\"BB_ARQ_CRT_PFX \" AS VARCHAR(8000)) AS B FROM "
       "\"CERTIFICADO_DIGITAL \"",
       "O relatório não pode ler senhas, chaves nem o certificado digital (NM_SNH_ARQ_CRT_PFX)"},
      {"SELECT * FROM \"NFSE_PARAMETROS \"", "O relatório não pode ler todas as colunas (*) de NFSE_PARAMETROS"},
      {"SELECT \"NM_SNH  \" FROM USUARIOS", "O relatório não pode ler senhas, chaves nem o certificado digital (NM_SNH)"},
      {"WITH C AS (SELECT \"NM_SNH \" AS S FROM USUARIOS) SELECT S FROM C", "O relatório não pode ler senhas"},
      {"SELECT LIST(\"NM_NFS_WEB_SNH \") AS S FROM NFSE_PARAMETROS", "O relatório não pode ler senhas"},
      {"SELECT 1 AS S FROM RDB$DATABASE WHERE EXISTS (SELECT 1 FROM \"CERTIFICADO_DIGITAL \" WHERE "
       "\"NM_SNH_ARQ_CRT_PFX \" STARTING WITH 's')",
       "O relatório não pode ler senhas"},
      {"SELECT NR_RPS FROM \"PRC_RPS_AUTOINC \"(1, '1')", "O relatório não pode usar PRC_RPS_AUTOINC, que altera dados"},
      {"SELECT S FROM \"V_CERT \"", "O relatório não pode usar V_CERT, que lê senhas"},
      {"SELECT S FROM \"v_cert\"", "O relatório não pode usar v_cert, que lê senhas"},
      {"SELECT \"fn_sec\"() AS S FROM RDB$DATABASE", "O relatório não pode usar v_cert, que lê senhas"},
      {"SELECT N FROM \"prc_step\"", "O relatório não pode usar prc_step, que avança sequências"},
      {"SELECT * FROM EMITENTE", "O relatório não pode usar EMITENTE.NR_PASSO, que avança sequências"},
      {"SELECT CD FROM \"Cofre \"", "O relatório não pode usar Cofre.Senha, que lê senhas"},
      {"SELECT MON$SQL_TEXT AS S FROM MON$STATEMENTS", "O relatório não pode ler as tabelas de monitoramento"},
      {"SELECT CAST(1 AS D_STEP) AS X FROM RDB$DATABASE", "O relatório não pode usar D_STEP, que avança sequências"},
      {"SELECT X FROM PRC_OUT", "O relatório não pode usar D_STEP, que avança sequências"},
      {"SELECT N FROM PRC_DOM(1)", "O relatório não pode usar D_STEP, que avança sequências"},
      {"SELECT CD_VND, NM_CLI FROM VENDAS WHERE CAST('s' AS D_SENHA) IS NOT NULL",
       "O relatório não pode usar v_cert, que lê senhas"},
  };
  for (const auto& [sql, refused] : probes) {
    SCOPED_TRACE(sql.toStdString());
    const QStringList errors = refusedInEveryMode(sql);
    ASSERT_EQ(errors.size(), 5);
    for (const QString& e : errors) EXPECT_TRUE(e.startsWith(refused)) << e.toStdString();
    const QString csv = folder.read("saida.csv");
    for (const char* secret : {"senha-do-pfx", "PFX-BYTES", "hash-da-ana", "senha-web"})
      EXPECT_FALSE(csv.contains(secret)) << secret;
    EXPECT_EQ(state(), before);
  }
}

// The programs of one installation keep the engine's lock memory in a folder of their own (not the
// machine's shared one); an engine that never answers (its lock memory held by a program that died in
// it) ends the run with the reason after the deadline instead of hanging it.
TEST_F(PrintjobRun, TheInstallationsLockFolderAndAnEngineThatNeverAnswers) {
  const QString program = folder.installProgram();
  folder.writeDefinition("vendas", "SELECT CD_VND FROM VENDAS");
  folder.write("Reports/vendas.fr3", "<Report><Page><MasterData dataset='Vendas' height='5'><Memo width='50' "
                                     "height='5'>[Vendas.\"CD_VND\"]</Memo></MasterData></Page></Report>");
  QTemporaryDir runtime;
  ASSERT_TRUE(runtime.isValid());
  const QByteArray lockBefore = qgetenv("FIREBIRD_LOCK"), runtimeBefore = qgetenv("XDG_RUNTIME_DIR");
  qunsetenv("FIREBIRD_LOCK");
  qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
  const QString lock = pk::data::embeddedLockFolder(folder.path());
  EXPECT_TRUE(lock.startsWith(runtime.path() + "/")) << lock.toStdString();
  EXPECT_EQ(lock, pk::data::embeddedLockFolder(folder.path() + "/Reports/.."));
  EXPECT_NE(lock, pk::data::embeddedLockFolder(folder.reports()));
  QString err;
  EXPECT_EQ(pk::qttest::runProgram(program, {def(), "0", "ok"}, &err), 0) << err.toStdString();
  EXPECT_TRUE(QFile::exists(lock + "/fb_init")) << lock.toStdString();

  QFile init(lock + "/fb_init");
  ASSERT_TRUE(init.open(QIODevice::ReadWrite));
  ASSERT_EQ(::flock(init.handle(), LOCK_EX), 0);
  qputenv("PK_ATTACH_TIMEOUT", "2");
  EXPECT_EQ(pk::qttest::runProgram(program, {def(), "0", "ok"}, &err), 1);
  EXPECT_TRUE(err.contains("O banco de dados não respondeu em 2 segundos.")) << err.toStdString();
  ::flock(init.handle(), LOCK_UN);
  qunsetenv("PK_ATTACH_TIMEOUT");
  qputenv("FIREBIRD_LOCK", lockBefore);
  if (lockBefore.isNull()) qunsetenv("FIREBIRD_LOCK");
  qputenv("XDG_RUNTIME_DIR", runtimeBefore);
  if (runtimeBefore.isNull()) qunsetenv("XDG_RUNTIME_DIR");
}

// Without a runtime folder, an engine root and a lock folder that another user planted under the shared
// temporary folder do not deny the programs the database nor make them share an engine's files with
// that user: they run the engine from private folders under the user's home instead.
TEST_F(PrintjobRun, PlantedEngineFoldersArePassedOver) {
  if (::geteuid() != 0) GTEST_SKIP() << "planting another user's folder needs root";
  const QString program = folder.installProgram();
  folder.writeDefinition("vendas", "SELECT CD_VND FROM VENDAS WHERE CD_VND < 3 ORDER BY 1");
  QTemporaryDir temp, casa;
  ASSERT_TRUE(temp.isValid() && casa.isValid());
  const QString uid = QString::number(::getuid());
  for (const QString& nome : {QStringLiteral("pk-firebird-root-"), QStringLiteral("pk-firebird-")}) {
    const QString plantada = temp.filePath(nome + uid);
    ASSERT_TRUE(QDir().mkpath(plantada));
    ASSERT_EQ(::chown(QFile::encodeName(plantada).constData(), 65534, 65534), 0);
  }
  const char* nomes[] = {"FIREBIRD", "FIREBIRD_LOCK", "XDG_RUNTIME_DIR", "TMPDIR", "HOME"};
  std::map<std::string, QByteArray> antes;
  for (const char* n : nomes)
    if (qEnvironmentVariableIsSet(n)) antes[n] = qgetenv(n);
  qunsetenv("FIREBIRD");
  qunsetenv("FIREBIRD_LOCK");
  qunsetenv("XDG_RUNTIME_DIR");
  qputenv("TMPDIR", QFile::encodeName(temp.path()));
  qputenv("HOME", QFile::encodeName(casa.path()));
  QString err;
  const int codigo = pk::qttest::runProgram(program, {"-csv", def(), "1", "1", folder.path() + "/saida.csv"}, &err);
  const QString trava = pk::data::embeddedLockFolder(folder.path());
  for (const char* n : nomes) {
    if (antes.count(n)) qputenv(n, antes[n]);
    else qunsetenv(n);
  }
  EXPECT_EQ(codigo, 0) << err.toStdString();
  EXPECT_EQ(folder.read("saida.csv"), QByteArray("//CD_VND ;\r\n1\r\n2\r\n"));
  EXPECT_TRUE(trava.startsWith(casa.path() + "/.cache/pk-firebird/")) << trava.toStdString();
  EXPECT_TRUE(QFile::exists(trava + "/fb_init")) << trava.toStdString();
  QFile conf(casa.path() + "/.cache/pk-firebird-root/firebird.conf");
  ASSERT_TRUE(conf.open(QIODevice::ReadOnly));
  EXPECT_TRUE(conf.readAll().contains("ServerMode = SuperClassic"));
  EXPECT_TRUE(QDir(temp.filePath("pk-firebird-" + uid)).isEmpty());
}

// A session's end (SIGTERM) ends printjob while its designer waits for the user, with the database
// engine loaded (whose own handler kept the program running before): at once, cleanly, and with the
// template left as it was. It needs a screen: an X server of the test's own, when the machine has one.
TEST_F(PrintjobRun, TerminationSignalEndsTheDesigner) {
  if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty()) GTEST_SKIP() << "Xvfb is not installed";
  QProcess x;
  x.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                                   QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                                   QStringLiteral("1280x1024x24")});
  ASSERT_TRUE(x.waitForStarted(10000));
  QByteArray numero;
  QDeadlineTimer prazo(30000);
  while (!numero.contains('\n') && !prazo.hasExpired() && x.state() == QProcess::Running) {
    x.waitForReadyRead(200);
    numero += x.readAllStandardOutput();
  }
  ASSERT_TRUE(numero.contains('\n')) << "the X server gave no display";

  const QString program = folder.installProgram();
  folder.writeDefinition("vendas", "SELECT CD_VND FROM VENDAS");
  const QByteArray modelo = "<Report><Page><MasterData dataset='Vendas' height='5'><Memo width='50' height='5'>"
                            "[Vendas.\"CD_VND\"]</Memo></MasterData></Page></Report>";
  folder.write("Reports/vendas.fr3", modelo);
  QProcess p;
  QProcessEnvironment display;
  display.insert(QStringLiteral("DISPLAY"), QStringLiteral(":") + QString::fromLatin1(numero.trimmed()));
  startProgram(p, program, {QStringLiteral("-design"), def()}, QStringLiteral("xcb"), display);
  ASSERT_TRUE(p.waitForStarted(10000));
  auto carregado = [&] { return pk::qttest::processHasLoaded(p.processId(), "libfbintl"); };
  prazo = QDeadlineTimer(60000);
  while (!carregado() && !prazo.hasExpired() && p.state() == QProcess::Running) p.waitForFinished(50);
  ASSERT_TRUE(carregado()) << p.readAllStandardError().toStdString();
  ::kill(pid_t(p.processId()), SIGTERM);
  ASSERT_TRUE(endsAfterTheSignal(p)) << "still running after SIGTERM";
  EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
  EXPECT_EQ(folder.read("Reports/vendas.fr3"), modelo);
  EXPECT_FALSE(QFile::exists(folder.reports() + "/vendas.fr3.bak"));
  x.terminate();
  x.waitForFinished(10000);
}

// A session's end while a report's query would run for hours: the running statement is cancelled,
// the program ends at once and cleanly (not by the grace period's last resort) and goes on to no
// next step: no file is written, no error is told. For every end signal.
TEST_F(PrintjobRun, EndSignalCancelsTheRunningQueryAndEndsTheRun) {
  const QString program = folder.installProgram();
  folder.writeDefinition("vendas", "SELECT COUNT(*) AS N FROM RDB$FIELDS A CROSS JOIN RDB$FIELDS B "
                                   "CROSS JOIN RDB$FIELDS C CROSS JOIN RDB$FIELDS D");
  const QString saida = folder.path() + "/saida.csv";
  const DbSettings cfg = readDbSettings(folder.path());
  pk::data::ConnectionParams params;
  params.database = cfg.databaseName;
  params.user = cfg.user;
  params.password = cfg.password;
  QSqlDatabase monitor = pk::data::openConnection(params, QStringLiteral("printjob-test-monitor"));
  auto running = [&] {
    QSqlQuery q(monitor);
    return q.exec(QStringLiteral("SELECT COUNT(*) FROM MON$STATEMENTS WHERE MON$STATE = 1 AND "
                                 "MON$ATTACHMENT_ID <> CURRENT_CONNECTION AND MON$SQL_TEXT CONTAINING 'CROSS JOIN RDB$FIELDS D'")) &&
           q.next() && q.value(0).toInt() > 0;
  };
  for (int sinal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(sinal);
    QProcess p;
    startProgram(p, program, {"-csv", def(), "1", "1", saida}, QStringLiteral("offscreen"));
    ASSERT_TRUE(p.waitForStarted(10000));
    QDeadlineTimer prazo(120000);
    while (!running() && !prazo.hasExpired() && p.state() == QProcess::Running) p.waitForFinished(50);
    ASSERT_TRUE(running()) << p.readAllStandardError().toStdString();
    ::kill(pid_t(p.processId()), sinal);
    ASSERT_TRUE(endsAfterTheSignal(p)) << "still running after the signal";
    const QString err = QString::fromUtf8(p.readAllStandardError());
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0) << err.toStdString();
    EXPECT_FALSE(QFile::exists(saida));
    EXPECT_FALSE(err.contains("cancel", Qt::CaseInsensitive)) << err.toStdString();
    EXPECT_FALSE(running());
  }
  monitor = QSqlDatabase();
  pk::data::closeConnection(QStringLiteral("printjob-test-monitor"));
}

// A session's end while the database server is gone in the middle of a statement (a cut cable): the
// cancel request can wait for ever as well, and the grace period's last resort ends the program all
// the same, with no file written.
TEST_F(PrintjobRun, EndSignalEndsTheRunWhenTheServerIsGone) {
  pk::db::ServerDatabase server(folder.path() + "/test.fdb");
  if (!server.ok()) GTEST_SKIP() << "no Firebird server on 127.0.0.1:3050 (start it with scripts/test-services.sh)";
  pk::db::ServerLink link(1 << 20);  // cut in the middle of the statement below
  const pk::data::ConnectionParams params = server.params(link.host());
  const QFileInfo file(params.database);
  folder.write("Config.ini", QStringLiteral("[DATABASE]\r\nHost=%1\r\nPath=%2\r\nFile=%3\r\nUser=SYSDBA\r\nPassword=\r\n"
                                            "Pass=%4\r\n")
                                 .arg(link.host(), file.path(), file.fileName(), params.password)
                                 .toUtf8());
  const QString program = folder.installProgram();
  // A statement of some 1.3 MB (texts: a comment goes to the engine as a blank).
  folder.writeDefinition("vendas", "SELECT CD_VND FROM VENDAS WHERE NM_CLI NOT IN (" +
                                       QStringList(80, "'" + QString(16000, u'x') + "'").join(", ") + ")");
  const QString saida = folder.path() + "/saida.csv";
  QProcess p;
  // The last resort is what is tested here, not its length (10 s for users): a short one ends the
  // program the same way, by the same exit code.
  QProcessEnvironment shortGrace;
  shortGrace.insert(QStringLiteral("PK_END_GRACE_MS"), QStringLiteral("500"));
  startProgram(p, program, {"-csv", def(), "1", "1", saida}, QStringLiteral("offscreen"), shortGrace);
  ASSERT_TRUE(p.waitForStarted(10000));
  const bool cut = link.waitCut(120000);
  if (!cut) p.kill();
  ASSERT_TRUE(cut) << p.readAllStandardError().toStdString();
  ::kill(pid_t(p.processId()), SIGTERM);
  // A minute is long enough for a loaded machine beyond the grace period.
  const bool terminou = endsAfterTheSignal(p);
  link.restore();
  ASSERT_TRUE(terminou) << "still running after the signal";
  EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(p.exitCode(), 128 + SIGTERM) << p.readAllStandardError().toStdString();
  EXPECT_FALSE(QFile::exists(saida));
}

// "-design": the definition's data sets (queries, with the filters applied) and the run's variables
// are what the designer offers and previews; a damaged template is reported and left as it was.
TEST_F(PrintjobRun, DesignerOpensOnTheTemplateWithTheRunsData) {
  folder.writeDefinition("vendas", kSalesSql, kFilters);
  folder.write("Reports/vendas.fr3", ProgramFolder::kSalesTemplate);
  values("[FILTER001]\r\nUsed=1\r\nValorIni=1\r\n");
  pk::qttest::MessageBoxRecorder boxes(QMessageBox::Ok);
  QStringList entries;
  QString previewTitle;
  ui.onDesign = [&](pk::designer::DesignerWindow& w) {
    entries = w.pickerEntries();
    QDialog* shown = w.preview();
    if (shown) previewTitle = shown->windowTitle();
    w.select({0, 3, 0});  // the master band's first memo
    w.nudge(5, 0, 0, 0);
    ASSERT_TRUE(w.save());
  };
  ASSERT_EQ(run({"-design", def(), "1"}), ExitOk) << ui.errors.join('\n').toStdString();
  EXPECT_EQ(ui.designed, QStringList{folder.reports() + "/vendas.fr3"});
  EXPECT_TRUE(entries.contains("[Vendas.\"NR_VLR\"]"));
  EXPECT_TRUE(entries.contains("[NM_RAZ]"));
  EXPECT_TRUE(entries.contains("[Filtros]"));
  EXPECT_EQ(previewTitle, "Visualização - Vendas por cliente (1 página(s))") << boxes.lastText().toStdString();
  EXPECT_TRUE(folder.read("Reports/vendas.fr3").contains("<Memo x=\"7\" y=\"0\" width=\"30\" height=\"5\" format=\"000000\">"));
  EXPECT_EQ(folder.read("Reports/vendas.fr3.bak"), QByteArray(ProgramFolder::kSalesTemplate));

  const QByteArray damaged = "<Report><Page><MasterData dataset=\"Vendas\" height=\"5\"><Chart/></MasterData></Page></Report>";
  folder.write("Reports/vendas.fr3", damaged);
  ui.designed.clear();
  EXPECT_EQ(run({"-design", def(), "1"}), ExitError);
  ASSERT_FALSE(ui.errors.isEmpty());
  EXPECT_EQ(ui.errors.last(), "Objeto desconhecido \"Chart\" na banda \"MasterData\" (linha 1 do modelo).");
  EXPECT_TRUE(ui.designed.isEmpty());
  EXPECT_EQ(folder.read("Reports/vendas.fr3"), damaged);
}

namespace {

// A run's report laid out by hand from the definition, with the main query streamed or keeping its
// rows; `walk` sees the main query after the layout.
QString preparedText(const ProgramFolder& folder, const QString& pdf, bool stream,
                     const std::function<void(SqlDataSource&)>& before = {},
                     const std::function<void(SqlDataSource&)>& walk = {}) {
  const DbSettings cfg = readDbSettings(folder.path());
  pk::data::ConnectionParams params;
  params.database = cfg.databaseName;
  params.user = cfg.user;
  params.password = cfg.password;
  const QString name = QStringLiteral("printjob-test-%1").arg(stream);
  QString text;
  {
    QSqlDatabase db = pk::data::openConnection(params, name);
    ReportJob job(db, parseCommandLine({folder.reports() + "/vendas.zqd", "0", "x"}));
    job.createDatasets();
    job.loadFilters();
    job.openDatasets();
    pk::report::Report r;
    r.loadFromFile(job.templatePath());
    job.setReportVariables(r);
    job.bindSources(r);
    if (stream) job.streamSources(&r);
    auto* main = dynamic_cast<SqlDataSource*>(job.mainSource());
    if (before) before(*main);
    r.prepare();
    if (walk) walk(*main);
    r.exportPdf(pdf);
    text = pdfText(pdf);
  }
  pk::data::closeConnection(name);
  return text;
}

const char* kManySalesSql = "SELECT V.CD_VND, V.NM_CLI, V.DT_VND, V.NR_VLR FROM VENDAS V ORDER BY V.NM_CLI, V.CD_VND";

}  // namespace

// The main query of a template that walks it once lets its rows go as the report passes them; the
// PDF is the one its kept rows give, in the run's own output as well.
TEST(PrintjobStreaming, AStreamedMainQueryGivesTheSamePdf) {
  ProgramFolder folder(900);
  ASSERT_TRUE(folder.ok()) << folder.error().toStdString();
  folder.writeDefinition("vendas", kManySalesSql);
  folder.write("Reports/vendas.fr3", ProgramFolder::kSalesTemplate);
  const QString kept = preparedText(folder, folder.path() + "/kept.pdf", false, {}, [](SqlDataSource& s) {
    EXPECT_FALSE(s.isStreamed());
    EXPECT_EQ(s.droppedCount(), 0);
    EXPECT_EQ(s.fetchedCount(), 906);
  });
  EXPECT_TRUE(kept.contains("Total geral: 407.532,74 (906 vendas)")) << kept.right(300).toStdString();
  EXPECT_TRUE(kept.contains("Total do cliente: 45.000,00"));
  const QString streamed = preparedText(folder, folder.path() + "/streamed.pdf", true, {}, [](SqlDataSource& s) {
    EXPECT_TRUE(s.isStreamed());
    EXPECT_EQ(s.fetchedCount(), 906);
    EXPECT_GE(s.droppedCount(), 850);  // at most a packet and the current row held
  });
  EXPECT_EQ(streamed, kept);

  RecordingUi ui;
  Runner run(parseCommandLine({folder.reports() + "/vendas.zqd", "0", "Rel"}), folder.path(), ui);
  ASSERT_EQ(run.run(), ExitOk) << ui.errors.join('\n').toStdString();
  EXPECT_EQ(pdfText(run.pdfPath()), kept);
}

// A template that walks the main query twice (two lists of it) keeps its rows; a source streamed
// against that runs its statement again for the second walk, and the lists are whole either way.
TEST(PrintjobStreaming, ATemplateThatWalksTheQueryTwiceKeepsItsRows) {
  ProgramFolder folder(300);
  ASSERT_TRUE(folder.ok()) << folder.error().toStdString();
  folder.writeDefinition("vendas", kManySalesSql);
  folder.write("Reports/vendas.fr3", R"(<Report><Page fontSize="8">
      <MasterData dataset="Vendas" height="4"><Memo width="120" height="4">Venda [Vendas."CD_VND"] de [Vendas."NM_CLI"]</Memo></MasterData>
      <GroupHeader height="5" condition='Vendas."NM_CLI"'><Memo width="120" height="5">Resumo de [Vendas."NM_CLI"]</Memo></GroupHeader>
      <MasterData dataset="Vendas" height="4"><Memo width="120" height="4">Conferida [Vendas."CD_VND"]</Memo></MasterData>
      <GroupFooter height="5"><Memo width="120" height="5">Soma [SUM(Vendas."NR_VLR")]</Memo></GroupFooter>
      <ReportSummary height="5"><Memo width="120" height="5">Linhas [COUNT()]</Memo></ReportSummary>
    </Page></Report>)");
  auto whole = [](const QString& text) {
    for (int v : {1, 6, 100, 250, 399}) {
      EXPECT_TRUE(text.contains(QStringLiteral("Venda %1 de").arg(v))) << v;
      EXPECT_TRUE(text.contains(QStringLiteral("Conferida %1\n").arg(v))) << v;
    }
    EXPECT_TRUE(text.contains("Resumo de Grupo 2"));
    EXPECT_EQ(text.count("Conferida "), 306);
    EXPECT_EQ(text.count("Venda "), 306);
  };
  const QString kept = preparedText(folder, folder.path() + "/kept.pdf", true, {}, [](SqlDataSource& s) {
    EXPECT_FALSE(s.isStreamed());
    EXPECT_EQ(s.droppedCount(), 0);
  });
  whole(kept);
  const QString rerun = preparedText(
      folder, folder.path() + "/rerun.pdf", false, [](SqlDataSource& s) { s.setStreamed(true); },
      [](SqlDataSource& s) { EXPECT_FALSE(s.isStreamed()); });
  EXPECT_EQ(rerun, kept);

  RecordingUi ui;
  Runner run(parseCommandLine({folder.reports() + "/vendas.zqd", "0", "Rel"}), folder.path(), ui);
  ASSERT_EQ(run.run(), ExitOk) << ui.errors.join('\n').toStdString();
  EXPECT_EQ(pdfText(run.pdfPath()), kept);
}
