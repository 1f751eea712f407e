// The receipts data module on a real database: the parameter string, the totals with discount,
// surcharge and change, every tender kind written to its table, card instalments with the fee,
// the credit sale's instalments, and a receipt that fails half-way leaving the database as it was.
#include "modfixture.h"

#include "receipts/UDM_Recebimentos.h"

#include <QSqlError>

using namespace receipts;
using pk::Money;

namespace {

Money M(const char* text) { return *Money::parse(text); }

class ReceiptsTest : public ModuleTest {
 protected:
  void SetUp() override {
    ModuleTest::SetUp();
    // A card form with a 2% fee and 30 days between instalments; a credit-sale form.
    pk::data::exec(database(),
                   "INSERT INTO FORMAS_PAGAMENTO (CD_FRM, DS_FRM, TP_FRM, TP_MOD_FRM, TF_VST, CD_CNT, NR_JRZ_DSC, NR_PRZ, "
                   "NR_QTD_PAR, NR_JRZ, NR_QTD_PRM, NR_VLR_ADC, TF_DEL) VALUES (20, 'CARTÃO TESTE', 'T', 'T', 'N', 1, 2, "
                   "30, 10, 0, 0, 0, 'N')");
    pk::data::exec(database(),
                   "INSERT INTO FORMAS_PAGAMENTO (CD_FRM, DS_FRM, TP_FRM, TP_MOD_FRM, TF_VST, CD_CNT, NR_JRZ_DSC, NR_PRZ, "
                   "NR_QTD_PAR, NR_JRZ, NR_QTD_PRM, NR_VLR_ADC, TF_DEL) VALUES (21, 'CREDIÁRIO TESTE', 'C', 'T', 'N', 1, 0, "
                   "30, 10, 0, 0, 0, 'N')");
  }

  std::unique_ptr<TDM_Recebimentos> open(const QString& amount = QStringLiteral("150,00"), int movement = 500) {
    return std::make_unique<TDM_Recebimentos>(
        nullptr, nullptr, QStringLiteral("1;%1;V;0;1;N;;10/05/2024;%2").arg(movement).arg(amount), database());
  }

  // Appends and posts one tender; `more` fills the rest before the post.
  static void tender(TDM_Recebimentos& dm, int form, const char* value,
                     const std::function<void(vx::TPkDataSet&)>& more = {}) {
    vx::TPkDataSet& n = *dm.FQ_Numerarios;
    n.Append();
    n.SetValueOf("CD_NUM", form);
    if (value) n.SetValueOf("NR_VLR", MoneyVar(M(value)));
    if (more) more(n);
    n.Post();
  }

  struct Row {
    int idx;
    double value;
  };
  QList<Row> rows(const QString& table, int movement = 500) {
    QSqlQuery q(database());
    q.prepare(QStringLiteral("SELECT CD_IDX, NR_VLR FROM %1 WHERE CD_EMP = 1 AND CD_MOV = ? ORDER BY CD_IDX").arg(table));
    q.addBindValue(movement);
    EXPECT_TRUE(q.exec()) << q.lastError().text().toStdString();
    QList<Row> out;
    while (q.next()) out.append({q.value(0).toInt(), q.value(1).toDouble()});
    return out;
  }
};

}  // namespace

TEST_F(ReceiptsTest, ParameterString) {
  const TParametrosRecebimento p = TParametrosRecebimento::Parse(QStringLiteral("1;500;V;0;7;N;;10/05/2024;150,00"));
  EXPECT_EQ(p.CD_EMP, 1);
  EXPECT_EQ(p.CD_MOV, 500);
  EXPECT_EQ(p.TP_MOV, QStringLiteral("V"));
  EXPECT_EQ(p.CD_CXA, 0);
  EXPECT_EQ(p.CD_CLI, 7);
  EXPECT_FALSE(p.TF_PAR);
  EXPECT_FALSE(p.TF_VST);
  EXPECT_EQ(p.DT_MOV, QDate(2024, 5, 10));
  EXPECT_EQ(p.NR_VLR, M("150.00"));
  EXPECT_EQ(p.NR_DOC, QStringLiteral("500"));
  const TParametrosRecebimento q = TParametrosRecebimento::Parse(QStringLiteral("2;9;Q;3;4;S;;1/2/2024;1.234,56"));
  EXPECT_TRUE(q.TF_PAR);
  EXPECT_TRUE(q.TF_VST);
  EXPECT_EQ(q.NR_VLR, M("1234.56"));
  for (const char* bad : {"", "1;x;V;0;7;N;;10/05/2024;150,00", "1;500;V;0;7;N;;31/02/2024;150,00",
                          "1;500;V;0;7;N;;10/05/2024;abc"})
    EXPECT_THROW(TParametrosRecebimento::Parse(QString::fromLatin1(bad)), vx::Exception) << bad;
}

