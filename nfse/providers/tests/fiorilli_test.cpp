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

// Blanks and line breaks around a value are no part of it: the numbers read as the plain ones on the
// emission and the query by RPS (the breaks inside a text still become the code).
TEST_F(FiorilliTest, LineBreaksAroundANumberAreNoPartOfIt) {
  std::string comp = CompNfseV2("901", "1");
  fiscal::ReplaceAll(comp, "<Numero>901</Numero>", "<Numero>\n 901\r\n</Numero>");
  fiscal::ReplaceAll(comp, "<Numero>1</Numero>", "<Numero>&#xd;\n1 </Numero>");
  fiscal::ReplaceAll(comp, "<Discriminacao>Conserto</Discriminacao>", "<Discriminacao>\nTroca\nde tela\n</Discriminacao>");
  const std::string ns = "xmlns=\"http://www.abrasf.org.br/nfse.xsd\"";
  const struct {
    const char* operacao;
    std::string resposta;
  } casos[] = {
      {"recepcionarLoteRpsSincrono", "<EnviarLoteRpsSincronoResposta " + ns + "><ListaNfse>" + comp +
                                         "</ListaNfse></EnviarLoteRpsSincronoResposta>"},
      {"consultarNfsePorRps", "<ConsultarNfseRpsResposta " + ns + ">" + comp + "</ConsultarNfseRpsResposta>"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.operacao);
    server.SetDefaultReply(Resposta(Soap11(std::string("<ns2:") + c.operacao +
                                           "Response xmlns:ns2=\"http://ws.issweb.fiorilli.com.br/\">" + c.resposta +
                                           "</ns2:" + c.operacao + "Response>")));
    nfse.NotasFiscais().Clear();
    NovaNota();
    const TNFSeWebserviceResponse* R;
    if (std::string(c.operacao).rfind("recep", 0) == 0) {
      nfse.Emitir("1", meLoteSincrono, false);
      R = &nfse.WebService().Emite;
    } else {
      nfse.ConsultarNFSePorRps("1", "A1", "1");
      R = &nfse.WebService().ConsultaNFSeporRps;
    }
    ASSERT_EQ(R->Erros.Count(), 0) << R->Erros[0].Codigo << " " << R->Erros[0].Descricao;
    EXPECT_TRUE(R->Sucesso);
    const auto& n = nfse.NotasFiscais()[0].NFSe();
    EXPECT_EQ(n.Numero, "901");
    EXPECT_EQ(n.Servico.Discriminacao, "Troca\r\nde tela");
  }
}

TEST_F(FiorilliTest, WriterDateOnlyCompetenceAndNoCountryOfTheTaker) {
  std::string xml, alertas;
  auto& n = NovaNota({.MunicipioTomador = "9999999", .CodigoPaisTomador = 1600});
  ASSERT_TRUE(Provedor().GerarXml(n.NFSe(), xml, alertas));
  EXPECT_NE(xml.find("<Competencia>2024-05-13</Competencia>"), std::string::npos);
  EXPECT_EQ(xml.find("<CodigoPais>1600</CodigoPais>"), std::string::npos);
}

}  // namespace
