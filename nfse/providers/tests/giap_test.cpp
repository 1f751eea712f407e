// Giap (and Intertec): the "notaFiscal" document written and read back, what the writer makes of the
// taker's document, the codes and the line breaks, the batch with its two headers, each invoice of the
// list attached to its own document, refused and unknown invoices of a reply, a bare-text reply, and
// the query and cancellation with what stops them before sending.
#include <gtest/gtest.h>

#include "fiscal/datetime.h"
#include "fiscal/xml.h"
#include "nfse/kit/testkit.h"

using namespace nfse;
using namespace adaptadortest;

namespace {

class GiapTest : public AdaptadorFixture, public ::testing::WithParamInterface<const char*> {
 protected:
  void SetUp() override {
    AdaptadorFixture::SetUp();
    Municipio(GetParam(), "1.00");
    ASSERT_TRUE(nfse.Provider());
  }
  static fiscal::testkit::CannedReply Xml(const std::string& corpo) {
    return Resposta(corpo, 200, "application/xml; charset=utf-8");
  }
  // The child at a path of names under the root of a document text ("<absent>" when missing).
  static std::string Campo(const std::string& xml, const std::string& caminho) {
    fiscal::TFiscalXmlDocument d;
    d.LoadFromXml(xml);
    fiscal::TFiscalXmlNode no = d.Root();
    for (size_t ini = 0, fim; no && ini <= caminho.size(); ini = fim + 1) {
      fim = caminho.find('/', ini);
      if (fim == std::string::npos) fim = caminho.size();
      no = no.FindAnyNs(caminho.substr(ini, fim - ini));
    }
    return no ? no.Content() : "<absent>";
  }
  std::string Escrever(TNotaFiscal& nota) { return nota.GerarXML(); }
};

TEST_P(GiapTest, TheDocumentReadsBackIntoAnEqualInvoice) {
  auto& nota = NovaNota({.IssRetido = stRetencao, .ItemListaServico = "01.07"});
  TNFSe& n = nota.NFSe();
  n.DataEmissaoRps = n.DataEmissao = fiscal::EncodeDate(2024, 5, 13);
  n.Numero = "901";
  n.CodigoVerificacao = "CV901";
  n.Link = "https://nfse.example.com.br/nota?n=901&c=CV901";
  n.OutrasInformacoes = "a;b";
  n.Tomador.Endereco.Complemento = "Sala 2";
  n.Tomador.Endereco.xMunicipio = "São Paulo";
  n.Tomador.IdentificacaoTomador.InscricaoEstadual = "123.456.789.110";
  n.Prestador.Endereco = {};
  n.Prestador.Endereco.Endereco = "Av. Brasil";
  n.Prestador.Endereco.Numero = "10";
  n.Prestador.Endereco.Bairro = "Centro";
  n.Prestador.Endereco.xMunicipio = "São Paulo";
  n.Prestador.Endereco.UF = "SP";
  n.Prestador.Endereco.CEP = "01001000";
  n.Prestador.Endereco.xPais = "Brasil";
  auto& v = n.Servico.Valores;
  v.ValorServicos = 1234.5;
  v.ValorPis = 1.1;
  v.ValorCofins = 2.2;
  v.ValorInss = 3.3;
  v.ValorIr = 4.4;
  v.ValorCsll = 5.5;
  v.ValorDeducoes = 10;
  v.DescontoIncondicionado = 20;
  v.ValorIssRetido = 0;
  const std::string xml = Escrever(nota);
  EXPECT_EQ(Campo(xml, "detalheServico/item/codigo"), "107");
  EXPECT_EQ(Campo(xml, "detalheServico/item/valor"), "1234.50");
  EXPECT_EQ(Campo(xml, "detalheServico/issRetido"), "1");
  EXPECT_EQ(Campo(xml, "detalheServico/obs"), "a\\\\b");
  EXPECT_EQ(Campo(xml, "dadosTomador/ie"), "123456789110");
  EXPECT_EQ(n.InfID.ID, "1A1");

  TNFSe lida;
  TtpXML tipo = txmlRPS;
  std::string tratado;
  Provedor().LerXML(xml, lida, tipo, tratado);
  EXPECT_EQ(tipo, txmlNFSe);
  EXPECT_EQ(lida.Numero, "901");
  EXPECT_EQ(lida.CodigoVerificacao, "CV901");
  EXPECT_EQ(lida.Link, n.Link);
  EXPECT_EQ(lida.IdentificacaoRps.Numero, "1");
  EXPECT_EQ(lida.DataEmissao, n.DataEmissaoRps);
  EXPECT_EQ(lida.Competencia, n.DataEmissaoRps);
  EXPECT_EQ(lida.Prestador.IdentificacaoPrestador.InscricaoMunicipal, kInscMun);
  EXPECT_EQ(lida.Prestador.Endereco.Endereco, "Av. Brasil");
  EXPECT_EQ(lida.Prestador.Endereco.xMunicipio, "São Paulo");
  EXPECT_EQ(lida.Prestador.Endereco.xPais, "Brasil");
  EXPECT_EQ(lida.Tomador.RazaoSocial, n.Tomador.RazaoSocial);
  EXPECT_EQ(lida.Tomador.IdentificacaoTomador.CpfCnpj, "12345678909");
  EXPECT_EQ(lida.Tomador.IdentificacaoTomador.InscricaoEstadual, "123456789110");
  EXPECT_EQ(lida.Tomador.Endereco.Complemento, "Sala 2");
  EXPECT_EQ(lida.Tomador.Endereco.CEP, "01001000");
  EXPECT_EQ(lida.Tomador.Contato.Email, "jose@example.com");
  EXPECT_EQ(lida.Servico.ItemListaServico, "01.07");
  EXPECT_EQ(lida.Servico.CodigoCnae, "9511800");
  EXPECT_EQ(lida.Servico.Discriminacao, n.Servico.Discriminacao);
  EXPECT_EQ(lida.OutrasInformacoes, "a\r\nb");
  const auto& l = lida.Servico.Valores;
  EXPECT_EQ(l.IssRetido, stRetencao);
  EXPECT_DOUBLE_EQ(l.Aliquota, 5);
  EXPECT_DOUBLE_EQ(l.ValorServicos, 1234.5);
  EXPECT_DOUBLE_EQ(l.ValorDeducoes, 10);
  EXPECT_DOUBLE_EQ(l.DescontoIncondicionado, 20);
  EXPECT_DOUBLE_EQ(l.RetencoesFederais, 16.5);
  EXPECT_DOUBLE_EQ(l.ValorIss, 61.725);
  EXPECT_DOUBLE_EQ(l.ValorLiquidoNfse, 1204.5);
  EXPECT_DOUBLE_EQ(l.BaseCalculo, 1204.5);
  EXPECT_DOUBLE_EQ(l.ValorTotalNotaFiscal, 1214.5);
}

TEST_P(GiapTest, TakerDocumentCodesAndOptionalElements) {
  struct Caso {
    std::string documento, esperado, tipo;
    TnfseSituacaoTributaria retido;
    std::string issRetido;
  };
  const Caso casos[] = {
      {"123.456.789-09", "12345678909", "F", stNormal, "0"},
      {"11.222.333/0001-81", "11222333000181", "J", stRetencao, "1"},
      {"", "", "J", stSubstituicao, ""},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.documento);
    nfse.NotasFiscais().Clear();
    auto& nota = NovaNota({.IssRetido = c.retido, .CpfCnpjTomador = c.documento});
    nota.NFSe().Servico.CodigoCnae = "";
    const std::string xml = Escrever(nota);
    EXPECT_EQ(Campo(xml, "dadosTomador/documento"), c.esperado);
    EXPECT_EQ(Campo(xml, "dadosTomador/tipoDoc"), c.tipo);
    EXPECT_EQ(Campo(xml, "detalheServico/issRetido"), c.issRetido);
    EXPECT_EQ(Campo(xml, "detalheServico/item/cnae"), "<absent>");
    for (const char* ausente : {"dadosPrestador/numeroNota", "dadosPrestador/codigoVerificacao", "dadosPrestador/link",
                                "dadosTomador/complemento", "dadosTomador/ie"})
      EXPECT_EQ(Campo(xml, ausente), "<absent>") << ausente;
  }
}