TEST_F(ReceiptsTest, RecordedDiscountOrSurchargeIsTakenUp) {
  struct Case {
    const char* recorded;
    const char* acr;
    const char* dsc;
  };
  for (const Case& c : {Case{"5.00", "5.00", "0"}, Case{"-5.00", "0", "5.00"}}) {
    pk::data::exec(database(), "DELETE FROM NUM_OUTROS");
    pk::data::exec(database(),
                   "INSERT INTO NUM_OUTROS (CD_EMP, CD_MOV, TP_MOV, CD_IDX, CD_NUM, NR_VLR) VALUES (1, 500, 'V', 0, -1, ?)",
                   {MoneyVar(M(c.recorded))});
    auto dm = open();
    EXPECT_EQ(dm->Total("NR_ACR"), M(c.acr)) << c.recorded;
    EXPECT_EQ(dm->Total("NR_DSC"), M(c.dsc)) << c.recorded;
    EXPECT_EQ(dm->Total("CL_TOT"), M("150") + M(c.acr) - M(c.dsc));
    EXPECT_TRUE(dm->FQ_Numerarios->IsEmpty());  // the discount row is no tender
  }
}

TEST_F(ReceiptsTest, CashAboveTheTotalGivesChange) {
  auto dm = open();
  EXPECT_EQ(dm->Total("CL_RES"), M("150"));
  tender(*dm, 1, "200.00");
  EXPECT_EQ(dm->Total("NR_REC"), M("200"));
  EXPECT_EQ(dm->Total("CL_RES"), Money());
  EXPECT_EQ(dm->Total("CL_TRC"), M("50"));
  dm->ProcessaPagamentos();
  const QList<Row> cash = rows("NUM_DINHEIRO");
  ASSERT_EQ(cash.size(), 2);
  EXPECT_EQ(cash[0].idx, -1);
  EXPECT_DOUBLE_EQ(cash[0].value, -50.0);
  EXPECT_EQ(cash[1].idx, 1);
  EXPECT_DOUBLE_EQ(cash[1].value, 200.0);
  EXPECT_EQ(count("SELECT COUNT(*) FROM NUM_DINHEIRO WHERE CD_MOV = 500 AND CD_IDX = -1 AND CD_NUM = 0"), 1);
  // Opened again, the movement is paid: tenders and change net to the total.
  auto again = open();
  EXPECT_EQ(again->Total("NR_REC"), M("150"));
  EXPECT_EQ(again->Total("CL_RES"), Money());
  EXPECT_EQ(again->Total("CL_TRC"), Money());
}

TEST_F(ReceiptsTest, DiscountAndSurchargePairs) {
  auto dm = open();
  vx::TPkDataSet& t = *dm->FM_Totais;
  dm->MarcarDesconto(false);
  t.SetValueOf("NR_DSC", 15.0);
  EXPECT_EQ(dm->Total("NR_DSC_PER"), M("10"));
  dm->MarcarDesconto(true);
  t.SetValueOf("NR_DSC_PER", 20.0);
  EXPECT_EQ(dm->Total("NR_DSC"), M("30"));
  dm->MarcarAcrescimo(false);
  t.SetValueOf("NR_ACR", 3.0);
  EXPECT_EQ(dm->Total("NR_ACR_PER"), M("2"));
  EXPECT_EQ(dm->Total("CL_TOT"), M("123"));
  try {
    t.SetValueOf("NR_DSC", 150.01);
    ADD_FAILURE() << "a discount above the subtotal was taken";
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "O valor do desconto não pode ser maior que o subtotal.");
  }
  try {
    t.SetValueOf("NR_DSC", -1.0);
    ADD_FAILURE() << "a negative discount was taken";
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "O valor do desconto não pode ser menor que zero.");
  }
  EXPECT_EQ(dm->Total("NR_DSC"), M("30"));  // refused values leave the field as it was
  tender(*dm, 1, nullptr);                   // a new tender takes what remains
  EXPECT_EQ(MoneyOf(dm->FQ_Numerarios->ValueOf("NR_VLR")), M("123"));
  dm->ProcessaPagamentos();
  EXPECT_DOUBLE_EQ(value("SELECT NR_VLR FROM NUM_OUTROS WHERE CD_MOV = 500 AND CD_NUM = -1 AND CD_IDX = 0").toDouble(),
                   -27.0);

  // The share of a zero subtotal is zero, not a division by zero.
  auto zero = open(QStringLiteral("0,00"), 501);
  zero->MarcarAcrescimo(false);
  zero->FM_Totais->SetValueOf("NR_ACR", 5.0);
  EXPECT_EQ(zero->Total("NR_ACR_PER"), Money());
  EXPECT_EQ(zero->Total("CL_TOT"), M("5"));
}

