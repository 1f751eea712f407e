// The receipt and tender windows driven on the offscreen platform over a real database: a sale paid
// in cash, a credit sale in three instalments, the tender window's checks, and cancelling.
#include "modfixture.h"

#include "receipts/UEnt_Recebimentos.h"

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
