// The report filter dialog and the chart dialog with its preview, over the demo definitions and
// the demo database: rows by filter kind, the company preset, a report run with a chosen filter
// to its PDF, and charts drawn from filtered statements whose values are all bound.
#include "fixture.h"

#include "pdftext.h"
#include "pk/data/dataset.h"
#include "pk/ini.h"
#include "pk/deniedfiles.h"
#include "reports/UGrafico.h"
#include "reports/URelatorio.h"
#include "pk/ReportFiles.h"
#include "vx/DateEdit.h"
#include "vx/messages.h"
#include "pk/report/template.h"

#include <QLabel>
#include <QMap>
#include <QPainter>
#include <QSqlQuery>
#include <QTest>

#include <map>
#include "pk/qttest.h"
#include <QtCharts/QAbstractBarSeries>
#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QBarSet>
#include <QtCharts/QHorizontalStackedBarSeries>
#include <QtCharts/QLineSeries>
#include <QtCharts/QPieSeries>
#include <QtCharts/QStackedBarSeries>
#include <QtCharts/QValueAxis>
#include <QGraphicsTextItem>
#include <QToolButton>

using namespace reports;
using reports::testing::ReportsTest;

namespace {

class Dialogs : public ReportsTest {
 protected:
  template <class T>
  T* Open(const QString& name) {
    return shared::CreateForm<T>(nullptr, module, name);
  }
  static QComboBox* Combo(TFrmRelatorio* d, int i) { return qobject_cast<QComboBox*>(d->FirstField(i)); }
  static QTableWidget* Grid(TFrmRelatorio* d, int i) { return qobject_cast<QTableWidget*>(d->FirstField(i)); }
  static void Check(QTableWidget* grid, const QString& text) {
    for (int r = 0; r < grid->rowCount(); ++r)
      if (grid->item(r, 1)->text() == text) grid->item(r, 0)->setCheckState(Qt::Checked);
  }
  static void Period(TFrmRelatorio* d, int i, QDate from, QDate to) {
    qobject_cast<vx::TDateEdit*>(d->FirstField(i))->setDate(from);
    qobject_cast<vx::TDateEdit*>(d->LastField(i))->setDate(to);
    if (QCheckBox* c = d->DateCheck(i)) c->setChecked(true);
  }
  // The text of the PDF printjob wrote to the preview folder, once the run has taken the filter
  // values (`filter` of `report` marked unused again) and the file is whole.
  QString PrintedText(const QString& report, const char* filter) {
    QString pdf, text;
    EXPECT_TRUE(waitFor([&] {
      const QStringList found = QDir(prog + "/ReportPreview").entryList({"*.pdf"});
      if (!found.isEmpty()) pdf = prog + "/ReportPreview/" + found.first();
      return !pdf.isEmpty();
    }));
    waitFor([&] { return pk::IniFile((prog + "/Reports/" + report + ".rfv").toStdString()).readString(filter, "Used") == "0"; }, 10000);
    waitFor([&] { return !pdf.isEmpty() && !(text = pk::report::testing::pdfText(pdf)).isEmpty(); }, 10000);
    return text;
  }
  // A chart definition of the test: one data set, the given series keys and filters.
  void chart(const QString& name, const QString& sql, const QString& serie, const QString& filters = {}) {
    write("Reports/" + name + ".zqd",
          ("[INFORMACOES]\r\nTipo=G\r\nNomeRel=" + name + "\r\nDescricaoRel=" + name +
           "\r\n[DATASETS]\r\nCount=1\r\n[DATASET001]\r\nName=D\r\nExecuted=1\r\n" + serie + "\r\n" +
           (filters.isEmpty() ? QString("[FILTERS]\r\nCount=0\r\n") : filters))
              .toUtf8());
    reportfiles::TReportDefinition(prog + "/Reports/" + name + ".zqd").SetSQL(1, sql);
  }
};

}  // namespace

TEST_F(Dialogs, RowsByKindAndTheCompanyPreset) {
  login(false, {"ORDENS_SITUACAO"});
  auto* d = Open<TFrmRelatorio>("ordens_situacao");
  ASSERT_TRUE(d) << boxes.lastText().toStdString();
  EXPECT_EQ(d->windowTitle(), "Ordens de Serviço por Situação");
  EXPECT_EQ(d->findChild<QLabel*>("LbCaption1")->text(), "Empresa*:");
  EXPECT_EQ(d->findChild<QLabel*>("LbCaption2")->text(), "Entrada:");
  EXPECT_EQ(d->findChild<QLabel*>("LbBetween2")->text(), "Até");
  // An ordinary user works in his company: shown and fixed.
  QComboBox* company = Combo(d, 0);
  ASSERT_TRUE(company);
  EXPECT_EQ(company->objectName(), "LookStart1");
  EXPECT_EQ(company->currentText(), "TÉCNICA MODELO");
  EXPECT_FALSE(company->isEnabled());
  // A ranged date that is not required: this month, with its check box.
  const QDate today = QDate::currentDate();
  EXPECT_EQ(qobject_cast<vx::TDateEdit*>(d->FirstField(1))->date(), QDate(today.year(), today.month(), 1));
  EXPECT_EQ(qobject_cast<vx::TDateEdit*>(d->LastField(1))->date(), QDate(today.year(), today.month(), today.daysInMonth()));
  ASSERT_TRUE(d->DateCheck(1));
  EXPECT_FALSE(d->DateCheck(1)->isChecked());
  // The period applies only while its box is ticked: the box says so, and the dates look off until then.
  EXPECT_EQ(d->DateCheck(1)->text(), "Usar período");
  EXPECT_GE(d->DateCheck(1)->width(), d->DateCheck(1)->sizeHint().width());
  EXPECT_FALSE(d->FirstField(1)->isEnabled());
  EXPECT_FALSE(d->LastField(1)->isEnabled());
  d->DateCheck(1)->click();
  EXPECT_TRUE(d->FirstField(1)->isEnabled());
  EXPECT_TRUE(d->LastField(1)->isEnabled());
  d->DateCheck(1)->click();
  EXPECT_FALSE(d->FirstField(1)->isEnabled());
  QTableWidget* situations = Grid(d, 2);
  ASSERT_TRUE(situations);
  EXPECT_EQ(situations->rowCount(), 9);
  EXPECT_EQ(situations->item(1, 1)->text(), "AGUARDANDO APROVAÇÃO");
  EXPECT_EQ(d->GetCheckListFilterStr("Situacao", false), "");
  EXPECT_EQ(pk::qttest::errorOf([&] { d->GetCheckListFilterStr("Situacao", true); }),
            "Você deve selecionar pelo menos um item no filtro \"Situacao\".");
  Check(situations, "ABERTO");
  Check(situations, "CONCLUÍDO");
  EXPECT_EQ(d->GetCheckListFilterStr("Situacao", false), "('A', 'C')");
  pk::qttest::saveShot(d, "reports_filter_dialog.png");
  d->close();

  // The super user chooses the company himself.
  login(true);
  auto* super = Open<TFrmRelatorio>("ordens_situacao");
  ASSERT_TRUE(super);
  EXPECT_TRUE(Combo(super, 0)->isEnabled());
  EXPECT_EQ(Combo(super, 0)->currentIndex(), -1);
  // The company is required.
  EXPECT_EQ(pk::qttest::errorOf([&] { super->SetFilters(); super->Report()->Execute(); }),
            "O campo \"Empresa\" é obrigatório.");
}

