#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "pdftext.h"
#include "pk/report/report.h"
#include "pk/report/table.h"

using namespace pk::report;
using pk::report::testing::pdfText;
using pk::report::testing::runTool;

namespace {

const char* kSalesTemplate = R"(<?xml version="1.0" encoding="UTF-8"?>
<Report title="Vendas por cliente">
  <Variables><Variable name="Titulo" value="'Vendas por cliente'"/></Variables>
  <Page size="A4" margin="10" font="DejaVu Sans" fontSize="9">
    <ReportTitle height="12">
      <Memo x="0" y="0" width="190" height="10" fontSize="16" bold="1" align="center">[Titulo]</Memo>
    </ReportTitle>
    <PageHeader height="7">
      <Memo x="0" y="0" width="100" height="6" bold="1" frame="bottom">Produto</Memo>
      <Memo x="100" y="0" width="90" height="6" bold="1" align="right" frame="bottom">Valor</Memo>
    </PageHeader>
    <GroupHeader height="7" condition='Vendas."CLIENTE"'>
      <Memo x="0" y="1" width="190" height="6" bold="1">Cliente: [Vendas."CLIENTE"]</Memo>
    </GroupHeader>
    <MasterData dataset="Vendas" height="5">
      <Memo x="4" y="0" width="96" height="5">[Vendas."PRODUTO"]</Memo>
      <Memo x="100" y="0" width="90" height="5" align="right" format="#,##0.00">[Vendas."VALOR"]</Memo>
    </MasterData>
    <GroupFooter height="7">
      <Line x="100" y="0.5" width="90" height="0"/>
      <Memo x="0" y="1" width="190" height="6" align="right">Total de [Vendas."CLIENTE"]: [SUM(Vendas."VALOR")] em [COUNT()] vendas</Memo>
    </GroupFooter>
    <PageFooter height="6">
      <Memo x="0" y="0" width="190" height="6" align="center">Página [Page] de [TotalPages]</Memo>
    </PageFooter>
    <ReportSummary height="8">
      <Memo x="0" y="1" width="190" height="6" bold="1" align="right" format="#,##0.00">Total geral: [SUM(Vendas."VALOR")]</Memo>
    </ReportSummary>
  </Page>
</Report>)";

MemoryTable salesTable(int rowsPerClient) {
  MemoryTable t;
  t.addField({"CLIENTE", {}, FieldKind::Text});
  t.addField({"PRODUTO", {}, FieldKind::Text});
  t.addField({"VALOR", {}, FieldKind::Float});
  for (QString c : {"Alfa Ltda", "Beta ME", "Gama SA"})
    for (int i = 1; i <= rowsPerClient; ++i) t.appendRow({c, QStringLiteral("Item %1").arg(i), 1000.25 * i});
  return t;
}

}  // namespace

TEST(ReportEngine, GroupedReportWithTotalsAndPageNumbersToPdf) {
  QTemporaryDir dir;
  MemoryTable t = salesTable(2);
  Report r;
  r.loadFromString(QString::fromUtf8(kSalesTemplate));
  r.addDataSource("vendas", &t);  // names ignore case
  r.prepare();
  ASSERT_EQ(r.pageCount(), 1);
  QString pdf = dir.filePath("vendas.pdf");
  r.exportPdf(pdf, {{}, "Pelruk", "Relatório", "Pelruk - Sistema de Gestão"});
  QString text = pdfText(pdf);
  EXPECT_TRUE(text.contains("Vendas por cliente")) << text.toStdString();
  EXPECT_TRUE(text.contains("Cliente: Beta ME"));
  EXPECT_TRUE(text.contains("2.000,50"));
  // Footers see the rows of their own group, not the first row of the next one.
  EXPECT_TRUE(text.contains("Total de Alfa Ltda: 3000,75 em 2 vendas")) << text.toStdString();
  EXPECT_TRUE(text.contains("Total de Gama SA: 3000,75 em 2 vendas"));
  EXPECT_TRUE(text.contains("Total geral: 9.002,25"));
  EXPECT_TRUE(text.contains("Página 1 de 1"));
  // Title before the page header on the first page.
  EXPECT_LT(text.indexOf("Vendas por cliente"), text.indexOf("Produto"));

  QString info = runTool("pdfinfo", {pdf});
  EXPECT_TRUE(info.contains("Vendas por cliente"));
  EXPECT_TRUE(info.contains("Pelruk - Sistema de Gestão"));
  QString fonts = runTool("pdffonts", {pdf});
  EXPECT_TRUE(fonts.contains("DejaVu")) << fonts.toStdString();
  for (const QString& line : fonts.split('\n', Qt::SkipEmptyParts).mid(2)) {
    QStringList cols = line.split(' ', Qt::SkipEmptyParts);
    ASSERT_GE(cols.size(), 5);
    EXPECT_EQ(cols[cols.size() - 5], "yes") << "font not embedded: " << line.toStdString();
  }
}

