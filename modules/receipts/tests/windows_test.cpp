// The receipt and tender windows driven on the offscreen platform over a real database: a sale paid
// in cash, a credit sale in three instalments, the tender window's checks, and cancelling.
#include "modfixture.h"

#include "receipts/UEnt_Recebimentos.h"

#include <QSqlQuery>

using namespace receipts;
using pk::Money;

namespace {

class ReceiptWindowsTest : public ModuleTest {
 protected:
  void SetUp() override {
    ModuleTest::SetUp();
    module = moduleNamed(QStringLiteral("Recebimentos"), QStringLiteral("Recebimentos"), QStringLiteral("Read;"));
  }

  TFrmEnt_Recebimentos* openReceipt(const QString& amount) {
    auto* w = new TFrmEnt_Recebimentos(nullptr, module, module->ModuleInfo(),
                                       QStringLiteral("1;500;V;0;1;N;;10/05/2024;%1").arg(amount), database());
    EXPECT_TRUE(w->FormCreate());
    pump();  // the window offers the first tender
    return w;
  }

  // Moves the list of offered forms to `form`; the tender window follows it.
  static void chooseForm(TFrmEnt_Recebimentos* w, int form) {
    ASSERT_TRUE(w->DM()->FQ_ListFormas->Locate({QStringLiteral("CD_FRM")}, {form}, false, false)) << form;
    pump();
  }

  static void focusIn(QWidget* w) {
    QFocusEvent e(QEvent::FocusIn);
    QCoreApplication::sendEvent(w, &e);
  }

  vx::TModuleInstance* module = nullptr;
};

}  // namespace

TEST_F(ReceiptWindowsTest, SalePaidInCash) {
  TFrmEnt_Recebimentos* w = openReceipt(QStringLiteral("150,00"));
  TFrmEnt_Numerario* t = w->Numerario();
  ASSERT_NE(t, nullptr);
  EXPECT_TRUE(t->isVisible());
  chooseForm(w, 1);
  EXPECT_EQ(t->Pagina(), TFrmEnt_Numerario::pgDinheiro);
  EXPECT_EQ(t->Edits.value("D.NR_VLR")->text(), QStringLiteral("150,00"));
  EXPECT_EQ(t->EdtValorReceber->text(), QStringLiteral("150,00"));
  t->BtnConfirmar->click();
  pump();
  EXPECT_EQ(w->Numerario(), nullptr);  // nothing remains: no further tender is offered
  EXPECT_EQ(w->DM()->Total(QStringLiteral("CL_RES")), Money());
  EXPECT_EQ(w->Totais.value("NR_REC")->text(), QStringLiteral("150,00"));
  w->BtnConfirmar->click();
  EXPECT_EQ(lastBox(), QStringLiteral("Confirma os dados?"));
  EXPECT_TRUE(w->Concluido());
  EXPECT_EQ(w->result(), 1);
  EXPECT_FALSE(w->isVisible());
  EXPECT_EQ(count("SELECT COUNT(*) FROM NUM_DINHEIRO WHERE CD_MOV = 500 AND NR_VLR = 150"), 1);
}

TEST_F(ReceiptWindowsTest, CreditSaleInThreeInstalments) {
  TFrmEnt_Recebimentos* w = openReceipt(QStringLiteral("300,00"));
  TFrmEnt_Numerario* t = w->Numerario();
  ASSERT_NE(t, nullptr);
  chooseForm(w, 5);
  EXPECT_EQ(t->Pagina(), TFrmEnt_Numerario::pgCrediario);
  EXPECT_TRUE(t->SpinEdit1->isEnabled());
  t->SpinEdit1->setValue(3);
  focusIn(t->DBGrid1);
  ASSERT_EQ(w->DM()->FQ_Contas->RecordCount(), 3);
  saveShot(t, QStringLiteral("receipts-tender-credit-sale.png"));
  t->BtnConfirmar->click();
  pump();
  EXPECT_EQ(w->Numerario(), nullptr);
  EXPECT_EQ(w->DM()->Total(QStringLiteral("NR_REC")), Money(300));
  saveShot(w, QStringLiteral("receipts-receipt.png"));
  w->BtnConfirmar->click();
  EXPECT_TRUE(w->Concluido());
  EXPECT_EQ(count("SELECT COUNT(*) FROM CLIENTES_CONTAS WHERE CD_MOV = 500 AND NR_VLR = 100 AND CD_CNT_COR = 1 "
                  "AND CD_CTR = 1 AND CD_PLN_CNT = 2 AND NR_DOC STARTING WITH '000500/0'"),
            3);
}

