// The preview window over a real PDF from the engine: its pages, where the file lies, saving a copy
// and printing (to a PDF printer, read back by its text).
#include <gtest/gtest.h>

#include <memory>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLayout>
#include <QRegularExpression>
#include <QLabel>
#include <QPdfView>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>

#include "pdftext.h"
#include "pk/qttest.h"
#include "pk/report/report.h"
#include "pk/reportpreview.h"

using pk::reportrun::PreviewWindow;

namespace {

// A two-page report written to `path`.
void twoPages(const QString& path) {
  pk::report::Report r;
  r.loadFromString(QStringLiteral(
      "<Report title=\"Prova\"><Page size=\"A4\" margin=\"10\">"
      "<ReportTitle height=\"250\"><Memo x=\"0\" y=\"0\" width=\"100\" height=\"6\">Primeira folha</Memo></ReportTitle>"
      "<ReportSummary height=\"40\"><Memo x=\"0\" y=\"0\" width=\"100\" height=\"6\">Segunda folha</Memo></ReportSummary>"
      "</Page></Report>"));
  r.prepare();
  r.exportPdf(path);
}

}  // namespace

TEST(PreviewWindow, ShowsThePagesWhereTheFileIsAndSavesAndPrintsThem) {
  QTemporaryDir dir;
  const QString pdf = dir.filePath("ReportPreview/241214183000.pdf");
  QDir().mkpath(dir.filePath("ReportPreview"));
  twoPages(pdf);

  std::unique_ptr<PreviewWindow> w(PreviewWindow::fromFile(pdf, "Prova"));
  EXPECT_EQ(w->pageCount(), 2);
  EXPECT_EQ(w->windowTitle(), "Visualização - Prova (2 página(s))");
  // It says where the file is: the next print empties that folder.
  EXPECT_TRUE(w->findChild<QLabel*>("lbArquivo")->text().contains(pdf));
  EXPECT_EQ(w->findChild<QPushButton*>("btnImprimir")->text(), "Imprimir...");
  EXPECT_EQ(w->findChild<QPushButton*>("btnSalvar")->text(), "Salvar como...");
  w->show();

  const QString copy = dir.filePath("guardado.pdf");
  ASSERT_TRUE(w->saveAs(copy));
  QFile a(pdf), b(copy);
  ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
  EXPECT_EQ(a.readAll(), b.readAll());
  EXPECT_FALSE(w->saveAs(dir.filePath("nao/existe/x.pdf")));  // said, not silent (and nothing half-written)

  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(dir.filePath("impresso.pdf"));
  ASSERT_TRUE(w->printTo(printer));
  const QString info = pk::report::testing::runTool("pdfinfo", {dir.filePath("impresso.pdf")});
  EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+2"))) << info.toStdString();

  EXPECT_THROW(PreviewWindow::fromFile(dir.filePath("sumiu.pdf"), "x"), pk::report::ReportError);
}

// The line saying where the file is and that the next print replaces it is read whole, under the
// buttons, at any width of the window, and the pages keep the room below it.
TEST(PreviewWindow, TheFileLineIsReadWholeAboveThePages) {
  QTemporaryDir dir;
  const QString pdf = dir.filePath("uma/pasta/de/programa/bem/comprida/ReportPreview/241214183000.pdf");
  QDir().mkpath(QFileInfo(pdf).path());
  twoPages(pdf);
  std::unique_ptr<PreviewWindow> w(PreviewWindow::fromFile(pdf, "Prova"));
  w->show();
  auto* line = w->findChild<QLabel*>("lbArquivo");
  auto* print = w->findChild<QPushButton*>("btnImprimir");
  auto* pages = w->findChild<QWidget*>("paginas");
  ASSERT_TRUE(line && print && pages);
  for (int width : {900, 560}) {
    w->resize(width, 700);
    w->layout()->activate();
    const QRect at = line->geometry();
    EXPECT_GE(at.top(), print->geometry().bottom()) << width;
    EXPECT_LE(at.right(), w->width()) << width;
    // All of its text fits its box: wrapped to the box's width, or on one line that is wide enough.
    if (line->wordWrap()) EXPECT_GE(at.height(), line->heightForWidth(at.width())) << width;
    else EXPECT_GE(at.width(), line->sizeHint().width()) << width;
    EXPECT_GE(pages->geometry().top(), at.bottom()) << width;
    EXPECT_GT(pages->height(), 400) << width;
  }
  pk::qttest::saveShot(w.get(), "report_preview.png");
}

// A landscape page shown at the window's width settles at one size, whatever the window's height:
// near the height that page takes, the page must not keep growing and shrinking as the scroll bar
// comes and goes (the program spun at full load with a blank page; such a view never gives the
// events back, and the test ends at its time limit).
TEST(PreviewWindow, ALandscapePageSettles) {
  QTemporaryDir dir;
  const QString pdf = dir.filePath("paisagem.pdf");
  pk::report::Report r;
  r.loadFromString(QStringLiteral(
      "<Report><Page size=\"A4\" orientation=\"landscape\" margin=\"10\">"
      "<ReportTitle height=\"20\"><Memo x=\"0\" y=\"0\" width=\"100\" height=\"6\">Deitada</Memo></ReportTitle>"
      "</Page></Report>"));
  r.prepare();
  r.exportPdf(pdf);
  std::unique_ptr<PreviewWindow> w(PreviewWindow::fromFile(pdf, "Paisagem"));
  w->show();
  auto* pages = w->findChild<QPdfView*>("paginas");
  ASSERT_TRUE(pages);
  int changes = 0;
  QObject::connect(pages, &QPdfView::zoomFactorChanged, [&] { ++changes; });
  for (int height = 560; height <= 760; height += 4) {
    w->resize(900, height);
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  // A few changes for each size at most; a page that never settles changes at every turn.
  EXPECT_LT(changes, 3 * 51) << changes;
}
