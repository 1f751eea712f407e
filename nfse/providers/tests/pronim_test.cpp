// Pronim: the writers' amounts and optional groups, and the layout namespace taken out after
// validation and signing.
#include <gtest/gtest.h>

#include "fiscal/text.h"
#include "nfse/kit/testkit.h"

using namespace nfse;
using namespace adaptadortest;

namespace {

class PronimTest : public AdaptadorFixture {
 protected:
  void SetUp() override {
    AdaptadorFixture::SetUp();
    Certificado();
  }
  void Versao(const std::string& versao, const std::string& params = {}) {
    Municipio("Pronim", versao, params);
    Provedor().ConfigSchemas().Validar = false;
  }
  std::string Rps(TNotaFiscal& n) {
    std::string xml, alertas;
    EXPECT_TRUE(Provedor().GerarXml(n.NFSe(), xml, alertas));
    return xml;
  }
};

TEST_F(PronimTest, WholeAmountsWithoutDecimalsUnlessTheMunicipalityAsks) {
  for (const auto& [params, esperado] : {std::pair<std::string, std::string>{"", "<ValorServicos>150</ValorServicos>"},
                                         {"NaoSuprimirDecimais=1", "<ValorServicos>150.00</ValorServicos>"}}) {
    Versao("2.02", params);
    nfse.NotasFiscais().Clear();
    auto& n = NovaNota({.ValorServicos = 150});
    const std::string xml = Rps(n);
    EXPECT_NE(xml.find(esperado), std::string::npos) << params << "\n" << xml;
  }
}

TEST_F(PronimTest, OptionalGroupsOfVersion2) {
  Versao("2.03");
  // Not withheld, domestic taker, not an optant: no ResponsavelRetencao, CodigoPais or zero rate.
  std::string xml = Rps(NovaNota({.Aliquota = 0}));
  EXPECT_EQ(xml.find("<ResponsavelRetencao>"), std::string::npos);
  EXPECT_EQ(xml.find("<CodigoPais>"), std::string::npos);
  EXPECT_EQ(xml.find("<Aliquota>"), std::string::npos);
  // Withheld ISS, a foreign taker and a Simples Nacional optant.
  xml = Rps(NovaNota({.NumeroRps = "2",
                      .OptanteSimplesNacional = snSim,
                      .IssRetido = stRetencao,
                      .Aliquota = 0,
                      .MunicipioTomador = "9999999",
                      .CodigoPaisTomador = 1600}));
  EXPECT_NE(xml.find("<ResponsavelRetencao>"), std::string::npos);
  EXPECT_NE(xml.find("<CodigoPais>1600</CodigoPais>"), std::string::npos);
  EXPECT_NE(xml.find("<Aliquota>"), std::string::npos);
}

TEST_F(PronimTest, Version1WritesEveryValueEvenZero) {
  Versao("1.00");
  const std::string xml = Rps(NovaNota());
  for (const char* tag : {"ValorPis", "ValorCofins", "ValorInss", "ValorIr", "ValorCsll", "OutrasRetencoes"})
    EXPECT_NE(xml.find(std::string("<") + tag + ">0.00</" + tag + ">"), std::string::npos) << tag;
}

// The default namespace declaration goes after validation, also when validation fails (the message
// is then not sent); other declarations stay.
TEST_F(PronimTest, LayoutNamespaceRemovedAfterValidation) {
  Versao("2.02");
  Provedor().ConfigSchemas().Validar = true;  // no schema in the folder: validation fails
  NovaNota();
  nfse.Emitir("42", meAutomatico, false);
  const auto& E = nfse.WebService().Emite;
  ASSERT_EQ(E.Erros.Count(), 1);
  EXPECT_EQ(E.Erros[0].Codigo, "X800");
  EXPECT_EQ(E.ArquivoEnvio.find("xmlns=\"http://www.abrasf.org.br/nfse.xsd\""), std::string::npos);
  EXPECT_NE(E.ArquivoEnvio.find("xmlns=\"http://www.w3.org/2000/09/xmldsig#\""), std::string::npos);
  EXPECT_TRUE(server.Requests().empty());
}

}  // namespace