TEST_P(GiapTest, TheKindIsTheRootsNameAndMissingGroupsLeaveTheInvoice) {
  TNFSe n;
  n.Servico.Valores.ValorIss = 7;
  n.Servico.Valores.BaseCalculo = 8;
  n.Prestador.RazaoSocial = "Oficina Exemplo Ltda";
  TtpXML tipo = txmlNFSe;
  std::string tratado;
  // A value that holds the root's name does not make a document an invoice.
  Provedor().LerXML("<nfe><obs>notaFiscal</obs></nfe>", n, tipo, tratado);
  EXPECT_EQ(tipo, txmlRPS);
  Provedor().LerXML("<notaFiscal><dadosPrestador><numeroNota>5</numeroNota></dadosPrestador></notaFiscal>", n, tipo,
                    tratado);
  EXPECT_EQ(tipo, txmlNFSe);
  EXPECT_EQ(n.Numero, "5");
  EXPECT_DOUBLE_EQ(n.Servico.Valores.ValorIss, 7);
  EXPECT_DOUBLE_EQ(n.Servico.Valores.BaseCalculo, 8);
  EXPECT_EQ(n.Prestador.RazaoSocial, "Oficina Exemplo Ltda");
  // Only the lower-case rate of the item: that is the invoice's rate.
  Provedor().LerXML("<notaFiscal><detalheServico><item><aliquota>3,5</aliquota><valor>100.00</valor></item>"
                    "</detalheServico></notaFiscal>",
                    n, tipo, tratado);
  EXPECT_DOUBLE_EQ(n.Servico.Valores.Aliquota, 3.5);
  EXPECT_DOUBLE_EQ(n.Servico.Valores.ValorIss, 3.5);
  // Items written into the description, read twice into the same invoice: once.
  const std::string comItens =
      "<notaFiscal><detalheServico><item><descricao>[{\"Descricao\":\"Tela\",\"ValorUnitario\":10,"
      "\"Quantidade\":1,\"ValorTotal\":10}]</descricao></item></detalheServico></notaFiscal>";
  for (int vez = 0; vez < 2; ++vez) Provedor().LerXML(comItens, n, tipo, tratado);
  ASSERT_EQ(n.Servico.ItemServico.Count(), 1);
  EXPECT_EQ(n.Servico.ItemServico[0].Descricao, "Tela");
}