TEST_F(ReceiptWindowsTest, TenderChecks) {
  pk::data::exec(database(), "UPDATE CLIENTES SET NR_VLR_CRD_DEV = 20 WHERE CD_CLI = 1");
  TFrmEnt_Recebimentos* w = openReceipt(QStringLiteral("150,00"));
  TFrmEnt_Numerario* t = w->Numerario();
  ASSERT_NE(t, nullptr);
  chooseForm(w, -2);
  EXPECT_EQ(t->Pagina(), TFrmEnt_Numerario::pgCredito);
  EXPECT_EQ(t->Edits.value("CR.NR_VLR_CRD")->text(), QStringLiteral("20,00"));
  // More than the client's credit.
  t->BtnConfirmar->click();
  EXPECT_EQ(lastBox(), QStringLiteral("Informe um valor válido para o campo \"Valor\"."));
  EXPECT_EQ(boxes.last().caption, QStringLiteral("Erro"));
  EXPECT_TRUE(t->isVisible());
  // No account.
  w->DM()->FQ_Numerarios->SetValueOf(QStringLiteral("CD_CNT"), QVariant());
  t->BtnConfirmar->click();
  EXPECT_EQ(lastBox(), QStringLiteral("Informe a conta corrente do recebimento."));
  w->DM()->FQ_Numerarios->SetValueOf(QStringLiteral("CD_CNT"), 1);
  w->DM()->FQ_Numerarios->SetValueOf(QStringLiteral("NR_VLR"), 20.0);
  t->BtnConfirmar->click();
  pump();
  // The next tender is offered at once for what remains.
  ASSERT_NE(w->Numerario(), nullptr);
  EXPECT_EQ(w->Numerario()->EdtValorReceber->text(), QStringLiteral("130,00"));
  // Closing the tender window drops the unconfirmed tender.
  w->Numerario()->BtnCancelar->click();
  pump();
  EXPECT_EQ(w->DM()->FQ_Numerarios->RecordCount(), 1);
  // Confirming with something left to receive is refused.
  w->BtnConfirmar->click();
  EXPECT_EQ(lastBox(), QStringLiteral("Você ainda não informou os numerários suficientes para o valor total."));
}

TEST_F(ReceiptWindowsTest, CancellingAsksFirst) {
  TFrmEnt_Recebimentos* w = openReceipt(QStringLiteral("150,00"));
  ASSERT_NE(w->Numerario(), nullptr);
  w->Numerario()->BtnCancelar->click();
  pump();
  boxes.setAnswer(QMessageBox::No);
  w->close();
  EXPECT_EQ(lastBox(), QStringLiteral("Deseja cancelar o recebimento?"));
  EXPECT_TRUE(w->isVisible());
  boxes.setAnswer(QMessageBox::Yes);
  QTest::keyClick(w, Qt::Key_Escape);
  EXPECT_FALSE(w->isVisible());
  EXPECT_EQ(w->result(), 0);
  EXPECT_EQ(count("SELECT COUNT(*) FROM NUMERARIOS WHERE CD_MOV = 500"), 0);
}