TEST_F(Dialogs, EveryFilterKindReachesTheLauncher) {
  ASSERT_TRUE(QFile::copy(PK_ARGV_STUB, prog + "/printjob"));
  const QByteArray choices = QByteArray("Balcão;B\r\nEntrega;E\r\nsem valor\r\n").toHex().toUpper();
  write("Reports/tipos.zqd",
        "[INFORMACOES]\r\nTipo=F\r\nDescricaoRel=Tipos\r\n[DATASETS]\r\nCount=1\r\n[FILTERS]\r\nCount=6\r\n"
        "[FILTER001]\r\nName=Qtd\r\nDescription=Quantidade\r\nDataType=Inteiro\r\nRanged=1\r\n"
        "[FILTER002]\r\nName=Valor\r\nDescription=Valor\r\nDataType=Decimal\r\n"
        "[FILTER003]\r\nName=Hora\r\nDescription=Hora\r\nDataType=Hora\r\n"
        "[FILTER004]\r\nName=Tipo\r\nDescription=Tipo\r\nDataType=String\r\nList=" + choices + "\r\n"
        "[FILTER005]\r\nName=Nome\r\nDescription=Nome\r\nDataType=String\r\n"
        "[FILTER006]\r\nName=Cliente\r\nDescription=Cliente\r\nDataType=String\r\n"
        "Lookup SQL=SELECT CD_CLI, NM_CLI FROM CLIENTES WHERE NM_CLI STARTING WITH :Nome ORDER BY NM_CLI\r\n"
        "Lookup Visualização=NM_CLI\r\nLookup Chave=CD_CLI\r\n");
  auto* d = Open<TFrmRelatorio>("tipos");
  ASSERT_TRUE(d) << boxes.lastText().toStdString();
  ASSERT_TRUE(pk::qttest::activate(d));
  // the first input once the dialog shows
  EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == d->FirstField(0); }));
  auto edit = [d](int i, bool end = false) { return qobject_cast<QLineEdit*>(end ? d->LastField(i) : d->FirstField(i)); };
  EXPECT_EQ(edit(0)->objectName(), "IntStart1");
  EXPECT_EQ(edit(0, true)->objectName(), "IntEnd1");
  EXPECT_EQ(d->LastField(1), nullptr);  // a decimal is not ranged unless the definition says so
  // Digits only; a decimal takes its separator, typed "." or ",".
  QTest::keyClicks(edit(0, true), "1a0");
  EXPECT_EQ(edit(0, true)->text(), "10");
  QTest::keyClicks(edit(1), "12.5");
  EXPECT_EQ(edit(1)->text(), "12,5");
  QTest::keyClicks(edit(2), "0830");
  QTest::keyClicks(edit(2, true), "1800");
  // A choice list that is not required starts on an empty choice; lines without ";" are no choice.
  QComboBox* tipo = Combo(d, 3);
  EXPECT_EQ(tipo->count(), 3);
  EXPECT_EQ(tipo->itemText(0), "");
  tipo->setCurrentIndex(2);
  QTest::keyClicks(edit(4), "com");
  EXPECT_EQ(edit(4)->text(), "COM");  // typed in capitals
  // The lookup reads its rows with the other filter's value when it is entered.
  QComboBox* cliente = Combo(d, 5);
  cliente->setFocus();
  QCoreApplication::processEvents();
  ASSERT_EQ(cliente->count(), 1);
  EXPECT_EQ(cliente->itemText(0), "COMÉRCIO BOA VISTA LTDA");
  cliente->setCurrentIndex(0);
  // Esc empties a lookup that shows a value, and only then closes the dialog.
  QTest::keyClick(cliente, Qt::Key_Escape);
  EXPECT_EQ(cliente->currentIndex(), -1);
  EXPECT_TRUE(d->isVisible());
  cliente->setCurrentIndex(0);

  d->Button1->click();
  ASSERT_TRUE(boxes.isEmpty()) << boxes.lastText().toStdString();
  const pk::IniFile values((prog + "/Reports/tipos.rfv").toStdString());
  struct Expect {
    const char *section, *ini, *fin, *shown;
  };
  const Expect want[] = {{"FILTER001", "0", "10", ""},          // only the end: the start counts as 0
                         {"FILTER002", "12,5", "", ""},
                         {"FILTER003", "08:30", "", ""},        // a time is never ranged in the launcher
                         {"FILTER004", "E", "", "Entrega"},
                         {"FILTER005", "COM", "", "COM"},
                         {"FILTER006", "2", "", "COMÉRCIO BOA VISTA LTDA"}};
  for (const Expect& e : want) {
    EXPECT_EQ(values.readString(e.section, "ValorIni"), e.ini) << e.section;
    EXPECT_EQ(values.readString(e.section, "ValorFin"), e.fin) << e.section;
    EXPECT_EQ(values.readString(e.section, "StringValue"), e.shown) << e.section;
    EXPECT_EQ(values.readString(e.section, "Used"), "1") << e.section;
  }
  // An input emptied after a run no longer filters the next one.
  edit(1)->clear();
  d->Button1->click();
  EXPECT_EQ(pk::IniFile((prog + "/Reports/tipos.rfv").toStdString()).readString("FILTER002", "ValorIni"), "");
  QTest::keyClick(d->Button2, Qt::Key_Space);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A number typed into a filter is read as every number typed: "." or "," typed is the decimal separator
// ("1.500" shows and runs as 1,5); a text that is no number is refused in words naming the filter, and
// the report does not run with it.
TEST_F(Dialogs, ANumberFilterIsReadAsEveryNumberTyped) {
  ASSERT_TRUE(QFile::copy(PK_ARGV_STUB, prog + "/printjob"));
  write("Reports/numeros.zqd",
        "[INFORMACOES]\r\nTipo=F\r\nDescricaoRel=Numeros\r\n[DATASETS]\r\nCount=1\r\n[FILTERS]\r\nCount=2\r\n"
        "[FILTER001]\r\nName=Qtd\r\nDescription=Quantidade\r\nDataType=Inteiro\r\n"
        "[FILTER002]\r\nName=Valor\r\nDescription=Valor\r\nDataType=Decimal\r\n");
  auto* d = Open<TFrmRelatorio>("numeros");
  ASSERT_TRUE(d) << boxes.lastText().toStdString();
  ASSERT_TRUE(pk::qttest::activate(d));
  auto* qtd = qobject_cast<QLineEdit*>(d->FirstField(0));
  auto* valor = qobject_cast<QLineEdit*>(d->FirstField(1));
  ASSERT_TRUE(qtd && valor);
  // Typed over what the filter's box held, "Imprimir" clicked: what the report got.
  const auto typed = [&](QLineEdit* box, const char* keys, const char* filter = "FILTER002") {
    QTest::mouseClick(box, Qt::LeftButton);
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(box, QLatin1String(keys));
    boxes.clear();
    QTest::mouseClick(d->Button1, Qt::LeftButton);
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();  // (what leaving the box would tell)
    return pk::IniFile((prog + "/Reports/numeros.rfv").toStdString()).readString(filter, "ValorIni");
  };
  EXPECT_EQ(typed(valor, "1.500"), "1,5");
  EXPECT_EQ(valor->text(), "1,500");
  EXPECT_TRUE(boxes.isEmpty()) << boxes.lastText().toStdString();
  EXPECT_EQ(typed(valor, "1,2,3"), "1,5");
  EXPECT_EQ(boxes.texts(), QStringList{"\"1,2,3\" não é um valor válido para o campo \"Valor\". Informe um número, como 1.234,56."});
  EXPECT_EQ(valor->text(), "1,2,3");
  EXPECT_EQ(typed(valor, "1500,25"), "1500,25");
  // A whole number's filter keeps a separator typed and refuses it naming the filter, once: "1,5" was
  // 15 and "1.500" 1500, the report run for another number.
  EXPECT_EQ(typed(qtd, "12", "FILTER001"), "12");
  for (const char* separator : {"1,5", "1.500"}) {
    EXPECT_EQ(typed(qtd, separator, "FILTER001"), "12") << separator;
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("\"%1\" não é um valor válido para o campo \"Quantidade\". Informe "
                                                        "um número inteiro.").arg(QLatin1String(separator))});
    EXPECT_EQ(qtd->text(), QLatin1String(separator));
  }
  EXPECT_EQ(typed(qtd, "1500", "FILTER001"), "1500");
  QTest::keyClick(d->Button2, Qt::Key_Space);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A date typed as the user types it: after a click on its day, or over the whole date selected, the
