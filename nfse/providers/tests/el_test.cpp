// EL's own layout: the session around each emission, the RPS document written and read back, the NFS-e
// composed from the batch query's items, and the replies of the other operations, also in CDATA.
#include <gtest/gtest.h>

#include "fiscal/xml.h"
#include "nfse/kit/testkit.h"
#include "nfse/notas_fiscais.h"

using namespace nfse;
using namespace adaptadortest;

namespace {

const std::string kServico = "http://des36.el.com.br:8080/el-issonline/";

// A reply of the platform: `conteudo` inside return of a response element.
fiscal::testkit::CannedReply RespostaEL(const std::string& conteudo) {
  return Resposta(Soap11("<ns2:resposta xmlns:ns2=\"" + kServico + "\"><return>" + conteudo + "</return></ns2:resposta>"));
}

class ELTest : public AdaptadorFixture {
 protected:
  void SetUp() override {
    AdaptadorFixture::SetUp();
    Municipio("EL", "1.00", {}, {}, false, true);  // every operation on the one address, as the platform gives it
  }
};

// Open (CNPJ and escaped password), send (with the session's hash), close (with the same hash), in
// this order on the one address. A later session that cannot be opened stops its emission with the
// platform's messages, and nothing more is sent: the closed session's hash is not used again.
TEST_F(ELTest, EachEmissionOpensSendsAndClosesItsSession) {
  server.SetReplies("/Recepcionar",
                    {RespostaEL("H4SH&amp;7"),
                     RespostaEL("<numeroLote>42</numeroLote><dataRecebimento>2024-05-13T12:31:00</dataRecebimento>"
                                "<numeroProtocolo>P7</numeroProtocolo>"),
                     RespostaEL("true"),
                     RespostaEL("<mensagens><mensagens>Senha inválida</mensagens></mensagens>")});
  NovaNota();
  nfse.Emitir("42", meAutomatico, false);
  const auto& E = nfse.WebService().Emite;
  ASSERT_EQ(E.Erros.Count(), 0) << E.Erros[0].Descricao;
  EXPECT_TRUE(E.Sucesso);
  EXPECT_EQ(E.Protocolo, "P7");
  auto pedidos = Pedidos();
  ASSERT_EQ(pedidos.size(), 3u);
  EXPECT_EQ(pedidos[0].CorpoSoap,
            "<el:autenticarContribuinte><identificacaoPrestador>11222333000181</identificacaoPrestador>"
            "<senha>s&lt;nh&gt;&amp;&quot;1</senha></el:autenticarContribuinte>");
  EXPECT_EQ(pedidos[1].CorpoSoap.rfind("<el:EnviarLoteRpsEnvio><identificacaoPrestador>11222333000181"
                                       "</identificacaoPrestador><hashIdentificador>H4SH&amp;7</hashIdentificador>",
                                       0),
            0u)
      << pedidos[1].CorpoSoap;
  EXPECT_EQ(pedidos[2].CorpoSoap, "<el:finalizarSessao><hashIdentificador>H4SH&amp;7</hashIdentificador></el:finalizarSessao>");
  // The service namespace the platform's published descriptions declare.
  for (const auto& p : pedidos) EXPECT_EQ(p.DeclaracoesEnvelope, "xmlns:el=\"" + kServico + "\"");

  nfse.Emitir("43", meAutomatico, false);
  ASSERT_EQ(E.Erros.Count(), 1);
  EXPECT_EQ(E.Erros[0].Codigo, "");
  EXPECT_EQ(E.Erros[0].Descricao, "Senha inválida");
  EXPECT_FALSE(E.Sucesso);
  EXPECT_EQ(Pedidos().size(), 4u);
}

TEST_F(ELTest, AMissingPasswordOpensNoSessionAndSendsNothing) {
  nfse.Configuracoes().Geral().Emitente.WSSenha.clear();
  NovaNota();
  nfse.Emitir("42", meAutomatico, false);
  const auto& E = nfse.WebService().Emite;
  ASSERT_EQ(E.Erros.Count(), 1);
  EXPECT_EQ(E.Erros[0].Codigo, "X120");
  EXPECT_TRUE(Pedidos().empty());
}

// The RPS document: its Id from the number and series, and every group read back into an equal invoice.
TEST_F(ELTest, TheRpsDocumentWritesAndReadsBackAnEqualInvoice) {
  const struct {
    std::string numero, serie, id;
  } ids[] = {{"987", "A", "00000000000987A"}, {"RPS-45", "", "000000000000045"}, {"1", "ABCDEFGHIJKLMNOPQ", "CDEFGHIJKLMNOPQ"}};
  for (const auto& c : ids) {
    auto& n = NovaNota({.NumeroRps = c.numero, .SerieRps = c.serie}).NFSe();
    std::string xml, alertas;
    ASSERT_TRUE(Provedor().GerarXml(n, xml, alertas));
    EXPECT_EQ(n.InfID.ID, c.id);
  }

  auto& n = NovaNota().NFSe();
  n.OutrasInformacoes = "Entrega;Garantia";
  n.Prestador.Endereco.CodigoMunicipio = "3550308";
  n.RegimeEspecialTributacao = retLucroReal;  // no code of the platform's: written as 0
  auto& item = n.Servico.ItemServico.New();
  item.CodLCServ = "1401";
  item.CodServ = "140101";
  item.Descricao = "Troca de tela & bateria";
  item.Quantidade = 3;
  item.ValorUnitario = 0.125;
  item.Aliquota = 5;
  std::string xml, alertas;
  ASSERT_TRUE(Provedor().GerarXml(n, xml, alertas));
  fiscal::TFiscalXmlDocument d;
  d.LoadFromXml(xml);
  EXPECT_EQ(d.Root().LocalName(), "Rps");
  EXPECT_EQ(d.Root().FindAnyNs("LocalPrestacao").Content(), "2");
  EXPECT_EQ(d.Root().FindDescendantAnyNs("Aliquota").Content(), "0.0500");
  EXPECT_EQ(d.Root().FindDescendantAnyNs("RegimeEspecialTributacao").Content(), "0");

  TNFSe lida;
  ASSERT_TRUE(LerRps(xml, lida));
  EXPECT_EQ(lida.IdentificacaoRps.Numero, "1");
  EXPECT_EQ(lida.IdentificacaoRps.Serie, "A1");
  EXPECT_EQ(lida.IdentificacaoRps.Tipo, n.IdentificacaoRps.Tipo);
  EXPECT_EQ(lida.DataEmissao, n.DataEmissao);
  EXPECT_EQ(lida.OutrasInformacoes, "Entrega\r\nGarantia");
  EXPECT_EQ(lida.Servico.Valores.IssRetido, n.Servico.Valores.IssRetido);
  EXPECT_EQ(lida.Prestador.IdentificacaoPrestador.CpfCnpj, "11222333000181");
  EXPECT_EQ(lida.Prestador.RazaoSocial, n.Prestador.RazaoSocial);
  EXPECT_EQ(lida.Tomador.RazaoSocial, n.Tomador.RazaoSocial);
  EXPECT_EQ(lida.Tomador.IdentificacaoTomador.CpfCnpj, n.Tomador.IdentificacaoTomador.CpfCnpj);
  EXPECT_EQ(lida.Tomador.Endereco.Endereco, n.Tomador.Endereco.Endereco);
  EXPECT_EQ(lida.Tomador.Endereco.CEP, n.Tomador.Endereco.CEP);
  EXPECT_EQ(lida.Tomador.Contato.Email, n.Tomador.Contato.Email);
  EXPECT_EQ(lida.OptanteSimplesNacional, n.OptanteSimplesNacional);
  EXPECT_EQ(lida.NaturezaOperacao, n.NaturezaOperacao);
  EXPECT_EQ(lida.RegimeEspecialTributacao, retNenhum);
  ASSERT_EQ(lida.Servico.ItemServico.Count(), 1);
  const auto& l = lida.Servico.ItemServico[0];
  EXPECT_EQ(l.Descricao, "Troca de tela & bateria");
  EXPECT_EQ(l.CodServ, "140101");
  EXPECT_EQ(l.Quantidade, 3);
  EXPECT_DOUBLE_EQ(l.ValorTotal, 0.38);  // 0.375 rounded to the even hundredth
  EXPECT_EQ(lida.Servico.ItemListaServico, "14.01");
  EXPECT_DOUBLE_EQ(lida.Servico.Valores.ValorServicos, n.Servico.Valores.ValorServicos);
  EXPECT_DOUBLE_EQ(lida.Servico.Valores.ValorIss, n.Servico.Valores.ValorIss);
}

// Every item of the batch query is recorded and attached to the invoice of its RPS as the NFS-e
// composed from that invoice's RPS document; the composed document reads back.
TEST_F(ELTest, TheBatchQueryAttachesEveryReturnedInvoice) {
  for (const char* rps : {"1", "2"}) {
    auto& nota = NovaNota({.NumeroRps = rps});
    std::string xml, alertas;
    ASSERT_TRUE(Provedor().GerarXml(nota.NFSe(), xml, alertas));
    nota.XmlRps = xml;
  }
  auto item = [](const std::string& numero, const std::string& rps) {
    return "<nfeRpsNotaFiscal><dataProcessamento>2024-05-13T12:40:00</dataProcessamento><idNota>ID-" + numero +
           "&amp;x</idNota><numero>" + numero + "</numero><rpsNumero>" + rps + "</rpsNumero><situacao>1</situacao>"
           "</nfeRpsNotaFiscal>";
  };
  server.SetDefaultReply(RespostaEL("<notasFiscais>" + item("901", "1") + item("902", "2") + "</notasFiscais>"));
  nfse.ConsultarLoteRps("P7");
  const auto& C = nfse.WebService().ConsultaLoteRps;
  ASSERT_EQ(C.Erros.Count(), 0) << C.Erros[0].Descricao;
  EXPECT_TRUE(C.Sucesso);
  ASSERT_EQ(C.Resumos.Count(), 2);
  EXPECT_EQ(C.Resumos[0].NumeroNota, "901");
  EXPECT_EQ(C.Resumos[1].NumeroRps, "2");
  const auto& notas = nfse.NotasFiscais();
  ASSERT_EQ(notas.Count(), 2);
  for (int i = 0; i < 2; ++i) {
    const TNFSe& n = notas[i].NFSe();
    EXPECT_EQ(n.Numero, i == 0 ? "901" : "902");
    EXPECT_EQ(n.CodigoVerificacao, i == 0 ? "ID-901&x" : "ID-902&x");
    EXPECT_EQ(n.Link, n.CodigoVerificacao);
    EXPECT_EQ(n.IdentificacaoRps.Serie, "A1");  // the RPS's, as it was sent
    EXPECT_EQ(n.Tomador.RazaoSocial, "José da Silva & Filhos <Consertos>");
    EXPECT_NE(notas[i].XmlNfse().find("<IdentificacaoNfse><Numero>"), std::string::npos);
  }
}

// The composed NFS-e takes the item's own values, read as XML: an element of the same name nested
// before them, or another prefix, does not mislead it.
TEST_F(ELTest, TheComposedNfseTakesTheItemsOwnValues) {
  auto& nota = NovaNota();
  std::string xml, alertas;
  ASSERT_TRUE(Provedor().GerarXml(nota.NFSe(), xml, alertas));
  nota.XmlRps = xml;
  server.SetDefaultReply(RespostaEL(
      "<ns3:notasFiscais xmlns:ns3=\"urn:el\"><ns3:nfeRpsNotaFiscal><ns3:substituida><ns3:numero>77</ns3:numero>"
      "<ns3:idNota>ID-77</ns3:idNota></ns3:substituida><ns3:idNota>ID-901</ns3:idNota><ns3:numero>901</ns3:numero>"
      "<ns3:rpsNumero>1</ns3:rpsNumero><ns3:situacao>1</ns3:situacao></ns3:nfeRpsNotaFiscal></ns3:notasFiscais>"));
  nfse.ConsultarLoteRps("P7");
  const auto& C = nfse.WebService().ConsultaLoteRps;
  ASSERT_EQ(C.Erros.Count(), 0) << C.Erros[0].Descricao;
  ASSERT_EQ(nfse.NotasFiscais().Count(), 1);
  EXPECT_EQ(nfse.NotasFiscais()[0].NFSe().Numero, "901");
  EXPECT_EQ(nfse.NotasFiscais()[0].NFSe().CodigoVerificacao, "ID-901");
}

// The query by RPS reads from nfeRpsNotaFiscal when return holds it; the cancellation from return.
TEST_F(ELTest, QueryAndCancellationRepliesReadTheirFields) {
  server.SetDefaultReply(RespostaEL("<nfeRpsNotaFiscal><idNota>ID9</idNota><numero>901</numero><situacao>1</situacao>"
                                    "</nfeRpsNotaFiscal>"));
  nfse.ConsultarNFSePorRps("1", "A1", "1");
  const auto& Q = nfse.WebService().ConsultaNFSeporRps;
  ASSERT_EQ(Q.Erros.Count(), 0);
  EXPECT_EQ(Q.NumeroNota, "901");
  EXPECT_EQ(Q.idNota, "ID9");

  server.SetDefaultReply(RespostaEL("<idNota>ID9</idNota><numero>901</numero><situacao>2</situacao>"));
  TInfCancelamento canc;
  canc.NumeroNFSe = "901";
  nfse.CancelarNFSe(canc);
  const auto& X = nfse.WebService().CancelaNFSe;
  ASSERT_EQ(X.Erros.Count(), 0);
  EXPECT_TRUE(X.Sucesso);
  EXPECT_EQ(X.Situacao, "2");
}

// The query by number answers with the note's summary, no document: the number asked for goes to the
// one invoice the caller put in the list (the note it asks about, as the print does); another number
// confirms nothing.
TEST_F(ELTest, TheQueryByNumbersSummaryNumbersTheNoteAskedAbout) {
  for (const auto& [numero, confirma] : {std::pair{"0901", true}, std::pair{"902", false}}) {
    SCOPED_TRACE(numero);
    nfse.NotasFiscais().Clear();
    NovaNota();
    server.SetDefaultReply(RespostaEL(std::string("<idNota>77</idNota><numero>") + numero + "</numero><situacao>1</situacao>"));
    nfse.ConsultarNFSePorNumero("901");
    const auto& Q = nfse.WebService().ConsultaNFSe;
    EXPECT_EQ(Q.Sucesso, confirma);
    const TNotaFiscal* nota = nfse.NotasFiscais().NFSeDeNumero("901");
    ASSERT_EQ(nota != nullptr, confirma);
    if (nota) {
      EXPECT_EQ(nota->NFSe().IdentificacaoRps.Numero, "1");
    }
    EXPECT_EQ(nfse.NotasFiscais().NFSeDeNumero("902"), nullptr);
  }
}

// The platform also sends what return holds in CDATA: read like the escaped form, the session's
// refusal with its message (its "&" kept), the batch's protocol, the query's note.
TEST_F(ELTest, RepliesInCdataInsideReturn) {
  const auto cdata = [](const std::string& conteudo) { return RespostaEL("<![CDATA[" + conteudo + "]]>"); };
  server.SetReplies("/Recepcionar", {cdata("<mensagens><mensagens>Senha & usuário inválidos</mensagens></mensagens>"),
                                     cdata("H4SH"),
                                     cdata("<?xml version=\"1.0\" encoding=\"UTF-8\"?><numeroLote>42</numeroLote>"
                                           "<dataRecebimento>2024-05-13T12:31:00"
                                           "</dataRecebimento><numeroProtocolo>P7</numeroProtocolo>"),
                                     cdata("true")});
  NovaNota();
  nfse.Emitir("42", meAutomatico, false);
  const auto& E = nfse.WebService().Emite;
  ASSERT_EQ(E.Erros.Count(), 1);
  EXPECT_EQ(E.Erros[0].Descricao, "Senha & usuário inválidos");
  EXPECT_FALSE(E.Sucesso);

  nfse.Emitir("43", meAutomatico, false);
  ASSERT_EQ(E.Erros.Count(), 0) << E.Erros[0].Descricao;
  EXPECT_TRUE(E.Sucesso);
  EXPECT_EQ(E.Protocolo, "P7");
  const auto pedidos = Pedidos();
  ASSERT_EQ(pedidos.size(), 4u);
  EXPECT_NE(pedidos[2].CorpoSoap.find("<hashIdentificador>H4SH</hashIdentificador>"), std::string::npos);

  server.SetReplies("/Recepcionar", {cdata("<nfeRpsNotaFiscal><idNota>ID9</idNota><numero>901</numero><situacao>1"
                                           "</situacao></nfeRpsNotaFiscal>")});
  nfse.ConsultarNFSePorRps("1", "A1", "1");
  const auto& Q = nfse.WebService().ConsultaNFSeporRps;
  ASSERT_EQ(Q.Erros.Count(), 0) << Q.Erros[0].Descricao;
  EXPECT_EQ(Q.NumeroNota, "901");
}

}  // namespace