// A cheque as the shop takes it: every field of the page shown whole inside it, at the height of a
// line edit, each value typed after a click on its field, readable where it was typed, and stored as
// typed when the receipt is confirmed.
TEST_F(ReceiptWindowsTest, AChequeIsTypedIntoWholeFieldsAndStoredAsTyped) {
  TFrmEnt_Recebimentos* w = openReceipt(QStringLiteral("150,00"));
  TFrmEnt_Numerario* t = w->Numerario();
  ASSERT_NE(t, nullptr);
  chooseForm(w, 2);
  ASSERT_EQ(t->Pagina(), TFrmEnt_Numerario::pgCheque);
  QWidget* page = t->PageControl1->currentWidget();
  const QRect pageRect(page->mapTo(t, QPoint(0, 0)), page->size());
  EXPECT_TRUE(t->rect().contains(pageRect));
  int fields = 0;
  for (auto it = t->Edits.cbegin(); it != t->Edits.cend(); ++it) {
    if (!it.key().startsWith("Q.")) continue;
    ++fields;
    vx::TDBEdit* e = it.value();
    const QRect r(e->mapTo(t, QPoint(0, 0)), e->size());
    EXPECT_TRUE(e->isVisible()) << it.key().toStdString();
    EXPECT_TRUE(pageRect.contains(r)) << it.key().toStdString();
    EXPECT_GE(r.height(), e->sizeHint().height()) << it.key().toStdString();
    EXPECT_GE(r.width(), 60) << it.key().toStdString();
  }
  EXPECT_EQ(fields, 15);
  saveShot(t, QStringLiteral("receipts-tender-cheque.png"));

  struct Typed {
    const char* key;
    const char* text;
  };
  const Typed typed[] = {{"Q.NR_DOC", "000123"},           {"Q.NM_TLR", "MARIA APARECIDA DOS SANTOS"},
                         {"Q.NR_CPF", "52998224725"},       {"Q.NR_AGE", "1234-5"},
                         {"Q.NR_CNT", "00012345-6"},        {"Q.NR_TEL", "41999998888"},
                         {"Q.NR_CMP", "18"},                {"Q.NR_CD1", "<00123456<"},
                         {"Q.NR_CD2", "0180000005>"},       {"Q.NR_CD3", "123456789012:"}};
  for (const Typed& f : typed) {
    vx::TDBEdit* e = t->Edits.value(QString::fromLatin1(f.key));
    ASSERT_TRUE(e) << f.key;
    QTest::mouseClick(e, Qt::LeftButton, Qt::NoModifier, e->rect().center());
    ASSERT_EQ(QApplication::focusWidget(), e) << f.key;
    QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);  // over what the field shows
    QTest::keyClicks(e, QString::fromLatin1(f.text));
    EXPECT_EQ(e->text(), QString::fromLatin1(f.text)) << f.key;
    // The whole value reads in its box.
    EXPECT_LE(e->fontMetrics().horizontalAdvance(e->text()) + 8, e->width()) << f.key;
  }
  t->BtnConfirmar->click();
  pump();
  EXPECT_EQ(w->Numerario(), nullptr) << boxes.lastText().toStdString();
  w->BtnConfirmar->click();
  ASSERT_TRUE(w->Concluido()) << boxes.lastText().toStdString();
  QSqlQuery q(database());
  ASSERT_TRUE(q.exec("SELECT NR_DOC, NM_TLR, NR_CPF, NR_AGE, NR_CNT, NR_TEL, NR_CMP, NR_CD1, NR_CD2, NR_CD3, NR_VLR "
                     "FROM NUM_CHEQUES WHERE CD_MOV = 500"));
  ASSERT_TRUE(q.next());
  for (int i = 0; i < 10; ++i) EXPECT_EQ(q.value(i).toString().trimmed(), QString::fromLatin1(typed[i].text)) << i;
  EXPECT_EQ(q.value(10).toDouble(), 150.0);
}