TEST(ReportEngine, BreaksPagesAndRepeatsHeaderWithPageCount) {
  QTemporaryDir dir;
  MemoryTable t = salesTable(40);  // 120 rows: several pages
  Report r;
  r.loadFromString(QString::fromUtf8(kSalesTemplate));
  r.addDataSource("Vendas", &t);
  r.prepare();
  ASSERT_GE(r.pageCount(), 3);
  QString pdf = dir.filePath("v.pdf");
  r.exportPdf(pdf);
  QString text = pdfText(pdf);
  QStringList pages = text.split(QChar('\f'), Qt::SkipEmptyParts);
  ASSERT_EQ(pages.size(), r.pageCount());
  for (int i = 0; i < pages.size(); ++i) {
    EXPECT_TRUE(pages[i].contains(QStringLiteral("Página %1 de %2").arg(i + 1).arg(r.pageCount())));
    EXPECT_TRUE(pages[i].contains("Produto"));  // page header on every page
  }
  EXPECT_EQ(text.count("Vendas por cliente"), 1);  // title once
  EXPECT_TRUE(pages.last().contains("Total geral: 2.460.615,00")) << pages.last().toStdString();
}

TEST(ReportEngine, StartNewPageGroupAndDetailBands) {
  MemoryTable m;
  m.addField({"ID", {}, FieldKind::Integer});
  m.addField({"NOME", {}, FieldKind::Text});
  m.appendRow({1, "Ordem A"});
  m.appendRow({2, "Ordem B"});
  // A detail source that follows the master's current row, as a query with parameters would.
  struct Items : DataSource {
    DataSource* master;
    int pos = 0, id = 0;
    int fieldCount() const override { return 1; }
    FieldInfo field(int) const override { return {"DESCR", {}, FieldKind::Text}; }
    void first() override { pos = 0, id = master->value(0).toInt(); }
    void next() override { ++pos; }
    bool eof() const override { return pos >= id; }  // order 1 has one item, order 2 two
    QVariant value(int) const override { return QStringLiteral("peça %1.%2").arg(id).arg(pos + 1); }
  } items;
  items.master = &m;
  Report r;
  r.loadFromString(R"(<Report><Page>
      <GroupHeader height="6" condition="Ordens.ID" startNewPage="1"><Memo width="100" height="6">Ordem [Ordens."NOME"]</Memo></GroupHeader>
      <MasterData dataset="Ordens" height="1"/>
      <DetailData dataset="Itens" height="5"><Memo x="5" width="100" height="5">[Line]: [Itens."DESCR"]</Memo></DetailData>
    </Page></Report>)");
  r.addDataSource("Ordens", &m);
  r.addDataSource("Itens", &items);
  r.prepare();
  ASSERT_EQ(r.pageCount(), 2);
  QTemporaryDir dir;
  r.exportPdf(dir.filePath("o.pdf"));
  QStringList pages = pdfText(dir.filePath("o.pdf")).split(QChar('\f'), Qt::SkipEmptyParts);
  ASSERT_EQ(pages.size(), 2);
  EXPECT_TRUE(pages[0].contains("1: peça 1.1"));
  EXPECT_TRUE(pages[1].contains("Ordem B"));
  EXPECT_TRUE(pages[1].contains("2: peça 2.2"));
}

