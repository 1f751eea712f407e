// SimplISS: the 1.00 service items and login block, the 2.03 regime codes and complementary information.
#include <gtest/gtest.h>

#include <filesystem>

#include "fiscal/xml.h"
#include "nfse/kit/testkit.h"

using namespace nfse;
using namespace adaptadortest;

namespace {

class SimplISSTest : public AdaptadorFixture {
 protected:
  // Version 1.00 with the platform's shipped schema, where the adapter looks for it.
  void Municipio100() {
    SchemasDoProjeto("SimplISS", "SimplISS");
    Municipio("SimplISS", "1.00");
    ASSERT_TRUE(Provedor().ConfigSchemas().Validar);
    server.SetDefaultReply(Resposta(Soap11("<ok/>")));
  }
};

// Three service items become three ItensServico after CodigoMunicipio, the message passes the
// platform's schema before it is re-rooted, and the login goes escaped (user and password alike).
TEST_F(SimplISSTest, ServiceItemsValidateAndTheLoginGoesEscaped) {
  Municipio100();
  auto& n = NovaNota().NFSe();
  for (int i = 1; i <= 3; ++i) {
    auto& item = n.Servico.ItemServico.New();
    item.Descricao = "Peça " + std::to_string(i);
    item.Quantidade = i;
    item.ValorUnitario = 10.5 * i;
  }
  nfse.Emitir("42", meAutomatico, false);
  const auto& E = nfse.WebService().Emite;
  for (const auto& e : E.Erros) EXPECT_EQ(e.Codigo.rfind("X8", 0), std::string::npos) << e.Codigo << " " << e.Descricao;
  ASSERT_EQ(Pedidos().size(), 1u);
  const std::string corpo = Pedidos()[0].CorpoSoap;
  fiscal::TFiscalXmlDocument d;
  d.LoadFromXml(E.ArquivoEnvio);
  const auto servico = d.Root().FindDescendantAnyNs("Servico");
  ASSERT_TRUE(servico);
  std::vector<std::string> filhos;
  for (const auto& f : servico.Childs()) filhos.push_back(f.LocalName());
  ASSERT_GE(filhos.size(), 4u);
  EXPECT_EQ(filhos[filhos.size() - 4], "CodigoMunicipio");
  for (size_t i = filhos.size() - 3; i < filhos.size(); ++i) EXPECT_EQ(filhos[i], "ItensServico");
  EXPECT_NE(corpo.find("<sis1:P1>usu&amp;rio</sis1:P1><sis1:P2>s&lt;nh&gt;&amp;&quot;1</sis1:P2>"), std::string::npos)
      << corpo;
}

// The schema requires ItensServico: an invoice issued with its totals only (no items) carries one
// item made of its description and value, and goes out.
TEST_F(SimplISSTest, AnInvoiceWithoutItemsCarriesOneFromItsValues) {
  Municipio100();
  NovaNota();
  nfse.Emitir("42", meAutomatico, false);
  const auto& E = nfse.WebService().Emite;
  for (const auto& e : E.Erros) EXPECT_EQ(e.Codigo.rfind("X8", 0), std::string::npos) << e.Codigo << " " << e.Descricao;
  ASSERT_EQ(Pedidos().size(), 1u);
  fiscal::TFiscalXmlDocument d;
  d.LoadFromXml(E.ArquivoEnvio);
  const auto itens = d.Root().FindDescendantAnyNs("Servico").FindAllAnyNs("ItensServico");
  ASSERT_EQ(itens.size(), 1u);
  EXPECT_EQ(itens[0].FindAnyNs("Descricao").Content(), "Conserto de notebook & troca de tela;Garantia <90 dias>");
  EXPECT_EQ(itens[0].FindAnyNs("Quantidade").Content(), "1.00");
  EXPECT_EQ(itens[0].FindAnyNs("ValorUnitario").Content(), "1250.50");
}

TEST_F(SimplISSTest, ThePlatformsRegimeCodes) {
  Municipio("SimplISS", "2.03");
  auto& p = Provedor();
  bool ok = false;
  EXPECT_EQ(p.StrToRegimeEspecialTributacao(ok, "7"), retTribFaturamentoVariavel);
  EXPECT_EQ(p.StrToRegimeEspecialTributacao(ok, "99"), retNenhum);
  EXPECT_EQ(p.RegimeEspecialTributacaoToStr(retExigibSuspensaAdm), "12");
  EXPECT_EQ(p.RegimeEspecialTributacaoToStr(retLucroReal), "");
  EXPECT_EQ(p.RegimeEspecialTributacaoDescricao(retFixo), "8 - Fixo");
  EXPECT_EQ(p.RegimeEspecialTributacaoDescricao(retLucroReal), "");
}

// Servico/OutrasInformacoes read back: the escaped line-break tag and the line-break text become CR LF.
TEST_F(SimplISSTest, ComplementaryInformationReadWithItsLineBreaks) {
  Municipio("SimplISS", "2.03");
  std::string xml, alertas;
  auto& n = NovaNota().NFSe();
  ASSERT_TRUE(Provedor().GerarXml(n, xml, alertas));
  const std::string fim = "</Servico>";
  const size_t pos = xml.find(fim);
  ASSERT_NE(pos, std::string::npos);
  xml.insert(pos, "<OutrasInformacoes>um&amp;lt;br&amp;gt;dois;tres</OutrasInformacoes>");
  TNFSe lida;
  TtpXML tipo;
  std::string tratado;
  ASSERT_TRUE(Provedor().LerXML(xml, lida, tipo, tratado));
  EXPECT_EQ(lida.OutrasInformacoes, "um\r\ndois\r\ntres");
}

}  // namespace