// digits make the date the report gets (they were ignored); a date no report can mean is refused.
TEST_F(Dialogs, ADateTypedAfterAClickIsTheDateTheReportGets) {
  ASSERT_TRUE(QFile::copy(PK_ARGV_STUB, prog + "/printjob"));
  write("Reports/datas.zqd",
        "[INFORMACOES]\r\nTipo=F\r\nDescricaoRel=Datas\r\n[DATASETS]\r\nCount=1\r\n[FILTERS]\r\nCount=1\r\n"
        "[FILTER001]\r\nName=Periodo\r\nDescription=Período\r\nDataType=Data\r\nRanged=1\r\nRequired=1\r\n");
  auto* d = Open<TFrmRelatorio>("datas");
  ASSERT_TRUE(d) << boxes.lastText().toStdString();
  ASSERT_TRUE(pk::qttest::activate(d));
  auto* start = qobject_cast<vx::TDateEdit*>(d->FirstField(0));
  auto* end = qobject_cast<vx::TDateEdit*>(d->LastField(0));
  ASSERT_TRUE(start && end);
  // Where a click puts the cursor at `position` of the date's text.
  auto at = [](QLineEdit* edit, int position) {
    for (int x = 0; x < edit->width(); ++x)
      if (edit->cursorPositionAt(QPoint(x, edit->height() / 2)) == position) return QPoint(x, edit->height() / 2);
    ADD_FAILURE() << "no place for position " << position;
    return QPoint();
  };
  QTest::mouseClick(start, Qt::LeftButton, {}, at(start, 1));  // on the day
  QTest::keyClicks(start, "17122026");
  QTest::mouseClick(end, Qt::LeftButton, {}, at(end, 4));
  QTest::keyClick(end, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(end, "31012027");
  EXPECT_EQ(start->text(), "17/12/2026");
  EXPECT_EQ(end->text(), "31/01/2027");
  QTest::mouseClick(d->Button1, Qt::LeftButton);
  ASSERT_TRUE(boxes.isEmpty()) << boxes.lastText().toStdString();
  const pk::IniFile values((prog + "/Reports/datas.rfv").toStdString());
  EXPECT_EQ(values.readString("FILTER001", "ValorIni"), "17/12/2026");
  EXPECT_EQ(values.readString("FILTER001", "ValorFin"), "31/01/2027");

  // A year typed over its year (a second click puts the cursor there) that no report can mean:
  // refused in words, nothing run.
  QFile::remove(prog + "/Reports/datas.rfv");
  QTest::mouseClick(end, Qt::LeftButton, {}, at(end, 8));
  QTest::mouseClick(end, Qt::LeftButton, {}, at(end, 6));
  QTest::keyClicks(end, "3112");
  QTest::mouseClick(d->Button1, Qt::LeftButton);
  // (named by its own label: the end of the range is its "Até")
  EXPECT_EQ(boxes.lastText(), "A data 31/01/3112 de \"Até\" está fora do intervalo aceito: informe uma data de "
                              "01/01/1900 a 31/12/2100.");
  EXPECT_FALSE(QFile::exists(prog + "/Reports/datas.rfv"));
  d->close();
}

// A chart whose statement the database refuses says so in Portuguese, naming its definition, with the
// engine's words below; the filter dialog stays where the user had it (it went to the screen's corner).
TEST_F(Dialogs, AChartTheDatabaseRefusesNamesItsDefinitionAndTheDialogKeepsItsPlace) {
  chart("recusado", "SELECT X.NOME, X.VALOR FROM TABELA_QUE_NAO_HA X", "SerieTipo=3",
        "[FILTERS]\r\nCount=1\r\n[FILTER001]\r\nName=Qtd\r\nDescription=Quantidade\r\nDataType=Inteiro\r\n"
        "Nome Campo=X.VALOR\r\n");
  auto* d = Open<TFrmGrafico>("recusado");
  ASSERT_TRUE(d) << boxes.lastText().toStdString();
  ASSERT_TRUE(pk::qttest::activate(d));
  d->move(310, 220);
  const QPoint place = d->pos();
  QTest::mouseClick(d->Button1, Qt::LeftButton);
  const QString said = boxes.lastText();
  const QString head = QStringLiteral("A instrução do relatório \"%1/Reports/recusado.zqd\" foi recusada pelo banco de dados:\n\n")
                           .arg(prog);
  EXPECT_TRUE(said.startsWith(head)) << said.toStdString();
  // The engine's words, and the driver's on a line of their own (they ran together).
  EXPECT_TRUE(said.mid(head.size()).contains(QRegularExpression("^Dynamic SQL Error.*TABELA_QUE_NAO_HA[^\n]*\n\\S")))
      << said.toStdString();
  EXPECT_EQ(boxes.last().caption, "Erro");
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(d->isVisible());
  EXPECT_EQ(d->pos(), place);
  d->close();
}

// The preview is a program of its own: when it ends, the filter window that started it is brought
// back in front (the desktop may have put the main window over it meanwhile), and only then.
TEST_F(Dialogs, TheFilterWindowComesBackWhenThePreviewCloses) {
  ASSERT_TRUE(QFile::copy(PK_ARGV_STUB, prog + "/printjob"));  // a runner that ends at once
  auto* d = Open<TFrmRelatorio>("ordens_situacao");
  ASSERT_TRUE(d) << boxes.lastText().toStdString();
  d->show();
  struct Asked : QObject {
    bool runnerDone = false;
    QString* folder;
    int times = 0;
    bool eventFilter(QObject*, QEvent* e) override {
      if (vx::asMessage(e, vx::WM_ACTIVATEMODULE)) {
        ++times;
        runnerDone = QFile::exists(*folder + "/args.txt");
      }
      return false;
    }
  } asked;
  asked.folder = &prog;
  d->installEventFilter(&asked);
  Combo(d, 0)->setCurrentIndex(0);
  d->Button1->click();
  ASSERT_TRUE(boxes.isEmpty()) << boxes.lastText().toStdString();
  EXPECT_TRUE(waitFor([&] { return asked.times > 0; }, 20000));
  EXPECT_EQ(asked.times, 1);
  EXPECT_TRUE(asked.runnerDone);
  d->removeEventFilter(&asked);
  d->close();
}

TEST_F(Dialogs, AReportRunFromTheRepositoryWithAFilterGivesItsPdf) {
  moreOrders();
  ASSERT_TRUE(QFile::copy(PK_DIST_DIR "/printjob", prog + "/printjob"));
  auto* d = Open<TFrmRelatorio>("ordens_situacao");
  ASSERT_TRUE(d);
  Combo(d, 0)->setCurrentIndex(0);
  Period(d, 1, QDate(2024, 1, 1), QDate(2024, 3, 31));
  Check(Grid(d, 2), "CONCLUÍDO");
  d->Button1->click();
  ASSERT_TRUE(boxes.isEmpty()) << boxes.lastText().toStdString();

  // The values the launcher handed to printjob, which marks them used.
  const pk::IniFile values((prog + "/Reports/ordens_situacao.rfv").toStdString());
  EXPECT_EQ(values.readString("FILTER001", "ValorIni"), "1");
  EXPECT_EQ(values.readString("FILTER001", "StringValue"), "TÉCNICA MODELO");
  EXPECT_EQ(values.readString("FILTER002", "ValorIni"), "01/01/2024");
  EXPECT_EQ(values.readString("FILTER002", "ValorFin"), "31/03/2024");
  EXPECT_EQ(values.readString("FILTER003", "ValorIni"), "('C')");

  const QString text = PrintedText("ordens_situacao", "FILTER003");
  EXPECT_TRUE(text.contains("Ordens de Serviço por Situação")) << text.toStdString();
  EXPECT_TRUE(text.contains("CONCLUÍDO"));
  EXPECT_TRUE(text.contains("NOTEBOOK CINZA"));      // order 2, March
  EXPECT_TRUE(text.contains("EQUIPAMENTO 3"));       // January
  EXPECT_FALSE(text.contains("EQUIPAMENTO 6"));      // April: outside the period
  EXPECT_FALSE(text.contains("SMARTPHONE PRETO"));   // open, not concluded
  EXPECT_FALSE(text.contains("EQUIPAMENTO 5"));      // approved
  EXPECT_TRUE(text.contains("Total geral: 3 ordem(ns)")) << text.toStdString();
}

// The receipts of a period: the change given back is named as change, a receipt of several
// tenders counts once, and the time prints where it is known.
TEST_F(Dialogs, TheReceiptsReportNamesTheChangeAndCountsReceipts) {
  // Order 2's receipt (cash 90 at 17:00, from the demo data) took a cheque of 130 and gave 30 back
  // (recorded at the day's start, as a receipt records it).
  pk::data::exec(database(),
                 "INSERT INTO NUM_CHEQUES (CD_EMP, CD_MOV, TP_MOV, CD_IDX, CD_NUM, NR_VLR, DH_MOV) "
                 "VALUES (1, 2, 'V', 2, 2, 130, '2024-03-12 00:00:00')");
  pk::data::exec(database(),
                 "INSERT INTO NUM_DINHEIRO (CD_EMP, CD_MOV, TP_MOV, CD_IDX, CD_NUM, NR_VLR, DH_MOV) "
                 "VALUES (1, 2, 'V', -1, 0, -30, '2024-03-12 00:00:00')");
  ASSERT_TRUE(QFile::copy(PK_DIST_DIR "/printjob", prog + "/printjob"));
  auto* d = Open<TFrmRelatorio>("recebimentos_periodo");
  ASSERT_TRUE(d) << boxes.lastText().toStdString();
  Combo(d, 0)->setCurrentIndex(0);
  Period(d, 1, QDate(2024, 3, 1), QDate(2024, 3, 31));
  d->Button1->click();
  ASSERT_TRUE(boxes.isEmpty()) << boxes.lastText().toStdString();
  const QString text = PrintedText("recebimentos_periodo", "FILTER002");
  EXPECT_TRUE(text.contains(QRegularExpression("TROCO\\s+-30,00"))) << text.toStdString();
  // The change after the payments it comes from, the cash and the cheque.
  const qsizetype change = text.indexOf(QRegularExpression("TROCO\\s+-30,00"));
  for (const char* payment : {"DINHEIRO\\s+90,00", "\\s130,00"}) {
    const qsizetype at = text.indexOf(QRegularExpression(QString::fromLatin1(payment)));
    EXPECT_GE(at, 0) << payment << "\n" << text.toStdString();
    EXPECT_LT(at, change) << payment << "\n" << text.toStdString();
  }
  EXPECT_FALSE(text.contains("OUTROS"));
  EXPECT_TRUE(text.contains(QRegularExpression("12/03/2024 17:00\\s+000002\\s+DINHEIRO")));
  // No time recorded: the date alone, on the rows' own lines (the page's foot prints when it was made).
  for (const char* row : {"12/03/2024\\s+000002\\s+CHEQUE\\s+130,00", "12/03/2024\\s+000002\\s+TROCO\\s+-30,00"})
    EXPECT_TRUE(text.contains(QRegularExpression(QString::fromLatin1(row)))) << row << "\n" << text.toStdString();
  EXPECT_TRUE(text.contains("R$ 190,00 (1 recebimento(s))")) << text.toStdString();
  EXPECT_TRUE(text.contains("ASSISTÊNCIA TÉCNICA MODELO LTDA")) << text.toStdString();
  d->close();

  // A period without receipts still prints whose report it is.
  for (const QString& f : QDir(prog + "/ReportPreview").entryList({"*.pdf"})) QFile::remove(prog + "/ReportPreview/" + f);
  d = Open<TFrmRelatorio>("recebimentos_periodo");
  ASSERT_TRUE(d) << boxes.lastText().toStdString();
  Combo(d, 0)->setCurrentIndex(0);
  Period(d, 1, QDate(2020, 1, 1), QDate(2020, 1, 31));
  d->Button1->click();
  ASSERT_TRUE(boxes.isEmpty()) << boxes.lastText().toStdString();
  const QString none = PrintedText("recebimentos_periodo", "FILTER002");
  EXPECT_TRUE(none.contains("ASSISTÊNCIA TÉCNICA MODELO LTDA")) << none.toStdString();
  EXPECT_TRUE(none.contains("Recebimentos por Período")) << none.toStdString();
}

// What the drawer holds is what the receipts total. Order 3 (items 350,00 + 120,00 = 470,00) was
// delivered at 15:30 with a discount of 10,00, so 460,00 were due; the client paid 500,00 in cash
// and got 40,00 back: the drawer holds 500,00 - 40,00 = 460,00. The discount is no money received:
// it shows apart (-10,00, signed as the order list shows it), and it is left out of the charts of
// receipts by tender and by month, where the change shows with its own bar (-40,00).
TEST_F(Dialogs, ReceiptsTotalWhatTheDrawerHolds) {
  auto exec = [&](const char* sql) { pk::data::exec(database(), sql); };
  exec("INSERT INTO VENDAS (CD_EMP, CD_VND, TP_VND, TP_SIT, CD_CLI, DT_VND, TP_PAG, NR_VLR_DSC, NR_VLR_ACR, NR_VLR_TOT) "
       "VALUES (1, 3, 'S', 'A', 1, '2024-04-05 15:30:00', 'V', -10, 0, 460)");
  // As the receipt records them: the discount row, the cash taken and the change, at the day's start.
  exec("INSERT INTO NUM_OUTROS (CD_EMP, CD_MOV, TP_MOV, CD_IDX, CD_NUM, NR_VLR, DH_MOV, CD_CXA) "
       "VALUES (1, 3, 'V', 0, -1, -10, '2024-04-05 00:00:00', 0)");
  exec("INSERT INTO NUM_DINHEIRO (CD_EMP, CD_MOV, TP_MOV, CD_IDX, CD_NUM, NR_VLR, DH_MOV, CD_CXA) "
       "VALUES (1, 3, 'V', 1, 1, 500, '2024-04-05 00:00:00', 0)");
  exec("INSERT INTO NUM_DINHEIRO (CD_EMP, CD_MOV, TP_MOV, CD_IDX, CD_NUM, NR_VLR, DH_MOV, CD_CXA) "
       "VALUES (1, 3, 'V', -1, 0, -40, '2024-04-05 00:00:00', 0)");
  ASSERT_TRUE(QFile::copy(PK_DIST_DIR "/printjob", prog + "/printjob"));
  auto* d = Open<TFrmRelatorio>("recebimentos_periodo");
  ASSERT_TRUE(d) << boxes.lastText().toStdString();
  Combo(d, 0)->setCurrentIndex(0);
  Period(d, 1, QDate(2024, 4, 1), QDate(2024, 4, 30));
  d->Button1->click();
  ASSERT_TRUE(boxes.isEmpty()) << boxes.lastText().toStdString();
  const QString text = PrintedText("recebimentos_periodo", "FILTER002");
  EXPECT_TRUE(text.contains("R$ 460,00 (1 recebimento(s))")) << text.toStdString();
  EXPECT_TRUE(text.contains("Descontos concedidos: R$ 10,00")) << text.toStdString();
  // Under "Desc./Acrésc." with the sign the order list gives it: a discount is below zero.
  EXPECT_TRUE(text.contains(QRegularExpression("DESCONTO\\s+-10,00"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QRegularExpression("TROCO\\s+-40,00")));
  // The time of the sale the receipt was taken for, as the receipt records none of its own.
  EXPECT_TRUE(text.contains(QRegularExpression("05/04/2024 15:30\\s+000003\\s+DINHEIRO\\s+500,00"))) << text.toStdString();
  // The change comes after the payment it was given back from.
  EXPECT_GE(text.indexOf(QRegularExpression("DINHEIRO\\s+500,00")), 0);
  EXPECT_LT(text.indexOf(QRegularExpression("DINHEIRO\\s+500,00")), text.indexOf(QRegularExpression("TROCO\\s+-40,00")))
      << text.toStdString();
  d->close();

  auto points = [&](const QString& name) {
    auto* g = Open<TFrmGrafico>(name);
    EXPECT_TRUE(g) << boxes.lastText().toStdString();
    QMap<QString, double> out;
    if (!g) return out;
    Combo(g, 0)->setCurrentIndex(0);
    Period(g, 1, QDate(2024, 4, 1), QDate(2024, 4, 30));
    g->Button1->click();
    if (TFrmGraficoPreview* p = g->LastPreview()) {
      // Every value within the value axis: a negative one (the change) has its bar and label too.
      const auto axes = p->Chart1->axes();
      const auto it = std::find_if(axes.begin(), axes.end(), [](QAbstractAxis* a) { return qobject_cast<QValueAxis*>(a); });
      EXPECT_NE(it, axes.end());
      for (const auto& point : p->Points(0)) {
        out[point.label] = point.value;
        if (it != axes.end()) {
          auto* axis = qobject_cast<QValueAxis*>(*it);
          EXPECT_TRUE(axis->min() < point.value && point.value < axis->max())
              << point.label.toStdString() << " " << point.value << " in " << axis->min() << ".." << axis->max();
        }
      }
      // Each value's label has room beyond its bar's end, inside the plot: the change's short bar
      // below zero as well as the longest one.
      if (it != axes.end()) {
        auto* axis = qobject_cast<QValueAxis*>(*it);
        p->resize(640, 420);
        p->show();
        QCoreApplication::processEvents();
        const bool across = axis->alignment() == Qt::AlignBottom;
        // Values along the bottom (horizontal bars) are numbered.
        EXPECT_EQ(axis->labelsVisible(), across);
        const QRectF plot = p->Chart1->plotArea();
        const double unit = (across ? plot.width() : plot.height()) / (axis->max() - axis->min());
        auto* bars = qobject_cast<QAbstractBarSeries*>(p->Chart1->series().first());
        // Dark on the chart's white, where the label stands beyond its bar.
        for (QBarSet* set : bars ? bars->barSets() : QList<QBarSet*>()) EXPECT_LT(set->labelColor().lightness(), 128);
        const QFontMetrics metrics(bars && !bars->barSets().isEmpty() ? bars->barSets().first()->labelFont() : QFont());
        for (const auto& point : p->Points(0)) {
          const double room = (point.value < 0 ? point.value - axis->min() : axis->max() - point.value) * unit;
          const QString label = QString::number(point.value);
          EXPECT_GE(room, across ? metrics.horizontalAdvance(label) : metrics.height())
              << point.label.toStdString() << " " << label.toStdString();
        }
      }
      // At its narrowest the heading still shows whole, clear of the buttons.
      p->resize(200, 420);
      p->show();
      EXPECT_LE(p->LbNome->fontMetrics().horizontalAdvance(p->LbNome->text()), p->LbNome->width());
      EXPECT_LT(p->LbNome->geometry().right(), p->SpeedButton1->x());
      pk::qttest::saveShot(p, "reports_" + name + ".png");
      p->close();
    }
    g->close();
    return out;
  };
  EXPECT_EQ(points("recebimentos_mes"), (QMap<QString, double>{{"04/2024", 460}}));
  EXPECT_EQ(points("recebimentos_forma"), (QMap<QString, double>{{"DINHEIRO", 500}, {"TROCO", -40}}));
}

TEST_F(Dialogs, ChartPreviewFromTheChosenFilters) {
  moreOrders();
  auto* d = Open<TFrmGrafico>("ordens_mes");
  ASSERT_TRUE(d) << boxes.lastText().toStdString();
  Combo(d, 0)->setCurrentIndex(0);
  Period(d, 1, QDate(2024, 1, 1), QDate(2024, 3, 31));
  d->Button1->click();
  TFrmGraficoPreview* p = d->LastPreview();
  ASSERT_TRUE(p) << boxes.lastText().toStdString();
  EXPECT_EQ(p->windowTitle(), "Gráfico - Ordens de Serviço por Mês");
  EXPECT_EQ(p->Chart1->title(), "Ordens de Serviço por Mês");
  // Months of the period only, the first row first, each point its own colour.
  const auto points = p->Points(0);
  ASSERT_EQ(points.size(), 3);
  EXPECT_EQ(points[0].label, "01/2024");
  EXPECT_EQ(points[0].value, 2);
  EXPECT_EQ(points[2].label, "03/2024");
  EXPECT_EQ(points[2].value, 2);
  EXPECT_EQ(points[1].color, ColorFromTColor(RandColors[1]));
  EXPECT_EQ(points[0].color, QColor(68, 102, 164));
  auto* bars = qobject_cast<QStackedBarSeries*>(p->Series()[0].Serie);
  ASSERT_TRUE(bars);
  EXPECT_EQ(bars->count(), 3);
  EXPECT_TRUE(p->View3D());
  // Every value reached the statement as a parameter.
  EXPECT_TRUE(p->MainSQL().contains(":vSCodEmpresa")) << p->MainSQL().toStdString();
  EXPECT_TRUE(p->MainSQL().contains(":vSPeriodo") && p->MainSQL().contains(":vEPeriodo"));
  EXPECT_FALSE(p->MainSQL().contains("2024"));
  // The values served this one preview.
  const pk::IniFile values((prog + "/Reports/ordens_mes.rfv").toStdString());
  EXPECT_EQ(values.readString("FILTER001", "Used"), "0");
  EXPECT_EQ(values.readString("FILTER002", "Used"), "0");
  p->resize(760, 480);
  pk::qttest::saveShot(p, "reports_chart_bars.png");
  p->close();
}

TEST_F(Dialogs, SeriesKindsOrderColoursAndBoundFilters) {
  moreOrders();
  // Horizontal bars list the rows from the last; one colour for the whole series.
  chart("h", "SELECT DS_EQP, CD_VND FROM ORDENS_SERVICO ORDER BY CD_VND",
        "SerieTipo=1\r\nSerieDescricao=Ordens\r\nSeriePreenchimento=1\r\nSerieCor=3433715");
  auto* d = Open<TFrmGrafico>("h");  // no filters: shown at once, the dialog goes
  ASSERT_EQ(d, nullptr);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  TFrmGraficoPreview* p = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* pv = qobject_cast<TFrmGraficoPreview*>(w)) p = pv;
  ASSERT_TRUE(p) << boxes.lastText().toStdString();
  auto points = p->Points(0);
  ASSERT_EQ(points.size(), 8);
  EXPECT_EQ(points.first().label, "EQUIPAMENTO 8");
  EXPECT_EQ(points.last().label, "SMARTPHONE PRETO");
  EXPECT_EQ(points.first().color, ColorFromTColor(3433715));
  EXPECT_EQ(points.last().color, ColorFromTColor(3433715));
  EXPECT_TRUE(p->Chart1->legend()->reverseMarkers());
  p->close();

  // Fourteen points without a colour of their own take the twelve colours and start again.
  QString fourteen = "SELECT N, N FROM (SELECT 1 AS N FROM RDB$DATABASE";
  for (int i = 2; i <= 14; ++i) fourteen += QString(" UNION ALL SELECT %1 FROM RDB$DATABASE").arg(i);
  fourteen += ") T ORDER BY 1";
  chart("c14", fourteen, "SerieTipo=3");
  shared::CreateForm<TFrmGrafico>(nullptr, module, "c14");
  p = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* pv = qobject_cast<TFrmGraficoPreview*>(w); pv && pv->isVisible()) p = pv;
  ASSERT_TRUE(p);
  points = p->Points(0);
  ASSERT_EQ(points.size(), 14);
  EXPECT_EQ(points[12].color, ColorFromTColor(RandColors[0]));
  EXPECT_EQ(points[13].color, ColorFromTColor(RandColors[1]));
  EXPECT_TRUE(qobject_cast<QPieSeries*>(p->Series()[0].Serie));
  p->resize(640, 440);
  pk::qttest::saveShot(p, "reports_chart_pie.png");
  p->close();

  // A line with check-list and text filters: drawn flat, and a value with quotes is plain data.
  const QString filters =
      "[FILTERS]\r\nCount=2\r\n"
      "[FILTER001]\r\nName=Sit.Lista\r\nDescription=Situações\r\nDataType=CheckList\r\nNome Campo=O.TP_SIT\r\n"
      "Lookup SQL=SELECT 'C', 'CONCLUÍDO' FROM RDB$DATABASE UNION ALL SELECT 'X'' OR ''1''=''1', 'FALSO' FROM RDB$DATABASE\r\n"
      "[FILTER002]\r\nName=Equip\r\nDescription=Equipamento\r\nDataType=String\r\nNome Campo=O.DS_EQP\r\n";
  chart("linha", "SELECT O.DS_EQP, O.CD_VND FROM ORDENS_SERVICO O ORDER BY O.CD_VND", "SerieTipo=2", filters);
  auto* dl = Open<TFrmGrafico>("linha");
  ASSERT_TRUE(dl) << boxes.lastText().toStdString();
  for (int r = 0; r < Grid(dl, 0)->rowCount(); ++r) Grid(dl, 0)->item(r, 0)->setCheckState(Qt::Checked);
  qobject_cast<QLineEdit*>(dl->FirstField(1))->setText("EQUIPAMENTO' OR '1'='1");
  dl->Button1->click();
  ASSERT_TRUE(dl->LastPreview()) << boxes.lastText().toStdString();
  EXPECT_TRUE(dl->LastPreview()->Points(0).isEmpty());  // nothing matches the quoted text
  EXPECT_FALSE(dl->LastPreview()->MainSQL().contains("'1'='1")) << dl->LastPreview()->MainSQL().toStdString();
  EXPECT_TRUE(dl->LastPreview()->MainSQL().contains(":vSSit_Lista_1"));
  EXPECT_FALSE(dl->LastPreview()->View3D());
  dl->LastPreview()->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  qobject_cast<QLineEdit*>(dl->FirstField(1))->setText("EQUIPAMENTO");
  dl->Button1->click();
  ASSERT_TRUE(dl->LastPreview());
  points = dl->LastPreview()->Points(0);
  ASSERT_EQ(points.size(), 2);  // the concluded ones: 3 and 4
  EXPECT_EQ(points[0].label, "EQUIPAMENTO 3");
  EXPECT_TRUE(qobject_cast<QLineSeries*>(dl->LastPreview()->Series()[0].Serie));
  dl->LastPreview()->resize(640, 400);
  pk::qttest::saveShot(dl->LastPreview(), "reports_chart_line.png");
}

