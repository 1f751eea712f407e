// The data module: value rules of notes and items, new-row defaults, detail indexes, codes shown as
// words, code and number generators and the one-transaction save.
#include <gtest/gtest.h>

#include "Rotinas.h"
#include "fixture.h"
#include "vx/PkDataSet.h"

namespace taxslip::test {

using pk::Money;

namespace {
Money M(double v) { return Money::fromDouble(v); }
}  // namespace

class DM1Test : public BaseTaxslip {
 protected:
  // A new, empty note of company 1 in insert state, with its detail data sets open.
  int novaNota() {
    const int cod = dm->GeraCodigo();
    for (auto* ds : {&dm->FDQNotaServico(), &dm->FDQItens(), &dm->FDQDeducoes(), &dm->FDQCondPag()}) {
      ds->close();
      ds->setParam("CD_EMP", 1);
      ds->setParam("CD_NOT", cod);
      ds->open();
    }
    dm->FDQNotaServico().append();
    dm->FDQNotaServico().setValue("CD_EMP", 1);
    dm->FDQNotaServico().setValue("CD_NOT", cod);
    return cod;
  }
  Money nota(const char* c) { return TDM1::Dinheiro(dm->FDQNotaServico(), QLatin1String(c)); }
  Money item(const char* c) { return TDM1::Dinheiro(dm->FDQItens(), QLatin1String(c)); }
};

TEST(Regras, TaxesAndTotalsRoundAtTwoDecimals) {
  struct Caso {
    double base, aliquota, esperado;
  } casos[] = {{33.33, 5, 1.67}, {0.10, 5, 0.01}, {-0.10, 5, -0.01}, {1000, 0.65, 6.50}, {85, 2, 1.70}};
  for (const auto& c : casos) EXPECT_EQ(Imposto(M(c.base), c.aliquota), M(c.esperado)) << c.base << " x " << c.aliquota;
  EXPECT_EQ(TotalItem(10.005, 3), M(30.02));
  EXPECT_EQ(TotalItem(120, 1), M(120));
}

TEST_F(DM1Test, NewNoteItemAndInstalmentStartAtZero) {
  novaNota();
  EXPECT_EQ(dm->FDQNotaServico().value("TP_SIT_NOT").toString(), "A");
  for (const char* c : {"NR_VLR_SRV", "NR_VLR_ISS_LIQ", "NR_TOT_TRB_FED", "NR_VLR_ISS_SUB"}) EXPECT_EQ(nota(c), Money()) << c;
  auto& it = dm->FDQItens();
  it.append();
  EXPECT_EQ(it.value("NR_QTD").toDouble(), 1.0);
  EXPECT_EQ(it.value("CD_IDX").toInt(), 1);
  for (const char* c : {"NR_VLR_TOT", "NR_VLR_ISS", "NR_BSE_CSL", "NR_VLR_IRF"}) EXPECT_EQ(item(c), Money()) << c;
  it.cancel();
  auto& cp = dm->FDQCondPag();
  cp.append();
  EXPECT_EQ(cp.value("DT_VNC").toDate(), QDate::currentDate());
  EXPECT_EQ(cp.value("NR_VLR").toDouble(), 0.0);
  // An instalment (or deduction) without value is refused, with the reason.
  try {
    cp.post();
    ADD_FAILURE() << "posted an instalment without value";
  } catch (const pk::data::DataError& e) {
    EXPECT_STREQ(e.what(), "O valor da parcela deve ser maior que zero.");
  }
}

TEST_F(DM1Test, ItemRulesFollowQuantityValueDeductionAndDiscount) {
  novaNota();
  auto& it = dm->FDQItens();
  it.append();
  it.setValue("NR_ALQ_ISS", 2.0);
  it.setValue("NR_VLR_UNI", 10.005);
  it.setValue("NR_QTD", 3.0);
  EXPECT_EQ(item("NR_VLR_TOT"), M(30.02));
  TDM1::SetDinheiro(it, "NR_VLR_TOT", M(100));
  TDM1::SetDinheiro(it, "NR_VLR_DED", M(10));
  TDM1::SetDinheiro(it, "NR_VLR_DSC_INC", M(5));
  EXPECT_EQ(item("NR_VLR_BSE_CLC"), M(85));
  for (const char* c : {"NR_BSE_CSL", "NR_BSE_INS", "NR_BSE_IRF", "NR_BSE_PIS", "NR_BSE_COF"}) EXPECT_EQ(item(c), M(85)) << c;
  EXPECT_EQ(item("NR_VLR_ISS"), M(1.70));
  // A retention base typed afterwards stays until the total, deduction or discount changes again.
  TDM1::SetDinheiro(it, "NR_BSE_PIS", M(50));
  it.setValue("NR_ALQ_RET_PIS", 0.65);
  EXPECT_EQ(item("NR_VLR_PIS"), M(0.33));
  // The ISS ST rate alone does not recompute its value; the base does.
  it.setValue("NR_ALQ_ISS_SUB", 5.0);
  EXPECT_EQ(item("NR_VLR_ISS_SUB"), Money());
  TDM1::SetDinheiro(it, "NR_VLR_BSE_CLC", M(85));
  EXPECT_EQ(item("NR_VLR_ISS_SUB"), M(4.25));
}

TEST_F(DM1Test, NoteRulesGiveBaseTaxesAndNetValue) {
  novaNota();
  auto& n = dm->FDQNotaServico();
  n.setValue("NR_ALQ_PIS", 0.65);
  n.setValue("NR_ALQ_COF", 3.0);
  n.setValue("NR_ALQ_ISS", 2.0);
  n.setValue("NR_TRB_FED_ALQ_PIS", 1.0);
  TDM1::SetDinheiro(n, "NR_VLR_SRV", M(1000));
  TDM1::SetDinheiro(n, "NR_VLR_IRF", M(15));
  TDM1::SetDinheiro(n, "NR_VLR_CSL", M(10));
  EXPECT_EQ(nota("NR_VLR_PIS"), M(6.50));
  EXPECT_EQ(nota("NR_VLR_COF"), M(30));
  EXPECT_EQ(nota("NR_VLR_ISS_LIQ"), M(938.50));
  EXPECT_EQ(nota("NR_VLR_ISS"), M(20));
  EXPECT_EQ(nota("NR_TRB_FED_VLR_PIS"), M(10));
  EXPECT_EQ(nota("NR_TOT_TRB_FED"), M(10));
  // A deduction lowers the base (and what follows it), not the net value.
  TDM1::SetDinheiro(n, "NR_VLR_DED", M(100));
  EXPECT_EQ(nota("NR_VLR_BSE_CLC"), M(900));
  EXPECT_EQ(nota("NR_VLR_ISS"), M(18));
  EXPECT_EQ(nota("NR_TRB_FED_BSE_PIS_COF"), M(900));
  EXPECT_EQ(nota("NR_VLR_ISS_LIQ"), M(938.50));
}

TEST_F(DM1Test, NoteTotalsFollowTheItemsAlsoOnDelete) {
  novaNota();
  auto& it = dm->FDQItens();
  auto lancar = [&](double total, double iss, double pis, double cof) {
    it.append();
    TDM1::SetDinheiro(it, "NR_VLR_TOT", M(total));
    TDM1::SetDinheiro(it, "NR_VLR_ISS", M(iss));
    TDM1::SetDinheiro(it, "NR_VLR_PIS", M(pis));
    TDM1::SetDinheiro(it, "NR_VLR_COF", M(cof));
    it.post();
  };
  dm->FDQNotaServico().setValue("NR_ALQ_PIS", 0.65);
  lancar(200, 4, 1.30, 6);
  EXPECT_EQ(nota("NR_VLR_SRV"), M(200));
  EXPECT_EQ(nota("NR_VLR_ISS"), M(4));
  EXPECT_EQ(nota("NR_VLR_PIS"), M(1.30));
  EXPECT_EQ(nota("NR_VLR_COF"), M(6));
  EXPECT_EQ(dm->FDQNotaServico().value("NR_ALQ_PIS").toDouble(), 0.0);
  lancar(100, 2, 0.65, 3);
  EXPECT_EQ(nota("NR_VLR_SRV"), M(300));
  EXPECT_EQ(nota("NR_VLR_ISS"), M(6));
  EXPECT_EQ(nota("NR_VLR_BSE_CLC"), M(300));  // each total is the sum of its items
  EXPECT_EQ(nota("NR_VLR_ISS_LIQ"), M(300 - 1.95 - 9));
  it.first();
  dm->ExcluirItem();
  EXPECT_EQ(nota("NR_VLR_SRV"), M(100));
  EXPECT_EQ(nota("NR_VLR_ISS"), M(2));
}

TEST_F(DM1Test, DetailIndexIsTheLastRowsPlusOne) {
  novaNota();
  auto& d = dm->FDQDeducoes();
  std::vector<int> indices;
  auto nova = [&] {
    d.append();
    indices.push_back(d.value("CD_IDX").toInt());
    d.setValue("NR_VLR_DED", 1.0);
    d.post();
  };
  nova();
  nova();
  nova();
  d.last();
  d.remove();  // 3 deleted: the next is 3 again
  nova();
  d.setRecNo(1);
  d.remove();  // 2 deleted from 1, 2, 3: the next is 4
  nova();
  EXPECT_EQ(indices, (std::vector<int>{1, 2, 3, 3, 4}));
}

TEST_F(DM1Test, ProductRuleCopiesOnlyAService) {
  novaNota();
  auto& it = dm->FDQItens();
  it.append();
  it.setValue("CD_PRD", 1);  // a product, not a service
  EXPECT_TRUE(it.value("DS_SRV").toString().isEmpty());
  TDM1::SetDinheiro(it, "NR_VLR_TOT", M(120));
  it.setValue("CD_PRD", 4);
  EXPECT_EQ(it.value("DS_SRV").toString(), QStringLiteral("MÃO DE OBRA - TROCA DE TELA"));
  EXPECT_EQ(it.value("TP_UNI").toString(), "SV");
  EXPECT_EQ(it.value("CD_ITM_LST_SRV").toString(), "14.01");
  EXPECT_EQ(item("NR_VLR_ISS"), M(2.40));  // the rate's rule ran on the current base
  EXPECT_EQ(item("NR_VLR_TOT"), M(120));   // values are not touched
}

TEST_F(DM1Test, CodesShowAsWords) {
  novaNota();
  auto& n = dm->FDQNotaServico();
  n.setValue("TP_SIT_NOT", "E");
  EXPECT_EQ(n.displayText("TP_SIT_NOT"), QStringLiteral("Emitida"));
  n.setText("TP_SIT_NOT", QStringLiteral("Cancelada"));
  EXPECT_EQ(n.value("TP_SIT_NOT").toString(), "C");
  n.setValue("TP_RPS", "-");
  EXPECT_EQ(n.displayText("TP_RPS"), "Nenhum");
  n.setValue("TP_IMN", "-");
  EXPECT_EQ(n.displayText("TP_IMN"), "Nenhuma");
  n.setValue("TP_OSN", "Z");
  EXPECT_EQ(n.displayText("TP_OSN"), QString());
  n.setText("TF_ATU_TOM", QStringLiteral("sim"));
  EXPECT_EQ(n.value("TF_ATU_TOM").toString(), QString());
  n.setText("TF_ATU_TOM", QStringLiteral("Sim"));
  EXPECT_EQ(n.value("TF_ATU_TOM").toString(), "S");
  n.setText("TP_TRB_FED_CST", QStringLiteral("05 - Substituição tributária"));
  EXPECT_EQ(n.value("TP_TRB_FED_CST").toString(), "5");
  n.setValue("TP_REG_ESP_TRB", "C");
  EXPECT_EQ(n.displayText("TP_REG_ESP_TRB"), "Empresa de Pequeno Porte (EPP)");
  n.setValue("CD_TOM", 2);  // the taker's columns come with the client
  EXPECT_EQ(n.displayText("NR_CPF_CLI"), QStringLiteral("11.444.777/0001-61"));
  EXPECT_EQ(n.value("NM_CID_CLI").toString(), QStringLiteral("Curitiba"));
}

TEST_F(DM1Test, GeneratorsAndRpsNumbers) {
  const int a = dm->GeraCodigo();
  const int b = dm->GeraCodigo();
  EXPECT_NE(a, b);
  exec("INSERT INTO NFSE_RPS_SEQUENCIA (CD_EMP, TP_SER, NR_RPS) VALUES (1, '7', 41)");
  EXPECT_EQ(dm->GeraRPS(1, "7"), 42);
  EXPECT_EQ(dm->GeraRPS(1, "7"), 43);
}

// The note and its details reach the database together or not at all, and a refused detail says
// why.
TEST_F(DM1Test, NoteAndDetailsAreSavedInOneTransaction) {
  const int cod = novaNota();
  auto& n = dm->FDQNotaServico();
  n.setValue("CD_TOM", 1);
  auto& it = dm->FDQItens();
  it.append();
  it.setValue("CD_PRD", 4);
  TDM1::SetDinheiro(it, "NR_VLR_UNI", M(120));
  it.post();
  auto& d = dm->FDQDeducoes();
  d.append();  // left without value
  EXPECT_THROW(dm->SalvarNota(), pk::data::DataError);
  EXPECT_EQ(valor("SELECT COUNT(*) FROM NOTAS_FISCAIS_SERVICO WHERE CD_NOT = ?", {cod}).toInt(), 0);
  EXPECT_EQ(valor("SELECT COUNT(*) FROM NOTAS_FISCAIS_SERVICO_ITENS WHERE CD_NOT = ?", {cod}).toInt(), 0);
  // A detail the database refuses (an index already taken) stops the note too.
  d.setValue("NR_VLR_DED", 5.0);
  exec("INSERT INTO NOTAS_FISCAIS_SERVICO_ITENS (CD_EMP, CD_NOT, CD_IDX) VALUES (1, ?, 1)", {cod});
  EXPECT_THROW(dm->SalvarNota(), pk::data::DataError);
  EXPECT_EQ(valor("SELECT COUNT(*) FROM NOTAS_FISCAIS_SERVICO WHERE CD_NOT = ?", {cod}).toInt(), 0);
  exec("DELETE FROM NOTAS_FISCAIS_SERVICO_ITENS WHERE CD_NOT = ?", {cod});
  dm->SalvarNota();
  EXPECT_EQ(valor("SELECT NR_VLR_SRV FROM NOTAS_FISCAIS_SERVICO WHERE CD_NOT = ?", {cod}).toDouble(), 120.0);
  EXPECT_EQ(valor("SELECT COUNT(*) FROM NOTAS_FISCAIS_SERVICO_ITENS WHERE CD_NOT = ?", {cod}).toInt(), 1);
  EXPECT_EQ(valor("SELECT NR_VLR_DED FROM NOTAS_FISCAIS_SERVICO_DEDUCOES WHERE CD_NOT = ?", {cod}).toDouble(), 5.0);
  EXPECT_FALSE(dm->NotaModificada());
  // The taker's display columns were not written (they are not the note's).
  EXPECT_EQ(valor("SELECT CD_TOM FROM NOTAS_FISCAIS_SERVICO WHERE CD_NOT = ?", {cod}).toInt(), 1);
}

}  // namespace taxslip::test
