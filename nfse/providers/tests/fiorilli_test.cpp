// Fiorilli: the batch number as a plain integer, signing left to the configuration when it decides,
// the line-break code both ways, and the writer's settings.
#include <gtest/gtest.h>

#include "fiscal/text.h"
#include "nfse/kit/testkit.h"

using namespace nfse;
using namespace adaptadortest;

namespace {

class FiorilliTest : public AdaptadorFixture {
 protected:
  void SetUp() override {
    AdaptadorFixture::SetUp();
    Certificado();
    Municipio("Fiorilli", "2.00");
    Provedor().ConfigSchemas().Validar = false;
  }
};

TEST_F(FiorilliTest, BatchNumberGoesAsAPlainIntegerAndAnythingElseIsRefused) {
  server.SetDefaultReply(Resposta(Soap11("<ok/>")));
  NovaNota();
  const auto& E = nfse.WebService().Emite;
  const struct {
    std::string lote, enviado, erro;
  } casos[] = {
      {"00042", "42", ""}, {" 7 ", "7", ""}, {"0", "0", ""}, {"L7", "", "X135"}, {"4.2", "", "X135"}, {"  ", "", "X111"},
  };
  for (const auto& c : casos) {
    server.ClearRequests();
    nfse.Emitir(c.lote, meLoteSincrono, false);
    if (c.erro.empty()) {
      EXPECT_EQ(fiscal::ExtractElement(E.ArquivoEnvio, "NumeroLote"), c.enviado) << c.lote;
      EXPECT_EQ(server.Requests().size(), 1u) << c.lote;
    } else {
      ASSERT_EQ(E.Erros.Count(), 1) << c.lote;
      EXPECT_EQ(E.Erros[0].Codigo, c.erro) << c.lote;
      EXPECT_TRUE(server.Requests().empty()) << c.lote;
    }
  }
  // The unit mode sends no batch number: it is not looked at.
  nfse.Emitir("L7", meUnitario, false);
  EXPECT_EQ(E.Erros.Count() > 0 ? E.Erros[0].Codigo.substr(0, 2) : "", "X2");
}

TEST_F(FiorilliTest, AConfigurationThatFixesTheSigningLeavesTheFlagsCleared) {
  for (TAssinaturas a : {taAssinar, taNaoAssinar, taConfigProvedor}) {
    nfse.Configuracoes().Geral().Assinaturas = a;
    Municipio("Fiorilli", "2.00");
    const auto& f = Provedor().ConfigAssinar();
    const bool esperado = a == taConfigProvedor;
    EXPECT_EQ(f.Rps && f.LoteRps && f.CancelarNFSe && f.RpsGerarNFSe && f.RpsSubstituirNFSe && f.SubstituirNFSe,
              esperado);
    EXPECT_EQ(f.Rps || f.LoteRps || f.CancelarNFSe || f.RpsGerarNFSe || f.RpsSubstituirNFSe || f.SubstituirNFSe,
              esperado);
  }
  EXPECT_TRUE(Provedor().ConfigGeral().Autenticacao.RequerLogin);
  EXPECT_TRUE(Provedor().ConfigGeral().ConsultaPorFaixaPreencherNumNfseFinal);
}

// Line breaks travel as \s\n: the writer puts it for the description's breaks, the clean-up turns the
// reply's line feeds and "&#xd;" into it, and the reader turns it back into line breaks.
TEST_F(FiorilliTest, LineBreakCodeBothWays) {
  const std::string comp = CompNfseV2("901", "1");
  std::string resposta = "<ns2:recepcionarLoteRpsSincronoResponse xmlns:ns2=\"http://ws.issweb.fiorilli.com.br/\">"
                         "<EnviarLoteRpsSincronoResposta xmlns=\"http://www.abrasf.org.br/nfse.xsd\"><ListaNfse>" +
                         comp + "</ListaNfse>" +
                         ListaMensagens({{"A1", "Linha um\nLinha dois&#xD;fim"}}, "ListaMensagemAlertaRetorno") +
                         "</EnviarLoteRpsSincronoResposta></ns2:recepcionarLoteRpsSincronoResponse>";
  fiscal::ReplaceAll(resposta, "<Discriminacao>Conserto</Discriminacao>",
                     "<Discriminacao>Troca de tela\nLimpeza&#xd;Teste &amp; ajuste</Discriminacao>");
  server.SetDefaultReply(Resposta(Soap11(resposta)));
  NovaNota({.Discriminacao = "Conserto;Garantia\r\nde 90 dias"});
  nfse.Emitir("1", meLoteSincrono, false);
  const auto& E = nfse.WebService().Emite;
  ASSERT_EQ(E.Erros.Count(), 0) << E.Erros[0].Descricao;
  EXPECT_TRUE(E.Sucesso);
  EXPECT_NE(E.ArquivoEnvio.find("<Discriminacao>Conserto\\s\\nGarantia\\s\\nde 90 dias</Discriminacao>"),
            std::string::npos);
  EXPECT_EQ(nfse.NotasFiscais()[0].NFSe().Servico.Discriminacao, "Troca de tela\r\nLimpeza\r\nTeste & ajuste");
  // A "&#xD;" that reaches the clean-up as text (escaped in the reply) is removed by the line-break step.
  ASSERT_EQ(E.Alertas.Count(), 1);
  EXPECT_EQ(E.Alertas[0].Descricao, "Linha um\\s\\nLinha doisfim");
}

TEST_F(FiorilliTest, WriterDateOnlyCompetenceAndNoCountryOfTheTaker) {
  std::string xml, alertas;
  auto& n = NovaNota({.MunicipioTomador = "9999999", .CodigoPaisTomador = 1600});
  ASSERT_TRUE(Provedor().GerarXml(n.NFSe(), xml, alertas));
  EXPECT_NE(xml.find("<Competencia>2024-05-13</Competencia>"), std::string::npos);
  EXPECT_EQ(xml.find("<CodigoPais>1600</CodigoPais>"), std::string::npos);
}

}  // namespace
