// Tecnos: what its row cannot say: the Ids of long numbers, the operations the platform does not
// offer, the company name in the batch and RPS queries, and its rule for alerts.
#include <gtest/gtest.h>

#include "fiscal/xml.h"
#include "nfse/adaptador/testkit.h"

using namespace nfse;
using namespace adaptadortest;

namespace {

class TecnosTest : public AdaptadorFixture {
 protected:
  void SetUp() override {
    AdaptadorFixture::SetUp();
    Certificado();
    Municipio("Tecnos", "2.01");
    server.SetDefaultReply(Resposta(Soap11("<ok/>")));
  }
};

TEST_F(TecnosTest, LongNumbersKeepTheirFirstDigitsInTheIds) {
  NovaNota({.NumeroRps = "12345678901234567"});
  nfse.Emitir("12345678901234567", meLoteSincrono, false);
  const std::string& msg = nfse.WebService().Emite.ArquivoEnvio;
  EXPECT_NE(msg.find("112223330001811234567890123456\""), std::string::npos) << msg.substr(0, 300);
  EXPECT_NE(msg.find("Id=\"1112223330001811234567890123456\""), std::string::npos) << msg.substr(0, 800);
}

TEST_F(TecnosTest, AsynchronousBatchAndServicesTakenQueryAreNotSent) {
  NovaNota();
  nfse.Emitir("42", meLoteAssincrono, false);
  const auto& E = nfse.WebService().Emite;
  ASSERT_EQ(E.Erros.Count(), 1);
  EXPECT_EQ(E.Erros[0].Codigo, "X001");
  EXPECT_FALSE(E.Sucesso);
  nfse.ConsultarNFSeServicoTomadoPorNumero("901");
  ASSERT_GE(nfse.WebService().ConsultaNFSe.Erros.Count(), 1);
  EXPECT_EQ(nfse.WebService().ConsultaNFSe.Erros[0].Codigo, "X001");
  EXPECT_TRUE(server.Requests().empty());
}

TEST_F(TecnosTest, CompanyNameInTheQueriesPlainAndEscaped) {
  nfse.Configuracoes().Geral().Emitente.RazSocial = "Ação\tReparos & Cia";
  nfse.ConsultarNFSePorRps("1", "A1", "1");
  const std::string rps = nfse.WebService().ConsultaNFSeporRps.ArquivoEnvio;
  EXPECT_NE(rps.find("</CpfCnpj><RazaoSocial>Acao Reparos &amp; Cia</RazaoSocial><InscricaoMunicipal>"),
            std::string::npos)
      << rps;
  nfse.ConsultarLoteRps("P1", "42");
  const std::string lote = nfse.WebService().ConsultaLoteRps.ArquivoEnvio;
  EXPECT_NE(lote.find("<RazaoSocial>Acao Reparos &amp; Cia</RazaoSocial><InscricaoMunicipal>"), std::string::npos)
      << lote;
}

TEST_F(TecnosTest, A0000IsAnAlertAnyOtherCodeAnErrorAndEmptyTextsIgnored) {
  const std::string doc =
      "<EnviarLoteRpsSincronoResposta xmlns=\"http://www.abrasf.org.br/nfse.xsd\"><ListaMensagemRetorno>"
      "<MensagemRetorno><Codigo>A0000</Codigo><Mensagem>Aviso</Mensagem></MensagemRetorno>"
      "<MensagemRetorno><Codigo></Codigo><Mensagem>Falha</Mensagem></MensagemRetorno>"
      "<MensagemRetorno><Codigo>E9</Codigo><Mensagem></Mensagem></MensagemRetorno>"
      "</ListaMensagemRetorno></EnviarLoteRpsSincronoResposta>";
  server.SetDefaultReply(Resposta(Soap11(
      "<mEnvioLoteRPSSincronoComRetornoListaResponse xmlns=\"http://tempuri.org/\">"
      "<mEnvioLoteRPSSincronoComRetornoListaResult>" + fiscal::XmlEscape(doc) +
      "</mEnvioLoteRPSSincronoComRetornoListaResult></mEnvioLoteRPSSincronoComRetornoListaResponse>")));
  NovaNota();
  nfse.Emitir("42", meLoteSincrono, false);
  const auto& E = nfse.WebService().Emite;
  ASSERT_EQ(E.Alertas.Count(), 1);
  EXPECT_EQ(E.Alertas[0].Descricao, "Aviso");
  // The coded-less failure is an error, the message without text is none; the synchronous reply
  // without its list of NFS-e adds X202.
  ASSERT_EQ(E.Erros.Count(), 2);
  EXPECT_EQ(E.Erros[0].Descricao, "Falha");
  EXPECT_EQ(E.Erros[1].Codigo, "X202");
  EXPECT_FALSE(E.Sucesso);
}

}  // namespace