TEST(ReportEngine, VariablesAreExpressionsUnlessMultiLine) {
  Report r;
  r.loadFromString(R"(<Report><Page>
      <ReportTitle height="5">
        <Memo width="190" height="5">[Empresa]|[Qtd]|[Soma]|[FileExists(Arquivo)]</Memo>
        <Memo y="5" width="190" height="5" stretch="1">[Filtros]</Memo>
        <Memo y="5" width="50" height="5" align="right" format="dd/mm/yyyy">[Dia]</Memo>
      </ReportTitle>
    </Page></Report>)");
  r.setVariable("Empresa", "'O''Brien Ltda'");
  r.setVariable("Qtd", "3");
  r.setVariable("Soma", "Qtd * 2 + 1");
  r.setVariable("Arquivo", QStringLiteral("'%1'").arg(QString::fromUtf8(PK_TEST_DATA "/tests/engine_test.cpp")));
  r.setVariable("Filtros", "Cliente: 12\nPeríodo: 01/03/2024 a 31/03/2024\n");
  r.setVariable("Dia", "Data");
  r.registerFunction("FileExists", [](const QVariantList& a) { return QVariant(QFile::exists(a.value(0).toString())); });
  EXPECT_THROW(r.prepare(), ReportError);  // "Data" names nothing
  r.setVariable("Dia", "'x'");
  r.prepare();
  QTemporaryDir dir;
  r.exportPdf(dir.filePath("v.pdf"));
  QString text = pdfText(dir.filePath("v.pdf"));
  EXPECT_TRUE(text.contains("O'Brien Ltda|3|7|True")) << text.toStdString();
  EXPECT_TRUE(text.contains("Período: 01/03/2024 a 31/03/2024"));
}

// A memo that grows with its text pushes the rows below it down, row by row (a row below a grown
// memo that grows itself pushes further), and the band with them; what stands beside it stays.
TEST(ReportEngine, RowsBelowAGrownMemoMoveDown) {
  Report r;
  r.loadFromString(R"(<Report><Page margin="0">
      <MasterData dataset="T" height="20">
        <Memo x="0" y="0" width="60" height="5" stretch="1">[T."A"]</Memo>
        <Memo x="100" y="0" width="90" height="5">Ao lado [T."N"]</Memo>
        <Memo x="0" y="5" width="60" height="5" stretch="1">[T."B"]</Memo>
        <Memo x="100" y="5" width="90" height="5">Direita [T."N"]</Memo>
        <Rect x="100" y="12" width="20" height="5" fill="#0000ff"/>
        <Memo x="0" y="12" width="60" height="5">Fim [T."N"]</Memo>
      </MasterData>
    </Page></Report>)");
  auto words = [](const char* stem, int n) {
    QStringList w;
    for (int i = 1; i <= n; ++i) w << QStringLiteral("%1%2").arg(QLatin1String(stem)).arg(i, 2, 10, QLatin1Char('0'));
    return w.join(u' ');
  };
  MemoryTable t;
  t.addField({"N", {}, FieldKind::Integer});
  t.addField({"A", {}, FieldKind::Text});
  t.addField({"B", {}, FieldKind::Text});
  t.appendRow({1, words("alfa", 24), words("beta", 12)});
  t.appendRow({2, "curto", "breve"});
  r.addDataSource("T", &t);
  r.prepare();
  QTemporaryDir dir;
  r.exportPdf(dir.filePath("s.pdf"));
  const QStringList lines = pdfText(dir.filePath("s.pdf")).split(u'\n');
  auto first = [&](const QString& s) {
    for (int i = 0; i < lines.size(); ++i)
      if (lines[i].contains(s)) return i;
    return -1;
  };
  const int alfaEnd = first("alfa24"), betaStart = first("beta01"), betaEnd = first("beta12");
  ASSERT_GE(alfaEnd, first("alfa01") + 2) << lines.join('\n').toStdString();  // it did grow
  EXPECT_EQ(first("Ao lado 1"), first("alfa01"));
  // The next row starts below the grown memo, its neighbour with it.
  EXPECT_GT(betaStart, alfaEnd) << lines.join('\n').toStdString();
  EXPECT_EQ(first("Direita 1"), betaStart);
  EXPECT_GT(betaEnd, betaStart);
  EXPECT_GT(first("Fim 1"), betaEnd);
  // The band grew by as much: the second record follows whole, its rows where the template puts them.
  EXPECT_GT(first("curto"), first("Fim 1"));
  EXPECT_EQ(first("breve"), first("curto") + 1);
  EXPECT_EQ(first("Direita 2"), first("breve"));
  EXPECT_GT(first("Fim 2"), first("breve"));
  // The rectangle moved with its row: the template's place of it is clear.
  const QImage page = r.renderPage(0, 96);
  auto px = [](double mm) { return int(mm * 96 / 25.4); };
  int blue = 0;
  while (blue < page.height() && QColor(page.pixel(px(118), blue)) != QColor(Qt::blue)) ++blue;
  EXPECT_GT(blue, px(20));
  EXPECT_LT(blue, page.height());
}

