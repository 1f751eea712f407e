// The order's item grid driven by the keyboard as a user does: a new line below the others,
// leaving it, Escape, and a line the order refuses.
#include "jobfixture.h"
#include "vx/TypedInput.h"

#include <QClipboard>
#include <QLabel>
#include <QDropEvent>
#include <QMimeData>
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
  TFrmCad_OrdensServico* c = editOrder(w, 102);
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
// (the text already there kept) and of keys typed past it, told once beside it by its label; a line
// break takes the one character the order keeps for it. Saved and read again, it is what the memo
// showed; a longer value set by the program is refused in Portuguese, naming the field.
TEST_F(JobcardsTest, TextsStopAtTheirColumnsLength) {
  TFrmViz_OrdensServico* w = openList();
  TFrmCad_OrdensServico* c = editOrder(w, 1);
  ASSERT_NE(c, nullptr);
  auto* memo = c->findChild<vx::TDBMemo*>("DbTX_DEF_DCL");
  ASSERT_NE(memo, nullptr);
  EXPECT_EQ(memo->MaxLength(), 500);  // VARCHAR(500)
  const QString before = memo->toPlainText();
  ASSERT_TRUE(pk::qttest::activate(c));
  QTest::mouseClick(memo->viewport(), Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return memo->hasFocus(); }, 10000));
  QTest::keyClick(memo, Qt::Key_Home, Qt::ControlModifier);
  QApplication::clipboard()->setText(QString(2160, u'A'));
  QTest::keyClick(memo, Qt::Key_V, Qt::ControlModifier);  // pasted in front of it
  QString shown = QString(500 - before.size(), u'A') + before;
  EXPECT_EQ(memo->toPlainText(), shown);
  QTest::keyClicks(memo, QStringLiteral("xyz"));
  EXPECT_EQ(memo->toPlainText(), shown);
  auto* notice = c->findChild<QLabel*>(QStringLiteral("AvisoCaracteres"));
  ASSERT_NE(notice, nullptr);
  EXPECT_TRUE(notice->isVisible());
  EXPECT_EQ(notice->text(),
            QStringLiteral("O campo \"Defeito Declarado\" aceita no máximo 500 caracteres: o que passou disso ficou de fora."));
  EXPECT_TRUE(boxes.isEmpty()) << lastBox().toStdString();
  // A line break at the end in place of the last character.
  QTest::keyClick(memo, Qt::Key_End, Qt::ControlModifier);
  QTest::keyClick(memo, Qt::Key_Backspace);
  QTest::keyClick(memo, Qt::Key_Return);
  shown.chop(1);
  shown += u'\n';
  EXPECT_EQ(memo->toPlainText(), shown);
  memo->UpdateRecord();
  EXPECT_EQ(pk::qttest::errorOf([&] { set(c, "TX_DEF_DCL", QString(501, u'B')); }),
            "O campo \"Defeito Declarado\" aceita no máximo 500 caracteres; o texto informado tem 501.");
  EXPECT_EQ(confirm(c), "Confirma os dados?");
  EXPECT_EQ(value(QStringLiteral("SELECT TX_DEF_DCL FROM ORDENS_SERVICO WHERE CD_EMP = 1 AND CD_VND = 1")).toString(), shown);
  // Opened again, the memo shows it.
  c = editOrder(w, 1);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->findChild<vx::TDBMemo*>("DbTX_DEF_DCL")->toPlainText(), shown);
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
  TFrmCad_OrdensServico* c = editOrder(w, 1);
  ASSERT_NE(c, nullptr);
  auto* phone = qobject_cast<QLineEdit*>(c->Campos.value(QStringLiteral("FDQCliente.NR_TEL")));
  ASSERT_NE(phone, nullptr);
  EXPECT_EQ(phone->text(), QStringLiteral("(41)98888-7777"));
  c->close();
}

