// What a note takes from a reply, and what happens to a note marked as sent whose reply was lost:
// the number is the NFS-e of the note's own RPS, and a platform that cannot be asked for the RPS
// leaves the decision to the user instead of stopping every later "Emitir".
#include <gtest/gtest.h>

#include <algorithm>

#include "adaptador.h"
#include "fixture.h"

namespace taxslip::test {
namespace {

class ConfirmacaoTest : public JanelaTaxslip {};

// A reply that lists the NFS-e of another RPS confirms nothing for this note; one that lists this
// note's NFS-e beside another's gives this note its own number and code, wherever it stands.
TEST_F(ConfirmacaoTest, TheNoteTakesTheNfseOfItsOwnRps) {
  auto w = abrir("O", 2);
  const int cod = w->CodNotaServico;
  responder("gerar", Soap(Nfse("7007", "X-7", "7")));
  rodar(*w, [&] { w->BtnEmitirClick(); });
  EXPECT_EQ(nota("TP_SIT_NOT", cod), "R");
  EXPECT_EQ(nota("NR_NOT", cod), "0");
  EXPECT_NE(nota("CD_VER_NOT", cod), "X-7");

  responder("gerar", Soap(Nfse("123", "ABC-99", "1") + Nfse("7007", "X-7", "7")));
  rodar(*w, [&] { w->BtnEmitirClick(); });
  EXPECT_EQ(nota("TP_SIT_NOT", cod), "E") << nota("TX_LST_ERR_AVS", cod).toStdString();
  EXPECT_EQ(nota("NR_NOT", cod), "123");
  EXPECT_EQ(nota("CD_VER_NOT", cod), "ABC-99");
}

// Conam offers no query by RPS (its adapter refuses one before anything is sent): after a reply lost
// with the program, "Emitir" asks the user, and sends the batch again when told to.
class ConamTest : public JanelaTaxslip {
 protected:
  void SetUp() override {
    JanelaTaxslip::SetUp();
    if (HasFatalFailure()) return;
    const QString url = QString::fromStdString(servidor.BaseUrl()) + QStringLiteral("/conam");
    servicosIni(QStringLiteral("[4106902]\r\nNome=Curitiba\r\nUF=PR\r\nProvedor=Conam\r\nProRecepcionar=%1\r\n"
                               "HomRecepcionar=%1\r\n")
                    .arg(url));
    exec("DELETE FROM NFSE_PROVEDORES WHERE TP_PRO = 'proConam'");
    exec("INSERT INTO NFSE_PROVEDORES (TP_PRO, NM_PRO) VALUES ('proConam', 'Conam')");
    switches({{"TF_DES_SRV", "S"}, {"TF_COD_ITM_LST_SRV", "S"}}, QStringLiteral("proConam"));
    parametros("TP_PRO = 'Conam', NM_NFS_WEB_USU = 'oficina', NM_NFS_WEB_SNH = 'segredo', CD_ITM_LST_SRV = '14.01'");
    // Every operation answers with the batch received under protocol P42.
    responder("conam", "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>"
                       "<ws_nfe.PROCESSARPSResponse xmlns=\"NFe\"><Sdt_processarpsout><Messages><Message><Id>EXITO</Id>"
                       "<Description>Lote recebido</Description></Message></Messages><Protocolo>P42</Protocolo>"
                       "</Sdt_processarpsout></ws_nfe.PROCESSARPSResponse></soap:Body></soap:Envelope>");
  }
};

TEST_F(ConamTest, ALostReplyIsLeftToTheUserAndTheNoteGoesWhenTold) {
  auto w = abrir("O", 2);
  const int cod = w->CodNotaServico;
  w->DM()->SalvarNota();
  exec("UPDATE NOTAS_FISCAIS_SERVICO SET DH_ENV_NOT = CURRENT_TIMESTAMP WHERE CD_NOT = ?", {cod});
  w.reset();
  w = abrir("O", 2);
  rodar(*w, [&] { w->BtnEmitirClick(); });  // the question answered "Sim"
  EXPECT_FALSE(mensagens.contains(QStringLiteral("Serviço não implementado para este provedor.")))
      << mensagens.join('\n').toStdString();
  EXPECT_TRUE(mensagens.contains(QStringLiteral("Enviando o RPS 1 novamente, como confirmado.")))
      << mensagens.join('\n').toStdString();
  const auto enviados = pedidos(QStringLiteral("conam"));
  ASSERT_FALSE(enviados.empty());
  EXPECT_NE(enviados[0].body.find("<Sdt_processarpsin>"), std::string::npos) << enviados[0].body;
  EXPECT_EQ(nota("NR_PRT_NOT", cod), "P42") << nota("TX_LST_ERR_AVS", cod).toStdString();
  EXPECT_TRUE(nota("DH_ENV_NOT", cod).isEmpty());
}

// A taker's name stored with a control character (as typed) would make the batch ill-formed: nothing
// leaves, the note is not marked as sent, and the message names the field.
TEST_F(ConamTest, ATakersNameWithAControlCharacterIsRefusedNamingTheField) {
  exec("UPDATE CLIENTES SET NM_CLI = ? WHERE CD_CLI = (SELECT CD_CLI FROM VENDAS WHERE CD_EMP = 1 AND CD_VND = 2)",
       {QStringLiteral("Oficina\x0BSul")});
  auto w = abrir("O", 2);
  const int cod = w->CodNotaServico;
  rodar(*w, [&] { w->BtnEmitirClick(); });
  EXPECT_TRUE(pedidos(QStringLiteral("conam")).empty());
  EXPECT_TRUE(std::any_of(mensagens.begin(), mensagens.end(), [](const QString& m) {
    return m.contains(QStringLiteral("O valor de \"RazSocTom\" contém um caractere de controle"));
  })) << mensagens.join('\n').toStdString();
  EXPECT_NE(nota("TP_SIT_NOT", cod), "E");
  EXPECT_TRUE(nota("DH_ENV_NOT", cod).isEmpty());
}

}  // namespace
}  // namespace taxslip::test