TEST(ReportEngine, ErrorsNameWhatIsWrong) {
  struct Case {
    const char* xml;
    const char* expected;
  } cases[] = {
      {"<Report><Page><Crosstab height='5'/></Page></Report>", "Banda desconhecida \"Crosstab\""},
      {"<Report><Page><MasterData dataset='X' height='5'><Chart/></MasterData></Page></Report>",
       "Objeto desconhecido \"Chart\" na banda \"MasterData\""},
      {"<Report><Page><MasterData dataset='X' height='5'/></Page></Report>", "Conjunto de dados \"X\" não encontrado"},
      {"<Report><Page><ReportTitle height='5'><Memo>[T.\"A\"</Memo></ReportTitle></Page></Report>", nullptr},
      {"<Report><Page><ReportTitle height='5'><Memo>[Nada]</Memo></ReportTitle></Page></Report>",
       "Variável desconhecida \"Nada\""},
      {"<Relatorio/>", "elemento raiz deve ser Report"},
  };
  for (const Case& c : cases) {
    Report r;
    try {
      r.loadFromString(QString::fromUtf8(c.xml));
      r.prepare();
      if (c.expected) ADD_FAILURE() << "no error for " << c.xml;
    } catch (const ReportError& e) {
      if (!c.expected) ADD_FAILURE() << "unexpected error " << e.what();
      else EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QString::fromUtf8(c.expected))) << e.what();
    }
  }
  Report r;
  try {
    r.loadFromFile("/nonexistent/modelo.fr3");
    FAIL();
  } catch (const ReportError& e) {
    EXPECT_TRUE(QString::fromUtf8(e.what()).contains("/nonexistent/modelo.fr3"));
  }
}

TEST(ReportEngine, DrawsQrCodesPicturesLinesAndRects) {
  QTemporaryDir dir;
  QImage logo(40, 20, QImage::Format_RGB32);
  logo.fill(Qt::red);
  logo.save(dir.filePath("logo.png"));
  Report r;
  r.loadFromString(R"(<Report><Page margin="0">
      <ReportTitle height="60">
        <QRCode x="10" y="10" width="30" height="30" text="https://example.test/nfse?chave=123"/>
        <Picture x="50" y="10" width="40" height="20" file="logo.png"/>
        <Rect x="100" y="10" width="20" height="20" fill="#0000ff"/>
        <Line x="0" y="50" width="200" height="0" lineWidth="1"/>
      </ReportTitle>
    </Page></Report>)",
                   dir.path());
  r.prepare();
  QImage img = r.renderPage(0, 96);
  auto px = [](double mm) { return int(mm * 96 / 25.4); };
  int dark = 0;
  for (int y = px(10); y < px(40); ++y)
    for (int x = px(10); x < px(40); ++x) dark += qGray(img.pixel(x, y)) < 128;
  int area = (px(40) - px(10)) * (px(40) - px(10));
  EXPECT_GT(dark, area / 4);  // a QR code is about half dark
  EXPECT_LT(dark, area * 3 / 4);
  EXPECT_EQ(QColor(img.pixel(px(70), px(20))), QColor(Qt::red));
  EXPECT_EQ(QColor(img.pixel(px(110), px(20))), QColor(Qt::blue));
  EXPECT_LT(qGray(img.pixel(px(150), px(50))), 128);
}

TEST(ReportEngine, PlainTablesFeedTheEngineWithoutQtTypes) {
  QTemporaryDir dir;
  QFile f(dir.filePath("t.fr3"));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(R"(<Report><Page><MasterData dataset="Itens" height="5">
      <Memo width="60" height="5">[Itens."NOME"]</Memo>
      <Memo x="60" width="40" height="5" format=",0.00">[Itens."VALOR"]</Memo>
      <Memo x="100" width="40" height="5">[Itens."DIA"]</Memo>
    </MasterData><ReportSummary height="5"><Memo width="100" height="5">[Nota]</Memo></ReportSummary></Page></Report>)");
  f.close();
  PlainJob job;
  job.templatePath = dir.filePath("t.fr3").toStdString();
  job.pdfPath = dir.filePath("t.pdf").toStdString();
  job.tables.push_back({"Itens",
                        {{"NOME", PlainKind::Text, ""}, {"VALOR", PlainKind::Float, ""}, {"DIA", PlainKind::Date, ""}},
                        {{"Parafuso", "1234.5", "2024-02-03"}, {"Porca", "", ""}}});
  job.variables.push_back({"Nota", "'fim'"});
  EXPECT_EQ(pk::report::renderPlainReport(job), 1);
  QString text = pdfText(dir.filePath("t.pdf"));
  EXPECT_TRUE(text.contains("1.234,50")) << text.toStdString();
  EXPECT_TRUE(text.contains("03/02/2024"));
  EXPECT_TRUE(text.contains("fim")) << text.toStdString();
}

