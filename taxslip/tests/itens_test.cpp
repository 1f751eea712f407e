// The item editor: its checks before saving, the question, and the note's totals after it.
#include <gtest/gtest.h>

#include <QToolButton>

#include "Campos.h"
#include "FrmItens.h"
#include "fixture.h"
#include "pk/qttest.h"
#include "vx/PkDataSet.h"

namespace taxslip::test {

class ItensTest : public JanelaTaxslip {};

TEST_F(ItensTest, ChecksQuestionAndTotals) {
  switches({{"TF_VAR_SRV", "S"}, {"TF_PRO_PAR", "S"}}, QStringLiteral("proAgili"));
  auto w = abrir("M", 0);
  TDM1& dm = *w->DM();
  TFrmItens itens(dm, folder(), QStringLiteral("I"), w.get());
  EXPECT_TRUE(itens.BotaoProduto()->isEnabled());  // a manual note chooses its products
  vx::TPkDataSet* it = dm.Itens();
  it->SetValueOf("CD_PRD", 4);  // copies the service's data
  it->SetValueOf("NR_QTD", 0.0);
  EXPECT_EQ(itens.Verificar(), QStringLiteral("Quantidade inválida."));
  pk::qttest::MessageBoxRecorder caixas(QMessageBox::Yes);
  itens.BtnGravarClick();
  EXPECT_EQ(caixas.lastText(), QStringLiteral("Quantidade inválida."));
  EXPECT_EQ(dm.FDQItens().state(), pk::data::State::Insert);  // still being typed
  it->SetValueOf("NR_QTD", 2.0);
  it->SetValueOf("NR_VLR_UNI", 60.0);
  it->SetValueOf("NR_CPF_PRO_PAR", "52998224725");
  EXPECT_EQ(itens.Verificar(), QStringLiteral("Dados do Profissional Parceiro incompletos."));
  it->SetValueOf("NR_CPF_PRO_PAR", "");
  it->SetValueOf("NR_VLR_DED", -1.0);
  EXPECT_EQ(itens.Verificar(), QStringLiteral("Informe a justificativa da dedução."));
  it->SetValueOf("NR_VLR_DED", 0.0);
  caixas.clear();
  itens.BtnGravarClick();
  EXPECT_EQ(caixas.texts(), QStringList{QStringLiteral("Confirma os dados?")});
  EXPECT_EQ(itens.result(), QDialog::Accepted);
  EXPECT_EQ(dm.FDQItens().recordCount(), 1);
  EXPECT_EQ(TDM1::Dinheiro(dm.FDQNotaServico(), "NR_VLR_SRV"), pk::Money(120));
  EXPECT_EQ(TDM1::Dinheiro(dm.FDQNotaServico(), "NR_VLR_ISS"), pk::Money::fromDouble(2.40));
}

}  // namespace taxslip::test