TEST_P(GiapTest, EachInvoiceOfTheBatchGetsItsOwnDocument) {
  NovaNota();
  NovaNota({.NumeroRps = "2", .RazaoTomador = "Maria"});
  nfse.Configuracoes().Geral().Emitente.InscMun = "12.345.678-9";
  server.SetDefaultReply(Xml(
      "<nfeResposta><notaFiscal><numeroNota>901</numeroNota><codigoVerificacao>CV901</codigoVerificacao>"
      "<statusEmissao>200</statusEmissao><link>https://x.example/n?a=1&amp;amp;b=2</link><numeroRps>1</numeroRps>"
      "</notaFiscal><notaFiscal><numeroNota>902</numeroNota><codigoVerificacao>CV902</codigoVerificacao>"
      "<statusEmissao>200</statusEmissao><numeroRps>2</numeroRps></notaFiscal><notaFiscal><numeroNota>903"
      "</numeroNota><statusEmissao>200</statusEmissao><numeroRps>77</numeroRps></notaFiscal></nfeResposta>"));
  nfse.Emitir("42", meAutomatico, false);
  const auto& E = nfse.WebService().Emite;
  ASSERT_EQ(E.Erros.Count(), 0) << E.Erros[0].Descricao;
  EXPECT_TRUE(E.Sucesso);

  const auto pedidos = Pedidos();
  ASSERT_EQ(pedidos.size(), 1u);
  EXPECT_EQ(pedidos[0].ContentType, "application/xml");
  const auto bruto = server.Requests()[0];
  // The registration as configured, then "-" and the key; the key alone in the other header.
  EXPECT_EQ(bruto.Header("Authorization"), std::string("12.345.678-9-") + kChaveAutoriz);
  EXPECT_EQ(bruto.Header("postman-token"), kChaveAutoriz);
  const std::string& msg = E.ArquivoEnvio;
  EXPECT_EQ(msg.rfind("<nfe><notaFiscal>", 0), 0u);
  EXPECT_EQ(msg.find("<?xml"), std::string::npos);
  EXPECT_EQ(msg.find('\n'), std::string::npos);
  EXPECT_EQ(msg.substr(msg.size() - 6), "</nfe>");

  // Each invoice holds its own document (not the batch) with its number, code and link; its RPS as sent.
  ASSERT_EQ(nfse.NotasFiscais().Count(), 2);
  for (int i = 0; i < 2; ++i) {
    const auto& nota = nfse.NotasFiscais()[i];
    const std::string numero = i == 0 ? "901" : "902";
    EXPECT_EQ(nota.NFSe().Numero, numero);
    EXPECT_TRUE(nota.Confirmada);
    EXPECT_EQ(Campo(nota.XmlNfse(), "dadosPrestador/numeroNota"), numero);
    EXPECT_EQ(Campo(nota.XmlNfse(), "dadosPrestador/numeroRps"), std::to_string(i + 1));
    EXPECT_EQ(Campo(nota.XmlRps, "dadosPrestador/numeroNota"), "<absent>");
    // What the document does not carry stays.
    EXPECT_EQ(nota.NFSe().Prestador.IdentificacaoPrestador.CpfCnpj, kCnpj);
    EXPECT_EQ(nota.NFSe().Tomador.Endereco.CodigoMunicipio, "3550308");
  }
  EXPECT_EQ(nfse.NotasFiscais()[0].NFSe().Link, "https://x.example/n?a=1&b=2");
  EXPECT_EQ(nfse.NotasFiscais()[0].NFSe().CodigoVerificacao, "CV901");
  EXPECT_EQ(nfse.NotasFiscais()[1].NFSe().Tomador.RazaoSocial, "Maria");
  // The third belongs to no invoice of the list: skipped with an alert.
  ASSERT_EQ(E.Alertas.Count(), 1);
  EXPECT_NE(E.Alertas[0].Descricao.find("903"), std::string::npos);
  EXPECT_EQ(E.Resumos.Count(), 3);
  EXPECT_EQ(E.NumeroNota, "903");
}