namespace {
// A drop as the drag manager delivers it (a plain drag proposes a move); the action it ends with
// is what the drag's source acts on.
Qt::DropAction DropText(QWidget* target, const QString& text) {
  QMimeData data;
  data.setText(text);
  const QPoint at = target->rect().bottomRight() - QPoint(4, 4);
  const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
  QDragEnterEvent enter(at, actions, &data, Qt::LeftButton, Qt::ShiftModifier);
  QCoreApplication::sendEvent(target, &enter);
  if (!enter.isAccepted()) return Qt::IgnoreAction;
  QDropEvent drop(QPointF(at), actions, &data, Qt::LeftButton, Qt::ShiftModifier);
  QCoreApplication::sendEvent(target, &drop);
  return drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
}
}  // namespace

// A line dragged from "Peças Avulsas" onto "Observações", which never had the focus: the focus
// moving on writes the source's field, and the dropped line stays in the target and is saved.
TEST_F(JobcardsTest, TextDroppedIntoAMemoWithoutTheFocusIsSaved) {
  TFrmViz_OrdensServico* w = openList();
  TFrmCad_OrdensServico* c = editOrder(w, 1);
  ASSERT_NE(c, nullptr);
  auto* source = c->findChild<vx::TDBMemo*>("DbTX_PCA_AVL");
  auto* target = c->findChild<vx::TDBMemo*>("DbTX_OBS_REC");
  auto* defect = c->findChild<vx::TDBMemo*>("DbTX_DEF_DCL");
  ASSERT_TRUE(source && target && defect);
  ASSERT_TRUE(pk::qttest::activate(c));
  source->setFocus();
  source->selectAll();
  QTest::keyClicks(source, "CAPA AZUL");
  QTest::keyClick(source, Qt::Key_Return);
  QTest::keyClicks(source, "PELICULA DE VIDRO");
  const QString observations = target->toPlainText();
  // The second line is dragged away: the drop moves it, so the source gives it up.
  QTextCursor line = source->textCursor();
  line.movePosition(QTextCursor::StartOfBlock, QTextCursor::KeepAnchor);
  source->setTextCursor(line);
  ASSERT_EQ(source->textCursor().selectedText(), "PELICULA DE VIDRO");
  ASSERT_FALSE(target->hasFocus());
  ASSERT_EQ(DropText(target->viewport(), QStringLiteral("PELICULA DE VIDRO")), Qt::MoveAction);
  source->textCursor().removeSelectedText();
  const QString dropped = observations + QStringLiteral("PELICULA DE VIDRO");
  EXPECT_EQ(target->toPlainText(), dropped);
  // The focus moves on: the source writes its field, the order changes; the dropped text stays.
  defect->setFocus();
  pump();
  EXPECT_FALSE(source->hasFocus());
  EXPECT_EQ(target->toPlainText(), dropped);
  EXPECT_EQ(confirm(c), "Confirma os dados?");
  EXPECT_EQ(order(1, "TX_OBS_REC"), dropped.trimmed());
  EXPECT_EQ(order(1, "TX_PCA_AVL"), "CAPA AZUL");
}

// 96 characters dragged from "Peças Avulsas" onto "Marca" (a column of 50): the 50 that fit go in and
// the drop is a copy, so "Peças Avulsas" keeps all it had; "Marca" saves the 50. A text that fits
// whole moves as dragged.
TEST_F(JobcardsTest, ADropCutOntoTheBrandLeavesItsSourceWhole) {
  TFrmViz_OrdensServico* w = openList();
  TFrmCad_OrdensServico* c = editOrder(w, 1);
  ASSERT_NE(c, nullptr);
  auto* brand = c->findChild<vx::TDBComboBox*>("DBComboBox2");
  ASSERT_TRUE(brand && brand->lineEdit());
  ASSERT_TRUE(pk::qttest::activate(c));
  QString parts;
  for (int i = 1; parts.size() < 96; ++i) parts += QStringLiteral("PECA%1 ").arg(i, 2, 10, QLatin1Char('0'));
  parts = parts.left(96);
  brand->setEditText(QString());
  EXPECT_EQ(DropText(brand->lineEdit(), parts), Qt::CopyAction);
  EXPECT_EQ(brand->currentText(), parts.left(50));
  brand->setEditText(QString());
  EXPECT_EQ(DropText(brand->lineEdit(), QStringLiteral("MOTOROLA")), Qt::MoveAction);
  EXPECT_EQ(brand->currentText(), "MOTOROLA");
  brand->setEditText(QString());
  EXPECT_EQ(DropText(brand->lineEdit(), parts), Qt::CopyAction);
  EXPECT_EQ(confirm(c), "Confirma os dados?");
  EXPECT_EQ(order(1, "NM_MRC"), parts.left(50).trimmed());
}

