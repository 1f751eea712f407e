// fintelISS 2.02: one Servico per service item in ListaServicos, the invoice's totals closing the
// declaration, the Id on Rps as "rps" + number + series as they stand.
#include <gtest/gtest.h>

#include "nfse/kit/testkit.h"

using namespace nfse;
using namespace adaptadortest;

namespace {

class FintelISS202 : public AdaptadorFixture {};

TEST_F(FintelISS202, EachServiceItemIsOneServicoOfTheList) {
  Municipio("fintelISS", "2.02", "", "ProXMLNameSpace=http://fintel.example/nfse.xsd\r\n");
  server.SetDefaultReply(Resposta(Soap11("<ok/>")));
  auto& nota = NovaNota({.NumeroRps = "007", .SerieRps = "B"});
  TNFSe& n = nota.NFSe();
  // The one municipality whose texts the platform once took raw is escaped like every other.
  n.Prestador.Endereco.CodigoMunicipio = "3304557";
  for (int i = 1; i <= 3; ++i) {
    auto& item = n.Servico.ItemServico.New();
    item.Descricao = "Item " + std::to_string(i) + " & <peça>";
    item.ValorTotal = 100.0 * i;
    item.ValorISS = 5.0 * i;
    item.Aliquota = 5;
    item.BaseCalculo = 100.0 * i;
  }
  nfse.Emitir("42", meAutomatico, false);
  const std::string& msg = nfse.WebService().Emite.ArquivoEnvio;
  fiscal::TFiscalXmlDocument d;
  ASSERT_NO_THROW(d.LoadFromXml(msg)) << msg;
  auto inf = d.Root().FindDescendantAnyNs("InfDeclaracaoPrestacaoServico");
  ASSERT_TRUE(inf);
  EXPECT_FALSE(inf.HasAttribute("Id"));
  EXPECT_EQ(inf.FindAnyNs("Rps").GetAttribute("Id"), "rps007B");
  EXPECT_FALSE(inf.FindAnyNs("Servico"));
  EXPECT_EQ(inf.Childs().back().LocalName(), "ValoresServico");
  const auto servicos = inf.FindAnyNs("ListaServicos").Childs();
  ASSERT_EQ(servicos.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const auto& s = servicos[i];
    EXPECT_EQ(s.LocalName(), "Servico");
    EXPECT_EQ(s.FindAnyNs("Valores").FindAnyNs("ValorServicos").Content(), std::to_string(100 * (i + 1)) + ".00");
    EXPECT_EQ(s.FindAnyNs("Discriminacao").Content(), "Item " + std::to_string(i + 1) + " & <peça>");
    // The service's own data repeats in every Servico.
    EXPECT_EQ(s.FindAnyNs("ItemListaServico").Content(), "14.01");
  }
}

}  // namespace