// Every row is a bar or a point of its own: two rows of one label keep both their values, in every kind
// that draws on categories (the second used to overwrite the first, or stack on it).
TEST_F(Dialogs, RowsOfOneLabelKeepTheirOwnBars) {
  const QString sql =
      "SELECT 'A', 1 FROM RDB$DATABASE UNION ALL SELECT 'A', 2 FROM RDB$DATABASE "
      "UNION ALL SELECT 'B', 3 FROM RDB$DATABASE";
  const struct {
    const char* serie;
  } kinds[] = {{"SerieTipo=0\r\nSeriePreenchimento=1\r\nSerieCor=3433715"},
               {"SerieTipo=0"},
               {"SerieTipo=1"},
               {"SerieTipo=2"}};
  int n = 0;
  for (const auto& k : kinds) {
    SCOPED_TRACE(k.serie);
    const QString name = QStringLiteral("rep%1").arg(++n);
    chart(name, sql, k.serie);
    shared::CreateForm<TFrmGrafico>(nullptr, module, name);
    TFrmGraficoPreview* p = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* pv = qobject_cast<TFrmGraficoPreview*>(w); pv && pv->isVisible()) p = pv;
    ASSERT_TRUE(p) << boxes.lastText().toStdString();
    ASSERT_EQ(p->Points(0).size(), 3);
    // What the chart draws: each category's value, and the names along the axis as they read.
    QList<qreal> drawn;
    QStringList names;
    for (QAbstractAxis* a : p->Chart1->axes())
      if (auto* c = qobject_cast<QBarCategoryAxis*>(a))
        for (const QString& cat : c->categories()) names << QString(cat).remove(QChar(0x200B));
    if (auto* line = qobject_cast<QLineSeries*>(p->Series()[0].Serie)) {
      for (const QPointF& pt : line->points()) drawn << pt.y();
    } else {
      auto* bars = qobject_cast<QAbstractBarSeries*>(p->Series()[0].Serie);
      ASSERT_TRUE(bars);
      for (QBarSet* set : bars->barSets())
        for (int i = 0; i < set->count(); ++i)
          if (set->at(i) != 0) drawn << set->at(i);
    }
    std::sort(drawn.begin(), drawn.end());
    EXPECT_EQ(drawn, (QList<qreal>{1, 2, 3}));
    names.sort();
    EXPECT_EQ(names, (QStringList{"A", "A", "B"}));
    p->resize(640, 400);
    pk::qttest::saveShot(p, QStringLiteral("grafico-rotulos-repetidos-%1.png").arg(n));
    p->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

// A chart and a filter's list only read: a statement that writes is refused with the reason before it
// reaches the database.
TEST_F(Dialogs, ChartAndFilterStatementsOnlyRead) {
  auto orders = [&] {
    QSqlQuery q(database());
    EXPECT_TRUE(q.exec("SELECT COUNT(*) FROM ORDENS_SERVICO") && q.next());
    return q.value(0).toInt();
  };
  const int before = orders();
  ASSERT_GT(before, 0);
  const QString refused = "Somente consultas que leem dados (SELECT) podem ser executadas aqui";
  chart("apaga", "DELETE FROM ORDENS_SERVICO", "SerieTipo=3");
  EXPECT_EQ(Open<TFrmGrafico>("apaga"), nullptr);
  EXPECT_TRUE(boxes.lastText().startsWith(refused)) << boxes.lastText().toStdString();
  EXPECT_EQ(boxes.last().caption, "Erro");  // in the system's words, as every other error box
  // A statement nested deeper than the engine takes is refused here by the same rule as in printjob.
  QString deep = "SELECT O.DS_EQP, O.CD_VND FROM ORDENS_SERVICO O WHERE O.CD_VND > 0";
  for (int i = 0; i < 1001; ++i) deep += " AND O.CD_VND > 0";
  chart("fundo", deep, "SerieTipo=3");
  boxes.clear();
  EXPECT_EQ(Open<TFrmGrafico>("fundo"), nullptr);
  EXPECT_TRUE(boxes.lastText().startsWith("O comando encadeia expressões em 1001 níveis, mais do que o banco de dados "
                                          "aceita (1000)"))
      << boxes.lastText().toStdString();
  chart("lista", "SELECT O.DS_EQP, O.CD_VND FROM ORDENS_SERVICO O", "SerieTipo=2",
        "[FILTERS]\r\nCount=1\r\n[FILTER001]\r\nName=Sit.Lista\r\nDescription=Situações\r\nDataType=CheckList\r\n"
        "Nome Campo=O.TP_SIT\r\nLookup SQL=EXECUTE BLOCK AS BEGIN DELETE FROM ORDENS_SERVICO; END\r\n");
  boxes.clear();
  EXPECT_EQ(Open<TFrmGrafico>("lista"), nullptr);
  EXPECT_TRUE(boxes.lastText().startsWith(refused)) << boxes.lastText().toStdString();
  EXPECT_EQ(orders(), before);
}

// Nor do they read a secret or move a sequence: a chart over a sequence step, over the RPS procedure or
// over a domain whose CHECK steps a sequence, and a filter's list of the certificate table or through a
// domain whose CHECK reads the password, are refused with the reason, and nothing moved.
TEST_F(Dialogs, ChartAndFilterStatementsReadNoSecretAndMoveNoSequence) {
  auto state = [&] {
    QSqlQuery q(database());
    EXPECT_TRUE(q.exec("SELECT GEN_ID(GEN_NOTAS_FISCAIS_SERVICO, 0), (SELECT COUNT(*) FROM NFSE_RPS_SEQUENCIA), "
                       "GEN_ID(GEN_LOTE_NFSE, 0) FROM RDB$DATABASE") &&
                q.next());
    return q.value(0).toString() + "|" + q.value(1).toString() + "|" + q.value(2).toString();
  };
  for (const char* ddl :
       {"CREATE PROCEDURE \"prc_step\" RETURNS (N BIGINT) AS BEGIN N = GEN_ID(GEN_LOTE_NFSE, 1); SUSPEND; END",
        "CREATE DOMAIN D_STEP AS INTEGER CHECK (VALUE IS NULL OR VALUE <> GEN_ID(GEN_LOTE_NFSE, 1))",
        "CREATE PROCEDURE PRC_OUT RETURNS (X D_STEP) AS BEGIN X = 7; SUSPEND; END",
        "CREATE PROCEDURE PRC_DOM (P D_STEP) RETURNS (N INTEGER) AS BEGIN N = 1; SUSPEND; END",
        "CREATE VIEW V_SENHA AS SELECT CD_EMP, TX_SNH AS S FROM CERTIFICADO_DIGITAL",
        "CREATE DOMAIN D_SENHA AS VARCHAR(100) CHECK (VALUE IS NULL OR EXISTS (SELECT 1 FROM V_SENHA WHERE S "
        "STARTING WITH VALUE))"}) {
    QSqlQuery q(database());
    ASSERT_TRUE(q.exec(ddl)) << ddl;
  }
  const QString before = state();
  const std::pair<const char*, const char*> charts[] = {
      {"SELECT 'A', GEN_ID(GEN_NOTAS_FISCAIS_SERVICO, 1000000) FROM RDB$DATABASE",
       "O relatório não pode avançar sequências (GEN_ID)"},
      {"SELECT 'A', NR_RPS FROM PRC_RPS_AUTOINC(1, '1')", "O relatório não pode usar PRC_RPS_AUTOINC, que altera dados"},
      {"SELECT 'A', NR_RPS FROM \"PRC_RPS_AUTOINC \"(1, '1')", "O relatório não pode usar PRC_RPS_AUTOINC, que altera dados"},
      {"SELECT 'A', N FROM \"prc_step\"", "O relatório não pode usar prc_step, que avança sequências"},
      {"SELECT 'A', MON$STATEMENT_ID FROM MON$STATEMENTS", "O relatório não pode ler as tabelas de monitoramento"},
      {"SELECT 'A', CAST(1 AS D_STEP) FROM RDB$DATABASE", "O relatório não pode usar D_STEP, que avança sequências"},
      {"SELECT 'A', X FROM PRC_OUT", "O relatório não pode usar D_STEP, que avança sequências"},
      {"SELECT 'A', N FROM PRC_DOM(1)", "O relatório não pode usar D_STEP, que avança sequências"},
  };
  for (const auto& [sql, refused] : charts) {
    boxes.clear();
    chart("passo", sql, "SerieTipo=3");
    EXPECT_EQ(Open<TFrmGrafico>("passo"), nullptr) << sql;
    EXPECT_TRUE(boxes.lastText().startsWith(QString::fromUtf8(refused))) << boxes.lastText().toStdString();
  }
  const std::pair<const char*, const char*> lists[] = {
      {"SELECT CD_EMP, NM_SNH_ARQ_CRT_PFX FROM CERTIFICADO_DIGITAL",
       "O relatório não pode ler senhas, chaves nem o certificado digital"},
      {"SELECT CD_EMP, \"NM_SNH_ARQ_CRT_PFX \" FROM \"CERTIFICADO_DIGITAL \"",
       "O relatório não pode ler senhas, chaves nem o certificado digital"},
      {"SELECT CD_EMP, NM_RAZ FROM EMITENTE WHERE CAST('s' AS D_SENHA) IS NOT NULL",
       "O relatório não pode usar V_SENHA, que lê senhas"},
  };
  for (const auto& [list, refused] : lists) {
    chart("lista", "SELECT O.DS_EQP, O.CD_VND FROM ORDENS_SERVICO O", "SerieTipo=2",
          "[FILTERS]\r\nCount=1\r\n[FILTER001]\r\nName=Sit.Lista\r\nDescription=Situações\r\nDataType=CheckList\r\n"
          "Nome Campo=O.TP_SIT\r\nLookup SQL=" +
              QString::fromLatin1(list) + "\r\n");
    boxes.clear();
    EXPECT_EQ(Open<TFrmGrafico>("lista"), nullptr) << list;
    EXPECT_TRUE(boxes.lastText().startsWith(QString::fromUtf8(refused))) << boxes.lastText().toStdString();
  }
  EXPECT_EQ(state(), before);
}

// A definition that counts no data set says so; one without the section that counts them (cut short
// before it) names the file, as the reader of each window does.
TEST_F(Dialogs, DefinitionsWithoutDataSetsOrMainQuery) {
  write("Reports/vazio.zqd", "[INFORMACOES]\r\nTipo=G\r\nDescricaoRel=Vazio\r\n[DATASETS]\r\nCount=0\r\n"
                             "[FILTERS]\r\nCount=1\r\n[FILTER001]\r\nName=X\r\nDataType=Inteiro\r\n");
  EXPECT_EQ(Open<TFrmGrafico>("vazio"), nullptr);
  EXPECT_EQ(boxes.lastText(), "Nenhuma query foi encontrada para o relatório.");
  EXPECT_EQ(boxes.last().caption, "Informação");
  write("Reports/cortado.zqd", "[INFORMACOES]\r\nTipo=G\r\nDescricaoRel=Cortado\r\n");
  const QString cut = QStringLiteral("O arquivo \"%1/Reports/cortado.zqd\" está danificado: falta a seção [DATASETS], "
                                     "que define as consultas do relatório. O relatório não foi executado.")
                          .arg(prog);
  EXPECT_EQ(Open<TFrmGrafico>("cortado"), nullptr);
  EXPECT_EQ(boxes.lastText(), cut);
  EXPECT_EQ(boxes.last().caption, "Erro");
  auto* preview = new TFrmGraficoPreview(nullptr, module, "cortado");
  EXPECT_FALSE(preview->FormCreate());
  EXPECT_EQ(boxes.lastText(), cut);
  EXPECT_EQ(boxes.last().caption, "Erro");
  write("Reports/naoexec.zqd", "[INFORMACOES]\r\nTipo=G\r\nDescricaoRel=Sem principal\r\n[DATASETS]\r\nCount=1\r\n"
                               "[DATASET001]\r\nName=D\r\nExecuted=0\r\n[FILTERS]\r\nCount=0\r\n");
  EXPECT_EQ(Open<TFrmGrafico>("naoexec"), nullptr);
  EXPECT_EQ(boxes.lastText(), "A query principal não foi executada.");
}

// A pie's labels read whole where they stand, at the window's first size and at its smallest, and the
// pie keeps a size one can read: two halves put each label straight beside the pie, where the plot is
// narrowest (they showed "CONCL..."); one whole slice puts its label below (the pie shrank to a dot);
// three equal slices, one with a long name, keep each label whole inside the chart and clear of the
// others and of the legend (they ran into each other and past the chart's edges). The legend below
// names each slice whole.
TEST_F(Dialogs, APiesLabelsReadWhole) {
  const struct {
    const char* update;
    QStringList labels;
  } cases[] = {{nullptr, {"ABERTO 50,0%", "CONCLUÍDO 50,0%"}},
               {"INSERT INTO ORDENS_SERVICO (CD_EMP, CD_VND, TP_ORD, TP_SIT, DH_REC, DS_EQP) "
                "SELECT 1, 9, 'S', 'G', DH_REC, DS_EQP FROM ORDENS_SERVICO WHERE CD_VND = 1",
                {"ABERTO 33,3%", "AGUARDANDO APROVAÇÃO 33,3%", "CONCLUÍDO 33,3%"}},
               {"UPDATE ORDENS_SERVICO SET TP_SIT = 'C'", {"CONCLUÍDO 100,0%"}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.labels.join(' ').toStdString());
    if (c.update) pk::data::exec(database(), c.update);
    for (const QString& f : QDir(prog + "/Temp").entryList({"*ws.dat"})) QFile::remove(prog + "/Temp/" + f);  // first size
    auto* p = new TFrmGraficoPreview(nullptr, module, "ordens_situacao_grafico");
    ASSERT_TRUE(p->FormCreate()) << boxes.lastText().toStdString();
    ASSERT_EQ(p->Points(0).size(), c.labels.size());
    auto* pie = qobject_cast<QPieSeries*>(p->Series()[0].Serie);
    ASSERT_TRUE(pie);
    for (const QSize size : {p->size(), p->minimumSize()}) {
      p->resize(size);
      p->show();
      // The slices' labels, where they stand in the chart, and the names in the legend.
      std::map<QString, QRectF> slices;
      QStringList named;
      QRectF legend;
      const bool whole = QTest::qWaitFor([&] {
        slices.clear();
        named.clear();
        for (QGraphicsItem* item : p->ChartView->scene()->items()) {
          auto* text = dynamic_cast<QGraphicsTextItem*>(item);
          if (!text || !text->isVisible() || text->toPlainText().isEmpty()) continue;
          if (p->Chart1->legend()->isAncestorOf(text)) named << text->toPlainText();
          else slices[text->toPlainText()] = text->sceneBoundingRect();
        }
        legend = p->Chart1->legend()->sceneBoundingRect();
        return std::all_of(c.labels.begin(), c.labels.end(), [&](const QString& l) {
          return slices.count(l) == 1 && named.count(l.section(u' ', 0, -2)) == 1;  // the name, less the share
        });
      });
      QStringList shown = named;
      for (const auto& [label, at] : slices) shown << label;
      EXPECT_TRUE(whole) << p->width() << "x" << p->height() << ": " << shown.join(" | ").toStdString();
      EXPECT_GE(pie->pieSize(), 0.35) << p->width() << "x" << p->height();
      const QRectF chart = p->ChartView->mapToScene(p->ChartView->viewport()->rect()).boundingRect();
      for (const auto& [label, at] : slices) {
        EXPECT_TRUE(chart.contains(at)) << label.toStdString() << " runs past the chart at " << p->width() << "x" << p->height();
        EXPECT_FALSE(legend.intersects(at)) << label.toStdString() << " over the legend";
        for (const auto& [other, there] : slices)
          EXPECT_TRUE(other == label || !at.intersects(there)) << label.toStdString() << " over " << other.toStdString();
      }
      pk::qttest::saveShot(p, QStringLiteral("grafico-pizza-%1-%2x%3.png").arg(c.labels.size()).arg(p->width()).arg(p->height()));
    }
    p->close();
  }
}

// "Imprimir" fills the page with the chart laid out in the page's shape: the pie stays round (the
// window's picture stretched to a portrait page drew it as an oval, its text squeezed), and the window
// keeps its chart as it was.
TEST_F(Dialogs, APrintedChartKeepsItsProportions) {
  auto* p = new TFrmGraficoPreview(nullptr, module, "ordens_situacao_grafico");
  ASSERT_TRUE(p->FormCreate()) << boxes.lastText().toStdString();
  p->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(p));
  const QRectF shown = p->Chart1->geometry();
  QImage page(700, 990, QImage::Format_RGB32);  // an A4 page's shape
  page.fill(Qt::white);
  {
    QPainter painter(&page);
    p->PaintPage(painter, page.rect());
  }
  QLabel shot;
  shot.setPixmap(QPixmap::fromImage(page));
  shot.resize(page.size());
  pk::qttest::saveShot(&shot, "grafico-impresso.png");
  // The pie: the rows and columns that hold a long run of the slices' colours (the legend's marks are
  // short).
  QList<QRgb> colours;
  for (const TFrmGraficoPreview::Point& point : p->Points(0)) colours << point.color.rgb();
  ASSERT_EQ(colours.size(), 2);
  int top = -1, bottom = -1, left = -1, right = -1;
  std::vector<int> columns(std::size_t(page.width()), 0);
  for (int y = 0; y < page.height(); ++y) {
    int inRow = 0;
    for (int x = 0; x < page.width(); ++x) {
      if (!colours.contains(page.pixel(x, y) | 0xff000000u)) continue;
      ++inRow;
      ++columns[std::size_t(x)];
    }
    if (inRow > 20) (top < 0 ? top : bottom) = y;
  }
  for (int x = 0; x < page.width(); ++x)
    if (columns[std::size_t(x)] > 20) (left < 0 ? left : right) = x;
  const QRect pie(QPoint(left, top), QPoint(right, bottom));
  ASSERT_GT(pie.height(), 100) << "no pie on the page";
  EXPECT_NEAR(double(pie.width()) / pie.height(), 1.0, 0.06) << pie.width() << "x" << pie.height();
  EXPECT_EQ(p->Chart1->geometry(), shown);
  p->close();
}