TEST_P(GiapTest, RefusedInvoicesAndBareTextReplies) {
  NovaNota();
  NovaNota({.NumeroRps = "2"});
  // The second invoice refused: its messages are errors, the first is still attached.
  server.SetDefaultReply(Xml(
      "<nfeResposta><notaFiscal><numeroNota>901</numeroNota><statusEmissao>200</statusEmissao><numeroRps>1"
      "</numeroRps></notaFiscal><notaFiscal><statusEmissao>400</statusEmissao><numeroRps>2</numeroRps>"
      "<messages code=\"E1\" message=\"Tomador inválido\"/></notaFiscal></nfeResposta>"));
  nfse.Emitir("42", meAutomatico, false);
  const auto& E = nfse.WebService().Emite;
  ASSERT_EQ(E.Erros.Count(), 1);
  EXPECT_EQ(E.Erros[0].Codigo, "E1");
  EXPECT_EQ(E.Erros[0].Descricao, "Tomador inválido");
  EXPECT_FALSE(E.Sucesso);
  EXPECT_EQ(nfse.NotasFiscais()[0].NFSe().Numero, "901");
  EXPECT_EQ(nfse.NotasFiscais()[1].NFSe().Numero, "");

  // A reply of bare text is the platform's message.
  nfse.NotasFiscais().Clear();
  NovaNota();
  server.SetDefaultReply(Xml("Chave de autorização inválida & expirada"));
  nfse.Emitir("42", meAutomatico, false);
  ASSERT_EQ(E.Erros.Count(), 1);
  EXPECT_EQ(E.Erros[0].Descricao, "Chave de autorização inválida & expirada");
  EXPECT_FALSE(E.Sucesso);
  EXPECT_EQ(nfse.NotasFiscais()[0].NFSe().Numero, "");
}

// An invoice element that names no NFS-e issued nothing: the emission fails saying so, and the
// invoice keeps no number.
TEST_P(GiapTest, AnEmptyInvoiceElementIssuesNothing) {
  NovaNota();
  for (const char* resposta : {"<nfeResposta><notaFiscal/></nfeResposta>",
                               "<nfeResposta><notaFiscal><numeroNota>0</numeroNota><numeroRps>1</numeroRps>"
                               "</notaFiscal></nfeResposta>"}) {
    SCOPED_TRACE(resposta);
    server.SetDefaultReply(Xml(resposta));
    nfse.Emitir("42", meAutomatico, false);
    const auto& E = nfse.WebService().Emite;
    EXPECT_FALSE(E.Sucesso);
    EXPECT_EQ(Codigos(E.Erros), std::vector<std::string>{"X215"});
  }
}

// A long reply without markup is a message cut to a readable length; the whole reply is only in the
// saved reply file.
TEST_P(GiapTest, ALongBareTextReplyIsCut) {
  nfse.Configuracoes().WebServices().Salvar = true;
  NovaNota();
  const std::string longo = "Falha \xc3\xa9" + std::string(300000, 'y') + " fim";
  server.SetDefaultReply(Xml(longo));
  nfse.Emitir("42", meAutomatico, false);
  const auto& E = nfse.WebService().Emite;
  ASSERT_EQ(E.Erros.Count(), 1);
  EXPECT_LE(E.Erros[0].Descricao.size(), 1010u);
  EXPECT_EQ(E.Erros[0].Descricao.rfind("Falha \xc3\xa9yyy", 0), 0u);
  EXPECT_FALSE(E.Sucesso);
  EXPECT_TRUE(ArquivoSalvoContem(longo));
}

