// GeisWeb: the RPS written and read back, the platform's NFS-e, the town's service path in the
// namespace and the actions, a batch of two signed RPS, the NFS-e query's selections, the batch
// query's reply and what stops a request before it is sent.
#include <gtest/gtest.h>

#include "fiscal/datetime.h"
#include "fiscal/text.h"
#include "fiscal/xml.h"
#include "nfse/kit/testkit.h"

using namespace nfse;
using namespace adaptadortest;

namespace {

const std::string kNsLote = "http://www.geisweb.com.br/xsd/envio_lote_rps.xsd";

class GeisWebTest : public AdaptadorFixture {
 protected:
  void Servir(bool producao = false) {
    Municipio("GeisWeb", "1.00", "AliasCidade:tiete", {}, producao);
    ASSERT_TRUE(nfse.Provider());
    Provedor().ConfigSchemas().Validar = false;
  }
  // A reply of an operation: the document escaped in its string, as the platform sends it.
  static fiscal::testkit::CannedReply Reply(const std::string& op, const std::string& documento) {
    return Resposta(Soap11("<ns1:" + op + "Response xmlns:ns1=\"urn:x\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">"
                           "<" + op + "Resposta xsi:type=\"xsd:string\">" + fiscal::EscapeXmlMessage(documento) + "</" + op +
                           "Resposta></ns1:" + op + "Response>"));
  }
};

TEST_F(GeisWebTest, TheRpsAndTheNFSeReadBack) {
  Servir();
  auto& nota = NovaNota({.NumeroRps = "15"});
  TNFSe& n = nota.NFSe();
  n.RegimeEspecialTributacao = retImune;
  n.Servico.TipoLancamento = tlCancelado;
  n.Servico.MunicipioPrestacaoServico = "3550308";
  n.Servico.UFPrestacao = "SP";
  n.Servico.Valores.ValorInss = 11;
  n.Servico.Valores.ValorPis = 2.5;
  nota.GerarXML();
  fiscal::TFiscalXmlDocument d;
  d.LoadFromXml(nota.XmlRps);
  EXPECT_EQ(d.Root().LocalName(), "Rps");
  EXPECT_EQ(d.Root().NamespaceURI(), kNsLote);
  EXPECT_EQ(d.Root().FindDescendantAnyNs("Regime").Content(), "4");
  EXPECT_EQ(d.Root().FindDescendantAnyNs("TipoLancamento").Content(), "C");
  EXPECT_EQ(d.Root().FindDescendantAnyNs("CodigoServico").Content(), "1401");

  TNFSe lida;
  TtpXML tipo;
  std::string tratado;
  ASSERT_TRUE(Provedor().LerXML(nota.XmlRps, lida, tipo, tratado));
  EXPECT_EQ(tipo, txmlRPS);
  EXPECT_EQ(lida.IdentificacaoRps.Numero, "15");
  EXPECT_EQ(lida.DataEmissao, fiscal::EncodeDate(2024, 5, 13));
  EXPECT_EQ(lida.Servico.TipoLancamento, tlCancelado);
  EXPECT_EQ(lida.SituacaoNfse, snCancelado);
  EXPECT_EQ(lida.Servico.ItemListaServico, "1401");
  EXPECT_EQ(lida.Servico.Discriminacao, n.Servico.Discriminacao);
  EXPECT_EQ(lida.Servico.MunicipioPrestacaoServico, "3550308");
  EXPECT_EQ(lida.Prestador.IdentificacaoPrestador.CpfCnpj, kCnpj);
  EXPECT_EQ(lida.Prestador.IdentificacaoPrestador.InscricaoMunicipal, kInscMun);
  EXPECT_EQ(lida.Tomador.IdentificacaoTomador.CpfCnpj, n.Tomador.IdentificacaoTomador.CpfCnpj);
  EXPECT_EQ(lida.Tomador.RazaoSocial, n.Tomador.RazaoSocial);
  EXPECT_EQ(lida.Tomador.Endereco.CodigoMunicipio, "3550308");
  EXPECT_EQ(lida.Tomador.Endereco.UF, "SP");
  EXPECT_EQ(lida.Tomador.Endereco.CEP, n.Tomador.Endereco.CEP);
  EXPECT_EQ(lida.OrgaoGerador.CodigoMunicipio, n.Servico.CodigoMunicipio);
  EXPECT_EQ(lida.OrgaoGerador.Uf, "SP");
  EXPECT_DOUBLE_EQ(lida.Servico.Valores.ValorServicos, 1250.50);
  EXPECT_DOUBLE_EQ(lida.Servico.Valores.Aliquota, 5);
  EXPECT_DOUBLE_EQ(lida.Servico.Valores.RetencoesFederais, 13.5);
  // The document's INSS counts in the net value although it comes after the values.
  EXPECT_DOUBLE_EQ(lida.Servico.Valores.ValorLiquidoNfse, 1239.50);

  // The platform's NFS-e: its number from NumeroNfse when Numero is empty, the regime of the root,
  // a cancellation letter in lower case; an unknown letter is the default.
  const std::string nfseDoc =
      "<Nfse><IdentificacaoNfse><Numero></Numero><NumeroNfse>77</NumeroNfse><CodigoVerificacao>AB</CodigoVerificacao>"
      "<NumeroRps>15</NumeroRps></IdentificacaoNfse><DataEmissao>13/05/2024</DataEmissao>"
      "<DataLancamento>14/05/2024</DataLancamento><Competencia>01/05/2024</Competencia><Regime>2</Regime>"
      "<Servico><Valores><ValorServicos>100.00</ValorServicos><IssDevido>5.00</IssDevido><IssRetido>5.00</IssRetido>"
      "</Valores><CodigoServico>1401</CodigoServico><TipoLancamento>c</TipoLancamento></Servico>"
      "<PrestadorServico><RazaoSocial>Oficina</RazaoSocial><Endereco><Cidade>Tiete</Cidade><Estado>SP</Estado></Endereco>"
      "</PrestadorServico><LinkConsulta>https://x.example/n?a=1&amp;amp;b=2</LinkConsulta></Nfse>";
  TNFSe m;
  ASSERT_TRUE(Provedor().LerXML(nfseDoc, m, tipo, tratado));
  EXPECT_EQ(tipo, txmlNFSe);
  EXPECT_EQ(m.Numero, "77");
  EXPECT_EQ(m.CodigoVerificacao, "AB");
  EXPECT_EQ(m.IdentificacaoRps.Numero, "15");
  EXPECT_EQ(m.dhRecebimento, fiscal::EncodeDate(2024, 5, 14));
  EXPECT_EQ(m.RegimeEspecialTributacao, retMicroempresarioIndividual);
  EXPECT_EQ(m.SituacaoNfse, snCancelado);
  EXPECT_EQ(m.Prestador.Endereco.xMunicipio, "Tiete");
  EXPECT_EQ(m.Link, "https://x.example/n?a=1&b=2");
  EXPECT_DOUBLE_EQ(m.Servico.Valores.ValorLiquidoNfse, 95);
  std::string outro = nfseDoc;
  outro.replace(outro.find("<TipoLancamento>c<"), 18, "<TipoLancamento>X<");
  ASSERT_TRUE(Provedor().LerXML(outro, m, tipo, tratado));
  EXPECT_EQ(m.Servico.TipoLancamento, tlDevidoNoMunicPrestador);
  EXPECT_EQ(m.SituacaoNfse, snNormal);
}

TEST_F(GeisWebTest, TheTownsServicePathAndABatchOfTwoSignedRps) {
  Certificado();
  Servir(true);
  server.SetDefaultReply(Reply("EnviaLoteRps", "<EnviaLoteRpsResposta><Msg><Erro>101</Erro><Status>Lote recusado</Status>"
                                               "</Msg></EnviaLoteRpsResposta>"));
  NovaNota({.NumeroRps = "1"});
  NovaNota({.NumeroRps = "2"});
  nfse.Emitir("42", meAutomatico, false);
  const auto& E = nfse.WebService().Emite;
  const auto p = Pedidos().back();
  const std::string caminho = "producao/tiete/webservice/GeisWebServiceImpl.php";
  EXPECT_EQ(p.SoapAction, "urn:https://www.geisweb.com.br/" + caminho + "#EnviaLoteRps");
  EXPECT_NE(p.DeclaracoesEnvelope.find("xmlns:geis=\"urn:https://www.geisweb.com.br/" + caminho + "\""), std::string::npos);
  // Two RPS, each in the batch namespace with its own signature, and the platform's message read.
  fiscal::TFiscalXmlDocument d;
  d.LoadFromXml(E.ArquivoEnvio);
  size_t rps = 0;
  for (const auto& filho : d.Root().Childs())
    if (filho.LocalName() == "Rps") {
      ++rps;
      EXPECT_EQ(filho.NamespaceURI(), kNsLote);
      EXPECT_TRUE(filho.FindAnyNs("Signature"));
      EXPECT_EQ(ConferirAssinaturas(filho.OuterXml(), ""), "");
    }
  EXPECT_EQ(rps, 2u);
  ASSERT_EQ(E.Erros.Count(), 2);
  EXPECT_EQ(E.Erros[0].Codigo, "101");
  EXPECT_EQ(E.Erros[0].Descricao, "Lote recusado");
  EXPECT_EQ(E.Erros[1].Codigo, "X203");
  EXPECT_FALSE(E.Sucesso);

  // Homologation uses the model town whatever the alias.
  Servir(false);
  nfse.ConsultarLoteRps("P1", "42");
  EXPECT_EQ(Pedidos().back().SoapAction,
            "urn:https://www.geisweb.com.br/homologacao/modelo/webservice/GeisWebServiceImpl.php#ConsultaLoteRps");
}

TEST_F(GeisWebTest, TheNFSeQuerySelections) {
  Servir();
  auto& C = nfse.WebService().ConsultaNFSe;
  server.SetDefaultReply(Reply("ConsultaNfse", "<ConsultaNfseResposta><Nfse><IdentificacaoNfse><NumeroNfse>12</NumeroNfse>"
                                               "<NumeroRps>3</NumeroRps></IdentificacaoNfse></Nfse></ConsultaNfseResposta>"));
  nfse.ConsultarNFSePorFaixa("12", "12");
  EXPECT_NE(C.ArquivoEnvio.find("<CnpjCpfPrestador>11222333000181</CnpjCpfPrestador><NumeroNfse>12</NumeroNfse><DtInicial>"
                                "</DtInicial><DtFinal></DtFinal><NumeroInicial></NumeroInicial><NumeroFinal></NumeroFinal>"
                                "<Pagina>1</Pagina>"),
            std::string::npos)
      << C.ArquivoEnvio;
  EXPECT_EQ(C.InfConsultaNFSe->NumeroFinNFSe, "");
  ASSERT_EQ(C.Erros.Count(), 0) << C.Erros[0].Descricao;
  ASSERT_EQ(nfse.NotasFiscais().Count(), 1);
  EXPECT_EQ(nfse.NotasFiscais()[0].NFSe().Numero, "12");

  nfse.ConsultarNFSePorFaixa("12", "20");
  EXPECT_NE(C.ArquivoEnvio.find("<NumeroNfse></NumeroNfse><DtInicial></DtInicial><DtFinal></DtFinal>"
                                "<NumeroInicial>12</NumeroInicial><NumeroFinal>20</NumeroFinal>"),
            std::string::npos)
      << C.ArquivoEnvio;

  // A period: the dates and no number.
  nfse.ConsultarNFSePorPeriodo(fiscal::EncodeDate(2024, 5, 1), fiscal::EncodeDate(2024, 5, 31));
  EXPECT_NE(C.ArquivoEnvio.find("<NumeroNfse></NumeroNfse><DtInicial>2024-05-01</DtInicial><DtFinal>2024-05-31</DtFinal>"
                                "<NumeroInicial></NumeroInicial><NumeroFinal></NumeroFinal>"),
            std::string::npos)
      << C.ArquivoEnvio;
  EXPECT_EQ(Pedidos().back().SoapAction,
            "urn:https://www.geisweb.com.br/homologacao/modelo/webservice/GeisWebServiceImpl.php#ConsultaNfse");

  // Neither a number nor a period: refused, nothing sent.
  const size_t enviados = Pedidos().size();
  nfse.ConsultarNFSePorNumero("");
  ASSERT_GE(C.Erros.Count(), 1);
  EXPECT_EQ(C.Erros[0].Codigo, "X108");
  EXPECT_EQ(Pedidos().size(), enviados);
}

TEST_F(GeisWebTest, RepliesOfTheBatchQueryAndWhatStopsARequest) {
  Servir();
  auto& ws = nfse.WebService();
  NovaNota({.NumeroRps = "5"});
  // An "Rps" without the NFS-e identification names its RPS in IdentificacaoRps; the reply's quotes
  // come back plain.
  server.SetDefaultReply(Reply("ConsultaLoteRps",
                               "<ConsultaLoteRpsResposta><Rps><IdentificacaoRps><NumeroRps>5</NumeroRps></IdentificacaoRps>"
                               "<TomadorServico><RazaoSocial>Cliente \"Bom\"</RazaoSocial></TomadorServico></Rps>"
                               "</ConsultaLoteRpsResposta>"));
  nfse.ConsultarLoteRps("P1", "42");
  const auto& L = ws.ConsultaLoteRps;
  ASSERT_EQ(L.Erros.Count(), 0) << L.Erros[0].Descricao;
  EXPECT_NE(L.ArquivoEnvio.find("<Consulta><CnpjCpfPrestador>11222333000181</CnpjCpfPrestador><NumeroLote>42</NumeroLote>"),
            std::string::npos)
      << L.ArquivoEnvio;
  ASSERT_EQ(nfse.NotasFiscais().Count(), 1);
  EXPECT_EQ(nfse.NotasFiscais()[0].NFSe().Tomador.RazaoSocial, "Cliente \"Bom\"");

  server.SetDefaultReply(Reply("ConsultaLoteRps", "<ConsultaLoteRpsResposta></ConsultaLoteRpsResposta>"));
  nfse.ConsultarLoteRps("P1", "42");
  ASSERT_EQ(L.Erros.Count(), 1);
  EXPECT_EQ(L.Erros[0].Codigo, "X208");

  const size_t enviados = Pedidos().size();
  nfse.ConsultarLoteRps("P1", "");
  EXPECT_EQ(L.Erros[0].Codigo, "X111");
  TInfCancelamento canc;
  nfse.CancelarNFSe(canc);
  EXPECT_EQ(ws.CancelaNFSe.Erros[0].Codigo, "X108");
  EXPECT_EQ(Pedidos().size(), enviados);
}

}  // namespace