TEST(ReportEngine, ShippedExampleTemplateRenders) {
  MemoryTable t;
  t.addField({"CD_VND", {}, FieldKind::Integer});
  t.addField({"NM_CLI", {}, FieldKind::Text});
  t.addField({"DT_VND", {}, FieldKind::Date});
  t.addField({"NR_VLR", {}, FieldKind::Float, 0, "#,##0.00"});
  t.appendRow({7, "Ana", QDate(2024, 3, 1), 10.5});
  Report r;
  r.loadFromFile(PK_TEST_DATA "/examples/vendas-por-cliente.fr3");
  r.addDataSource("Vendas", &t);
  r.setVariable("NM_RAZ", "'Oficina'");
  r.setVariable("Filtros", "''");
  r.prepare();
  QTemporaryDir dir;
  r.exportPdf(dir.filePath("e.pdf"));
  QString text = pdfText(dir.filePath("e.pdf"));
  EXPECT_TRUE(text.contains("000007"));
  EXPECT_TRUE(text.contains("Total geral: 10,50"));
}

// Named objects reach the before-print handler; several documents share one output; PDFs go to a
// device as well as to a file; margins given by the program move the page's contents.
TEST(ReportEngine, BeforePrintAppendedPreparationsStreamsAndMargins) {
  MemoryTable doc;
  doc.addField({"NUMERO", {}, FieldKind::Text});
  doc.appendRow({"1001"});
  Report r;
  r.loadFromString(R"(<Report title="Notas"><Page name="Page1" margin="10">
      <MasterData dataset="Doc" height="40">
        <Memo name="MemoNumero" x="0" y="0" width="80" height="6">Nota [Doc."NUMERO"]</Memo>
        <Memo name="MemoOculto" x="0" y="8" width="80" height="6">NAO IMPRIMIR</Memo>
        <Memo x="0" y="16" width="80" height="6">Sem nome</Memo>
        <Picture name="imgMarca" x="100" y="0" width="20" height="20"/>
      </MasterData>
    </Page></Report>)");
  r.addDataSource("Doc", &doc);
  EXPECT_TRUE(r.hasObject("memonumero"));
  EXPECT_FALSE(r.hasObject("Memo13"));
  EXPECT_TRUE(r.hasPage("PAGE1"));
  EXPECT_FALSE(r.hasPage("Page2"));

  QStringList seen;
  QImage red(4, 4, QImage::Format_RGB32);
  red.fill(Qt::red);
  r.setBeforePrint([&](ObjectPrint& o) {
    seen << o.kind + ":" + o.name + ":" + o.text;
    if (o.name == "MemoOculto") o.visible = false;
    if (o.name == "MemoNumero") o.text += " (2ª via)";
    if (o.name == "imgMarca") o.image = red;
  });
  r.prepare();
  EXPECT_EQ(seen, QStringList({"Memo:MemoNumero:Nota 1001", "Memo:MemoOculto:NAO IMPRIMIR", "Picture:imgMarca:"}));
  QImage page = r.renderPage(0, 96);
  auto px = [](double mm) { return int(mm * 96 / 25.4); };
  EXPECT_EQ(QColor(page.pixel(px(120), px(20))), QColor(Qt::red));

  // A second document appended: two pages in one output, each with its own text.
  r.prepare(true);
  EXPECT_EQ(r.pageCount(), 2);
  QBuffer buffer;
  ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
  r.exportPdf(&buffer, {});
  buffer.close();
  ASSERT_TRUE(buffer.data().startsWith("%PDF-"));
  QTemporaryDir dir;
  QFile f(dir.filePath("notas.pdf"));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(buffer.data());
  f.close();
  QString text = pdfText(f.fileName());
  EXPECT_EQ(text.count("Nota 1001 (2ª via)"), 2);
  EXPECT_FALSE(text.contains("NAO IMPRIMIR"));
  EXPECT_TRUE(text.contains("Sem nome"));

  // Margins from the program: the picture moves 30 mm to the right and 20 mm down.
  r.setPageMargins({40, 30, -1, -1});
  r.prepare();
  EXPECT_EQ(r.pageCount(), 1);
  page = r.renderPage(0, 96);
  EXPECT_NE(QColor(page.pixel(px(112), px(12))), QColor(Qt::red));
  EXPECT_EQ(QColor(page.pixel(px(142), px(32))), QColor(Qt::red));
}