TEST_F(ReceiptsTest, CardInstalmentsWithTheOperatorsFee) {
  auto dm = open(QStringLiteral("300,00"));
  tender(*dm, 20, nullptr, [](vx::TPkDataSet& n) { n.SetValueOf("NR_PAR", 3); });
  vx::TPkDataSet& n = *dm->FQ_Numerarios;
  EXPECT_EQ(n.ValueOf("CD_IDX").toInt(), 1);
  EXPECT_EQ(MoneyOf(n.ValueOf("NR_VLR_PAR")), M("100"));
  EXPECT_EQ(MoneyOf(n.ValueOf("NR_VLR")), M("300"));
  dm->ProcessaPagamentos();
  QSqlQuery q(database());
  ASSERT_TRUE(q.exec("SELECT CD_IDX, NR_VLR, NR_VLR_REC, NR_VLR_TOT, NR_ORD, NR_PAR, DT_MVT, TP_SIT FROM NUM_CARTAO "
                     "WHERE CD_MOV = 500 ORDER BY CD_IDX"));
  for (int k = 1; k <= 3; ++k) {
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 1000 + k);
    EXPECT_DOUBLE_EQ(q.value(1).toDouble(), 100.0);
    EXPECT_DOUBLE_EQ(q.value(2).toDouble(), 98.0);
    EXPECT_DOUBLE_EQ(q.value(3).toDouble(), 300.0);
    EXPECT_EQ(q.value(4).toInt(), k);
    EXPECT_EQ(q.value(5).toInt(), 3);
    EXPECT_EQ(q.value(6).toDate(), QDate(2024, 5, 10).addDays(30 * k));
    EXPECT_EQ(q.value(7).toString().trimmed(), QStringLiteral("A"));
  }
  EXPECT_FALSE(q.next());
  // NUMERARIOS shows the card tender once, as it was taken.
  ASSERT_TRUE(q.exec("SELECT CD_IDX, NR_VLR, NR_VLR_PAR, NR_PAR FROM NUMERARIOS WHERE CD_MOV = 500"));
  ASSERT_TRUE(q.next());
  EXPECT_EQ(q.value(0).toInt(), 1);
  EXPECT_DOUBLE_EQ(q.value(1).toDouble(), 300.0);
  EXPECT_DOUBLE_EQ(q.value(2).toDouble(), 100.0);
  EXPECT_EQ(q.value(3).toInt(), 3);
  EXPECT_FALSE(q.next());
  auto again = open(QStringLiteral("300,00"));
  EXPECT_EQ(again->FQ_Numerarios->RecordCount(), 1);
  EXPECT_EQ(again->Total("CL_RES"), Money());
}