// A date of the tender, clicked where the user clicks (past what it shows, or into it) and typed
// digit after digit, is the date stored: a cheque's due date and date, a billet's due date.
TEST_F(ReceiptWindowsTest, ADateTypedAfterAClickIsTheDateStored) {
  TFrmEnt_Recebimentos* w = openReceipt(QStringLiteral("150,00"));
  TFrmEnt_Numerario* t = w->Numerario();
  ASSERT_NE(t, nullptr);
  ASSERT_TRUE(pk::qttest::activate(t));
  auto type = [&](const char* key, QPoint at, const char* digits, const char* shown) {
    vx::TDBEdit* e = t->Edits.value(QString::fromLatin1(key));
    ASSERT_TRUE(e && e->isVisible()) << key;
    if (at.x() < 0) at = QPoint(e->width() - 12, e->height() / 2);
    QTest::mouseClick(e, Qt::LeftButton, Qt::NoModifier, at);
    ASSERT_TRUE(QTest::qWaitFor([&] { return e->hasFocus(); })) << key;
    pump();
    QTest::keyClicks(e, QString::fromLatin1(digits));
    EXPECT_EQ(e->displayText(), QString::fromLatin1(shown)) << key;
    QTest::keyClick(e, Qt::Key_Tab);
    pump();
    EXPECT_EQ(lastBox(), QString()) << key;
  };
  chooseForm(w, 2);
  ASSERT_EQ(t->Pagina(), TFrmEnt_Numerario::pgCheque);
  t->Edits.value("Q.NR_VLR")->setFocus();
  pump();
  type("Q.DT_VNC", QPoint(-1, 0), "20062024", "20/06/2024");  // past the date shown
  {
    // On its year: the date taken whole, not its year overwritten and the rest lost.
    vx::TDBEdit* e = t->Edits.value("Q.DT_CHQ");
    const QPoint year(e->fontMetrics().horizontalAdvance(QStringLiteral("10/05/20")) + 5, e->height() / 2);
    type("Q.DT_CHQ", year, "15052024", "15/05/2024");
  }
  {
    // A second click, in the date being typed, places the caret: on the month, the month is typed.
    vx::TDBEdit* e = t->Edits.value("Q.DT_VNC");
    QTest::mouseClick(e, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return e->hasFocus(); }));
    pump();
    QTest::mouseClick(e, Qt::LeftButton, {}, QPoint(e->fontMetrics().horizontalAdvance(QStringLiteral("20/")) + 5, e->height() / 2));
    QTest::keyClicks(e, "07");
    EXPECT_EQ(e->displayText(), QStringLiteral("20/07/2024"));
  }
  QTest::mouseClick(t->Edits.value("Q.NR_VLR"), Qt::LeftButton);
  pump();
  QTest::keyClicks(t->Edits.value("Q.NR_VLR"), "100");
  t->BtnConfirmar->click();
  pump();
  ASSERT_EQ(boxes.lastText(), QString());
  t = w->Numerario();  // the rest is offered in another tender
  ASSERT_NE(t, nullptr);
  ASSERT_TRUE(pk::qttest::activate(t));
  chooseForm(w, 6);
  ASSERT_EQ(t->Pagina(), TFrmEnt_Numerario::pgBoleto);
  type("B.DT_VNC", QPoint(-1, 0), "10082024", "10/08/2024");
  t->BtnConfirmar->click();
  pump();
  ASSERT_EQ(w->Numerario(), nullptr) << boxes.lastText().toStdString();
  w->BtnConfirmar->click();
  ASSERT_TRUE(w->Concluido()) << boxes.lastText().toStdString();
  EXPECT_EQ(count("SELECT COUNT(*) FROM NUM_CHEQUES WHERE CD_MOV = 500 AND NR_VLR = 100 AND DT_VNC = '2024-07-20' "
                  "AND DT_CHQ = '2024-05-15'"),
            1);
  EXPECT_EQ(count("SELECT COUNT(*) FROM NUM_OUTROS WHERE CD_MOV = 500 AND CD_NUM = 6 AND NR_VLR = 50 "
                  "AND DT_VNC = '2024-08-10'"),
            1);
}