// Prepared pages kept packed in memory, partly or wholly in the temporary file draw the same pages:
// texts with accents, a logo on every page, a QR code and a line per row, page numbers.
TEST(ReportEngine, PagesWaitingInATemporaryFileDrawAsInMemory) {
  QTemporaryDir dir;
  QImage logo(40, 20, QImage::Format_RGB32);
  logo.fill(Qt::darkGreen);
  logo.save(dir.filePath("logo.png"));
  const QString tpl = R"(<Report><Page margin="10" fontSize="9">
      <PageHeader height="22">
        <Picture x="0" y="0" width="40" height="20" file="logo.png"/>
        <Memo x="50" y="5" width="100" height="6" bold="1">Relação de serviços</Memo>
      </PageHeader>
      <MasterData dataset="Vendas" height="12">
        <QRCode x="0" y="0" width="11" height="11">[Vendas."PRODUTO"]</QRCode>
        <Memo x="14" y="0" width="90" height="5">[Vendas."CLIENTE"] — [Vendas."PRODUTO"]</Memo>
        <Memo x="110" y="0" width="70" height="5" align="right" format="#,##0.00">[Vendas."VALOR"]</Memo>
        <Line x="14" y="11" width="166" height="0"/>
      </MasterData>
      <PageFooter height="6"><Memo width="190" height="6" align="center">Página [Page] de [TotalPages]</Memo></PageFooter>
    </Page></Report>)";
  MemoryTable t = salesTable(30);
  QString reference;
  std::vector<QImage> referencePages;
  for (qint64 budget : {qint64(32) << 20, qint64(0), qint64(6000)}) {
    SCOPED_TRACE(budget);
    Report r;
    r.loadFromString(tpl, dir.path());
    r.addDataSource("Vendas", &t);
    r.setPagesInMemory(budget);
    r.prepare();
    ASSERT_GE(r.pageCount(), 4);
    QString pdf = dir.filePath(QStringLiteral("p%1.pdf").arg(budget));
    r.exportPdf(pdf);
    QString text = pdfText(pdf);
    std::vector<QImage> pages;
    for (int i = 0; i < r.pageCount(); ++i) pages.push_back(r.renderPage(i, 60));
    if (reference.isEmpty()) {
      reference = text;
      referencePages = pages;
      EXPECT_TRUE(text.contains("Gama SA — Item 30")) << text.toStdString();
      EXPECT_TRUE(text.contains(QStringLiteral("Página %1 de %1").arg(r.pageCount())));
      EXPECT_EQ(text.count("Relação de serviços"), r.pageCount());
      continue;
    }
    EXPECT_EQ(text, reference);
    ASSERT_EQ(pages.size(), referencePages.size());
    for (size_t i = 0; i < pages.size(); ++i) EXPECT_TRUE(pages[i] == referencePages[i]) << "page " << i + 1;
  }
}

// A word wider than its memo is broken at the memo's width, each character once and in order, the
// same whether the memo grows (its band grows with it) or is a fixed box that holds all its lines;
// nothing is drawn across the memo beside it.
TEST(ReportEngine, AWordWiderThanItsMemoIsBrokenAtItsWidth) {
  QString word = QStringLiteral("LNK");
  for (int i = 0; word.size() < 401; ++i) word += QChar(u'a' + (i * 5) % 26);
  const QString brand = word.left(50);
  MemoryTable t;
  t.addField({"LONGO", {}, FieldKind::Text});
  t.addField({"MARCA", {}, FieldKind::Text});
  t.appendRow({word, brand});
  Report r;
  r.loadFromString(R"(<Report><Page size="A4" margin="10" font="DejaVu Sans" fontSize="9">
      <MasterData dataset="T" height="40">
        <Memo x="0" y="0" width="60" height="5" stretch="1">[T."LONGO"]</Memo>
        <Memo x="60" y="0" width="40" height="5">Modelo:</Memo>
        <Memo x="100" y="0" width="40" height="30">[T."MARCA"]</Memo>
        <Memo x="140" y="0" width="50" height="5">Depois</Memo>
      </MasterData>
    </Page></Report>)");
  r.addDataSource("T", &t);
  r.prepare();
  QTemporaryDir dir;
  r.exportPdf(dir.filePath("longo.pdf"));
  const auto pdf = pk::report::testing::pdfWords(dir.filePath("longo.pdf"));
  EXPECT_EQ(pk::report::testing::checkWordInColumn(pdf, word, 10, 70, 200).toStdString(), "");
  EXPECT_EQ(pk::report::testing::checkWordInColumn(pdf, brand, 110, 150, 200).toStdString(), "");
}

