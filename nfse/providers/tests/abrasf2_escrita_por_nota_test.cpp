// Writer rules decided per invoice: GestaoISS always writes the rate for an issuer in the Simples
// Nacional; SisPMJP writes the ISS amount only for an issuer outside it under a micro-enterprise regime.
#include <gtest/gtest.h>

#include "fiscal/xml.h"
#include "nfse/kit/testkit.h"

using namespace nfse;
using namespace adaptadortest;

namespace {

using EscritaPorNotaTest = AdaptadorFixture;

TEST_F(EscritaPorNotaTest, ElementsWrittenByTheIssuersRegime) {
  struct Caso {
    const char* plataforma;
    const char* versao;
    TnfseSimNao simples;
    TnfseRegimeEspecialTributacao regime;
    const char* elemento;
    bool escrito;
  };
  const Caso casos[] = {
      {"GestaoISS", "2.02", snSim, retMicroempresaMunicipal, "Aliquota", true},
      {"SisPMJP", "2.02", snNao, retMicroempresarioEmpresaPP, "ValorIss", true},
      {"SisPMJP", "2.02", snNao, retEstimativa, "ValorIss", false},
      {"SisPMJP", "2.02", snSim, retMicroempresaMunicipal, "ValorIss", false},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(std::string(c.plataforma) + " " + c.elemento);
    Municipio(c.plataforma, c.versao);
    nfse.NotasFiscais().Clear();
    // A zero rate and amount: only an element always written shows up.
    auto& n = NovaNota({.OptanteSimplesNacional = c.simples, .Aliquota = c.escrito ? 0.0 : 5.0, .ValorIss = c.escrito ? 0 : 62.53});
    n.NFSe().RegimeEspecialTributacao = c.regime;
    std::string xml, alertas;
    ASSERT_TRUE(Provedor().GerarXml(n.NFSe(), xml, alertas));
    fiscal::TFiscalXmlDocument d;
    d.LoadFromXml(xml);
    const auto valores = d.Root().FindDescendantAnyNs("Valores");
    ASSERT_TRUE(valores);
    EXPECT_EQ(static_cast<bool>(valores.FindAnyNs(c.elemento)), c.escrito) << valores.OuterXml();
  }
}

}  // namespace
