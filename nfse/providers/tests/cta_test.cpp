// CTA: the five service groups (an invoice with more items is refused, fractional quantities are
// written), the security key of each request, the environment, the taxation codes, the plain-text
// reply, the cancellation with its reply, and the RPS document read back into an equal invoice.
#include <gtest/gtest.h>

#include <memory>

#include "fiscal/codec.h"
#include "fiscal/datetime.h"
#include "fiscal/xml.h"
#include "nfse/kit/testkit.h"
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

// The platform's receipt names the RPS it received (no number, no protocol): it counts only for that RPS,
// compared as a number, and a receipt of another RPS is no emission of the one sent.
TEST_F(CTATest, AReceiptCountsOnlyForTheRpsItNames) {
  const auto& R = nfse.WebService().Emite;
  const struct {
    const char* rps;
    bool recebido;
  } casos[] = {{"1", true}, {" 0001 ", true}, {"7", false}, {"10", false}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.rps);
    nfse.NotasFiscais().Clear();
    NovaNota();
    server.SetDefaultReply(Resposta(std::string("<RetornoLote><Informacoes><Rps><NumeroRPS>") + c.rps +
                                    "</NumeroRPS><EstadoDoRPS>Recebido</EstadoDoRPS></Rps></Informacoes></RetornoLote>"));
    nfse.Emitir("42", meAutomatico, false);
    EXPECT_EQ(R.Sucesso, c.recebido);
    EXPECT_EQ(Codigos(R.Erros), c.recebido ? std::vector<std::string>{} : std::vector<std::string>{"X216"});
    EXPECT_FALSE(nfse.NotasFiscais()[0].Confirmada);
  }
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

