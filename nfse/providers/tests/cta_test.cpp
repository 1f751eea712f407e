// CTA: the five service groups (an invoice with more items is refused, fractional quantities are
// written), the security key of each request, the environment, the taxation codes, the plain-text
// reply and the cancellation with its reply.
#include <gtest/gtest.h>

#include <memory>

#include "fiscal/codec.h"
#include "fiscal/datetime.h"
#include "fiscal/xml.h"
#include "nfse/adaptador/testkit.h"
#include "nfse/notas_fiscais.h"
#include "pk/codepage.h"

using namespace nfse;
using namespace adaptadortest;

namespace {

class CTATest : public AdaptadorFixture {
 protected:
  void SetUp() override {
    AdaptadorFixture::SetUp();
    Servir(false);
    server.SetDefaultReply(Resposta("<R><Informacoes><Rps><NumeroRPS>1</NumeroRPS></Rps></Informacoes></R>"));
  }
  void TearDown() override {
    fiscal::SetClock(nullptr);
    AdaptadorFixture::TearDown();
  }
  void Servir(bool producao) {
    Municipio("CTA", "2.00", "", "", producao);
    ASSERT_TRUE(nfse.Provider());
  }
  static void Itens(TNotaFiscal& nota, std::initializer_list<double> quantidades) {
    for (double q : quantidades) {
      auto& i = nota.NFSe().Servico.ItemServico.New();
      i.Descricao = "Peça";
      i.Quantidade = q;
      i.ValorUnitario = 10;
    }
  }
  // The emission's batch, loaded.
  std::unique_ptr<fiscal::TFiscalXmlDocument> Emitir() {
    nfse.Emitir("42", meAutomatico, false);
    auto d = std::make_unique<fiscal::TFiscalXmlDocument>();
    d->LoadFromXml(nfse.WebService().Emite.ArquivoEnvio);
    return d;
  }
  static std::string Texto(const fiscal::TFiscalXmlNode& raiz, const std::string& caminho) {
    fiscal::TFiscalXmlNode no = raiz;
    for (size_t ini = 0, fim; no && ini <= caminho.size(); ini = fim + 1) {
      fim = caminho.find('/', ini);
      if (fim == std::string::npos) fim = caminho.size();
      const std::string nome = caminho.substr(ini, fim - ini);
      no = ini == 0 ? no.FindDescendantAnyNs(nome) : no.FindAnyNs(nome);
    }
    return no ? no.Content() : "(absent)";
  }
  static TInfCancelamento Cancelamento(const std::string& numero, const std::string& motivo) {
    TInfCancelamento c;
    c.NumeroNFSe = numero;
    c.MotCancelamento = motivo;
    return c;
  }
};

TEST_F(CTATest, FiveServiceGroupsWithTheItemsAndFractionalQuantities) {
  Itens(NovaNota(), {2, 2.5});
  const auto d = Emitir();
  const auto& raiz = d->Root();
  EXPECT_EQ(Texto(raiz, "Servico1/QuantidadeDoItem"), "2");
  EXPECT_EQ(Texto(raiz, "Servico1/DescritivoDoItem"), "Peça");
  EXPECT_EQ(Texto(raiz, "Servico1/ValorTotalDoItem"), "20.00");
  EXPECT_EQ(Texto(raiz, "Servico2/QuantidadeDoItem"), "2.5");  // not "0": the platform gets what was sold
  EXPECT_EQ(Texto(raiz, "Servico2/ValorTotalDoItem"), "25.00");
  for (const char* g : {"Servico3", "Servico4", "Servico5"}) {
    EXPECT_EQ(Texto(raiz, std::string(g) + "/QuantidadeDoItem"), "0") << g;
    EXPECT_EQ(Texto(raiz, std::string(g) + "/DescritivoDoItem"), "") << g;
    EXPECT_EQ(Texto(raiz, std::string(g) + "/ValorUnitarioDoItem"), "0.00") << g;
  }
  EXPECT_EQ(Texto(raiz, "Valores/ValorTotalDosServicos"), "45.00");
}

TEST_F(CTATest, AnInvoiceWithMoreItemsThanTheDocumentHoldsIsRefused) {
  NovaNota();
  Itens(NovaNota({.NumeroRps = "2"}), {1, 1, 1, 1, 1, 1});
  nfse.Emitir("42", meAutomatico, false);
  const auto& R = nfse.WebService().Emite;
  ASSERT_EQ(R.Erros.Count(), 1);
  EXPECT_EQ(R.Erros[0].Codigo, "X800");
  EXPECT_NE(R.Erros[0].Descricao.find("o RPS 2 (2º da lista) tem 6 itens de serviço"), std::string::npos)
      << R.Erros[0].Descricao;
  EXPECT_FALSE(R.Sucesso);
  EXPECT_TRUE(Pedidos().empty());
  // Written on its own, the document misses the sixth item: the writer says so and fails.
  try {
    nfse.NotasFiscais()[1].GerarXML();
    FAIL() << "a document without the sixth item was taken for the invoice";
  } catch (const std::exception& e) {
    EXPECT_NE(std::string(e.what()).find("Máximo 5"), std::string::npos) << e.what();
  }
  // Five items go.
  nfse.NotasFiscais().Clear();
  Itens(NovaNota(), {1, 1, 1, 1, 1});
  Emitir();
  EXPECT_EQ(nfse.WebService().Emite.Erros.Count(), 0);
  EXPECT_EQ(Pedidos().size(), 1u);
}

TEST_F(CTATest, TheSecurityKeyOfEachRequest) {
  fiscal::SetClock([] { return std::time_t{1715603460}; });
  const std::string dataHora = fiscal::FormatDateTime("yyyy-mm-dd\"T\"hh:nn:ss", fiscal::Now());
  const std::string entrada = std::string(kCnpj) + pk::codepage::utf8ToCp1252(kChaveAcesso) + dataHora;
  NovaNota();
  const auto d = Emitir();
  const std::string chave = Texto(d->Root(), "ChaveSeguranca");
  EXPECT_EQ(chave.size(), 88u);
  EXPECT_EQ(chave, fiscal::EncodeBase64(fiscal::CalcHash(entrada, fiscal::TSSLDgst::dgstSHA256)));
  EXPECT_EQ(Texto(d->Root(), "Prestador/DataEmissao"), dataHora);
  // The same second gives the same key.
  EXPECT_EQ(Texto(Emitir()->Root(), "ChaveSeguranca"), chave);

  nfse.CancelarNFSe(Cancelamento("901", "Erro"));
  fiscal::TFiscalXmlDocument c;
  c.LoadFromXml(nfse.WebService().CancelaNFSe.ArquivoEnvio);
  const std::string chaveCanc = Texto(c.Root(), "ChaveSeguranca");
  EXPECT_EQ(chaveCanc.size(), 28u);
  EXPECT_EQ(chaveCanc, fiscal::CalcHash(entrada, fiscal::TSSLDgst::dgstSHA1, fiscal::TSSLHashOutput::outBase64));
}

TEST_F(CTATest, TheEnvironmentTakerKindAndTaxationCodes) {
  struct Caso {
    bool producao;
    TTipoPessoa tipo;
    const char* producaoEsperada;
    const char* tipoEsperado;
  } casos[] = {
      {false, tpPF, "1", "2"},
      {true, tpPJdoMunicipio, "2", "1"},
      {true, tpPJforaPais, "2", "1"},
      {false, tpPFNaoIdentificada, "1", ""},
  };
  for (const auto& c : casos) {
    Servir(c.producao);
    nfse.NotasFiscais().Clear();
    NovaNota().NFSe().Tomador.IdentificacaoTomador.Tipo = c.tipo;
    const auto d = Emitir();
    EXPECT_EQ(Texto(d->Root(), "Producao"), c.producaoEsperada);
    EXPECT_EQ(Texto(d->Root(), "Tomador/Tipo"), c.tipoEsperado) << c.tipo;
  }
  // An empty taker kind goes as an empty element, with the writer's alert.
  EXPECT_NE(nfse.NotasFiscais()[0].Alertas().find("Tipo"), std::string::npos) << nfse.NotasFiscais()[0].Alertas();

  auto& p = Provedor();
  bool ok = false;
  EXPECT_EQ(p.TipoTributacaoRPSToStr(ttTribnoMunImune), "2");
  EXPECT_EQ(p.TipoTributacaoRPSToStr(ttRetidonoMun), "5");
  EXPECT_EQ(p.StrToTipoTributacaoRPS(ok, "2"), ttTribforaMunImune);
  EXPECT_EQ(p.StrToTipoTributacaoRPS(ok, "3"), ttTribforaMunSuspensa);
  EXPECT_EQ(p.StrToTipoTributacaoRPS(ok, "9"), ttTribnoMun);
  EXPECT_FALSE(ok);
}

TEST_F(CTATest, APlainTextReplyIsOneErrorWithTheWholeText) {
  server.SetDefaultReply(Resposta("Chave de seguranca invalida & expirada", 200, "text/plain"));
  NovaNota();
  nfse.Emitir("42", meAutomatico, false);
  const auto& R = nfse.WebService().Emite;
  ASSERT_EQ(R.Erros.Count(), 1);
  EXPECT_EQ(R.Erros[0].Codigo, "");
  EXPECT_EQ(R.Erros[0].Descricao, "Chave de seguranca invalida & expirada");
  EXPECT_FALSE(R.Sucesso);
  // A reply with neither a message nor the RPS received is no success either.
  server.SetDefaultReply(Resposta("<R><Informacoes><Outro>1</Outro></Informacoes></R>"));
  nfse.Emitir("42", meAutomatico, false);
  ASSERT_EQ(R.Erros.Count(), 1);
  EXPECT_EQ(R.Erros[0].Codigo, "X208");
  EXPECT_FALSE(R.Sucesso);
}

TEST_F(CTATest, TheCancellationNeedsNumberAndReasonAndEscapesThem) {
  for (const auto& [canc, codigo] : {std::pair{Cancelamento("", "Erro"), "X108"},
                                     std::pair{Cancelamento("901", ""), "X110"}}) {
    nfse.CancelarNFSe(canc);
    const auto& R = nfse.WebService().CancelaNFSe;
    ASSERT_EQ(R.Erros.Count(), 1) << codigo;
    EXPECT_EQ(R.Erros[0].Codigo, codigo);
  }
  EXPECT_TRUE(Pedidos().empty());
  // No cancellation code needed; every value escaped.
  nfse.CancelarNFSe(Cancelamento("9<1", "Valor & tomador <errados>"));
  const std::string& msg = nfse.WebService().CancelaNFSe.ArquivoEnvio;
  EXPECT_NE(msg.find(" Id=\"9&lt;1\""), std::string::npos) << msg;
  EXPECT_NE(msg.find("<Numero>9&lt;1</Numero><Justificativa>Valor &amp; tomador &lt;errados&gt;</Justificativa>"),
            std::string::npos)
      << msg;
  EXPECT_EQ(Pedidos().size(), 1u);
}

TEST_F(CTATest, ACancellationReplyGoesToTheInvoiceItNames) {
  auto& semRps = NovaNota({.NumeroRps = "7"});
  semRps.NFSe().Numero = "901";
  auto& outra = NovaNota({.NumeroRps = "8"});
  outra.NFSe().Numero = "902";
  // The first item names no RPS: matched by its NFS-e number; the second names an RPS the list does
  // not hold: it touches no invoice.
  server.SetDefaultReply(Resposta(
      "<GerarNfseResposta><nfse><nf><numero_nfse>901</numero_nfse><data_nfse>13/05/2024</data_nfse>"
      "<hora_nfse>12:40:00</hora_nfse><link_nfse>https://n.example/?a=1&amp;b=2</link_nfse>"
      "<situacao_codigo_nfse>2</situacao_codigo_nfse></nf></nfse><nfse><nf><numero_nfse>902</numero_nfse></nf>"
      "<rps><nro_recibo_provisorio>99</nro_recibo_provisorio></rps></nfse></GerarNfseResposta>"));
  nfse.CancelarNFSe(Cancelamento("901", "Erro"));
  const auto& R = nfse.WebService().CancelaNFSe;
  ASSERT_EQ(R.Erros.Count(), 0) << R.Erros[0].Descricao;
  EXPECT_TRUE(R.Sucesso);
  ASSERT_EQ(R.Resumos.Count(), 2);
  EXPECT_EQ(R.Resumos[0].NumeroNota, "901");
  EXPECT_EQ(R.Resumos[0].Link, "https://n.example/?a=1&b=2");
  EXPECT_EQ(R.Resumos[0].Situacao, "2");
  EXPECT_EQ(fiscal::FormatDateTime("dd/mm/yyyy hh:nn:ss", R.Resumos[0].Data), "13/05/2024 12:40:00");
  EXPECT_NE(semRps.XmlNfse().find("<numero_nfse>901</numero_nfse>"), std::string::npos);
  EXPECT_TRUE(outra.XmlNfse().empty());
  EXPECT_EQ(nfse.NotasFiscais().Count(), 2);

  // A list without any NFS-e of its own and without messages.
  server.SetDefaultReply(Resposta("<GerarNfseResposta><lista><nfse><nf/></nfse></lista></GerarNfseResposta>"));
  nfse.CancelarNFSe(Cancelamento("901", "Erro"));
  ASSERT_EQ(R.Erros.Count(), 1);
  EXPECT_EQ(R.Erros[0].Codigo, "X203");

  // Not a list: the NFS-e's fields stand in the reply itself, and touch no invoice.
  server.SetDefaultReply(Resposta("<GerarNfseResposta><numero_nfse>901</numero_nfse><situacao_codigo_nfse>2"
                                  "</situacao_codigo_nfse></GerarNfseResposta>"));
  nfse.CancelarNFSe(Cancelamento("901", "Erro"));
  ASSERT_EQ(R.Erros.Count(), 0);
  EXPECT_TRUE(R.Sucesso);
  EXPECT_EQ(R.NumeroNota, "901");
  EXPECT_EQ(R.Situacao, "2");
  server.SetDefaultReply(Resposta("<GerarNfseResposta><Outro/></GerarNfseResposta>"));
  nfse.CancelarNFSe(Cancelamento("901", "Erro"));
  ASSERT_EQ(R.Erros.Count(), 1);
  EXPECT_EQ(R.Erros[0].Codigo, "X209");
  EXPECT_FALSE(R.Sucesso);
}

}  // namespace
