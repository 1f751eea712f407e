// Saatri: the platform's RPS and declaration Ids, the tax amount and rate always written, and the
// login declared required only by 2.01.
#include <gtest/gtest.h>

#include "fiscal/xml.h"
#include "nfse/kit/testkit.h"

using namespace nfse;
using namespace adaptadortest;

namespace {

using SaatriTest = AdaptadorFixture;

TEST_F(SaatriTest, RpsAndDeclarationIds) {
  Municipio("Saatri", "2.01");
  const struct {
    std::string numero, serie, prestador, idRps, idDeclaracao;
  } casos[] = {
      {"1", "A1", kCnpj, "rps1A11", "Declaracao_11222333000181"},
      {"1.234-5", "B", "123.456.789-09", "rps12345B1", "Declaracao_12345678909"},
  };
  for (const auto& c : casos) {
    auto& n = NovaNota({.NumeroRps = c.numero, .SerieRps = c.serie, .Aliquota = 0, .ValorIss = 0});
    n.NFSe().Prestador.IdentificacaoPrestador.CpfCnpj = c.prestador;
    std::string xml, alertas;
    ASSERT_TRUE(Provedor().GerarXml(n.NFSe(), xml, alertas));
    fiscal::TFiscalXmlDocument d;
    d.LoadFromXml(xml);
    EXPECT_EQ(d.Root().FindDescendantAnyNs("Rps").GetAttribute("Id"), c.idRps) << xml.substr(0, 300);
    EXPECT_EQ(d.Root().FindDescendantAnyNs("InfDeclaracaoPrestacaoServico").GetAttribute("Id"), c.idDeclaracao);
    const auto valores = d.Root().FindDescendantAnyNs("Valores");
    EXPECT_TRUE(valores.FindAnyNs("ValorIss") && valores.FindAnyNs("Aliquota")) << valores.OuterXml();
  }
}

TEST_F(SaatriTest, OnlyTheOlderVersionDeclaresTheLoginRequired) {
  Municipio("Saatri", "2.01");
  EXPECT_TRUE(Provedor().ConfigGeral().Autenticacao.RequerLogin);
  EXPECT_FALSE(Provedor().ConfigGeral().UseCertificateHTTP);
  Municipio("Saatri", "2.03");
  EXPECT_FALSE(Provedor().ConfigGeral().Autenticacao.RequerLogin);
  EXPECT_EQ(Provedor().ConfigWebServices().VersaoDados, "2.03");
}

}  // namespace