// Two tenders typed as the cashier types them, the second one marked by a click on its row and
// deleted with "Excluir" after its question: the one marked goes, the other stays, in the window
// and in the database once the receipt is confirmed.
TEST_F(ReceiptWindowsTest, ExcluirDeletesThePaymentTheRowMarks) {
  TFrmEnt_Recebimentos* w = openReceipt(QStringLiteral("500,00"));
  auto tender = [&](const QString& form, const char* value) {
    TFrmEnt_Numerario* t = w->Numerario();
    ASSERT_NE(t, nullptr) << form.toStdString();
    ASSERT_TRUE(pk::qttest::activate(t));
    vx::TVXDBGrid* list = t->VXDBGrid1;
    int row = -1;
    for (int r = 0; r < list->model()->rowCount(); ++r)
      if (list->model()->index(r, 0).data().toString() == form) row = r;
    ASSERT_GE(row, 0) << form.toStdString();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(row, 0)).center());
    pump();
    vx::TDBEdit* e = nullptr;
    for (vx::TDBEdit* c : t->PageControl1->currentWidget()->findChildren<vx::TDBEdit*>())
      if (c->DataField() == QLatin1String("NR_VLR") && c->isVisible() && !c->isReadOnly()) e = c;
    ASSERT_TRUE(e) << form.toStdString();
    QTest::mouseClick(e, Qt::LeftButton);
    pump();
    QTest::keyClicks(e, QString::fromLatin1(value));
    QTest::mouseClick(t->BtnConfirmar, Qt::LeftButton);
    pump();
  };
  tender(QStringLiteral("DINHEIRO"), "100");
  tender(QStringLiteral("PIX"), "400");
  ASSERT_EQ(w->Numerario(), nullptr) << boxes.texts().join(" | ").toStdString();
  vx::TVXDBGrid* grid = w->VXDBGrid1;
  ASSERT_EQ(grid->model()->rowCount(), 2);
  ASSERT_TRUE(pk::qttest::activate(w));
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(1, 0)).center());
  pump();
  ASSERT_EQ(grid->currentIndex().row(), 1);
  boxes.clear();
  QTest::mouseClick(w->BtnExcluir, Qt::LeftButton);
  pump();
  EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Você tem certeza que deseja excluir esse pagamento?")});
  ASSERT_EQ(grid->model()->rowCount(), 1);
  EXPECT_EQ(grid->model()->index(0, 0).data().toString(), QStringLiteral("DINHEIRO"));
  // The rest paid in cash; confirmed, the database holds the two cash payments and no PIX.
  if (!w->Numerario()) {
    QTest::mouseClick(w->BtnNovo, Qt::LeftButton);
    pump();
  }
  tender(QStringLiteral("DINHEIRO"), "400");
  ASSERT_EQ(w->Numerario(), nullptr) << boxes.texts().join(" | ").toStdString();
  QTest::mouseClick(w->BtnConfirmar, Qt::LeftButton);
  pump();
  ASSERT_TRUE(w->Concluido()) << boxes.texts().join(" | ").toStdString();
  EXPECT_EQ(count("SELECT COUNT(*) FROM NUM_DINHEIRO WHERE CD_MOV = 500"), 2);
  EXPECT_EQ(count("SELECT COUNT(*) FROM NUM_OUTROS WHERE CD_MOV = 500"), 0);
}

