// ISSPortoVelho's special tax regime: the platform's own codes written, read and described; a regime
// without a code leaves the element out (an empty element is refused).
#include <gtest/gtest.h>

#include "fiscal/xml.h"
#include "nfse/kit/testkit.h"

using namespace nfse;
using namespace adaptadortest;

namespace {

using ISSPortoVelhoTest = AdaptadorFixture;

TEST_F(ISSPortoVelhoTest, RegimeWrittenWithThePlatformsCodeOrLeftOut) {
  const std::pair<TnfseRegimeEspecialTributacao, const char*> casos[] = {
      {retMicroempresarioIndividual, "7"}, {retMicroempresarioEmpresaPP, "6"}, {retMovimentoMensal, "1"},
      {retISSQNSociedade, "9"},           {retNenhum, nullptr},               {retSimplesNacional, nullptr},
      {retMicroempresaMunicipal, nullptr},
  };
  Municipio("ISSPortoVelho", "2.00");
  for (const auto& [regime, codigo] : casos) {
    SCOPED_TRACE(regime);
    nfse.NotasFiscais().Clear();
    auto& n = NovaNota();
    n.NFSe().RegimeEspecialTributacao = regime;
    std::string xml, alertas;
    ASSERT_TRUE(Provedor().GerarXml(n.NFSe(), xml, alertas));
    fiscal::TFiscalXmlDocument d;
    d.LoadFromXml(xml);
    const auto no = d.Root().FindDescendantAnyNs("RegimeEspecialTributacao");
    if (codigo) {
      ASSERT_TRUE(no) << xml;
      EXPECT_EQ(no.Content(), codigo);
    } else {
      EXPECT_FALSE(no) << xml;
    }
  }
}

TEST_F(ISSPortoVelhoTest, RegimeReadAndDescribedByThePlatformsTable) {
  Municipio("ISSPortoVelho", "2.00");
  auto& p = Provedor();
  bool ok = false;
  EXPECT_EQ(p.StrToRegimeEspecialTributacao(ok, "7"), retMicroempresarioIndividual);
  EXPECT_TRUE(ok);
  EXPECT_EQ(p.StrToRegimeEspecialTributacao(ok, "5"), retNenhum);
  EXPECT_FALSE(ok);
  EXPECT_EQ(p.StrToRegimeEspecialTributacao(ok, ""), retNenhum);
  EXPECT_TRUE(ok);
  EXPECT_EQ(p.RegimeEspecialTributacaoDescricao(retISSQNSociedade), "9 - ISSQN de Sociedade de Profissionais PJ");
  EXPECT_EQ(p.RegimeEspecialTributacaoDescricao(retMicroempresarioIndividual), "7 - Microempresário Individual (MEI)");
  EXPECT_EQ(p.RegimeEspecialTributacaoDescricao(retLucroReal), "");
}

}  // namespace
