// The order's item grid driven by the keyboard as a user does: a new line below the others,
// leaving it, Escape, and a line the order refuses.
#include "jobfixture.h"

#include <QClipboard>
#include <QLineEdit>
#include <QTextCursor>
#include <QTabBar>
#include <QTest>

using namespace jobcards;

namespace {

void ShowItemsPage(TFrmCad_OrdensServico* c) {
  for (int t = 0; t < c->BtnTabSet->count(); ++t)
    if (c->BtnTabSet->tabText(t) == QStringLiteral("Produtos/Serviços")) c->BtnTabSet->setCurrentIndex(t);
}

QStringList Descriptions(vx::TVXDBGrid* g) {
  int col = -1;
  for (int i = 0; i < g->ColumnCount(); ++i)
    if (g->Column(i).FieldName == QLatin1String("DS_PRD")) col = i;
  QStringList out;
  for (int r = 0; r < g->model()->rowCount(); ++r) out << g->model()->index(r, col).data().toString().trimmed();
  return out;
}

}  // namespace

TEST_F(JobcardsTest, ItemGridKeepsEveryLineAndDropsAnUntouchedNewOne) {
  // An approved order with two lines: its items page is shown.
  insertOrder(102, "V", "N", "S", 150);
  pk::data::exec(database(),
                 "INSERT INTO VENDAS_ITENS (CD_EMP, CD_VND, CD_IDX, CD_PRD, CD_EST, TP_UNI, NR_QTD, NR_VLR_UNI, "
                 "NR_VLR_TOT) VALUES (1, 102, 2, 1, 1, 'UN', 1, 350, 350)");
  TFrmViz_OrdensServico* w = openList();
  locate(w, 102);
  w->BtnAlterarClick();
  TFrmCad_OrdensServico* c = cad(w);
  ASSERT_NE(c, nullptr);
  ShowItemsPage(c);
  ASSERT_EQ(c->PaginaAtual(), c->TsServicos);
  vx::TVXDBGrid* g = c->VXDBGrid2;
  vx::TPkDataSet* items = c->DM()->FQ_Itens;
  g->setFocus();
  g->setCurrentIndex(g->model()->index(1, 0));
  pump();
  const QStringList stored = Descriptions(g);
  ASSERT_EQ(stored.size(), 2);
  ASSERT_FALSE(stored[0].isEmpty());
  ASSERT_FALSE(stored[1].isEmpty());

  // Down on the last line: a new empty line below the two, which stay in view.
  QTest::keyClick(g, Qt::Key_Down);
  pump();
  EXPECT_EQ(items->State(), vx::TDataSetState::dsInsert);
  EXPECT_EQ(Descriptions(g), QStringList({stored[0], stored[1], QString()}));
  EXPECT_EQ(g->currentIndex().row(), 2);

  // Up leaves it: the untouched line is dropped, the program goes on, nothing is asked.
  QTest::keyClick(g, Qt::Key_Up);
  pump();
  EXPECT_EQ(items->State(), vx::TDataSetState::dsBrowse);
  EXPECT_EQ(Descriptions(g), stored);
  EXPECT_EQ(items->RecNo(), 2);
  EXPECT_EQ(g->currentIndex().row(), 1);
  EXPECT_TRUE(boxes.isEmpty()) << lastBox().toStdString();
  EXPECT_TRUE(c->isVisible());

  // Escape on a new line drops it, without asking to cancel the order.
  QTest::keyClick(g, Qt::Key_Down);
  pump();
  ASSERT_EQ(items->State(), vx::TDataSetState::dsInsert);
  QTest::keyClick(g, Qt::Key_Escape);
  pump();
  EXPECT_EQ(items->State(), vx::TDataSetState::dsBrowse);
  EXPECT_EQ(Descriptions(g), stored);
  EXPECT_TRUE(boxes.isEmpty()) << lastBox().toStdString();
  EXPECT_TRUE(c->isVisible());

  // A line that was typed into but has no product is refused silently: the user stays on it.
  QTest::keyClick(g, Qt::Key_Down);
  pump();
  items->SetValueOf("NR_QTD", 2.0);
  QTest::keyClick(g, Qt::Key_Up);
  pump();
  EXPECT_EQ(items->State(), vx::TDataSetState::dsInsert);
  EXPECT_EQ(g->currentIndex().row(), 2);
  EXPECT_EQ(Descriptions(g).size(), 3);
  EXPECT_TRUE(boxes.isEmpty()) << lastBox().toStdString();
  QTest::keyClick(g, Qt::Key_Escape);
  pump();
  EXPECT_EQ(Descriptions(g), stored);

  // With the grid not editing, Escape is the order's cancel again (it closes the window, asking
  // first when something was typed).
  QPointer<TFrmCad_OrdensServico> window(c);
  QTest::keyClick(g, Qt::Key_Escape);
  pump();
  EXPECT_TRUE(!boxes.isEmpty() || !window || !window->isVisible());
  if (window) window->close();
  pump();
}