// A character the database cannot hold (its connection speaks ISO8859_1) stops where it is typed,
// pasted or dropped, and the user is told in Portuguese which field and which character; a value
// that reaches the field some other way is refused naming both, and the save never fails in the
// engine's words.
TEST_F(JobcardsTest, CharactersTheDatabaseCannotHoldStopWhereTheyAreTyped) {
  TFrmViz_OrdensServico* w = openList();
  TFrmCad_OrdensServico* c = editOrder(w, 1);
  ASSERT_NE(c, nullptr);
  auto* defect = c->findChild<vx::TDBMemo*>("DbTX_DEF_DCL");
  auto* equipment = c->findChild<vx::TDBEdit*>("DbDS_EQP");
  auto* brand = c->findChild<vx::TDBComboBox*>("DBComboBox2");
  ASSERT_TRUE(defect && equipment && brand);
  ASSERT_TRUE(pk::qttest::activate(c));
  const QString emoji = QString::fromUtf8("😀");
  const QString told = QStringLiteral("O campo \"%1\" não aceita o caractere \"%2\": o banco de dados não guarda esse "
                                      "caractere. Ele foi deixado de fora.");
  struct Case {
    const char* what;
    std::function<void()> act;
    std::function<QString()> shown;
    QString expected, field, character;
  };
  const QList<Case> cases = {
      {"pasted into a memo",
       [&] {
         defect->setFocus();
         defect->selectAll();
         QApplication::clipboard()->setText(QStringLiteral("TELA %1 QUEBRADA, ORÇAMENTO €50").arg(emoji));
         QTest::keyClick(defect, Qt::Key_V, Qt::ControlModifier);
       },
       [&] { return defect->toPlainText(); }, QStringLiteral("TELA  QUEBRADA, ORÇAMENTO 50"), "Defeito Declarado",
       emoji + QStringLiteral("\" e \"€")},
      {"typed into a memo",
       [&] {
         defect->setFocus();
         defect->moveCursor(QTextCursor::End);
         QKeyEvent key(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QStringLiteral("€"));
         QCoreApplication::sendEvent(defect, &key);
       },
       [&] { return defect->toPlainText(); }, QStringLiteral("TELA  QUEBRADA, ORÇAMENTO 50"), "Defeito Declarado",
       QStringLiteral("€")},
      {"an emoji typed into a memo (one key, two halves)",
       [&] {
         defect->setFocus();
         defect->moveCursor(QTextCursor::End);
         QKeyEvent key(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, emoji);
         QCoreApplication::sendEvent(defect, &key);
       },
       [&] { return defect->toPlainText(); }, QStringLiteral("TELA  QUEBRADA, ORÇAMENTO 50"), "Defeito Declarado", emoji},
      {"dropped onto a memo", [&] { DropText(defect->viewport(), QStringLiteral(" €")); },
       [&] { return defect->toPlainText(); }, QStringLiteral("TELA  QUEBRADA, ORÇAMENTO 50 "), "Defeito Declarado",
       QStringLiteral("€")},
      {"pasted into an edit",
       [&] {
         equipment->setFocus();
         equipment->selectAll();
         QApplication::clipboard()->setText(QStringLiteral("NOTEBOOK %1").arg(emoji));
         QTest::keyClick(equipment, Qt::Key_V, Qt::ControlModifier);
       },
       [&] { return equipment->text(); }, QStringLiteral("NOTEBOOK "), "Descrição do Equipamento", emoji},
      {"typed into a combo",
       [&] {
         brand->setFocus();
         brand->lineEdit()->selectAll();
         QTest::keyClicks(brand->lineEdit(), QStringLiteral("MARCA"));
         QKeyEvent key(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QStringLiteral("€"));
         QCoreApplication::sendEvent(brand->lineEdit(), &key);
       },
       [&] { return brand->currentText(); }, QStringLiteral("MARCA"), "Marca", QStringLiteral("€")},
  };
  // Told in a notice beside the field, not in a box (which would take the keys typed after it).
  auto notice = [&] { return c->window()->findChild<QLabel*>(QStringLiteral("AvisoCaracteres")); };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    boxes.clear();
    if (notice()) notice()->hide();  // each case told on its own
    k.act();
    pump();
    EXPECT_EQ(k.shown(), k.expected);
    EXPECT_TRUE(boxes.isEmpty()) << lastBox().toStdString();
    ASSERT_TRUE(notice() && notice()->isVisible());
    // Every character left out named (a paste of two names both).
    const QString text = k.character.contains(u'"') ? QString(told).replace(QStringLiteral("o caractere"), QStringLiteral("os caracteres"))
                                                          .replace(QStringLiteral("esse caractere. Ele foi deixado"),
                                                                   QStringLiteral("esses caracteres. Eles foram deixados"))
                                                    : told;
    EXPECT_EQ(notice()->text(), text.arg(k.field, k.character));
  }
  // A value set by the program is refused, named.
  EXPECT_EQ(errorOf([&] { set(c, "TX_DEF_DCL", QStringLiteral("TELA %1").arg(emoji)); }),
            QStringLiteral("O campo \"Defeito Declarado\" não aceita o caractere \"%1\": o banco de dados não guarda esse "
                           "caractere. Apague-o ou troque-o por outro.")
                .arg(emoji));
  // What was typed without them is saved.
  EXPECT_EQ(confirm(c), "Confirma os dados?");
  EXPECT_EQ(order(1, "TX_DEF_DCL"), QStringLiteral("TELA  QUEBRADA, ORÇAMENTO 50"));
  EXPECT_EQ(order(1, "DS_EQP"), "NOTEBOOK");
  EXPECT_EQ(order(1, "NM_MRC"), "MARCA");
}