// A value refused in a tender holds the cashier where it is: a click on another form of payment tells
// it once, naming the field as the window labels it, and the list, the page and the focus stay on it, so
// the value typed next is that tender's; Cancelar and Esc throw the tender away without a word of it.
TEST_F(ReceiptWindowsTest, ARefusedValueKeepsItsTenderAndCancelarDropsIt) {
  TFrmEnt_Recebimentos* w = openReceipt(QStringLiteral("500,00"));
  TFrmEnt_Numerario* t = w->Numerario();
  ASSERT_NE(t, nullptr);
  ASSERT_TRUE(pk::qttest::activate(t));
  vx::TVXDBGrid* list = t->VXDBGrid1;
  auto rowOf = [&](const QString& form) {
    for (int r = 0; r < list->model()->rowCount(); ++r)
      if (list->model()->index(r, 0).data().toString() == form) return r;
    return -1;
  };
  auto clickForm = [&](const QString& form) {
    const int row = rowOf(form);
    ASSERT_GE(row, 0) << form.toStdString();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(row, 0)).center());
    pump();
  };
  clickForm(QStringLiteral("DINHEIRO"));
  ASSERT_EQ(t->Pagina(), TFrmEnt_Numerario::pgDinheiro);
  vx::TDBEdit* value = t->Edits.value("D.NR_VLR");
  QTest::mouseClick(value, Qt::LeftButton);
  pump();
  QTest::keyClicks(value, "abc");
  boxes.clear();
  clickForm(QStringLiteral("PIX"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !boxes.isEmpty(); }));
  pump();
  EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("\"abc\" não é um valor válido para o campo \"Valor Recebido\". "
                                                      "Informe um número, como 1.234,56.")});
  EXPECT_EQ(list->currentIndex().row(), rowOf(QStringLiteral("DINHEIRO")));
  EXPECT_EQ(t->Pagina(), TFrmEnt_Numerario::pgDinheiro);
  ASSERT_TRUE(pk::qttest::activate(t));
  ASSERT_TRUE(QTest::qWaitFor([&] { return value->hasFocus(); }));
  EXPECT_EQ(value->selectedText(), QStringLiteral("abc"));
  // What is typed next puts it right, in cash.
  QTest::keyClicks(QApplication::focusWidget(), "300");
  boxes.clear();
  QTest::mouseClick(t->BtnConfirmar, Qt::LeftButton);
  pump();
  EXPECT_TRUE(boxes.isEmpty()) << boxes.texts().join(" | ").toStdString();
  // (the rest is offered at once in a new tender, its line shown after this one)
  ASSERT_GE(w->VXDBGrid1->model()->rowCount(), 1);
  EXPECT_EQ(w->VXDBGrid1->model()->index(0, 0).data().toString(), QStringLiteral("DINHEIRO"));
  EXPECT_EQ(w->VXDBGrid1->model()->index(0, 3).data().toString(), QStringLiteral("300,00"));

  // The rest by cheque, its date refused: Cancelar, then Esc in the next one, close the tender window at
  // once, with no box and nothing kept.
  for (const bool byEsc : {false, true}) {
    SCOPED_TRACE(byEsc ? "Esc" : "Cancelar");
    pump();
    if (!w->Numerario()) {
      QTest::mouseClick(w->BtnNovo, Qt::LeftButton);
      pump();
    }
    t = w->Numerario();
    ASSERT_NE(t, nullptr);
    ASSERT_TRUE(pk::qttest::activate(t));
    list = t->VXDBGrid1;
    clickForm(QStringLiteral("CHEQUE"));
    ASSERT_EQ(t->Pagina(), TFrmEnt_Numerario::pgCheque);
    vx::TDBEdit* date = t->Edits.value("Q.DT_CHQ");
    QTest::mouseClick(date, Qt::LeftButton);
    pump();
    QTest::keyClicks(date, "31022026");
    boxes.clear();
    if (byEsc) QTest::keyClick(date, Qt::Key_Escape);
    else QTest::mouseClick(t->BtnCancelar, Qt::LeftButton);
    pump();
    EXPECT_TRUE(boxes.isEmpty()) << boxes.texts().join(" | ").toStdString();
    EXPECT_EQ(w->Numerario(), nullptr);
    EXPECT_EQ(w->VXDBGrid1->model()->rowCount(), 1);
  }
}