TEST_F(ReceiptsTest, CreditSaleInstalmentsAndOnlyOnePerSale) {
  auto dm = open(QStringLiteral("300,00"));
  tender(*dm, 21, nullptr, [&](vx::TPkDataSet& n) {
    n.SetValueOf("NR_PAR", 3);
    dm->GerarParcelas(3);
    EXPECT_EQ(dm->FechaParcelas(), M("300"));
  });
  EXPECT_TRUE(dm->TF_CRD());
  vx::TPkDataSet& c = *dm->FQ_Contas;
  ASSERT_EQ(c.RecordCount(), 3);
  for (int k = 1; k <= 3; ++k) {
    c.SetRecNo(k);
    EXPECT_EQ(c.ValueOf("NR_DOC").toString(), QStringLiteral("000500/%1").arg(k, 2, 10, QLatin1Char('0')));
    EXPECT_EQ(MoneyOf(c.ValueOf("NR_VLR")), M("100"));
    EXPECT_EQ(c.ValueOf("DT_VNC").toDate(), QDate(2024, 5, 10).addDays(30 * k));
    EXPECT_EQ(c.ValueOf("BB_OBS").toString(), QStringLiteral("PARCELAMENTO: 000500 - %1/03").arg(k, 2, 10, QLatin1Char('0')));
  }
  // A second credit sale on the same movement is refused.
  vx::TPkDataSet& n = *dm->FQ_Numerarios;
  n.Append();
  n.SetValueOf("CD_NUM", 21);
  n.SetValueOf("NR_VLR", 10.0);
  try {
    n.Post();
    ADD_FAILURE() << "a second credit sale was taken";
  } catch (const std::exception& e) {
    EXPECT_EQ(QString::fromUtf8(e.what()),
              QStringLiteral("Você só pode cadastrar um crediário por venda. Caso queira aumentar as parcelas, altere o "
                             "que já foi lançado."));
  }
  n.Cancel();
  dm->ProcessaPagamentos();
  EXPECT_EQ(count("SELECT COUNT(*) FROM CLIENTES_CONTAS WHERE CD_EMP = 1 AND CD_MOV = 500 AND CD_CLI = 1 "
                  "AND TP_SIT = 'A' AND CD_NUM = 21 AND NR_VLR = 100 AND CD_FNC = 0"),
            3);
  EXPECT_EQ(count("SELECT COUNT(*) FROM NUMERARIOS WHERE CD_MOV = 500"), 0);
  // Opened again, the credit sale is one tender of its instalments, and may not be repeated.
  auto again = open(QStringLiteral("300,00"));
  ASSERT_EQ(again->FQ_Numerarios->RecordCount(), 1);
  EXPECT_EQ(again->TipoNumerario(), QStringLiteral("C"));
  EXPECT_EQ(MoneyOf(again->FQ_Numerarios->ValueOf("NR_VLR")), M("300"));
  EXPECT_EQ(again->FQ_Numerarios->ValueOf("NR_PAR").toInt(), 3);
  EXPECT_EQ(again->FQ_Contas->RecordCount(), 3);  // reading them kept them
  EXPECT_TRUE(again->TF_CRD());
  // Deleting that tender drops its instalments with the receipt, not before.
  again->ExcluiNumerario();
  EXPECT_EQ(again->FQ_Contas->RecordCount(), 0);
  EXPECT_EQ(count("SELECT COUNT(*) FROM CLIENTES_CONTAS WHERE CD_MOV = 500"), 3);
  tender(*again, 1, nullptr);
  again->ProcessaPagamentos();
  EXPECT_EQ(count("SELECT COUNT(*) FROM CLIENTES_CONTAS WHERE CD_MOV = 500"), 0);
  EXPECT_EQ(rows("NUM_DINHEIRO").size(), 1);
}

TEST_F(ReceiptsTest, UnevenInstalmentsLeaveTheRestToTheLast) {
  auto dm = open(QStringLiteral("100,00"), 77);
  tender(*dm, 21, nullptr, [&](vx::TPkDataSet& n) {
    n.SetValueOf("NR_PAR", 3);
    dm->GerarParcelas(3);
    EXPECT_EQ(dm->FechaParcelas(), M("100"));
  });
  vx::TPkDataSet& c = *dm->FQ_Contas;
  QStringList values;
  for (int k = 1; k <= 3; ++k) {
    c.SetRecNo(k);
    values << QString::fromStdString(MoneyOf(c.ValueOf("NR_VLR")).toString(2));
  }
  EXPECT_EQ(values, QStringList({"33.33", "33.33", "33.34"}));
  EXPECT_EQ(c.ValueOf("NR_DOC").toString(), QStringLiteral("000077/03"));
}