// Items past those read so far (a data set reads fifty at a time) count: an order of sixty items
// totals all of them when one of them changes.
TEST_F(JobcardsTest, ItemsPastTheRowsReadSoFarCountInTheTotal) {
  insertOrder(103, "V", "N", "S", 0);
  for (int k = 1; k <= 60; ++k)
    pk::data::exec(database(),
                   "INSERT INTO VENDAS_ITENS (CD_EMP, CD_VND, CD_IDX, CD_PRD, CD_EST, TP_UNI, NR_QTD, NR_VLR_UNI, "
                   "NR_VLR_TOT) VALUES (1, 103, ?, 3, 1, 'UN', 1, 10, 10)",
                   {k});
  TFrmViz_OrdensServico* w = openList();
  TFrmCad_OrdensServico* c = editOrder(w, 103);
  ASSERT_NE(c, nullptr);
  vx::TPkDataSet* items = c->DM()->FQ_Itens;
  items->SetRecNo(1);
  items->Edit();
  items->SetValue(items->FindField(QStringLiteral("NR_QTD")), 2.0);
  items->Post();
  pump();
  EXPECT_DOUBLE_EQ(c->DM()->FDQOrdem->ValueOf(QStringLiteral("NR_VLR_PRD")).toDouble(), 610.0);
}

