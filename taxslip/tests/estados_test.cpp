// The main window's start and its states: what the note's status and the provider's switches make
// usable, the keys, the checks of the commands and the failed starts.
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include "Campos.h"
#include "fixture.h"
#include "pk/qttest.h"
#include "vx/PkDataSet.h"

namespace taxslip::test {

class EstadosTest : public JanelaTaxslip {
 protected:
  // A stored note of the demo order in the given status.
  int notaGravada(const char* status) {
    auto w = abrir("O", 2);
    const int cod = w->CodNotaServico;
    w->DM()->SalvarNota();
    exec("UPDATE NOTAS_FISCAIS_SERVICO SET TP_SIT_NOT = ?, NR_NOT = 55 WHERE CD_NOT = ?", {status, cod});
    return cod;
  }
  std::map<std::string, bool> botoes(TFrmPrincipal& w) {
    std::map<std::string, bool> m;
    for (const char* b : {"Gravar", "Emitir", "Imprimir", "Cancelar", "Substituir", "Fechar"})
      m[b] = w.Botao(QLatin1String(b))->isEnabled();
    return m;
  }
  bool visivel(TFrmPrincipal& w, const char* pagina) {
    return w.Paginas()->isTabVisible(w.Pagina(QString::fromUtf8(pagina)));
  }
};

TEST_F(EstadosTest, ButtonsAndReadOnlyStateFollowTheStatus) {
  using B = std::map<std::string, bool>;
  struct Caso {
    const char* status;
    bool somenteLeitura;
    B esperado;
  } casos[] = {
      {"A", false, {{"Gravar", 1}, {"Emitir", 1}, {"Imprimir", 0}, {"Cancelar", 0}, {"Substituir", 1}, {"Fechar", 1}}},
      {"R", false, {{"Gravar", 1}, {"Emitir", 1}, {"Imprimir", 0}, {"Cancelar", 0}, {"Substituir", 1}, {"Fechar", 1}}},
      {"E", true, {{"Gravar", 0}, {"Emitir", 0}, {"Imprimir", 1}, {"Cancelar", 1}, {"Substituir", 0}, {"Fechar", 1}}},
      {"C", true, {{"Gravar", 0}, {"Emitir", 0}, {"Imprimir", 0}, {"Cancelar", 0}, {"Substituir", 0}, {"Fechar", 1}}},
      {"S", false, {{"Gravar", 0}, {"Emitir", 0}, {"Imprimir", 0}, {"Cancelar", 0}, {"Substituir", 0}, {"Fechar", 1}}}};
  const int cod = notaGravada("A");
  for (const auto& c : casos) {
    exec("UPDATE NOTAS_FISCAIS_SERVICO SET TP_SIT_NOT = ? WHERE CD_NOT = ?", {c.status, cod});
    auto w = abrir("O", 2);
    SCOPED_TRACE(c.status);
    EXPECT_EQ(w->CodNotaServico, cod);  // the origin's note is opened, not created again
    EXPECT_EQ(w->ReadOnly, c.somenteLeitura);
    EXPECT_EQ(botoes(*w), c.esperado);
    EXPECT_EQ(visivel(*w, "Substituição"), c.esperado.at("Substituir"));
    EXPECT_EQ(w->Campo("NR_RPS")->SomenteLeitura(), c.somenteLeitura);
    EXPECT_EQ(w->Campo("TX_MOT_CAN")->SomenteLeitura(), std::string(c.status) == "C");
    EXPECT_TRUE(w->BotaoPequeno("BtnAbrirLinkImpressao")->isEnabled());
  }
}

TEST_F(EstadosTest, SwitchesShowPagesAndLockOriginValues) {
  auto w = abrir("O", 2);
  EXPECT_FALSE(visivel(*w, "Itens"));
  EXPECT_FALSE(visivel(*w, "Carga Tributária"));
  EXPECT_TRUE(w->Paginas()->isTabEnabled(w->Pagina(QStringLiteral("Totais"))));
  EXPECT_FALSE(w->Campo("DT_VNC")->Widget()->isEnabled());   // TF_DAT_VNC off
  EXPECT_TRUE(w->Campo("DS_SRV")->Widget()->isEnabled());    // TF_DES_SRV on
  // The values of a service order stay as they came.
  EXPECT_FALSE(w->Campo("CD_TOM")->Widget()->isEnabled());
  EXPECT_FALSE(w->Campo("NR_VLR_SRV")->Widget()->isEnabled());
  EXPECT_FALSE(w->BotaoPequeno("BtnCliente")->isEnabled());
  EXPECT_EQ(w->RotuloOrigem()->text(), QStringLiteral("Ordem Serviço:"));
  EXPECT_EQ(w->EdtOrigem()->text(), "2");

  switches({{"TF_VAR_SRV", "S"}, {"TF_CRG_TRB_MUN", "S"}, {"TF_DAT_VNC", "S"}, {"TF_SUB", "N"}},
           QStringLiteral("proAgili"));
  auto manual = abrir(" M ", 0);
  EXPECT_EQ(manual->TipoOrigem, "M");
  EXPECT_EQ(manual->RotuloOrigem()->text(), QStringLiteral("Manual:"));
  EXPECT_TRUE(visivel(*manual, "Itens"));
  EXPECT_TRUE(visivel(*manual, "Carga Tributária"));
  EXPECT_FALSE(visivel(*manual, "Substituição"));
  EXPECT_FALSE(manual->Paginas()->isTabEnabled(manual->Pagina(QStringLiteral("Totais"))));
  EXPECT_TRUE(manual->Campo("DT_VNC")->Widget()->isEnabled());
  EXPECT_TRUE(manual->Campo("CD_TOM")->Widget()->isEnabled());  // a manual note chooses its taker
  EXPECT_TRUE(manual->BotaoPequeno("BtnCliente")->isEnabled());
  // Saving a manual note without taker, or an itemised one without items, is refused.
  EXPECT_EQ(pk::qttest::errorOf([&] { manual->BtnGravarClick(); }), QStringLiteral("Tomador não informado."));
  manual->DM()->Nota()->SetValueOf("CD_TOM", 3);
  EXPECT_EQ(pk::qttest::errorOf([&] { manual->BtnEmitirClick(); }),
            QStringLiteral("Informe pelo menos um serviço antes de prosseguir."));
  auto lower = abrir("o", 2);
  EXPECT_EQ(lower->RotuloOrigem()->text(), QStringLiteral("Manual:"));
}

// F12 runs only an enabled "Gravar"; Esc leaves the window and never asks the platform to cancel.
TEST_F(EstadosTest, KeysDoNotRunDisabledOrFiscalCommands) {
  notaGravada("E");
  auto w = abrir("O", 2);
  ASSERT_TRUE(w->Botao("Cancelar")->isEnabled());
  pk::qttest::MessageBoxRecorder caixas(QMessageBox::Yes);
  QTest::keyClick(w->Campo("NR_RPS")->Widget(), Qt::Key_F12);
  EXPECT_TRUE(caixas.isEmpty());
  QTest::keyClick(w->Campo("NR_RPS")->Widget(), Qt::Key_Escape);
  EXPECT_TRUE(pedidos("cancelar").empty());
  EXPECT_TRUE(caixas.isEmpty());
  EXPECT_FALSE(w->isVisible());  // closed: nothing was changed
}

TEST_F(EstadosTest, CommandChecksAndLinks) {
  switches({{"TF_CAN_MOT", "S"}, {"TF_CAN_COD_CAN", "N"}}, QStringLiteral("proAgili"));
  notaGravada("E");
  auto w = abrir("O", 2);
  EXPECT_EQ(pk::qttest::errorOf([&] { w->BtnCancelarClick(); }), QStringLiteral("Informe o motivo do cancelamento."));
  {
    pk::qttest::MessageBoxRecorder caixas(QMessageBox::No);
    w->DM()->Nota()->SetValueOf("TX_MOT_CAN", QStringLiteral("Duplicada"));
    w->BtnCancelarClick();
    EXPECT_EQ(caixas.lastText(), QStringLiteral("Confirma o cancelamento da nota \"55\"?"));
  }
  EXPECT_EQ(pk::qttest::errorOf([&] { w->BtnAbrirLinkImpressaoClick(); }), QStringLiteral("Link de Impressão não disponível."));
  w->DM()->Nota()->SetValueOf("TX_LNK_NOT", QStringLiteral("javascript:alert(1)"));
  EXPECT_EQ(pk::qttest::errorOf([&] { w->BtnAbrirLinkImpressaoClick(); }),
            QStringLiteral("Link de Impressão inválido: javascript:alert(1)"));
  w->DM()->Nota()->SetValueOf("TX_LNK_NOT", QStringLiteral(" https://nfse.example/n?1 "));
  EXPECT_EQ(pk::qttest::errorOf([&] { w->BtnAbrirLinkImpressaoClick(); }), QStringLiteral("(no error)"));
  // The key of the note to cancel.
  w->DM()->Nota()->SetValueOf("TP_SER", "1");
  w->BtnGerarChaveCanClick();
  const QString chave = w->DM()->FDQNotaServico().value("CD_CHV_CAN").toString();
  EXPECT_TRUE(chave.startsWith(QStringLiteral("41") + QDate::currentDate().toString("yyMM") + "11222333000181" "56" "001"
                                                                                          "000000055"))
      << chave.toStdString();

  // Substitution of an open note needs the note it replaces.
  auto nova = abrir("M", 9);
  EXPECT_EQ(pk::qttest::errorOf([&] { nova->BtnSubstituirClick(); }), QStringLiteral("Nota a ser substituida não informada."));
  nova->DM()->Nota()->SetValueOf("CD_NOT_SUB", 1);
  nova->DM()->Nota()->SetValueOf("NR_NOT_SUB", 45);
  nova->DM()->Nota()->SetValueOf("CD_CAN", "1");
  nova->DM()->Nota()->SetValueOf("TX_MOT_CAN", QStringLiteral("Valor errado"));
  pk::qttest::MessageBoxRecorder caixas(QMessageBox::No);
  nova->BtnSubstituirClick();
  EXPECT_EQ(caixas.lastText(), QStringLiteral("Confirma a substituição da nota \"45\" por \"0\"?"));
}

TEST_F(EstadosTest, FailedStartsNameTheReason) {
  auto falha = [this](const QStringList& args) {
    TOpcoesPrograma op;
    op.pastaPrograma = folder();
    op.criarDM = [this] { return novoDM(); };
    TFrmPrincipal w(QStringList{"taxslip", "-TXS734"} + args, op);
    return pk::qttest::errorOf([&] { w.FormCreate(); });
  };
  EXPECT_EQ(falha({"O", "12a", "2"}), QStringLiteral("'12a' is not a valid integer value"));
  EXPECT_EQ(falha({"O", "1"}), QStringLiteral("'' is not a valid integer value"));
  EXPECT_EQ(falha({"O", "2", "2"}),
            QStringLiteral("Não há parâmetros da NFSe configurados para emissão. Entre em contato com o suporte."));
  parametros("TP_PRO = 'Inexistente'");
  EXPECT_EQ(falha({"O", "1", "2"}), QStringLiteral("Provedor não selecionado ou não configurado. Entre em contato com o suporte."));
  parametros("TP_PRO = 'Agili'");
  EXPECT_EQ(falha({"O", "1", "77"}), QStringLiteral("Não é possível lançar a nota fiscal de serviço, não encontrada a ordem "
                                                    "de serviço código \"77\". Entre em contato com o suporte."));
  EXPECT_EQ(valor("SELECT COUNT(*) FROM NOTAS_FISCAIS_SERVICO").toInt(), 0);
}

TEST_F(EstadosTest, ClosingAnUnsavedNoteAsks) {
  auto w = abrir("O", 2);
  pk::qttest::MessageBoxRecorder caixas(QMessageBox::No);
  w->close();
  EXPECT_EQ(caixas.lastText(), QStringLiteral("Você tem certeza que deseja Fechar?"));
  EXPECT_TRUE(w->isVisible());
  caixas.setAnswer(QMessageBox::Yes);
  w->close();
  EXPECT_FALSE(w->isVisible());
  EXPECT_EQ(valor("SELECT COUNT(*) FROM NOTAS_FISCAIS_SERVICO").toInt(), 0);
  // "Gravar" stores the note and leaves without asking again.
  auto g = abrir("O", 2);
  caixas.clear();
  g->BtnGravarClick();
  EXPECT_EQ(caixas.texts(), QStringList{QStringLiteral("Confirma os dados?")});
  EXPECT_FALSE(g->isVisible());
  EXPECT_EQ(valor("SELECT COUNT(*) FROM NOTAS_FISCAIS_SERVICO").toInt(), 1);
}

}  // namespace taxslip::test
