// CTAConsult: the person kind by the digits of the number, the taker left unidentified, whole
// quantities, the header per environment and the cancellation's required data.
#include <gtest/gtest.h>

#include <memory>

#include "fiscal/datetime.h"
#include "fiscal/text.h"
#include "fiscal/xml.h"
#include "nfse/kit/testkit.h"

using namespace nfse;
using namespace adaptadortest;

namespace {

class CTAConsultTest : public AdaptadorFixture {
 protected:
  void SetUp() override {
    AdaptadorFixture::SetUp();
    Municipio("CTAConsult", "1.00");
    ASSERT_TRUE(nfse.Provider());
    server.SetDefaultReply(Resposta(Soap11("<ok/>")));
  }
  // The emission's batch for the invoice, loaded.
  std::unique_ptr<fiscal::TFiscalXmlDocument> Emitir() {
    nfse.Emitir("1", meAutomatico, false);
    auto d = std::make_unique<fiscal::TFiscalXmlDocument>();
    d->LoadFromXml(nfse.WebService().Emite.ArquivoEnvio);
    return d;
  }
  static std::string Texto(const fiscal::TFiscalXmlNode& pai, const char* nome) {
    const auto no = pai.FindAnyNs(nome);
    return no ? no.Content() : "(absent)";
  }
};

TEST_F(CTAConsultTest, ThePersonKindComesFromTheDigits) {
  struct Caso {
    std::string cpfCnpj, tipo, elemento;
  } casos[] = {
      {"12345678909", "1", "cpf"},
      {"123.456.789-09", "1", "cpf"},  // a person's number with its punctuation is still a person's
      {"11222333000181", "2", "cnpj"},
      {"11.222.333/0001-81", "2", "cnpj"},
  };
  for (const auto& c : casos) {
    nfse.NotasFiscais().Clear();
    NovaNota({.CpfCnpjTomador = c.cpfCnpj});
    const auto d = Emitir();
    const auto tomador = d->Root().FindAnyNs("tomador");
    ASSERT_TRUE(tomador) << c.cpfCnpj;
    EXPECT_EQ(Texto(tomador, "tipoPessoa"), c.tipo) << c.cpfCnpj;
    EXPECT_EQ(Texto(tomador, c.elemento.c_str()), c.cpfCnpj);
  }
}

TEST_F(CTAConsultTest, ATakerWithoutNumberIsOnlyMarkedUnidentified) {
  NovaNota({.CpfCnpjTomador = ""});
  const auto d = Emitir();
  const auto tomador = d->Root().FindAnyNs("tomador");
  ASSERT_TRUE(tomador);
  EXPECT_EQ(Texto(tomador, "tomadorIdentificado"), "2");
  for (const char* nome : {"tipoPessoa", "cpf", "cnpj", "razaoSocial", "endereco", "email"})
    EXPECT_EQ(Texto(tomador, nome), "(absent)") << nome;
}

TEST_F(CTAConsultTest, ItemsCarryTheirPositionAndWholeQuantities) {
  auto& nota = NovaNota();
  auto& itens = nota.NFSe().Servico.ItemServico;
  for (double q : {2.0, 2.5}) {
    auto& i = itens.New();
    i.Descricao = "Tela";
    i.Quantidade = q;
    i.ValorUnitario = 10;
    i.ValorTotal = q * 10;
  }
  auto& imposto = nota.NFSe().Servico.Imposto.New();
  imposto.Codigo = 5;
  imposto.Descricao = "PIS";
  imposto.Aliquota = 0.65;
  imposto.Valor = 8.13;
  const auto d = Emitir();
  const auto lista = d->Root().FindDescendantAnyNs("itensServico").FindAllAnyNs("item");
  ASSERT_EQ(lista.size(), 2u);
  EXPECT_EQ(lista[0].GetAttribute("nItem"), "1");
  EXPECT_EQ(lista[1].GetAttribute("nItem"), "2");
  EXPECT_EQ(Texto(lista[0], "tributavel"), "1");
  EXPECT_EQ(Texto(lista[0], "quantidade"), "2");
  EXPECT_EQ(Texto(lista[1], "quantidade"), "0");  // the platform takes whole quantities only
  EXPECT_EQ(Texto(lista[1], "valorTotal"), "25.00");
  const auto imp = d->Root().FindDescendantAnyNs("imposto");
  ASSERT_TRUE(imp);
  EXPECT_EQ(imp.GetAttribute("nItem"), "1");
  EXPECT_EQ(Texto(imp, "codigoImposto"), "5");
  EXPECT_EQ(Texto(imp, "aliquota"), "0.6500");
}

// The platform's schema requires an item: an invoice issued with its totals only carries one.
TEST_F(CTAConsultTest, AnInvoiceWithoutItemsCarriesOneFromItsValues) {
  NovaNota();
  const auto d = Emitir();
  const auto lista = d->Root().FindDescendantAnyNs("itensServico").FindAllAnyNs("item");
  ASSERT_EQ(lista.size(), 1u);
  EXPECT_EQ(Texto(lista[0], "quantidade"), "1");
  EXPECT_EQ(Texto(lista[0], "valorTotal"), "1250.50");
}

// The document's kind comes from its elements, not from its text: an RPS whose description says
// "NOTA" is still an RPS.
TEST_F(CTAConsultTest, AnRpsSayingNotaIsStillAnRps) {
  TNFSe n;
  TNotaFixture{.Discriminacao = "Substitui a NOTA 12"}.Preencher(n);
  std::string xml, alertas;
  ASSERT_TRUE(Provedor().GerarXml(n, xml, alertas));
  TNFSe lida;
  TtpXML tipo = txmlNFSe;
  std::string tratado;
  Provedor().LerXML(xml, lida, tipo, tratado);
  EXPECT_EQ(tipo, txmlRPS);
}

TEST_F(CTAConsultTest, TheHeaderNamesTheEnvironment) {
  Municipio("CTAConsult", "1.00", "", "", true);
  NovaNota();
  Emitir();
  ASSERT_FALSE(Pedidos().empty());
  const std::string corpo = Pedidos().back().Corpo;
  EXPECT_NE(corpo.find("&lt;ambiente&gt;1&lt;/ambiente&gt;"), std::string::npos) << corpo;
  EXPECT_EQ(corpo.find("cabecalhoCancelamentoNfseLote"), std::string::npos);
}

TEST_F(CTAConsultTest, TheCancellationNeedsNumberKeyAndDate) {
  struct Caso {
    std::string numero, chave;
    bool data;
    const char* codigo;
  } casos[] = {
      {"", "K1", true, "X108"},
      {"901", "", true, "X118"},
      {"901", "K1", false, "X122"},
  };
  for (const auto& c : casos) {
    TInfCancelamento canc;
    canc.NumeroNFSe = c.numero;
    canc.ChaveNFSe = c.chave;
    canc.MotCancelamento = "Erro";
    if (c.data) canc.DataEmissaoNFSe = fiscal::EncodeDateTime(2024, 3, 5, 10, 20, 30);
    nfse.CancelarNFSe(canc);
    const auto& R = nfse.WebService().CancelaNFSe;
    ASSERT_EQ(R.Erros.Count(), 1) << c.codigo;
    EXPECT_EQ(R.Erros[0].Codigo, c.codigo);
  }
  EXPECT_TRUE(Pedidos().empty());
  // A key holding markup goes escaped.
  TInfCancelamento canc;
  canc.NumeroNFSe = "901";
  canc.ChaveNFSe = "a<b>&c";
  canc.DataEmissaoNFSe = fiscal::EncodeDateTime(2024, 3, 5, 10, 20, 30);
  nfse.CancelarNFSe(canc);
  EXPECT_NE(nfse.WebService().CancelaNFSe.ArquivoEnvio.find(
                "<dtEmissao>2024-03-05T10:20:30</dtEmissao>"),
            std::string::npos);
  EXPECT_NE(nfse.WebService().CancelaNFSe.ArquivoEnvio.find("<chaveSeguranca>a&lt;b&gt;&amp;c</chaveSeguranca>"),
            std::string::npos);
}

TEST_F(CTAConsultTest, TaxSituationCodes) {
  auto& p = Provedor();
  struct Caso {
    TTributacao valor;
    std::string codigo, descricao;
  } casos[] = {
      {ttIsentaISS, "1", "1 - Isenta de ISS"},
      {ttExigibilidadeSusp, "3", "3 - Exigibilidade Susp.Dec.J/Proc.A"},
      {ttNaoIncidencianoMunic, "5", "5 - Não Incidência no Município"},
      {ttMEI, "9", "9 - Micro Empreendedor Individual(MEI)"},
  };
  for (const auto& c : casos) {
    EXPECT_EQ(p.TributacaoToStr(c.valor), c.codigo);
    EXPECT_EQ(p.TributacaoDescricao(c.valor), c.descricao);
    bool ok = false;
    EXPECT_EQ(p.StrToTributacao(ok, c.codigo), c.valor);
    EXPECT_TRUE(ok) << c.codigo;
  }
  bool ok = true;
  EXPECT_EQ(p.StrToTributacao(ok, "X"), ttIsentaISS);  // a code of no row
  EXPECT_FALSE(ok);
}

}  // namespace