TEST_P(GiapTest, QueryAndCancellation) {
  auto& ws = nfse.WebService();
  // The verification code is the key: without it nothing is sent; its value is escaped.
  nfse.ConsultarNFSePorRps("1", "A1", "1");
  ASSERT_EQ(ws.ConsultaNFSeporRps.Erros.Count(), 1);
  EXPECT_EQ(ws.ConsultaNFSeporRps.Erros[0].Codigo, "X117");
  EXPECT_TRUE(server.Requests().empty());

  server.SetDefaultReply(Xml("<r><codigoVerificacao>C&amp;1</codigoVerificacao><notaExiste>Cancelada</notaExiste>"
                             "<dataCancelamento>15/03/2023</dataCancelamento><numeroNota>901</numeroNota></r>"));
  nfse.ConsultarNFSePorRps("1", "A1", "1", "C&1<");
  const auto& C = ws.ConsultaNFSeporRps;
  EXPECT_EQ(C.ArquivoEnvio, "<consulta><inscricaoMunicipal>12345678</inscricaoMunicipal><codigoVerificacao>C&amp;1&lt;"
                            "</codigoVerificacao></consulta>");
  ASSERT_EQ(C.Erros.Count(), 0);
  EXPECT_TRUE(C.Sucesso);
  EXPECT_EQ(C.DescSituacao, "Nota Cancelada");
  EXPECT_EQ(C.Cancelamento->DataHora, fiscal::EncodeDate(2023, 3, 15));
  EXPECT_EQ(C.Cancelamento->Motivo, "Nota Cancelada");
  EXPECT_EQ(C.CodigoVerificacao, "C&1");
  EXPECT_FALSE(C.NaoEncontrada);

  // A note the platform does not know is no success; its own answer says so, a reply without that
  // answer does not.
  server.SetDefaultReply(Xml("<r><notaExiste>Nao</notaExiste></r>"));
  nfse.ConsultarNFSePorRps("1", "A1", "1", "CV1");
  EXPECT_EQ(C.DescSituacao, "Nota não Encontrada");
  EXPECT_FALSE(C.Sucesso);
  EXPECT_TRUE(C.NaoEncontrada);
  server.SetDefaultReply(Xml("<r><numeroNota>901</numeroNota></r>"));
  nfse.ConsultarNFSePorRps("1", "A1", "1", "CV1");
  EXPECT_FALSE(C.Sucesso);
  EXPECT_FALSE(C.NaoEncontrada);

  // The code is checked first; then the number; the values escaped.
  const size_t antes = server.Requests().size();
  TInfCancelamento canc;
  nfse.CancelarNFSe(canc);
  ASSERT_EQ(ws.CancelaNFSe.Erros.Count(), 1);
  EXPECT_EQ(ws.CancelaNFSe.Erros[0].Codigo, "X109");
  canc.CodCancelamento = "2";
  nfse.CancelarNFSe(canc);
  EXPECT_EQ(ws.CancelaNFSe.Erros[0].Codigo, "X108");
  EXPECT_EQ(server.Requests().size(), antes);
  canc.NumeroNFSe = "9<1";
  server.SetDefaultReply(Xml("<r><NumeroLote>7</NumeroLote></r>"));
  nfse.CancelarNFSe(canc);
  EXPECT_EQ(ws.CancelaNFSe.ArquivoEnvio,
            "<nfe><cancelaNota><codigoMotivo>2</codigoMotivo><numeroNota>9&lt;1</numeroNota></cancelaNota></nfe>");
  // A reply without any invoice.
  ASSERT_EQ(ws.CancelaNFSe.Erros.Count(), 1);
  EXPECT_EQ(ws.CancelaNFSe.Erros[0].Codigo, "X203");
  EXPECT_EQ(ws.CancelaNFSe.NumeroLote, "7");
  EXPECT_FALSE(ws.CancelaNFSe.Sucesso);
}

INSTANTIATE_TEST_SUITE_P(Plataformas, GiapTest, ::testing::Values("Giap", "Intertec"));

}  // namespace