// Every demo definition the installation brings runs on the demo data: reports' statements open, and
// charts draw from theirs (without filters: the values file is empty).
TEST_F(Dialogs, EveryShippedDefinitionRuns) {
  moreOrders();
  const QStringList definitions = QDir(PK_SOURCE_DIR "/modules/reports/demo").entryList({"*.zqd"});
  ASSERT_GE(definitions.size(), 6);
  for (const QString& file : definitions) {
    const QString name = QFileInfo(file).completeBaseName();
    const reportfiles::TReportDefinition def(prog + "/Reports/" + file);
    SCOPED_TRACE(name.toStdString());
    ASSERT_GE(def.DataSetCount(), 1);
    if (def.Info().Tipo == "G") {
      auto* p = new TFrmGraficoPreview(nullptr, module, name);
      ASSERT_TRUE(p->FormCreate()) << boxes.lastText().toStdString();
      EXPECT_FALSE(p->Points(0).isEmpty());
      EXPECT_TRUE(p->Series()[0].Serie);
      p->close();
    } else {
      pk::data::DataSet ds(database());
      ds.setSql(def.DataSet(1).SQL);
      EXPECT_NO_THROW(ds.open());
      EXPECT_FALSE(ds.isEmpty());
      EXPECT_TRUE(QFile::exists(prog + "/Reports/" + name + ".fr3"));
    }
  }
}


