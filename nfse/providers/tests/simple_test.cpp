// Simple: the Nota document's item lines, observations and codes, the document read back (the kind by
// its root, items replaced, a quantity without unit value), the query and cancellation messages, and
// the replies: return texts as errors or alerts, returned invoices on the invoices they match.
#include <gtest/gtest.h>

#include "fiscal/datetime.h"
#include "fiscal/text.h"
#include "fiscal/xml.h"
#include "nfse/kit/testkit.h"

using namespace nfse;
using namespace adaptadortest;

namespace {

class SimpleTest : public AdaptadorFixture {
 protected:
  void SetUp() override {
    AdaptadorFixture::SetUp();
    Municipio("Simple", "1.00");
    ASSERT_TRUE(nfse.Provider());
  }
  static void Escrever(TNotaFiscal& nota, fiscal::TFiscalXmlDocument& d) {
    nota.GerarXML();
    d.LoadFromXml(nota.XmlRps);
  }
  static std::string Filho(const fiscal::TFiscalXmlDocument& d, const std::string& nome) {
    fiscal::TFiscalXmlNode no = d.Root().FindAnyNs(nome);
    return no ? no.Content() : "<absent>";
  }
  static void Itens(TNFSe& n, int quantos) {
    for (int i = 1; i <= quantos; ++i) {
      auto& item = n.Servico.ItemServico.New();
      item.ItemListaServico = "14.0" + std::to_string(i % 10);
      item.CodigoCnae = "951180";
      item.Descricao = "Item " + std::to_string(i);
      item.ValorUnitario = 10.0 * i;
      item.Quantidade = 2;
      item.ValorTotal = 20.0 * i;
      item.Aliquota = 5;
      item.ValorISS = 1.0 * i;
    }
  }
  static fiscal::testkit::CannedReply Resultado(const std::string& operacao, const std::string& documento) {
    return Resposta(Soap11("<" + operacao + "Response xmlns=\"http://tempuri.org/\"><" + operacao + "Result>" +
                           documento + "</" + operacao + "Result></" + operacao + "Response>"));
  }
};

TEST_F(SimpleTest, ItemLinesObservationsAndCodes) {
  auto& nota = NovaNota();
  TNFSe& n = nota.NFSe();
  Itens(n, 3);
  n.StatusRps = srCancelado;
  // 250 characters, the 100th and 101st accented: pieces of 100, 100 and 50 characters.
  n.OutrasInformacoes = std::string(99, 'a') + "çé" + std::string(149, 'b');
  fiscal::TFiscalXmlDocument d;
  Escrever(nota, d);
  EXPECT_EQ(Filho(d, "iLinhas"), "03");
  const auto itens = d.Root().FindAnyNs("tItens").FindAllAnyNs("Itens");
  ASSERT_EQ(itens.size(), 3u);
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(itens[i].FindAnyNs("iSequencia").Content(), std::to_string(i + 1));
  EXPECT_EQ(itens[1].FindAnyNs("iServico").Content(), "1402");
  EXPECT_EQ(itens[1].FindAnyNs("nValorServico").Content(), "20.00");
  EXPECT_EQ(itens[1].FindAnyNs("nValorTotal").Content(), "40.00");
  EXPECT_EQ(Filho(d, "sSituacao"), "C");
  EXPECT_EQ(Filho(d, "sObservacao1"), std::string(99, 'a') + "ç");
  EXPECT_EQ(Filho(d, "sObservacao2"), "é" + std::string(99, 'b'));
  EXPECT_EQ(Filho(d, "sObservacao3"), std::string(50, 'b'));
  EXPECT_EQ(Filho(d, "sObservacao4"), "<absent>");

  // Taxation codes: the platform's letters; one it has no letter for goes empty, with an alert.
  const std::pair<TTipoTributacaoRPS, const char*> codigos[] = {
      {ttTribnoMun, "N"}, {ttSimplesNacional, "S"}, {ttTribnoMunIsento, "I"}, {ttRetidonoMun, "R"},
      {ttTribforaMun, "P"}, {ttExpServicos, "T"}, {ttTribforaMunIsento, ""}};
  for (const auto& [tipo, codigo] : codigos) {
    n.TipoTributacaoRPS = tipo;
    Escrever(nota, d);
    EXPECT_EQ(Filho(d, "sTributacao"), codigo) << tipo;
  }
  EXPECT_NE(nota.Alertas().find("sTributacao"), std::string::npos) << nota.Alertas();
  bool ok = true;
  EXPECT_EQ(Provedor().StrToTipoTributacaoRPS(ok, "p"), ttTribforaMun);
  EXPECT_TRUE(ok);
  EXPECT_EQ(Provedor().StrToTipoTributacaoRPS(ok, "X"), ttTribnoMun);
  EXPECT_FALSE(ok);

  // 100 items: all written, with the alert of the platform's maximum.
  n.Servico.ItemServico.Clear();
  Itens(n, 100);
  Escrever(nota, d);
  EXPECT_EQ(d.Root().FindAnyNs("tItens").FindAllAnyNs("Itens").size(), 100u);
  EXPECT_NE(nota.Alertas().find("Número de ocorrências maior que o máximo permitido - Máximo 99"), std::string::npos)
      << nota.Alertas();
}

TEST_F(SimpleTest, TheDocumentReadsBack) {
  auto& nota = NovaNota();
  TNFSe& n = nota.NFSe();
  Itens(n, 2);
  n.DataEmissao = fiscal::EncodeDate(2024, 5, 13);
  n.OutrasInformacoes = "Garantia\r\nde 90 dias";
  n.Tomador.Endereco.xMunicipio = "Camboriú";
  auto& v = n.Servico.Valores;
  v.AliquotaIr = 1.5;
  v.ValorIr = 18.76;
  v.ValorPis = 8.13;
  v.ValorCofins = 37.52;
  nota.GerarXML();

  TNFSe r;
  TtpXML tipo;
  std::string tratado;
  ASSERT_TRUE(Provedor().LerXML(nota.XmlRps, r, tipo, tratado));
  EXPECT_EQ(tipo, txmlNFSe);  // the platform's one document
  EXPECT_EQ(r.Prestador.IdentificacaoPrestador.CpfCnpj, "11222333000181");
  EXPECT_EQ(r.IdentificacaoRps.Numero, "1");
  EXPECT_EQ(r.SeriePrestacao, "A1");
  EXPECT_EQ(r.DataEmissao, n.DataEmissao);
  EXPECT_EQ(r.Competencia, n.DataEmissao);
  EXPECT_EQ(r.SituacaoNfse, snNormal);  // "N"
  EXPECT_EQ(r.Tomador.IdentificacaoTomador.CpfCnpj, n.Tomador.IdentificacaoTomador.CpfCnpj);
  EXPECT_EQ(r.Tomador.RazaoSocial, n.Tomador.RazaoSocial);
  EXPECT_EQ(r.Tomador.Endereco.xMunicipio, "Camboriú");
  EXPECT_EQ(r.Tomador.Endereco.Endereco, n.Tomador.Endereco.Endereco);
  EXPECT_EQ(r.Tomador.Endereco.UF, n.Tomador.Endereco.UF);
  EXPECT_EQ(r.Tomador.Contato.Email, n.Tomador.Contato.Email);
  EXPECT_DOUBLE_EQ(r.Servico.Valores.ValorServicos, v.ValorServicos);
  EXPECT_DOUBLE_EQ(r.Servico.Valores.ValorIss, v.ValorIss);
  EXPECT_DOUBLE_EQ(r.Servico.Valores.BaseCalculo, v.BaseCalculo);
  EXPECT_DOUBLE_EQ(r.Servico.Valores.AliquotaIr, 1.5);
  EXPECT_DOUBLE_EQ(r.Servico.Valores.ValorIr, 18.76);
  EXPECT_DOUBLE_EQ(r.Servico.Valores.RetencoesFederais, 18.76 + 8.13 + 37.52);
  EXPECT_DOUBLE_EQ(r.Servico.Valores.ValorLiquidoNfse, v.ValorServicos);
  EXPECT_EQ(r.OutrasInformacoes, "Garantia\r\nde 90 dias");
  ASSERT_EQ(r.Servico.ItemServico.Count(), 2);
  for (int i = 0; i < 2; ++i) {
    const auto& a = n.Servico.ItemServico[i];
    const auto& b = r.Servico.ItemServico[i];
    EXPECT_EQ(b.ItemListaServico, a.ItemListaServico);
    EXPECT_EQ(b.Descricao, a.Descricao);
    EXPECT_DOUBLE_EQ(b.ValorUnitario, a.ValorUnitario);
    EXPECT_DOUBLE_EQ(b.ValorTotal, a.ValorTotal);
    EXPECT_DOUBLE_EQ(b.Aliquota, a.Aliquota);
    EXPECT_DOUBLE_EQ(b.ValorISS, a.ValorISS);
    EXPECT_DOUBLE_EQ(b.Quantidade, 2);
  }
  EXPECT_EQ(r.Servico.CodigoCnae, "951180");
  // Read again into the same invoice, the items are replaced, not doubled.
  ASSERT_TRUE(Provedor().LerXML(nota.XmlRps, r, tipo, tratado));
  EXPECT_EQ(r.Servico.ItemServico.Count(), 2);

  // A cancelled invoice; an item without unit value is one item (no division by zero).
  const std::string nfse =
      "<Nota><iNota>77</iNota><sSituacao>2</sSituacao><tItens><Itens><iServico>7</iServico><nValorServico>0.00"
      "</nValorServico><nValorTotal>0.00</nValorTotal></Itens></tItens></Nota>";
  TNFSe m;
  ASSERT_TRUE(Provedor().LerXML(nfse, m, tipo, tratado));
  EXPECT_EQ(m.SituacaoNfse, snCancelado);
  ASSERT_EQ(m.Servico.ItemServico.Count(), 1);
  EXPECT_EQ(m.Servico.ItemServico[0].ItemListaServico, "07.01");
  EXPECT_DOUBLE_EQ(m.Servico.ItemServico[0].Quantidade, 1);

  // Another root is no invoice of the platform, whatever its values say: nothing is read.
  TNFSe o;
  ASSERT_TRUE(Provedor().LerXML("<Retorno><iNota>Nota 5</iNota></Retorno>", o, tipo, tratado));
  EXPECT_EQ(tipo, txmlRPS);
  EXPECT_TRUE(o.Numero.empty());
}

TEST_F(SimpleTest, QueryAndCancellationMessages) {
  server.SetDefaultReply(Resultado("ConsultaNota", ""));
  nfse.ConsultarNFSePorNumero("901");
  auto pedidos = Pedidos();
  ASSERT_EQ(pedidos.size(), 1u);
  EXPECT_EQ(pedidos[0].Path, "/ConsultarNFSe");
  EXPECT_EQ(pedidos[0].CorpoSoap,
            "<tem:ConsultaNota xmlns:tem=\"http://tempuri.org/\"><iCMC>12345678</iCMC><sLogin>usu&amp;rio</sLogin>"
            "<sSenha>s&lt;nh&gt;&amp;&quot;1</sSenha><iNota>901</iNota><sCPFCNPJ>11222333000181</sCPFCNPJ>"
            "</tem:ConsultaNota>");
  // A reply without invoices: X203.
  const auto& Q = nfse.WebService().ConsultaNFSe;
  ASSERT_EQ(Q.Erros.Count(), 1);
  EXPECT_EQ(Q.Erros[0].Codigo, "X203");

  nfse.ConsultarNFSePorPeriodo(fiscal::EncodeDate(2024, 5, 1), fiscal::EncodeDate(2024, 5, 31));
  pedidos = Pedidos();
  ASSERT_EQ(pedidos.size(), 2u);
  EXPECT_EQ(pedidos[1].Path, "/ConsultarNFSePorFaixa");
  EXPECT_NE(pedidos[1].CorpoSoap.find("<tem:ListarNotas xmlns:tem=\"http://tempuri.org/\"><iCMC>"), std::string::npos);
  EXPECT_NE(pedidos[1].CorpoSoap.find("</sSenha><dDataInicial>2024-05-01</dDataInicial><dDataFinal>2024-05-31"
                                      "</dDataFinal><sCPFCNPJ>11222333000181</sCPFCNPJ></tem:ListarNotas>"),
            std::string::npos)
      << pedidos[1].CorpoSoap;

  // Only the missing end: X116, nothing sent.
  nfse.ConsultarNFSePorPeriodo(fiscal::EncodeDate(2024, 5, 1), 0);
  ASSERT_EQ(Q.Erros.Count(), 1);
  EXPECT_EQ(Q.Erros[0].Codigo, "X116");
  // The cancellation: the series required; the reason escaped.
  TInfCancelamento c;
  c.NumeroNFSe = "901";
  c.MotCancelamento = "Valor <errado> & duplicado";
  nfse.CancelarNFSe(c);
  const auto& C = nfse.WebService().CancelaNFSe;
  ASSERT_EQ(C.Erros.Count(), 1);
  EXPECT_EQ(C.Erros[0].Codigo, "X112");
  EXPECT_EQ(Pedidos().size(), 2u);
  c.SerieNFSe = "A1";
  server.SetDefaultReply(Resultado("CancelarNota", "<CancelamentoNota><sRetornoCanc>Nota Cancelada</sRetornoCanc>"
                                                   "<iNotaCanc>901</iNotaCanc></CancelamentoNota>"));
  nfse.CancelarNFSe(c);
  EXPECT_TRUE(C.Sucesso);
  EXPECT_NE(C.ArquivoEnvio.find("<sMotivoCanc>Valor &lt;errado&gt; &amp; duplicado</sMotivoCanc>"), std::string::npos)
      << C.ArquivoEnvio;
  EXPECT_NE(C.ArquivoEnvio.find("<dDataCancelamento>" + fiscal::FormatDateTime("yyyy-mm-dd", fiscal::Now())),
            std::string::npos);
}

TEST_F(SimpleTest, ReturnTextsAndTheInvoicesTheyReach) {
  // The cancellation's header decides: confirmed, the platform's other text is its message; refused, an error.
  TInfCancelamento c;
  c.NumeroNFSe = "901";
  c.SerieNFSe = "A1";
  c.MotCancelamento = "Erro";
  const auto& C = nfse.WebService().CancelaNFSe;
  server.SetDefaultReply(Resultado("CancelarNota", "<Cabecalho><Sucesso>S</Sucesso></Cabecalho><CancelamentoNota>"
                                                   "<sRetornoCanc>Cancelamento registrado</sRetornoCanc>"
                                                   "<iNotaCanc>901</iNotaCanc></CancelamentoNota>"));
  nfse.CancelarNFSe(c);
  EXPECT_TRUE(C.Sucesso);
  EXPECT_EQ(C.Erros.Count(), 0);
  EXPECT_EQ(C.Alertas.Count(), 0);
  EXPECT_EQ(C.RetCancelamento->MsgCanc, "Cancelamento registrado");
  server.SetDefaultReply(Resultado("CancelarNota", "<Cabecalho><Sucesso>N</Sucesso></Cabecalho><CancelamentoNota>"
                                                   "<sRetornoCanc>Nota inexistente</sRetornoCanc></CancelamentoNota>"));
  nfse.CancelarNFSe(c);
  EXPECT_FALSE(C.Sucesso);
  ASSERT_EQ(C.Erros.Count(), 1);
  EXPECT_EQ(C.Erros[0].Codigo, "");
  EXPECT_EQ(C.Erros[0].Descricao, "Nota inexistente");

  // A query's invoice with no return text: an error with an empty description, the invoice still
  // attached, to the invoice of its RPS (the other invoice untouched).
  NovaNota();
  NovaNota({.NumeroRps = "2"});
  server.SetDefaultReply(Resultado(
      "ConsultaNotaporRPS",
      "<Nota><sRetorno></sRetorno><iRecibo>2</iRecibo><iNota>902</iNota><sCodigoVerificador>CV902"
      "</sCodigoVerificador></Nota>"));
  nfse.ConsultarNFSePorRps("2", "A1", "1");
  const auto& R = nfse.WebService().ConsultaNFSeporRps;
  ASSERT_EQ(R.Erros.Count(), 1);
  EXPECT_EQ(R.Erros[0].Descricao, "");
  EXPECT_FALSE(R.Sucesso);
  auto& lista = nfse.NotasFiscais();
  ASSERT_EQ(lista.Count(), 2);
  EXPECT_EQ(lista.FindByRps("2")->NFSe().Numero, "902");
  EXPECT_EQ(lista.FindByRps("2")->NFSe().CodigoVerificacao, "CV902");
  EXPECT_TRUE(lista.FindByRps("1")->NFSe().Numero.empty());

  // The emission's reply: the invoice the platform numbered reaches the invoice of its RPS only.
  lista.Clear();
  NovaNota();
  NovaNota({.NumeroRps = "2"});
  server.SetDefaultReply(Resultado(
      "LeRPSeGravaNota",
      "<Nota><sRetorno>Atualizado OK</sRetorno><iRecibo>1</iRecibo><iNota>0</iNota></Nota>"
      "<Nota><sRetorno>Atualizado OK</sRetorno><iRecibo>2</iRecibo><iNota>903</iNota><sCodigoVerificador>CV903"
      "</sCodigoVerificador></Nota>"));
  nfse.Emitir("42", meAutomatico, false);
  const auto& E = nfse.WebService().Emite;
  EXPECT_EQ(E.Erros.Count(), 0);
  EXPECT_TRUE(E.Sucesso);
  EXPECT_EQ(E.NumeroNota, "903");
  EXPECT_EQ(E.CodigoVerificacao, "CV903");
  ASSERT_EQ(lista.Count(), 2);
  EXPECT_TRUE(lista.FindByRps("2")->Confirmada);
  EXPECT_EQ(lista.FindByRps("2")->NFSe().Numero, "903");
  EXPECT_FALSE(lista.FindByRps("1")->Confirmada);
}

}  // namespace