// The RPS document written and read back into a fresh invoice. The document does not carry the
// RPS's series and kind, the emission date (only the competence), the provider, the description
// (Discriminacao), the taker's trade name and the invoice's totals beyond the items' sum; the
// taxation codes shared by several values read as the last of them. An observation saying "NOTA"
// still reads as an RPS: the root decides.
TEST_F(CTATest, TheRpsDocumentReadsBackIntoAnEqualInvoice) {
  auto& nota = NovaNota({.NumeroRps = "77", .IssRetido = stRetencao, .ValorServicos = 45});
  Itens(nota, {2, 2.5});
  TNFSe& n = nota.NFSe();
  n.Servico.ItemServico[1].Descricao = "Tela & <bateria>";
  n.TipoTributacaoRPS = ttTribforaMun;
  n.OutrasInformacoes = "NOTA de teste & garantia\r\nSegunda linha";
  auto& v = n.Servico.Valores;
  v.ValorDeducoes = 1.5;
  v.DescontoIncondicionado = 2;
  v.DescontoCondicionado = 0.75;
  v.AliquotaPis = 0.65;
  v.ValorPis = 0.29;
  v.AliquotaCofins = 3;
  v.ValorCofins = 1.35;
  v.AliquotaCsll = 1;
  v.ValorCsll = 0.45;
  v.AliquotaInss = 11;
  v.ValorInss = 4.95;
  v.AliquotaIr = 1.5;
  v.ValorIr = 0.68;
  auto& t = n.Tomador;
  t.IdentificacaoTomador.Tipo = tpPJdoMunicipio;
  t.IdentificacaoTomador.CpfCnpj = "11222333000181";
  t.IdentificacaoTomador.InscricaoMunicipal = "998877";
  t.IdentificacaoTomador.InscricaoEstadual = "110042490114";
  t.Endereco.TipoLogradouro = "Rua";
  t.Endereco.Complemento = "Sala 2";
  nota.GerarXML();
  const std::string xml = nota.XmlRps;

  // Taken out of the list, not destroyed: n is compared with what is read back below.
  const auto enviada = nfse.NotasFiscais().Extract(0);
  nfse.NotasFiscais().Clear();
  ASSERT_TRUE(nfse.NotasFiscais().LoadFromString(xml, false));
  ASSERT_EQ(nfse.NotasFiscais().Count(), 1);
  const auto& lida = nfse.NotasFiscais()[0];
  EXPECT_TRUE(lida.XmlNfse().empty());
  EXPECT_FALSE(lida.XmlRps.empty());
  const TNFSe& r = lida.NFSe();
  EXPECT_EQ(r.IdentificacaoRps.Numero, "77");
  EXPECT_EQ(r.Competencia, n.Competencia);
  EXPECT_EQ(r.TipoTributacaoRPS, ttTribforaMun);
  ASSERT_EQ(r.Servico.ItemServico.Count(), 2);
  for (int i = 0; i < 2; ++i) {
    const auto &a = n.Servico.ItemServico[i], &b = r.Servico.ItemServico[i];
    EXPECT_DOUBLE_EQ(b.Quantidade, a.Quantidade) << i;
    EXPECT_EQ(b.Descricao, a.Descricao) << i;
    EXPECT_DOUBLE_EQ(b.ValorUnitario, a.ValorUnitario) << i;
    EXPECT_DOUBLE_EQ(b.ValorTotal, a.Quantidade * a.ValorUnitario) << i;
  }
  const auto& w = r.Servico.Valores;
  for (auto campo : {&TValores::ValorServicos, &TValores::ValorDeducoes, &TValores::DescontoIncondicionado,
                     &TValores::DescontoCondicionado, &TValores::BaseCalculo, &TValores::Aliquota, &TValores::ValorIss,
                     &TValores::AliquotaPis, &TValores::ValorPis, &TValores::AliquotaCofins, &TValores::ValorCofins,
                     &TValores::AliquotaCsll, &TValores::ValorCsll, &TValores::AliquotaInss, &TValores::ValorInss,
                     &TValores::AliquotaIr, &TValores::ValorIr})
    EXPECT_DOUBLE_EQ(w.*campo, v.*campo);
  EXPECT_EQ(w.IssRetido, stRetencao);
  EXPECT_EQ(r.Servico.ResponsavelRetencao, rtTomador);
  EXPECT_EQ(r.Servico.ItemListaServico, n.Servico.ItemListaServico);
  EXPECT_EQ(r.Servico.CodigoCnae, n.Servico.CodigoCnae);
  EXPECT_EQ(r.Servico.CodigoTributacaoMunicipio, n.Servico.CodigoTributacaoMunicipio);
  EXPECT_EQ(r.OutrasInformacoes, n.OutrasInformacoes);
  const auto& u = r.Tomador;
  EXPECT_EQ(u.IdentificacaoTomador.Tipo, tpPJdoMunicipio);
  EXPECT_EQ(u.IdentificacaoTomador.CpfCnpj, t.IdentificacaoTomador.CpfCnpj);
  EXPECT_EQ(u.IdentificacaoTomador.InscricaoMunicipal, t.IdentificacaoTomador.InscricaoMunicipal);
  EXPECT_EQ(u.IdentificacaoTomador.InscricaoEstadual, t.IdentificacaoTomador.InscricaoEstadual);
  EXPECT_EQ(u.RazaoSocial, t.RazaoSocial);
  for (auto campo : {&TEndereco::TipoLogradouro, &TEndereco::Endereco, &TEndereco::Numero, &TEndereco::Complemento,
                     &TEndereco::Bairro, &TEndereco::CodigoMunicipio, &TEndereco::UF, &TEndereco::CEP})
    EXPECT_EQ(u.Endereco.*campo, t.Endereco.*campo);
  EXPECT_EQ(u.Endereco.CodigoPais, t.Endereco.CodigoPais);
  EXPECT_EQ(u.Contato.Telefone, t.Contato.Telefone);
  EXPECT_EQ(u.Contato.Email, t.Contato.Email);

  // The taker's kind: a company's from its country and municipality; the empty groups after the
  // last item add none; an item left empty between two others stays.
  const struct {
    TTipoPessoa tipo;
    std::string municipio;
    int pais;
  } casos[] = {{tpPF, "3550308", 1058},
               {tpPFNaoIdentificada, "3550308", 1058},
               {tpPJforaMunicipio, "3304557", 1058},
               {tpPJforaPais, "9999999", 249}};
  for (const auto& c : casos) {
    nfse.NotasFiscais().Clear();
    auto& outra = NovaNota({.MunicipioTomador = c.municipio, .CodigoPaisTomador = c.pais});
    outra.NFSe().Tomador.IdentificacaoTomador.Tipo = c.tipo;
    outra.NFSe().Servico.ItemServico.New();
    Itens(outra, {1});
    outra.GerarXML();
    const std::string doc = outra.XmlRps;
    nfse.NotasFiscais().Clear();
    ASSERT_TRUE(nfse.NotasFiscais().LoadFromString(doc, false));
    const TNFSe& l = nfse.NotasFiscais()[0].NFSe();
    EXPECT_EQ(l.Tomador.IdentificacaoTomador.Tipo, c.tipo) << c.tipo;
    ASSERT_EQ(l.Servico.ItemServico.Count(), 2) << c.tipo;
    EXPECT_DOUBLE_EQ(l.Servico.ItemServico[0].Quantidade, 0);
    EXPECT_EQ(l.Servico.ItemServico[1].Descricao, "Peça");
  }
}

}  // namespace
