// SH3: line breaks of free texts as "&lt;br&gt", the tax amount and rate always written.
#include <gtest/gtest.h>

#include "fiscal/xml.h"
#include "nfse/kit/testkit.h"

using namespace nfse;
using namespace adaptadortest;

namespace {

using SH3Test = AdaptadorFixture;

TEST_F(SH3Test, LineBreaksAsTheEscapedTagAndTheTaxAlwaysWritten) {
  Municipio("SH3", "2.00");
  std::string xml, alertas;
  auto& n = NovaNota({.Aliquota = 0, .ValorIss = 0, .Discriminacao = "Troca de tela\r\nGarantia & suporte"});
  ASSERT_TRUE(Provedor().GerarXml(n.NFSe(), xml, alertas));
  fiscal::TFiscalXmlDocument d;
  d.LoadFromXml(xml);
  EXPECT_EQ(d.Root().FindDescendantAnyNs("Discriminacao").Content(), "Troca de tela&lt;br&gtGarantia & suporte");
  const auto valores = d.Root().FindDescendantAnyNs("Valores");
  ASSERT_TRUE(valores);
  EXPECT_TRUE(valores.FindAnyNs("ValorIss")) << valores.OuterXml();
  EXPECT_TRUE(valores.FindAnyNs("Aliquota")) << valores.OuterXml();
}

}  // namespace