// A memo draws nothing outside its box, in the PDF's text as on paper: a fixed one shows the
// lines its box holds, a line that does not wrap ends at its edge, one that shrinks prints whole at
// a smaller size (a text that fits keeps its own), and one that grows takes the box drawn around it
// and the row below with it.
TEST(ReportEngine, AMemoDrawsNothingOutsideItsBox) {
  QStringList words;
  for (int i = 1; i <= 30; ++i) words << QStringLiteral("P%1").arg(i, 2, 10, QLatin1Char('0'));
  const QString name = QStringLiteral("ASSISTÊNCIA TÉCNICA ELETRÔNICA E INFORMÁTICA LTDA");
  MemoryTable t;
  t.addField({"LONGO", {}, FieldKind::Text});
  t.addField({"NOME", {}, FieldKind::Text});
  t.appendRow({words.join(u' '), name});
  Report r;
  r.loadFromString(R"(<Report><Page size="A4" margin="0" font="DejaVu Sans" fontSize="9">
      <MasterData dataset="T" height="40">
        <Rect x="0" y="0" width="100" height="9" lineWidth="0.5" color="#ff0000"/>
        <Memo x="2" y="2" width="40" height="5" stretch="1">[T."LONGO"]</Memo>
        <Memo x="0" y="10" width="100" height="5">Abaixo</Memo>
        <Memo x="110" y="0" width="40" height="8">[T."LONGO"]</Memo>
        <Memo x="110" y="10" width="40" height="5" wordWrap="0">[T."LONGO"]</Memo>
        <Memo x="110" y="20" width="60" height="5" shrink="1" bold="1">[T."NOME"]</Memo>
        <Memo x="110" y="26" width="60" height="5" shrink="1" wordWrap="0">curto</Memo>
      </MasterData>
    </Page></Report>)");
  r.addDataSource("T", &t);
  r.prepare();
  QTemporaryDir dir;
  r.exportPdf(dir.filePath("caixa.pdf"));
  const auto pdf = pk::report::testing::pdfWords(dir.filePath("caixa.pdf"));
  const std::vector<PlacedMemo> memos = r.placedMemos(0);
  ASSERT_EQ(memos.size(), 6u);
  auto shown = [&](const PlacedMemo& m) {
    QStringList in;
    for (const auto& w : pdf.words)
      if (w.left >= m.box.left() - 0.1 && w.right <= m.box.right() + 0.1 && w.top >= m.box.top() - 0.1 &&
          w.bottom <= m.box.bottom() + 0.1)
        in << w.text;
    return in;
  };
  // What a fixed box cannot hold is not printed at all: nothing lies outside a box.
  const QString wrong = pk::report::testing::checkMemosInTheirBoxes(r, pdf);
  EXPECT_FALSE(wrong.contains("outside")) << wrong.toStdString();
  EXPECT_FALSE(wrong.contains(" over ")) << wrong.toStdString();
  const QStringList lines = memos[2].text.split(u'\n');
  ASSERT_GT(lines.size(), 2);
  EXPECT_EQ(shown(memos[2]).join(u' ').toStdString(), (lines[0] + u' ' + lines[1]).toStdString());  // 3.7 mm lines in 8 mm
  const QStringList cut = shown(memos[3]);
  ASSERT_FALSE(cut.isEmpty());
  EXPECT_TRUE(words.join(u' ').startsWith(cut.join(u' '))) << cut.join(u' ').toStdString();
  EXPECT_LT(cut.size(), words.size());
  // Shrunk: whole, on one line, smaller; a text that fits keeps the memo's size.
  EXPECT_EQ(shown(memos[4]).join(u' ').toStdString(), name.toStdString());
  EXPECT_LT(memos[4].fontSize, 9);
  EXPECT_GT(memos[4].fontSize, 5);
  EXPECT_EQ(memos[5].fontSize, 9);
  // The memo that grew: whole, the box around it down below its last line, the next row below.
  EXPECT_EQ(shown(memos[0]).join(u' ').toStdString(), words.join(u' ').toStdString());
  const double grownBottom = memos[0].box.bottom();
  EXPECT_GT(grownBottom, 9);
  EXPECT_GE(memos[1].box.top(), grownBottom);
  const QImage page = r.renderPage(0, 200);
  auto px = [](double mm) { return int(mm * 200 / 25.4); };
  int red = page.height() - 1;
  while (red > 0 && QColor(page.pixel(px(50), red)).red() < 200) --red;
  while (red > 0 && QColor(page.pixel(px(50), red)).green() > 100) --red;  // the red line, not white
  EXPECT_GT(red, px(grownBottom));
  EXPECT_LT(red, px(memos[1].box.top() + 1));
}

