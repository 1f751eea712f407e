// Tecnos: what its row cannot say: the Ids of long numbers, the operations the platform does not
// offer, the company name in the batch and RPS queries, the description of one municipality's
// providers, the synchronous reply in the platform's form, and its rule for alerts.
#include <gtest/gtest.h>

#include "fiscal/text.h"
#include "fiscal/xml.h"
#include "nfse/kit/testkit.h"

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
  // The operations without a schema of the platform are refused before sending, the test emission too.
  for (TmodoEnvio modo : {meLoteAssincrono, meTeste}) {
    nfse.Emitir("42", modo, false);
    const auto& E = nfse.WebService().Emite;
    ASSERT_EQ(E.Erros.Count(), 1) << modo;
    EXPECT_EQ(E.Erros[0].Codigo, "X001") << E.Erros[0].Descricao;
    EXPECT_FALSE(E.Sucesso);
  }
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

// The provider of municipality 3304557 has its description put in as given; any other gets the
// configured line break for ";" and the writer's text treatment.
TEST_F(TecnosTest, DescriptionAsGivenForTheProviderOf3304557) {
  const std::string descricao = "Troca de tela;  garantia de 90 dias - ação";
  for (const std::string municipio : {"3304557", "3550308"}) {
    nfse.NotasFiscais().Clear();
    auto& nota = NovaNota({.Discriminacao = descricao});
    nota.NFSe().Prestador.Endereco.CodigoMunicipio = municipio;
    const std::string escrita = Documento(nota)->Root().FindDescendantAnyNs("Discriminacao").Content();
    if (municipio == "3304557")
      EXPECT_EQ(escrita, descricao);
    else
      EXPECT_EQ(escrita, "Troca de tela; garantia de 90 dias - ação");  // the blanks made one
  }
}

// The synchronous reply as the platform gives it: each NFS-e in CompNfse/tcCompNfse (any prefix) with
// its declaration; an NFS-e in another form registers no invoice and is no success.
TEST_F(TecnosTest, EmissionReplyReadInThePlatformsForm) {
  auto embrulhada = [](std::string comp, const std::string& abre, const std::string& fecha) {
    fiscal::ReplaceAll(comp, "<CompNfse>", "<CompNfse>" + abre);
    fiscal::ReplaceAll(comp, "</CompNfse>", fecha + "</CompNfse>");
    return comp;
  };
  const std::string comp = CompNfseV2("901", "1");
  std::string semDeclaracao = embrulhada(comp, "<tcCompNfse>", "</tcCompNfse>");
  fiscal::ReplaceAll(semDeclaracao, "DeclaracaoPrestacaoServico>", "Rps>");
  const struct {
    std::string lista;
    bool registra;
  } casos[] = {
      {embrulhada(comp, "<tcCompNfse>", "</tcCompNfse>"), true},
      {embrulhada(comp, "<ns3:tcCompNfse xmlns:ns3=\"http://www.abrasf.org.br/nfse.xsd\">", "</ns3:tcCompNfse>"), true},
      {comp, false},
      {semDeclaracao, false},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.lista.substr(0, 90));
    const std::string doc = "<EnviarLoteRpsSincronoResposta xmlns=\"http://www.abrasf.org.br/nfse.xsd\"><ListaNfse>" +
                            c.lista + "</ListaNfse></EnviarLoteRpsSincronoResposta>";
    server.SetDefaultReply(Resposta(Soap11(
        "<mEnvioLoteRPSSincronoComRetornoListaResponse xmlns=\"http://tempuri.org/\">"
        "<mEnvioLoteRPSSincronoComRetornoListaResult>" + fiscal::XmlEscape(doc) +
        "</mEnvioLoteRPSSincronoComRetornoListaResult></mEnvioLoteRPSSincronoComRetornoListaResponse>")));
    nfse.NotasFiscais().Clear();
    NovaNota();
    nfse.Emitir("42", meLoteSincrono, false);
    const auto& E = nfse.WebService().Emite;
    EXPECT_EQ(E.Sucesso, c.registra);
    EXPECT_EQ(E.Erros.Count(), c.registra ? 0 : 1);
    ASSERT_EQ(nfse.NotasFiscais().Count(), 1);
    EXPECT_EQ(nfse.NotasFiscais()[0].NFSe().Numero, c.registra ? "901" : "");
    EXPECT_EQ(E.Resumos.Count(), c.registra ? 1 : 0);
  }
}

TEST_F(TecnosTest, A0000IsAnAlertAnyOtherCodeAnError) {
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
  // The coded-less failure is an error, and so is the code without text; they say why the synchronous
  // reply has no list of NFS-e (no X202 beside them).
  ASSERT_EQ(E.Erros.Count(), 2);
  EXPECT_EQ(E.Erros[0].Descricao, "Falha");
  EXPECT_EQ(E.Erros[1].Codigo, "E9");
  EXPECT_FALSE(E.Sucesso);
}

}  // namespace
