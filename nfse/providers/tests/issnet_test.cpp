// ISSNet: what its rows cannot say: the 1.00 rate by the municipality's Params, the 2.04 cancellation's
// municipality in production and the invoice-link query.
#include <gtest/gtest.h>

#include "fiscal/datetime.h"
#include "fiscal/xml.h"
#include "nfse/kit/testkit.h"

using namespace nfse;
using namespace adaptadortest;

namespace {

using ISSNetTest = AdaptadorFixture;

TEST_F(ISSNetTest, TheRateAsAFractionUnlessTheMunicipalityAsksOtherwise) {
  for (const auto& [params, aliquota] : {std::pair<std::string, std::string>{"", "0.0500"}, {"NaoDividir100:", "5.0000"}}) {
    Municipio("ISSNet", "1.00", params);
    std::string xml, alertas;
    auto& n = NovaNota().NFSe();
    ASSERT_TRUE(Provedor().GerarXml(n, xml, alertas));
    fiscal::TFiscalXmlDocument d;
    d.LoadFromXml(xml);
    EXPECT_EQ(d.Root().FindDescendantAnyNs("Aliquota").Content(), aliquota) << params;
  }
}

TEST_F(ISSNetTest, TheCancellationNamesTheMunicipalityInProduction) {
  Certificado();
  Municipio("ISSNet", "2.04", {}, {}, true);
  Provedor().ConfigSchemas().Validar = false;
  server.SetDefaultReply(Resposta(Soap11("<ok/>")));
  TInfCancelamento canc;
  canc.NumeroNFSe = "901";
  canc.CodCancelamento = "1";
  nfse.CancelarNFSe(canc);
  const std::string& msg = nfse.WebService().CancelaNFSe.ArquivoEnvio;
  EXPECT_NE(msg.find("<CodigoMunicipio>3550308</CodigoMunicipio>"), std::string::npos) << msg;
}

class ISSNetLinkTest : public AdaptadorFixture {
 protected:
  void SetUp() override {
    AdaptadorFixture::SetUp();
    Certificado();
    Municipio("ISSNet", "2.04");
    Provedor().ConfigSchemas().Validar = false;
    server.SetDefaultReply(Resposta(Soap11("<ok/>")));
  }
  std::string Enviar(const TInfConsultaLinkNFSe& inf) {
    nfse.ConsultarLinkNFSe(inf);
    return nfse.WebService().ConsultaLinkNFSe.ArquivoEnvio;
  }
};

TEST_F(ISSNetLinkTest, OneSelectionTheFirstThatApplies) {
  TInfConsultaLinkNFSe inf;
  inf.NumeroNFSe = "901";
  inf.NumeroRps = 15;
  inf.SerieRps = "A";
  inf.TipoRps = "1";
  inf.Pagina = 1;
  std::string msg = Enviar(inf);
  EXPECT_NE(msg.find("<Pedido><Prestador><CpfCnpj><Cnpj>11222333000181</Cnpj></CpfCnpj>"), std::string::npos) << msg;
  EXPECT_NE(msg.find("<NumeroNfse>901</NumeroNfse><Pagina>1</Pagina>"), std::string::npos) << msg;
  EXPECT_EQ(msg.find("IdentificacaoRps"), std::string::npos) << msg;

  // Only the competence, in the current month: the period ends today.
  inf = {};
  inf.Competencia = fiscal::Now();
  inf.Pagina = 1;
  msg = Enviar(inf);
  const std::string hoje = fiscal::FormatDateTime("yyyy-mm-dd", fiscal::Now());
  EXPECT_NE(msg.find("<PeriodoCompetencia><DataInicial>" + hoje.substr(0, 8) + "01</DataInicial><DataFinal>" + hoje +
                     "</DataFinal></PeriodoCompetencia>"),
            std::string::npos)
      << msg;

  // Nothing to select by, or no page: refused before sending.
  const size_t enviados = Pedidos().size();
  inf = {};
  inf.Pagina = 1;
  nfse.ConsultarLinkNFSe(inf);
  ASSERT_EQ(nfse.WebService().ConsultaLinkNFSe.Erros.Count(), 1);
  EXPECT_EQ(nfse.WebService().ConsultaLinkNFSe.Erros[0].Codigo, "X108");
  inf.NumeroNFSe = "901";
  inf.Pagina = 0;
  nfse.ConsultarLinkNFSe(inf);
  EXPECT_EQ(nfse.WebService().ConsultaLinkNFSe.Erros[0].Codigo, "X132");
  EXPECT_EQ(Pedidos().size(), enviados);
}

TEST_F(ISSNetLinkTest, TheResponseTakesTheFirstLinkThatHasOne) {
  const std::string ns = "http://www.abrasf.org.br/nfse.xsd";
  server.SetDefaultReply(Resposta(Soap11(
      "<ConsultarUrlNfseResponse xmlns=\"http://nfse.abrasf.org.br\"><ConsultarUrlNfseResposta xmlns=\"" + ns +
      "\"><ListaLinks><Links><IdentificacaoNfse><Numero>901</Numero></IdentificacaoNfse></Links><Links>"
      "<IdentificacaoNfse><Numero>902</Numero></IdentificacaoNfse><IdentificacaoRps><Numero>15</Numero><Serie>A</Serie>"
      "</IdentificacaoRps><UrlVisualizacaoNfse>https://nfse.example/902</UrlVisualizacaoNfse></Links></ListaLinks>"
      "</ConsultarUrlNfseResposta></ConsultarUrlNfseResponse>")));
  TInfConsultaLinkNFSe inf;
  inf.NumeroNFSe = "902";
  inf.Pagina = 1;
  nfse.ConsultarLinkNFSe(inf);
  const auto& L = nfse.WebService().ConsultaLinkNFSe;
  ASSERT_EQ(L.Erros.Count(), 0) << L.Erros[0].Descricao;
  EXPECT_TRUE(L.Sucesso);
  ASSERT_EQ(L.Resumos.Count(), 2);
  EXPECT_EQ(L.Link, "https://nfse.example/902");
  EXPECT_EQ(L.NumeroNota, "902");
  EXPECT_EQ(L.NumeroRps, "15");
  EXPECT_EQ(L.SerieRps, "A");
}

}  // namespace