// Column headings of a detail (DetailHeader) print before its first row, on that row's page, and
// again at the top of every page its rows go on to; a detail without rows prints none, and with
// reprintOnNewPage="0" they print once.
TEST(ReportEngine, DetailHeadingsGoWithTheirRowsToEveryPage) {
  MemoryTable m;
  m.addField({"ID", {}, FieldKind::Integer});
  m.appendRow({0});
  m.appendRow({90});
  struct Items : DataSource {
    DataSource* master;
    int pos = 0, count = 0;
    int fieldCount() const override { return 1; }
    FieldInfo field(int) const override { return {"DESCR", {}, FieldKind::Text}; }
    void first() override { pos = 0, count = master->value(0).toInt(); }
    void next() override { ++pos; }
    bool eof() const override { return pos >= count; }
    QVariant value(int) const override { return QStringLiteral("item%1").arg(pos + 1); }
  } items;
  items.master = &m;
  for (const bool again : {true, false}) {
    SCOPED_TRACE(again);
    Report r;
    r.loadFromString(QStringLiteral(R"(<Report><Page size="A4" margin="10">
        <MasterData dataset="M" height="6"><Memo width="100" height="6">Ordem [M."ID"]</Memo></MasterData>
        <DetailHeader height="6" reprintOnNewPage="%1"><Memo width="100" height="6">Colunas</Memo></DetailHeader>
        <DetailData dataset="I" height="5"><Memo x="5" width="100" height="5">[I."DESCR"]</Memo></DetailData>
        <PageFooter height="6"><Memo width="100" height="6">Página [Page]</Memo></PageFooter>
      </Page></Report>)")
                         .arg(again ? 1 : 0));
    r.addDataSource("M", &m);
    r.addDataSource("I", &items);
    r.prepare();
    ASSERT_GE(r.pageCount(), 2);
    QTemporaryDir dir;
    r.exportPdf(dir.filePath("d.pdf"));
    const QStringList pages = pdfText(dir.filePath("d.pdf")).split(QChar('\f'), Qt::SkipEmptyParts);
    ASSERT_EQ(pages.size(), r.pageCount());
    int rows = 0;
    for (int p = 0; p < pages.size(); ++p) {
      const int here = int(pages[p].count(QRegularExpression("item\\d+")));
      rows += here;
      EXPECT_EQ(int(pages[p].count("Colunas")), here > 0 && (again || p == 0) ? 1 : 0) << pages[p].toStdString();
      if (here > 0 && (again || p == 0)) {
        EXPECT_LT(pages[p].indexOf("Colunas"), pages[p].indexOf("item")) << p;
      }
    }
    EXPECT_EQ(rows, 90);
  }
  for (const char* xml : {R"(<Report><Page><MasterData dataset="M" height="6"/><DetailHeader height="6"/>
                             <MasterData dataset="M" height="5"/></Page></Report>)",
                          R"(<Report><Page><MasterData dataset="M" height="6"/><DetailHeader height="6"/></Page></Report>)"}) {
    Report bad;
    try {
      bad.loadFromString(QString::fromUtf8(xml));
      ADD_FAILURE() << xml;
    } catch (const ReportError& e) {
      EXPECT_TRUE(QString::fromUtf8(e.what()).contains("DetailHeader sem DetailData")) << e.what();
    }
  }
}
