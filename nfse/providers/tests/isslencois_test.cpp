// ISSLencois: the RPS's taker and tax-elsewhere groups, both documents read back (the kind from the
// document's elements), the cancellation's checks and escaping, and the replies: the cancelled invoice
// goes to the invoice of its number, an error without description keeps its element's text.
#include <gtest/gtest.h>

#include "fiscal/datetime.h"
#include "fiscal/text.h"
#include "fiscal/xml.h"
#include "nfse/kit/testkit.h"

using namespace nfse;
using namespace adaptadortest;

namespace {

const std::string kNs = "http://isslencois.example/nfse/";

class ISSLencoisTest : public AdaptadorFixture {
 protected:
  void SetUp() override {
    AdaptadorFixture::SetUp();
    Municipio("ISSLencois", "1.00", {}, "HomNameSpace=" + kNs + "\r\n");
    ASSERT_TRUE(nfse.Provider());
  }
  // The RPS of an invoice, loaded.
  static void Escrever(TNotaFiscal& nota, fiscal::TFiscalXmlDocument& d) {
    nota.GerarXML();
    d.LoadFromXml(nota.XmlRps);
  }
  static fiscal::testkit::CannedReply Resultado(const std::string& operacao, const std::string& documento) {
    return Resposta(Embrulhar("<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body><" +
                                  operacao + "Response xmlns=\"" + kNs + "\"><" + operacao + "Result>{DOC:esc}</" +
                                  operacao + "Result></" + operacao + "Response></soap:Body></soap:Envelope>",
                              documento),
                    200, "application/soap+xml; charset=utf-8");
  }
  static TInfCancelamento Cancelamento() {
    TInfCancelamento c;
    c.NumeroNFSe = "901";
    c.NumeroRps = 7;
    c.DataEmissaoNFSe = fiscal::EncodeDate(2023, 3, 5);
    c.MotCancelamento = "Valor <errado> & duplicado";
    c.CodCancelamento = "2";
    c.CodVerificacao = "CV901";
    return c;
  }
};

TEST_F(ISSLencoisTest, TheTakerAndTheTaxDueElsewhere) {
  auto& nota = NovaNota();
  TNFSe& n = nota.NFSe();
  fiscal::TFiscalXmlDocument d;

  // No document, name, street, phone or e-mail: an empty Tomador.
  n.Tomador = {};
  Escrever(nota, d);
  ASSERT_TRUE(d.Root().FindAnyNs("Tomador"));
  EXPECT_TRUE(d.Root().FindAnyNs("Tomador").Childs().empty());

  // An e-mail alone gives the whole group; a taker abroad has no CPF_CNPJ, its municipality still goes.
  n.Tomador.Contato.Email = "cliente@example.com";
  n.Tomador.Endereco.UF = "EX";
  n.Tomador.Endereco.CodigoMunicipio = "9999999";
  Escrever(nota, d);
  fiscal::TFiscalXmlNode t = d.Root().FindAnyNs("Tomador");
  EXPECT_FALSE(t.FindAnyNs("CPF_CNPJ"));
  EXPECT_FALSE(t.FindAnyNs("Nome"));  // optional, empty
  EXPECT_EQ(t.FindAnyNs("Email").Content(), "cliente@example.com");
  EXPECT_EQ(t.FindAnyNs("Endereco").FindAnyNs("Municipio").Content(), "9999999");
  EXPECT_EQ(t.FindAnyNs("Particular").Content(), "0");  // the issuer has a CNPJ

  // An issuer with a CPF: Particular 1, whatever the taker's document.
  n.Prestador.IdentificacaoPrestador.CpfCnpj = "123.456.789-09";
  n.Tomador.IdentificacaoTomador.CpfCnpj = "11222333000181";
  Escrever(nota, d);
  EXPECT_EQ(d.Root().FindAnyNs("Tomador").FindAnyNs("Particular").Content(), "1");

  // No municipality of incidence: no RecolhimentoFora; with the taker withholding, obligation 1.
  n.Servico.MunicipioIncidencia = 0;
  Escrever(nota, d);
  EXPECT_FALSE(d.Root().FindAnyNs("RecolhimentoFora"));
  n.Servico.MunicipioIncidencia = 3550308;
  n.Servico.ResponsavelRetencao = rtTomador;
  Escrever(nota, d);
  EXPECT_EQ(d.Root().FindAnyNs("RecolhimentoFora").FindAnyNs("Obrigacao").Content(), "1");
  // The rate with six places (the separator not counted against its 7 characters).
  EXPECT_EQ(d.Root().FindAnyNs("Aliquota").Content(), "5.000000");
  // The invoice's own number, when it has one, is the PAS number.
  n.Numero = "55";
  Escrever(nota, d);
  EXPECT_EQ(d.Root().FindAnyNs("PASNF").FindAnyNs("Numero").Content(), "55");
}

TEST_F(ISSLencoisTest, BothDocumentsReadBack) {
  auto& nota = NovaNota();
  TNFSe& n = nota.NFSe();
  n.Numero = "12";
  n.DataEmissao = fiscal::EncodeDate(2024, 5, 13);
  n.Tomador.Contato.Email = "cliente@example.com";
  n.Tomador.Endereco.Complemento = "Sala 2";
  n.Servico.ResponsavelRetencao = rtTomador;
  auto& v = n.Servico.Valores;
  v.ValorDeducoes = 10;
  v.ValorPis = 1.1;
  v.ValorCofins = 2.2;
  v.ValorIr = 3.3;
  v.ValorInss = 4.4;
  v.ValorCsll = 5.5;
  v.Aliquota = 2.5;
  nota.GerarXML();

  TNFSe r;
  TtpXML tipo;
  std::string tratado;
  ASSERT_TRUE(Provedor().LerXML(nota.XmlRps, r, tipo, tratado));
  EXPECT_EQ(tipo, txmlRPS);
  EXPECT_EQ(r.Prestador.IdentificacaoPrestador.InscricaoMunicipal, n.Prestador.IdentificacaoPrestador.InscricaoMunicipal);
  EXPECT_EQ(r.Numero, "12");
  EXPECT_EQ(r.DataEmissao, n.DataEmissao);
  EXPECT_EQ(r.Tomador.IdentificacaoTomador.CpfCnpj, n.Tomador.IdentificacaoTomador.CpfCnpj);
  EXPECT_EQ(r.Tomador.RazaoSocial, n.Tomador.RazaoSocial);
  EXPECT_EQ(r.Tomador.Endereco.Endereco, n.Tomador.Endereco.Endereco);
  EXPECT_EQ(r.Tomador.Endereco.Numero, n.Tomador.Endereco.Numero);
  EXPECT_EQ(r.Tomador.Endereco.Complemento, "Sala 2");
  EXPECT_EQ(r.Tomador.Endereco.Bairro, n.Tomador.Endereco.Bairro);
  EXPECT_EQ(r.Tomador.Endereco.CodigoMunicipio, n.Tomador.Endereco.CodigoMunicipio);
  EXPECT_EQ(r.Tomador.Contato.Email, "cliente@example.com");
  EXPECT_EQ(r.Servico.CodigoMunicipio, n.Servico.CodigoMunicipio);
  // The description goes into Descricao, as the platform's RPS names it.
  EXPECT_EQ(r.Servico.Descricao, "Conserto de notebook & troca de tela;Garantia <90 dias>");
  EXPECT_DOUBLE_EQ(r.Servico.Valores.ValorServicos, v.ValorServicos);
  EXPECT_DOUBLE_EQ(r.Servico.Valores.ValorDeducoes, 10);
  EXPECT_DOUBLE_EQ(r.Servico.Valores.Aliquota, 2.5);
  EXPECT_DOUBLE_EQ(r.Servico.Valores.ValorPis, 1.1);
  EXPECT_DOUBLE_EQ(r.Servico.Valores.ValorCofins, 2.2);
  EXPECT_DOUBLE_EQ(r.Servico.Valores.ValorIr, 3.3);
  EXPECT_DOUBLE_EQ(r.Servico.Valores.ValorInss, 4.4);
  EXPECT_DOUBLE_EQ(r.Servico.Valores.ValorCsll, 5.5);
  EXPECT_EQ(r.Servico.ResponsavelRetencao, rtTomador);

  // The issued invoice (in the platform's namespace, its description naming PASNF: still an NFS-e).
  const std::string nfse =
      "<Nota xmlns=\"NotaFiscal-Geracao.xsd\"><Situacao>0</Situacao><Numero>77</Numero><EmissaoData>2024-05-13"
      "</EmissaoData><CodigoValidacao>AB12</CodigoValidacao><Prestador><Inscricao>11222333000181</Inscricao>"
      "<SuperSimples>1</SuperSimples><Endereco><CidadeIBGE>3550308</CidadeIBGE><Estado>SP</Estado></Endereco>"
      "<Atividade><Codigo>14.01</Codigo><CidadeExecucao>3550308</CidadeExecucao></Atividade></Prestador>"
      "<PAS><Numero>5</Numero><DataGeracao>2024-05-12</DataGeracao><DataProcessamento>2024-05-13T14:05:09"
      "</DataProcessamento></PAS><Descricao>Troca da PASNF;linha 2</Descricao><Tomador><Inscricao>11222333000181"
      "</Inscricao><TipoPessoa>1</TipoPessoa><Endereco><CidadeIBGE>3550308</CidadeIBGE></Endereco></Tomador>"
      "<ValorTotal>1000.00</ValorTotal><RetencaoIRRF>15.00</RetencaoIRRF><RetencaoPIS>6.50</RetencaoPIS>"
      "<Cancelamento><DataCancelamento>2024-05-20</DataCancelamento><MotivoCodigo>2</MotivoCodigo></Cancelamento>"
      "<Informacoes><Informacao>a</Informacao><Informacao>b</Informacao></Informacoes></Nota>";
  TNFSe m;
  m.Tomador.Contato.Telefone = "1133334444";
  ASSERT_TRUE(Provedor().LerXML(nfse, m, tipo, tratado));
  EXPECT_EQ(tipo, txmlNFSe);
  EXPECT_EQ(m.Numero, "77");
  EXPECT_EQ(m.CodigoVerificacao, "AB12");
  EXPECT_EQ(m.SituacaoNfse, snCancelado);
  EXPECT_EQ(m.StatusRps, srCancelado);
  EXPECT_EQ(m.Competencia, m.DataEmissao);
  EXPECT_EQ(m.OptanteSimplesNacional, snSim);
  EXPECT_EQ(m.Servico.MunicipioIncidencia, 3550308);
  EXPECT_EQ(m.Servico.ItemListaServico, "14.01");
  EXPECT_EQ(m.IdentificacaoRps.Numero, "5");
  EXPECT_EQ(fiscal::FormatDateTime("yyyy-mm-dd hh:nn:ss", m.dhRecebimento), "2024-05-13 14:05:09");
  EXPECT_EQ(m.Servico.Discriminacao, "Troca da PASNF\r\nlinha 2");
  EXPECT_EQ(m.Tomador.IdentificacaoTomador.Tipo, tpPJdoMunicipio);
  EXPECT_TRUE(m.Tomador.Contato.Telefone.empty());
  EXPECT_DOUBLE_EQ(m.Servico.Valores.ValorIr, 15);
  EXPECT_DOUBLE_EQ(m.Servico.Valores.RetencoesFederais, 21.5);
  EXPECT_DOUBLE_EQ(m.Servico.Valores.ValorLiquidoNfse, 978.5);
  EXPECT_DOUBLE_EQ(m.Servico.Valores.ValorTotalNotaFiscal, 1000);
  EXPECT_TRUE(m.NfseCancelamento.Sucesso);
  EXPECT_EQ(m.NfseCancelamento.Pedido.CodigoCancelamento, "2");
  EXPECT_EQ(m.InformacoesComplementares, "a\r\nb");

  // Service items written into the description: read again, they replace the invoice's.
  std::string itens = nfse;
  fiscal::ReplaceAll(itens, "Troca da PASNF;linha 2", "{[Descricao=Troca de tela][ValorUnitario=10.00]}");
  TNFSe i;
  ASSERT_TRUE(Provedor().LerXML(itens, i, tipo, tratado));
  ASSERT_TRUE(Provedor().LerXML(itens, i, tipo, tratado));
  ASSERT_EQ(i.Servico.ItemServico.Count(), 1);
  EXPECT_EQ(i.Servico.ItemServico[0].Descricao, "Troca de tela");

  // A taker of another person type is a natural person; no Cancelamento keeps the cancellation as it was.
  std::string outra = nfse;
  fiscal::ReplaceAll(outra, "<TipoPessoa>1</TipoPessoa>", "<TipoPessoa>2</TipoPessoa>");
  fiscal::ReplaceAll(outra, "<Situacao>0</Situacao>", "<Situacao>1</Situacao>");
  outra.erase(outra.find("<Cancelamento>"), outra.find("<Informacoes>") - outra.find("<Cancelamento>"));
  TNFSe o;
  o.NfseCancelamento.Pedido.CodigoCancelamento = "antes";
  ASSERT_TRUE(Provedor().LerXML(outra, o, tipo, tratado));
  EXPECT_EQ(o.SituacaoNfse, snNormal);
  EXPECT_EQ(o.Tomador.IdentificacaoTomador.Tipo, tpPF);
  EXPECT_FALSE(o.NfseCancelamento.Sucesso);
  EXPECT_EQ(o.NfseCancelamento.Pedido.CodigoCancelamento, "antes");
}

TEST_F(ISSLencoisTest, WhatStopsARequestBeforeItIsSent) {
  auto& C = nfse.WebService().CancelaNFSe;
  TInfCancelamento c = Cancelamento();
  c.NumeroRps = 0;
  nfse.CancelarNFSe(c);
  ASSERT_EQ(C.Erros.Count(), 1);
  EXPECT_EQ(C.Erros[0].Codigo, "X102");
  EXPECT_EQ(C.Erros[0].Descricao, "Número do RPS não informado. - PAS");
  c = Cancelamento();
  c.CodVerificacao.clear();
  nfse.CancelarNFSe(c);
  ASSERT_EQ(C.Erros.Count(), 1);
  EXPECT_EQ(C.Erros[0].Codigo, "X117");

  // A batch is no operation of the platform; a unit emission takes one RPS.
  auto& E = nfse.WebService().Emite;
  NovaNota();
  nfse.Emitir("42", meLoteAssincrono, false);
  ASSERT_GE(E.Erros.Count(), 1);
  EXPECT_EQ(E.Erros[0].Codigo, "X001");
  NovaNota({.NumeroRps = "2"});
  nfse.Emitir("42", meUnitario, false);
  ASSERT_GE(E.Erros.Count(), 1);
  EXPECT_EQ(E.Erros[0].Codigo, "X003");
  EXPECT_TRUE(Pedidos().empty());
}

TEST_F(ISSLencoisTest, TheCancellationEscapedAndItsReplyOnTheInvoiceOfItsNumber) {
  // Two invoices: the first has another number; the reply names 901.
  NovaNota().NFSe().Numero = "900";
  auto& alvo = NovaNota({.NumeroRps = "7"});
  alvo.NFSe().Numero = "901";
  server.SetDefaultReply(Resultado(
      "CancelarNotaFiscal",
      "<Retorno><url>https://isslencois.example/n</url><Nota><CodigoValidacao>CV901</CodigoValidacao><Numero>901"
      "</Numero></Nota></Retorno>"));
  nfse.CancelarNFSe(Cancelamento());
  const auto& C = nfse.WebService().CancelaNFSe;
  // The reason travels escaped in the document, the document escaped again in the body.
  EXPECT_NE(C.ArquivoEnvio.find("<DescricaoCancelamento>Valor &lt;errado&gt; &amp; duplicado</DescricaoCancelamento>"),
            std::string::npos)
      << C.ArquivoEnvio;
  EXPECT_NE(C.ArquivoEnvio.find("<PASNF><Numero>7</Numero><Data>2023-03-05</Data></PASNF>"), std::string::npos);
  fiscal::TFiscalXmlDocument d;
  ASSERT_NO_THROW(d.LoadFromXml(C.ArquivoEnvio));
  EXPECT_EQ(d.Root().FindAnyNs("DescricaoCancelamento").Content(), "Valor <errado> & duplicado");

  // No Cancelamento group: X209, the number and verification code still read, the invoice 901 updated.
  ASSERT_EQ(C.Erros.Count(), 1);
  EXPECT_EQ(C.Erros[0].Codigo, "X209");
  EXPECT_FALSE(C.Sucesso);
  EXPECT_EQ(C.NumeroNota, "901");
  EXPECT_EQ(C.CodigoVerificacao, "CV901");
  EXPECT_EQ(C.Link, "https://isslencois.example/n");
  ASSERT_EQ(nfse.NotasFiscais().Count(), 2);
  // A reply with an error confirms no invoice (the document is still read into it).
  EXPECT_FALSE(nfse.NotasFiscais().FindByNFSe("901")->Confirmada);
  EXPECT_EQ(nfse.NotasFiscais().FindByNFSe("901")->NFSe().CodigoVerificacao, "CV901");
  EXPECT_FALSE(nfse.NotasFiscais().FindByNFSe("900")->Confirmada);
  EXPECT_TRUE(nfse.NotasFiscais().FindByNFSe("900")->NFSe().CodigoVerificacao.empty());
}

// The cancellation happened when the platform processed it (DataProcessamento), not at the midnight of
// the day the note was generated; a later reply without PAS keeps no time of the earlier one.
TEST_F(ISSLencoisTest, TheCancellationTimeIsTheProcessingTime) {
  NovaNota({.NumeroRps = "7"}).NFSe().Numero = "901";
  server.SetDefaultReply(Resultado(
      "CancelarNotaFiscal",
      "<Retorno><Nota><CodigoValidacao>CV901</CodigoValidacao><Numero>901</Numero><Cancelamento><PAS><Numero>7"
      "</Numero><DataGeracao>2024-05-12</DataGeracao><DataProcessamento>2024-05-13T12:40:00</DataProcessamento>"
      "</PAS></Cancelamento></Nota></Retorno>"));
  nfse.CancelarNFSe(Cancelamento());
  const auto& C = nfse.WebService().CancelaNFSe;
  ASSERT_EQ(C.Erros.Count(), 0) << C.Erros[0].Descricao;
  EXPECT_TRUE(C.Sucesso);
  EXPECT_EQ(C.DataCanc, fiscal::EncodeDateTime(2024, 5, 13, 12, 40, 0));
  EXPECT_EQ(C.RetCancelamento->DataHora, C.DataCanc);
  EXPECT_EQ(C.Data, fiscal::EncodeDate(2024, 5, 12));

  server.SetDefaultReply(Resultado(
      "CancelarNotaFiscal",
      "<Retorno><Nota><Numero>901</Numero><Cancelamento><MotivoCodigo>2</MotivoCodigo></Cancelamento></Nota>"
      "</Retorno>"));
  nfse.CancelarNFSe(Cancelamento());
  EXPECT_EQ(C.DataCanc, 0);
}

TEST_F(ISSLencoisTest, TheIssuedInvoiceOnTheInvoiceSent) {
  auto& nota = NovaNota();
  server.SetDefaultReply(Resultado(
      "GerarNotaFiscal",
      "<Retorno><url>https://isslencois.example/n?a=1&amp;b=2</url><Nota xmlns=\"NotaFiscal-Geracao.xsd\">"
      "<Situacao>1</Situacao><Numero>901</Numero><EmissaoData>2024-05-13</EmissaoData><CodigoValidacao>CV901"
      "</CodigoValidacao><PAS><Numero>1</Numero><DataGeracao>2024-05-13</DataGeracao></PAS></Nota></Retorno>"));
  nfse.Emitir("42", meAutomatico, false);
  const auto& E = nfse.WebService().Emite;
  ASSERT_EQ(E.Erros.Count(), 0) << E.Erros[0].Descricao;
  EXPECT_TRUE(E.Sucesso);
  EXPECT_EQ(E.NumeroNota, "901");
  EXPECT_EQ(E.CodigoVerificacao, "CV901");
  EXPECT_EQ(E.NumeroRps, "1");
  EXPECT_EQ(E.Data, fiscal::EncodeDate(2024, 5, 13));
  EXPECT_EQ(E.Link, "https://isslencois.example/n?a=1&b=2");
  EXPECT_TRUE(nota.Confirmada);
  EXPECT_EQ(nota.NFSe().Numero, "901");
  EXPECT_EQ(nota.NFSe().Link, E.Link);
  // The unit emission went to the platform's emission operation.
  ASSERT_EQ(Pedidos().size(), 1u);
  EXPECT_EQ(Pedidos()[0].SoapAction, kNs + "GerarNotaFiscal");
}

TEST_F(ISSLencoisTest, AnErrorWithoutDescriptionKeepsItsElement) {
  auto& nota = NovaNota();
  server.SetDefaultReply(Resultado(
      "GerarNotaFiscal", "<Erros><Erro><Codigo>12</Codigo><Descricao></Descricao><AvisoTecnico>Ver IM</AvisoTecnico>"
                         "</Erro></Erros><Retorno><Nota><Numero>901</Numero></Nota></Retorno>"));
  nfse.Emitir("42", meUnitario, false);
  const auto& E = nfse.WebService().Emite;
  ASSERT_EQ(E.Erros.Count(), 1);
  EXPECT_EQ(E.Erros[0].Codigo, "12");
  EXPECT_NE(E.Erros[0].Descricao.find("<Codigo>12</Codigo>"), std::string::npos) << E.Erros[0].Descricao;
  EXPECT_EQ(E.Erros[0].Correcao, "Ver IM");
  EXPECT_FALSE(E.Sucesso);
  // (The NFS-e beside the error is read, neither confirmed nor taken for the RPS's refusal.)
  EXPECT_FALSE(nota.Confirmada);
  EXPECT_EQ(nota.NumeroEmDuvida, "901");
  // The request: the password escaped in validacao, the document escaped whole.
  const auto pedidos = Pedidos();
  ASSERT_EQ(pedidos.size(), 1u);
  EXPECT_NE(pedidos[0].CorpoSoap.find("<apl2:validacao>s&lt;nh&gt;&amp;&quot;1</apl2:validacao>"), std::string::npos)
      << pedidos[0].CorpoSoap;
}

}  // namespace