// Every demo definition has the template the report runner and its designer open (the definition's
// file with ".fr3"): the engine reads it, its rows come from the definition's main data set, and a
// chart's figures print as a table.
TEST_F(Dialogs, EveryDemoDefinitionHasItsTemplate) {
  for (const QString& def : QDir(QStringLiteral(PK_SOURCE_DIR "/modules/reports/demo")).entryList({"*.zqd"})) {
    SCOPED_TRACE(def.toStdString());
    const QString base = prog + "/Reports/" + QFileInfo(def).completeBaseName();
    pk::report::TemplateNode doc;
    ASSERT_NO_THROW(doc = pk::report::readTemplateFile(base + ".fr3"));
    const QString main = reportfiles::TReportDefinition(base + ".zqd").DataSet(1).Name;
    QStringList bound;
    for (const auto& page : doc.children)
      for (const auto& band : page.children)
        if (band.element == "MasterData") bound << band.attribute("dataset");
    EXPECT_EQ(bound, QStringList({main}));
  }
  QString err;
  ASSERT_TRUE(QFile::copy(PK_DIST_DIR "/printjob", prog + "/printjob"));
  ASSERT_EQ(pk::qttest::runProgram(prog + "/printjob", {prog + "/Reports/recebimentos_mes.zqd", "0", "mes"}, &err), 0)
      << err.toStdString();
  const QString text = pk::report::testing::pdfText(prog + "/ReportPreview/mes.pdf");
  EXPECT_TRUE(text.contains(QRegularExpression("03/2024\\s+90,00"))) << text.toStdString();
  EXPECT_TRUE(text.contains("Total: R$ 90,00"));
}