// "1.500" typed into a price of the items grid and left there refused: another page's tab waits for it
// (told once, the cell kept with the focus), Confirmar says it once and saves nothing; Cancelar and the
// window's close button ask their own question and close, never the refusal; Esc in the cell drops it.
TEST_F(JobcardsTest, ARefusedCellHoldsItsPageAndCancelarStillCancels) {
  insertOrder(102, "V", "N", "S", 150);
  TFrmViz_OrdensServico* w = openList();
  auto typeRefused = [&](TFrmCad_OrdensServico* c) {
    ASSERT_TRUE(pk::qttest::activate(c));
    QTabBar* tabs = c->BtnTabSet;
    int items = -1;
    for (int t = 0; t < tabs->count(); ++t)
      if (tabs->tabText(t) == QStringLiteral("Produtos/Serviços")) items = t;
    ASSERT_GE(items, 0);
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(items).center());
    pump();
    ASSERT_EQ(c->PaginaAtual(), c->TsServicos);
    vx::TVXDBGrid* g = c->VXDBGrid2;
    int price = -1;
    for (int i = 0; i < g->ColumnCount(); ++i)
      if (g->Column(i).FieldName == QLatin1String("NR_VLR_UNI")) price = i;
    const QRect cell = g->visualRect(g->model()->index(0, price));
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, cell.center());
    pump();
    ASSERT_TRUE(pk::qttest::typeKeys(QStringLiteral("1.500")));
    ASSERT_TRUE(qobject_cast<QLineEdit*>(QApplication::focusWidget()));
  };
  const QString refusal = QStringLiteral("O campo \"Valor Unitário\" guarda no máximo 2 casas decimais: \"1.500\" não foi "
                                         "gravado. Informe o valor com até 2 casas decimais.");
  TFrmCad_OrdensServico* c = editOrder(w, 102);
  ASSERT_NE(c, nullptr);
  typeRefused(c);
  QLineEdit* cell = qobject_cast<QLineEdit*>(QApplication::focusWidget());
  ASSERT_TRUE(cell);
  // Another page's tab: the page waits.
  boxes.clear();
  QTest::mouseClick(c->BtnTabSet, Qt::LeftButton, {}, c->BtnTabSet->tabRect(0).center());
  pump();
  EXPECT_EQ(boxes.texts(), QStringList{refusal});
  EXPECT_EQ(c->PaginaAtual(), c->TsServicos);
  EXPECT_EQ(c->BtnTabSet->tabText(c->BtnTabSet->currentIndex()), QStringLiteral("Produtos/Serviços"));
  ASSERT_TRUE(pk::qttest::activate(c));
  EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == cell; }));
  EXPECT_EQ(cell->text(), QStringLiteral("1.500"));
  // Confirmar: told once, nothing saved.
  boxes.clear();
  QTest::mouseClick(c->BtnConfirmar, Qt::LeftButton);
  pump();
  EXPECT_EQ(boxes.texts(), QStringList{refusal});
  EXPECT_TRUE(c->isVisible());
  // Cancelar answered "Não": the window stays, and the keys typed next go into the cell kept open.
  boxes.clear();
  boxes.setAnswer(QMessageBox::No);
  QTest::mouseClick(c->BtnCancelar, Qt::LeftButton);
  pump();
  EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Você tem certeza que deseja cancelar?")});
  boxes.setAnswer(QMessageBox::Yes);
  ASSERT_TRUE(pk::qttest::activate(c));
  pump();
  ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == cell; }))
      << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "no focus");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
  QTest::keyClicks(QApplication::focusWidget(), "7");
  EXPECT_EQ(cell->text(), QStringLiteral("1.507"));
  // Cancelar: its own question, and the window closes.
  boxes.clear();
  QPointer<TFrmCad_OrdensServico> gone(c);
  QTest::mouseClick(c->BtnCancelar, Qt::LeftButton);
  pump();
  EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Você tem certeza que deseja cancelar?")});
  EXPECT_TRUE(!gone || !gone->isVisible());
  EXPECT_EQ(value("SELECT NR_VLR_UNI FROM VENDAS_ITENS WHERE CD_EMP = 1 AND CD_VND = 102").toDouble(), 150.0);
  pump();

  // The window's close button, the same.
  c = editOrder(w, 102);
  ASSERT_NE(c, nullptr);
  typeRefused(c);
  boxes.clear();
  gone = c;
  c->Frame()->close();
  pump();
  EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Você tem certeza que deseja cancelar?")});
  EXPECT_TRUE(!gone || !gone->isVisible());
  pump();

  // Esc in the cell drops what it holds; the window stays, nothing asked.
  c = editOrder(w, 102);
  ASSERT_NE(c, nullptr);
  typeRefused(c);
  boxes.clear();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  pump();
  EXPECT_TRUE(boxes.isEmpty()) << boxes.texts().join(" | ").toStdString();
  EXPECT_TRUE(c->isVisible());
  EXPECT_FALSE(vx::HoldsTyped(c));
  c->close();
  pump();
}