// A text never outgrows its column: the order's memo takes what the column holds of a long paste
// (the text already there kept), and a longer value is refused in Portuguese, naming the field.
TEST_F(JobcardsTest, TextsStopAtTheirColumnsLength) {
  TFrmViz_OrdensServico* w = openList();
  locate(w, 1);
  w->BtnAlterarClick();
  TFrmCad_OrdensServico* c = cad(w);
  ASSERT_NE(c, nullptr);
  auto* memo = c->findChild<vx::TDBMemo*>("DbTX_DEF_DCL");
  ASSERT_NE(memo, nullptr);
  EXPECT_EQ(memo->MaxLength(), 500);  // VARCHAR(500)
  const QString before = memo->toPlainText();
  memo->moveCursor(QTextCursor::Start);
  QApplication::clipboard()->setText(QString(2160, u'A'));
  QTest::keyClick(memo, Qt::Key_V, Qt::ControlModifier);  // pasted in front of it
  EXPECT_EQ(memo->toPlainText(), QString(500 - before.size(), u'A') + before);
  memo->UpdateRecord();
  EXPECT_EQ(pk::qttest::errorOf([&] { set(c, "TX_DEF_DCL", QString(501, u'B')); }),
            "O campo \"Defeito Declarado\" aceita no máximo 500 caracteres; o texto informado tem 501.");
  EXPECT_EQ(confirm(c), "Confirma os dados?");
  EXPECT_EQ(order(1, "TX_DEF_DCL"), QString(500 - before.size(), u'A') + before);
}

// "Estornar" takes the receipt's discount off the order with its payments.
TEST_F(JobcardsTest, ReversedDeliveryLeavesNoDiscount) {
  insertOrder(101, "C", "S", "S", 200);
  pk::data::exec(database(), "UPDATE VENDAS SET NR_VLR_DSC = -20 WHERE CD_EMP = 1 AND CD_VND = 101");
  pk::data::exec(database(),
                 "INSERT INTO NUM_OUTROS (CD_EMP, CD_MOV, TP_MOV, CD_IDX, CD_NUM, NR_VLR, DH_MOV, CD_CXA) "
                 "VALUES (1, 101, 'V', 0, -1, -20, CURRENT_TIMESTAMP, 0)");
  TFrmViz_OrdensServico* w = openList();
  locate(w, 101);
  w->CancelarEntregarClick();
  EXPECT_EQ(order(101, "TF_ENT"), QStringLiteral("N"));
  EXPECT_EQ(count("SELECT COUNT(*) FROM NUM_OUTROS WHERE CD_EMP = 1 AND CD_MOV = 101"), 0);
  EXPECT_DOUBLE_EQ(value("SELECT NR_VLR_DSC FROM VENDAS WHERE CD_EMP = 1 AND CD_VND = 101").toDouble(), 0.0);
  EXPECT_DOUBLE_EQ(value("SELECT NR_VLR_ACR FROM VENDAS WHERE CD_EMP = 1 AND CD_VND = 101").toDouble(), 0.0);
}

// The client's telephone in the order window is shown with its mask.
TEST_F(JobcardsTest, OrderWindowShowsTheClientsTelephoneMasked) {
  TFrmViz_OrdensServico* w = openList();
  locate(w, 1);
  w->BtnAlterarClick();
  TFrmCad_OrdensServico* c = cad(w);
  ASSERT_NE(c, nullptr);
  auto* phone = qobject_cast<QLineEdit*>(c->Campos.value(QStringLiteral("FDQCliente.NR_TEL")));
  ASSERT_NE(phone, nullptr);
  EXPECT_EQ(phone->text(), QStringLiteral("(41)98888-7777"));
  c->close();
}