// The filter values of a chart as the user meets them: a file read cut is replaced by the values
// chosen now and a box says why the old ones went; a link in its place (back to itself) stops the chart
// naming it, and is left as it was; a folder that takes no file (for root too, see pk/deniedfiles.h)
// says that the values could not be saved. A definition whose statement piece does not decode is
// refused naming the key.
TEST_F(Dialogs, FilterValuesThatCannotBeKeptOrReadAreSaid) {
  const QString rfv = prog + "/Reports/recebimentos_forma.rfv";
  auto show = [&]() -> TFrmGrafico* {
    auto* g = Open<TFrmGrafico>("recebimentos_forma");
    if (!g) return nullptr;
    Combo(g, 0)->setCurrentIndex(0);
    Period(g, 1, QDate(2024, 3, 1), QDate(2024, 3, 31));
    g->Button1->click();
    return g;
  };
  write("Reports/recebimentos_forma.rfv", "[FILTER001]\r\nUsed=1\r\nValorIni=1\r\n" + QByteArray(5 << 20, ';') + "\r\n");
  boxes.clear();
  TFrmGrafico* g = show();
  ASSERT_TRUE(g);
  ASSERT_FALSE(boxes.isEmpty());
  EXPECT_EQ(boxes.last().caption, "Aviso");
  EXPECT_TRUE(boxes.lastText().startsWith(QStringLiteral("Os valores guardados no arquivo de filtros do relatório \"%1\" foram "
                                                         "descartados").arg(rfv)))
      << boxes.lastText().toStdString();
  EXPECT_TRUE(g->LastPreview());
  EXPECT_LT(QFileInfo(rfv).size(), 1000);
  g->close();

  // A link in its place (one that leads back to itself): never read through.
  QFile::remove(rfv);
  ASSERT_TRUE(QFile::link(rfv, rfv));
  boxes.clear();
  g = show();
  ASSERT_TRUE(g);
  EXPECT_FALSE(g->LastPreview());
  EXPECT_TRUE(boxes.lastText().contains(rfv) && boxes.lastText().contains("não é um arquivo comum, é um link simbólico"))
      << boxes.lastText().toStdString();
  EXPECT_EQ(QFileInfo(rfv).symLinkTarget(), rfv);
  g->close();
  QFile::remove(rfv);

  {
    pk::testmain::UnwritableFolder unwritable((prog + "/Reports").toStdString());
    ASSERT_TRUE(unwritable.ok()) << "no folder here can refuse a new file";
    boxes.clear();
    g = show();
  }
  ASSERT_TRUE(g);
  EXPECT_FALSE(g->LastPreview());
  EXPECT_TRUE(boxes.lastText().startsWith(QStringLiteral("Os valores dos filtros não puderam ser salvos no arquivo \"%1\" (")
                                              .arg(rfv)))
      << boxes.lastText().toStdString();
  EXPECT_FALSE(QFile::exists(rfv));
  g->close();

  // A spoiled piece of the chart's statement.
  chart("estragado", "SELECT DS_FRM, COUNT(*) FROM FORMAS_PAGAMENTO GROUP BY 1", "SerieTipo=0",
        "[FILTERS]\r\nCount=1\r\n[FILTER001]\r\nName=X\r\nDescription=Forma\r\nDataType=Inteiro\r\nNome Campo=CD_FRM\r\n");
  QString text;
  {
    QFile f(prog + "/Reports/estragado.zqd");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    text = QString::fromUtf8(f.readAll());
  }
  write("Reports/estragado.zqd", text.replace("[DATASET001]\r\n", "[DATASET001]\r\nSQL1=20574845 52\r\n").toUtf8());
  boxes.clear();
  auto* spoiled = Open<TFrmGrafico>("estragado");
  ASSERT_TRUE(spoiled) << boxes.lastText().toStdString();
  spoiled->Button1->click();
  EXPECT_FALSE(spoiled->LastPreview());
  EXPECT_TRUE(boxes.lastText().contains("o valor SQL1 da seção [DATASET001]")) << boxes.lastText().toStdString();
  spoiled->close();
}