TEST_F(ReceiptsTest, EveryKindGoesToItsTable) {
  pk::data::exec(database(), "UPDATE CLIENTES SET NR_VLR_CRD_DEV = 20 WHERE CD_CLI = 1");
  auto dm = open(QStringLiteral("260,00"));
  EXPECT_EQ(dm->Total("NR_VLR_CRD"), M("20"));
  tender(*dm, 2, "100.00", [](vx::TPkDataSet& n) {
    n.SetValueOf("NR_DOC", "123456");
    n.SetValueOf("CD_BNC", 237);
  });
  EXPECT_EQ(dm->FQ_Numerarios->ValueOf("NM_BNC").toString(), QStringLiteral("BRADESCO"));
  tender(*dm, 6, "100.00");  // billet
  tender(*dm, -2, "20.00");  // the client's credit
  tender(*dm, 1, "40.00");
  EXPECT_EQ(dm->Total("NR_VLR_CRD_USD"), M("20"));
  dm->ProcessaPagamentos();
  EXPECT_EQ(count("SELECT COUNT(*) FROM NUM_CHEQUES WHERE CD_MOV = 500 AND CD_IDX = 1 AND NR_DOC = '123456' "
                  "AND CD_BNC = 237 AND NR_VLR = 100 AND NM_TLR = 'ANA PAULA SOUZA'"),
            1);
  EXPECT_EQ(count("SELECT COUNT(*) FROM NUM_OUTROS WHERE CD_MOV = 500 AND CD_IDX = 2 AND CD_NUM = 6 AND NR_VLR = 100"), 1);
  EXPECT_EQ(count("SELECT COUNT(*) FROM NUM_OUTROS WHERE CD_MOV = 500 AND CD_IDX = 3 AND CD_NUM = -2 AND NR_VLR = 20"), 1);
  EXPECT_EQ(count("SELECT COUNT(*) FROM NUM_DINHEIRO WHERE CD_MOV = 500 AND CD_IDX = 4 AND NR_VLR = 40 "
                  "AND CD_PLN_CNT = 2 AND CD_CTR = 1 AND CD_CNT = 1"),
            1);
  EXPECT_EQ(count("SELECT COUNT(*) FROM NUMERARIOS WHERE CD_MOV = 500"), 4);
}

TEST_F(ReceiptsTest, FailureHalfWayLeavesTheMovementAsItWas) {
  // The database refuses one cheque number.
  pk::data::exec(database(), "CREATE EXCEPTION E_CHEQUE_RECUSADO 'cheque recusado'");
  pk::data::exec(database(), "CREATE TRIGGER TG_CHEQUE_RECUSADO FOR NUM_CHEQUES BEFORE INSERT AS BEGIN "
                             "IF (NEW.NR_DOC = 'RECUSADO') THEN EXCEPTION E_CHEQUE_RECUSADO; END");
  // A first receipt of the movement.
  auto first = open();
  tender(*first, 1, "150.00");
  first->ProcessaPagamentos();
  pk::data::exec(database(),
                 "INSERT INTO NUM_OUTROS_JUSTIFICATIVA (CD_EMP, CD_MOV, TP_MOV, CD_IDX, TX_JST) VALUES (1, 500, 'V', 1, 'X')");
  // Re-processed: cash is written, then the database refuses the cheque.
  auto dm = open();
  dm->ExcluiNumerario();
  tender(*dm, 1, "50.00");
  tender(*dm, 2, "100.00", [](vx::TPkDataSet& n) { n.SetValueOf("NR_DOC", QStringLiteral("RECUSADO")); });
  EXPECT_THROW(dm->ProcessaPagamentos(), std::exception);
  const QList<Row> cash = rows("NUM_DINHEIRO");
  ASSERT_EQ(cash.size(), 1);
  EXPECT_DOUBLE_EQ(cash[0].value, 150.0);
  EXPECT_EQ(count("SELECT COUNT(*) FROM NUM_CHEQUES"), 0);
  EXPECT_EQ(count("SELECT COUNT(*) FROM NUM_OUTROS_JUSTIFICATIVA"), 1);
  // Corrected, the same receipt goes through and clears every tender table of the movement.
  dm->FQ_Numerarios->SetRecNo(2);
  dm->FQ_Numerarios->SetValueOf("NR_DOC", "123");
  dm->FQ_Numerarios->Post();
  dm->ProcessaPagamentos();
  EXPECT_EQ(rows("NUM_DINHEIRO").size(), 1);
  EXPECT_DOUBLE_EQ(rows("NUM_DINHEIRO")[0].value, 50.0);
  EXPECT_EQ(count("SELECT COUNT(*) FROM NUM_CHEQUES"), 1);
  EXPECT_EQ(count("SELECT COUNT(*) FROM NUM_OUTROS_JUSTIFICATIVA"), 0);
}
