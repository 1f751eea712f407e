// Creating a note from its origin: the service value, discount and addition rules of each origin,
// the description, the company defaults, instalments, items, and the refusals.
#include <gtest/gtest.h>

#include "LancarNota.h"
#include "fixture.h"

namespace taxslip::test {

using pk::Money;

class LancarNotaTest : public BaseTaxslip {
 protected:
  Money nota(const char* c) { return TDM1::Dinheiro(dm->FDQNotaServico(), QLatin1String(c)); }
  QString texto(const char* c) { return dm->FDQNotaServico().value(QLatin1String(c)).toString(); }
  QString erroDe(const QString& tipo, int codigo) {
    try {
      LancarNota(*dm, tipo, 1, codigo);
    } catch (const std::exception& e) {
      return QString::fromUtf8(e.what());
    }
    return QStringLiteral("(no error)");
  }
};

// The description goes to the city hall: money in the Brazilian form, quantities as plain numbers.
TEST(TextoDescricao, MoneyInTheBrazilianFormAndPlainQuantities) {
  const std::pair<double, const char*> dinheiro[] = {
      {90, "90,00"}, {1234.5, "1.234,50"}, {0.3333, "0,3333"}, {0.125, "0,125"}, {0, "0,00"}, {-0.00001, "0,00"}};
  for (const auto& [v, t] : dinheiro) EXPECT_EQ(TextoDinheiro(v), QString::fromUtf8(t)) << v;
  EXPECT_EQ(TextoNumero(2), "2");
  EXPECT_EQ(TextoNumero(1.5), "1,5");
}

// The demo order 2: one service of 90.00, no discount, delivered on 12 March 2024.
TEST_F(LancarNotaTest, DemoServiceOrderGivesTheNoteValues) {
  const int cod = LancarNota(*dm, "O", 1, 2);
  auto& n = dm->FDQNotaServico();
  EXPECT_EQ(n.state(), pk::data::State::Insert);
  EXPECT_EQ(n.value("CD_NOT").toInt(), cod);
  EXPECT_EQ(texto("TP_ORG"), "O");
  EXPECT_EQ(n.value("CD_ORG").toInt(), 2);
  EXPECT_EQ(texto("TP_PRO"), "proPadraoNacional");
  EXPECT_EQ(texto("TP_SIT_NOT"), "A");
  EXPECT_EQ(n.value("NR_RPS").toInt(), 1);
  EXPECT_EQ(n.value("DT_CPT").toDate(), QDate(2024, 3, 12));
  EXPECT_EQ(n.value("CD_TOM").toInt(), 2);
  EXPECT_EQ(texto("NM_CLI"), QStringLiteral("COMÉRCIO BOA VISTA LTDA"));
  EXPECT_EQ(texto("TF_TOM_EXT"), "N");
  EXPECT_EQ(nota("NR_VLR_SRV"), Money(90));
  EXPECT_EQ(nota("NR_VLR_DSC_INC"), Money());
  EXPECT_EQ(nota("NR_VLR_BSE_CLC"), Money(90));
  EXPECT_EQ(nota("NR_VLR_ISS"), Money::fromDouble(1.80));
  EXPECT_EQ(nota("NR_VLR_ISS_LIQ"), Money(90));
  EXPECT_EQ(texto("DS_SRV"), QStringLiteral("Serviço: LIMPEZA E MANUTENÇÃO PREVENTIVA; Quantidade: 1; Valor Unitário: 90,00.\r\n"));
  EXPECT_EQ(texto("TP_PAG"), "V");
  // Nothing is stored until the note is saved.
  EXPECT_EQ(valor("SELECT COUNT(*) FROM NOTAS_FISCAIS_SERVICO").toInt(), 0);
  dm->SalvarNota();
  EXPECT_EQ(valor("SELECT NR_VLR_ISS FROM NOTAS_FISCAIS_SERVICO WHERE CD_NOT = ?", {cod}).toDouble(), 1.80);
}

TEST_F(LancarNotaTest, OrderDiscountIsTheServicesShareAndLoadsTheTaxBurden) {
  switches({{"TF_CRG_TRB", "S"}, {"TF_DES_SRV", "N"}});
  parametros("NR_PCT_CRG_TRB = 10");
  ordem(10, 100, 50, 0, -30, false, {{5, 1, 100}});
  LancarNota(*dm, "O", 1, 10);
  EXPECT_EQ(nota("NR_VLR_DSC_INC"), Money(20));
  EXPECT_EQ(nota("NR_VLR_SRV"), Money(100));
  EXPECT_EQ(nota("NR_VLR_BSE_CLC"), Money(80));
  EXPECT_EQ(nota("NR_VLR_CRG_TRB"), Money(8));
  EXPECT_EQ(texto("DS_SRV"), QString());  // the description is built but not wanted
}

TEST_F(LancarNotaTest, ThirdPartiesAndSurchargeJoinTheServiceValue) {
  ordem(11, 100, 0, 40, 15, true, {{5, 2, 50}});
  LancarNota(*dm, "O", 1, 11);
  EXPECT_EQ(nota("NR_VLR_SRV"), Money(155));
  EXPECT_EQ(nota("NR_VLR_DSC_INC"), Money());
  EXPECT_EQ(texto("DS_SRV"), QStringLiteral("Serviço: DIAGNÓSTICO TÉCNICO; Quantidade: 2; Valor Unitário: 50,00.\r\n"
                                            "Valor de Terceiros: 40,00."));
}

TEST_F(LancarNotaTest, ReceivablesAndReceivedInvoices) {
  parametros("CD_PRD_SRV_PDR = 6");
  struct Caso {
    const char* tipo;
    int codigo;
    QVariant valor, segundo;  // receivable: value and received value; invoice: value and discount
    double servico, desconto;
  } casos[] = {{"C", 1, 100.0, 90.0, 100, 10},   {"C", 2, 100.0, 110.0, 110, 0}, {"C", 3, 100.0, QVariant(), 100, 100},
               {"F", 1, 100.0, -10.0, 100, 10}, {"F", 2, 100.0, 10.0, 110, 0}};
  for (const auto& c : casos) {
    if (QLatin1String(c.tipo) == QLatin1String("C"))
      exec("INSERT INTO CLIENTES_CONTAS (CD_EMP, CD_CNT, TP_DEV, CD_CLI, DT_VNC, DH_REC, NR_VLR, NR_VLR_REC, CD_FTR) "
           "VALUES (1, ?, 'C', 3, '2024-04-10', '2024-04-12 09:00:00', ?, ?, ?)",
           {c.codigo, c.valor, c.segundo, c.codigo == 2 ? 7 : 0});
    else
      exec("INSERT INTO FATURAS (CD_EMP, CD_FTR, TP_DEV, CD_CLI, DT_REC, NR_VLR, NR_VLR_DSC) "
           "VALUES (1, ?, 'C', 3, '2024-05-02 15:20:00', ?, ?)",
           {c.codigo, c.valor, c.segundo});
    LancarNota(*dm, c.tipo, 1, c.codigo);
    SCOPED_TRACE(std::string(c.tipo) + std::to_string(c.codigo));
    EXPECT_EQ(nota("NR_VLR_SRV"), Money::fromDouble(c.servico));
    EXPECT_EQ(nota("NR_VLR_DSC_INC"), Money::fromDouble(c.desconto));
    EXPECT_EQ(texto("TP_PAG"), "P");
    EXPECT_EQ(dm->FDQNotaServico().value("CD_TOM").toInt(), 3);
    dm->DescartarNota();
  }
  // A receivable of an invoice takes the receipt date; one without, its due date.
  LancarNota(*dm, "C", 1, 2);
  EXPECT_EQ(dm->FDQNotaServico().value("DT_CPT").toDate(), QDate(2024, 4, 12));
  EXPECT_EQ(texto("DS_SRV"), QStringLiteral("Conta a Receber: 2; Data Vencimento: 10/04/2024; Valor Serviço: 110."));
  dm->DescartarNota();
  LancarNota(*dm, "C", 1, 1);
  EXPECT_EQ(dm->FDQNotaServico().value("DT_CPT").toDate(), QDate(2024, 4, 10));
  dm->DescartarNota();
  LancarNota(*dm, "F", 1, 1);
  EXPECT_EQ(texto("DS_SRV"), QStringLiteral("Fatura: 1; Data Recebimento: 02/05/2024 15:20:00; Valor Serviço: 100."));
}

TEST_F(LancarNotaTest, ItemisedNotesInstalmentsAndManualNotes) {
  switches({{"TF_VAR_SRV", "S"}, {"TF_CND_PAG", "S"}});
  ordem(20, 170, 0, 0, -17, false, {{4, 1, 120}, {5, 2, 25}}, "P");
  for (int i = 1; i <= 3; ++i)
    exec("INSERT INTO CLIENTES_CONTAS (CD_EMP, CD_CNT, TP_DEV, CD_CLI, DT_VNC, NR_VLR, TP_MOV, CD_MOV) "
         "VALUES (1, ?, 'C', 1, ?, ?, 'V', 20)",
         {100 + i, QDate(2024, 7 - i, 10), 50.0 + i});
  LancarNota(*dm, "O", 1, 20);
  auto& it = dm->FDQItens();
  ASSERT_EQ(it.recordCount(), 2);
  EXPECT_EQ(it.valueAt(0, it.fieldIndex("NR_VLR_TOT")).toDouble(), 120.0);
  EXPECT_EQ(it.valueAt(1, it.fieldIndex("NR_VLR_TOT")).toDouble(), 50.0);
  EXPECT_EQ(it.valueAt(1, it.fieldIndex("CD_IDX")).toInt(), 2);
  EXPECT_EQ(it.valueAt(0, it.fieldIndex("NR_VLR_DSC_INC")).toDouble(), 0.0);  // the sale's discount stays out
  EXPECT_EQ(it.valueAt(0, it.fieldIndex("NR_VLR_ISS")).toDouble(), 2.40);
  EXPECT_EQ(nota("NR_VLR_SRV"), Money(170));  // the note's totals follow the items
  EXPECT_EQ(nota("NR_VLR_ISS"), Money::fromDouble(3.40));
  auto& cp = dm->FDQCondPag();
  ASSERT_EQ(cp.recordCount(), 3);
  EXPECT_EQ(dm->FDQNotaServico().value("NR_QTD_PAR_CND_PAG").toInt(), 3);
  EXPECT_EQ(texto("TP_CND_PAG"), "P");
  for (int r = 0; r < 3; ++r) {
    EXPECT_EQ(cp.valueAt(r, cp.fieldIndex("CD_IDX")).toInt(), r + 1);
    EXPECT_EQ(cp.valueAt(r, cp.fieldIndex("NR_VLR")).toDouble(), 53.0 - r);  // earliest due date first
  }
  dm->DescartarNota();

  LancarNota(*dm, "M", 1, 0);
  EXPECT_EQ(dm->FDQNotaServico().value("CD_TOM").toInt(), 0);
  EXPECT_EQ(nota("NR_VLR_SRV"), Money());
  EXPECT_EQ(texto("TP_PAG"), "V");
  EXPECT_EQ(texto("TF_TOM_EXT"), QString());
  EXPECT_EQ(dm->FDQItens().recordCount(), 0);
}

// An order of many services makes a description longer than the note keeps: the note is made, its
// description the whole lines of services that fit the column (shown to the user, who can change it),
// where the note was refused and could not be issued at all.
TEST_F(LancarNotaTest, ADescriptionLongerThanTheColumnKeepsItsWholeLinesThatFit) {
  exec("INSERT INTO VENDAS (CD_EMP, CD_VND, TP_VND, TP_SIT, CD_CLI, DT_VND, TP_PAG, NR_VLR_DSC, NR_VLR_TOT, "
       "TF_INC_VLR_TER_TOT) VALUES (1, 60, 'S', 'A', 1, CURRENT_TIMESTAMP, 'V', 0, 735, 'N')");
  exec("INSERT INTO ORDENS_SERVICO (CD_EMP, CD_VND, TP_ORD, TP_SIT, DH_REC, DH_ENT, NR_VLR_TER, NR_VLR_PRD, NR_VLR_SRV) "
       "VALUES (1, 60, 'S', 'C', CURRENT_TIMESTAMP, '2024-03-05 10:30:00', 0, 0, 735)");
  for (int i = 0; i < 30; ++i)
    exec("INSERT INTO VENDAS_ITENS (CD_EMP, CD_VND, CD_IDX, CD_PRD, CD_EST, TP_UNI, NR_QTD, NR_VLR_UNI, NR_VLR_TOT) "
         "VALUES (1, 60, ?, 5, 1, 'SV', 1, ?, ?)",
         {i + 1, 10.0 + i, 10.0 + i});
  const int cod = LancarNota(*dm, "O", 1, 60);
  const QString descricao = texto("DS_SRV");
  EXPECT_LE(descricao.size(), 2000);
  EXPECT_GT(descricao.size(), 1900);
  EXPECT_TRUE(descricao.startsWith(QStringLiteral("Serviço: "))) << descricao.toStdString();
  EXPECT_TRUE(descricao.endsWith(QStringLiteral(".\r\n"))) << descricao.toStdString();
  dm->SalvarNota();
  EXPECT_EQ(valor("SELECT DS_SRV FROM NOTAS_FISCAIS_SERVICO WHERE CD_NOT = ?", {cod}).toString(), descricao);
}

TEST_F(LancarNotaTest, RefusalsNameTheOrigin) {
  ordem(30, 0, 100, 0, 0, false, {{1, 1, 100}});  // products only
  exec("INSERT INTO CLIENTES_CONTAS (CD_EMP, CD_CNT, TP_DEV, CD_CLI, NR_VLR) VALUES (1, 5, 'F', 1, 10)");
  exec("INSERT INTO CLIENTES_CONTAS (CD_EMP, CD_CNT, TP_DEV, CD_CLI, NR_VLR) VALUES (1, 6, 'C', 999, 10)");
  parametros("CD_PRD_SRV_PDR = 0");
  EXPECT_EQ(erroDe("O", 99), QStringLiteral("Não é possível lançar a nota fiscal de serviço, não encontrada a ordem de "
                                            "serviço código \"99\". Entre em contato com o suporte."));
  EXPECT_EQ(erroDe("O", 30), QStringLiteral("Não é possível lançar a nota fiscal de serviço, não encontrado itens da "
                                            "ordem de serviço código \"30\". Entre em contato com o suporte."));
  EXPECT_EQ(erroDe("C", 5), QStringLiteral("Não é possível lançar a nota fiscal de serviço, o tipo devedor da conta a "
                                           "receber código \"5\" não é um cliente."));
  EXPECT_EQ(erroDe("C", 6), QStringLiteral("Não é possível lançar a nota fiscal de serviço, o código do produto/serviço "
                                           "padrão não foi configurado. Entre em contato com o suporte."));
  parametros("CD_PRD_SRV_PDR = 1");  // a product, not a service
  EXPECT_EQ(erroDe("C", 6), QStringLiteral("Não é possível lançar a nota fiscal de serviço, o código do produto/serviço "
                                           "padrão não foi configurado ou não existe. Entre em contato com o suporte."));
  parametros("CD_PRD_SRV_PDR = 6");
  EXPECT_EQ(erroDe("C", 6), QStringLiteral("Cliente não encontrado pelo código \"999\". Entre em contato com o suporte."));
  EXPECT_EQ(erroDe("F", 8), QStringLiteral("Não é possível lançar a nota fiscal de serviço, não encontrada a fatura "
                                           "recebida código \"8\". Entre em contato com o suporte."));
}

}  // namespace taxslip::test
