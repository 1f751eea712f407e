// WebFisco: the flat document in production and homologation (opter and other issuers, items beyond
// the third, the other discounts), both documents read back, the query and cancellation messages and
// their replies, and what stops a request before it is sent.
#include <gtest/gtest.h>

#include <memory>

#include "proprio/WebFisco.h"
#include "fiscal/datetime.h"
#include "fiscal/xml.h"
#include "nfse/kit/testkit.h"

using namespace nfse;
using namespace adaptadortest;

namespace {

class WebFiscoTest : public AdaptadorFixture {
 protected:
  void Servir(bool producao = false, const std::string& params = kParams) {
    Municipio("WebFisco", "1.00", params, {}, producao);
    ASSERT_TRUE(nfse.Provider());
  }
  // The test issuers the platform gives the municipality for homologation.
  static constexpr const char* kParams = "CNPJTesteOptante:33.333.333/0001-33|CNPJTesteNaoOptante:44.444.444/0001-44";
  static fiscal::testkit::CannedReply Item(const std::string& conteudo) {
    return Resposta(Soap11("<ns1:R xmlns:ns1=\"urn:r\"><return><item>" + conteudo + "</item></return></ns1:R>"));
  }
  // The written document's children by name (the first of each name).
  static std::string Filho(const fiscal::TFiscalXmlDocument& d, const std::string& nome) {
    fiscal::TFiscalXmlNode no = d.Root().FindAnyNs(nome);
    return no ? no.Content() : "<absent>";
  }
};

TEST_F(WebFiscoTest, TheDocumentOfAnOpterInProductionAndInHomologation) {
  Servir(true);
  auto& nota = NovaNota({.OptanteSimplesNacional = snSim});
  TNFSe& n = nota.NFSe();
  n.Prestador.Endereco.CodigoMunicipio = "3550308";
  n.Servico.MunicipioIncidencia = 3550308;
  n.Prestador.IdentificacaoPrestador.CpfCnpj = "11.222.333/0001-81";
  n.Prestador.ValorReceitaBruta = 81000;
  n.Prestador.Anexo = "III";
  n.Prestador.DataInicioAtividade = fiscal::EncodeDate(2019, 2, 3);
  n.Servico.Valores.OutrosDescontos = 12.5;
  for (int i = 1; i <= 5; ++i) {
    auto& item = n.Servico.ItemServico.New();
    item.ItemListaServico = "14.0" + std::to_string(i);
    item.Aliquota = 2 + i;
    item.ValorUnitario = 10.0 * i;
    item.Descricao = "Item " + std::to_string(i);
  }
  nota.GerarXML();
  fiscal::TFiscalXmlDocument d;
  d.LoadFromXml(nota.XmlRps);
  EXPECT_EQ(d.Root().LocalName(), "EnvNfe");
  EXPECT_EQ(d.Root().Childs().size(), 154u);
  const std::pair<const char*, const char*> esperados[] = {
      {"prf", kCnpjPrefeitura}, {"usr", "11.222.333/0001-81"}, {"loc", "0000"},      {"item3", "14.03"},
      {"aliq3", "5.00"},         {"val3", "30.00"},             {"item4", ""},          {"aliq8", "0.00"},
      {"val8", "0.00"},          {"txt", "Item 1"},             {"iteser1", "14.01"},   {"alqser1", "5.00"},
      {"valser1", "1250.50"},    {"iteser2", ""},               {"ssrecbr", "81000.00"}, {"ssanexo", "III"},
      {"ssdtini", "03/02/2019"}, {"descoutros", "12.50"},       {"f7n", ""},            {"f12v", ""},
  };
  for (const auto& [nome, texto] : esperados) EXPECT_EQ(Filho(d, nome), texto) << nome;
  // Every element typed as the platform's service takes it.
  EXPECT_EQ(d.Root().FindAnyNs("ctr").GetAttribute("xsi:type"), "xsd:string");

  // Homologation: the zero prefecture and the platform's test issuer for an opter.
  Servir(false);
  nota.GerarXML();
  d.LoadFromXml(nota.XmlRps);
  EXPECT_EQ(Filho(d, "prf"), "00.000.000/0000-00");
  EXPECT_EQ(Filho(d, "usr"), "33.333.333/0001-33");
  nota.NFSe().OptanteSimplesNacional = snNao;
  nota.GerarXML();
  d.LoadFromXml(nota.XmlRps);
  EXPECT_EQ(Filho(d, "usr"), "44.444.444/0001-44");
}

// Without the test issuer of the municipality's Params a homologation emission stops before sending,
// naming the key; production needs none.
TEST_F(WebFiscoTest, HomologationNeedsTheTestIssuerOfTheParams) {
  Servir(false, "CNPJTesteNaoOptante:44.444.444/0001-44");
  NovaNota().NFSe().OptanteSimplesNacional = snSim;
  nfse.Emitir("42", meAutomatico, false);
  const auto& E = nfse.WebService().Emite;
  ASSERT_EQ(E.Erros.Count(), 1);
  EXPECT_NE(E.Erros[0].Descricao.find(webfisco::kParamCnpjTesteOptante), std::string::npos) << E.Erros[0].Descricao;
  EXPECT_FALSE(E.Sucesso);
  EXPECT_TRUE(server.Requests().empty());
}

TEST_F(WebFiscoTest, BothDocumentsReadBack) {
  Servir();
  auto& nota = NovaNota();
  TNFSe& n = nota.NFSe();
  n.DataEmissao = fiscal::EncodeDate(2024, 5, 13);
  for (int i = 1; i <= 2; ++i) {
    auto& item = n.Servico.ItemServico.New();
    item.ItemListaServico = "14.0" + std::to_string(i);
    item.Aliquota = 5;
    item.ValorUnitario = 100.25 * i;
    item.Descricao = "Troca de tela";
  }
  nota.GerarXML();
  TNFSe lida;
  TtpXML tipo;
  std::string tratado;
  // Our own RPS (its root's name holds "Nfe") reads as an RPS.
  ASSERT_TRUE(Provedor().LerXML(nota.XmlRps, lida, tipo, tratado));
  EXPECT_EQ(tipo, txmlRPS);
  EXPECT_EQ(lida.IdentificacaoRps.Numero, "1");
  EXPECT_EQ(lida.Tomador.RazaoSocial, n.Tomador.RazaoSocial);
  EXPECT_EQ(lida.Tomador.IdentificacaoTomador.CpfCnpj, n.Tomador.IdentificacaoTomador.CpfCnpj);
  EXPECT_EQ(lida.DataEmissao, n.DataEmissao);
  EXPECT_DOUBLE_EQ(lida.Servico.Valores.ValorServicos, 1250.50);
  EXPECT_EQ(lida.Servico.Valores.IssRetido, stNormal);
  ASSERT_EQ(lida.Servico.ItemServico.Count(), 2);  // item3 empty ends the list
  EXPECT_EQ(lida.Servico.ItemServico[1].ItemListaServico, "14.02");
  EXPECT_DOUBLE_EQ(lida.Servico.ItemServico[1].ValorUnitario, 200.50);
  EXPECT_EQ(lida.Servico.ItemServico[0].Descricao, "Troca de tela");

  // The platform's NFS-e: two installments and two items (the third of each missing), cancelled.
  const std::string nfe =
      "<item><nfenumero>77</nfenumero><nfedata>2024-05-13</nfedata><nfehora>14:05:09</nfehora>"
      "<nfeautenticacao>AB12</nfeautenticacao><nfestatus>sim</nfestatus><nfenumerorps>5</nfenumerorps>"
      "<nfelink>https://x.example/n?a=1&amp;amp;b=2</nfelink>"
      "<nfenumfatura1>1</nfenumfatura1><nfedatfatura1>2024-06-13</nfedatfatura1><nfevalfatura1>50.00</nfevalfatura1>"
      "<nfenumfatura2>2</nfenumfatura2><nfevalfatura2>60.00</nfevalfatura2><nfenumfatura3></nfenumfatura3>"
      "<nfevalor>110.00</nfevalor><nfevalpis>1.00</nfevalpis><nfevalcofins>2.00</nfevalcofins>"
      "<nfevaldescincondicional>10.00</nfevaldescincondicional>"
      "<nfeitemserv1>14.01</nfeitemserv1><nfevalserv1>60.00</nfevalserv1><nfeitemserv2>14.02</nfeitemserv2>"
      "<nfedescricaoservicos>linha1;LINHA2</nfedescricaoservicos></item>";
  TNFSe m;
  ASSERT_TRUE(Provedor().LerXML(nfe, m, tipo, tratado));
  EXPECT_EQ(tipo, txmlNFSe);
  EXPECT_EQ(m.Numero, "77");
  EXPECT_EQ(fiscal::FormatDateTime("yyyy-mm-dd hh:nn:ss", m.DataEmissao), "2024-05-13 14:05:09");
  EXPECT_EQ(m.SituacaoNfse, snCancelado);
  EXPECT_EQ(m.Link, "https://x.example/n?a=1&b=2");
  ASSERT_EQ(m.CondicaoPagamento.Parcelas.Count(), 2);
  EXPECT_DOUBLE_EQ(m.CondicaoPagamento.Parcelas[1].Valor, 60);
  ASSERT_EQ(m.Servico.ItemServico.Count(), 2);
  EXPECT_EQ(m.Servico.ItemServico[0].Descricao, "linha1\r\nLINHA2");
  EXPECT_DOUBLE_EQ(m.Servico.ItemServico[0].ValorTotal, 60);
  EXPECT_DOUBLE_EQ(m.Servico.Valores.RetencoesFederais, 3);
  EXPECT_DOUBLE_EQ(m.Servico.Valores.ValorTotalNotaFiscal, 100);
  // Read again into the same invoice, the lists are replaced, not doubled.
  ASSERT_TRUE(Provedor().LerXML(nfe, m, tipo, tratado));
  EXPECT_EQ(m.Servico.ItemServico.Count(), 2);
  EXPECT_EQ(m.CondicaoPagamento.Parcelas.Count(), 2);
}

TEST_F(WebFiscoTest, ProductionEmissionGoesToTheSendingService) {
  Servir(true);
  server.SetDefaultReply(Item("<okk>OK</okk>"));
  NovaNota();
  nfse.Emitir("42", meAutomatico, false);
  EXPECT_TRUE(nfse.WebService().Emite.Sucesso);
  const auto p = Pedidos().back();
  EXPECT_EQ(p.Path, "/GerarNFSe");
  EXPECT_EQ(p.SoapAction, "https://www.webfiscotecnologia.com.br/issqn/wservice/wsnfeenvia.php/EnvNfe");
}

TEST_F(WebFiscoTest, CancellationByRpsAndItsReplies) {
  Servir();
  auto& ws = nfse.WebService();
  TInfCancelamento canc;
  canc.NumeroNFSe = "901";
  canc.NumeroRps = 15;
  canc.MotCancelamento = "Valor <errado> & outro";
  // Accepted: the reply is the cancelled NFS-e's address.
  server.SetDefaultReply(Item("<okk>http://x.example/c?n=901&amp;k=1</okk>"));
  nfse.CancelarNFSe(canc);
  const auto& R = ws.CancelaNFSe;
  EXPECT_NE(R.ArquivoEnvio.find("<ctr xsi:type=\"xsd:string\">15</ctr><tipo xsi:type=\"xsd:string\">2</tipo>"),
            std::string::npos) << R.ArquivoEnvio;
  EXPECT_NE(R.ArquivoEnvio.find("<obs xsi:type=\"xsd:string\">Valor &lt;errado&gt; &amp; outro</obs>"), std::string::npos)
      << R.ArquivoEnvio;
  EXPECT_TRUE(R.Sucesso);
  EXPECT_EQ(R.RetCancelamento->Sucesso, "SIM");
  EXPECT_EQ(R.RetCancelamento->Link, "http://x.example/c?n=901&k=1");
  // (The link is the platform's success form, no message of its beside the cancellation.)
  EXPECT_EQ(R.RetCancelamento->MsgCanc, "");
  // The link beside another "okk" (the platform saying it found no note): confirmed by nothing.
  server.SetDefaultReply(Item("<okk>http://x.example/c?n=901&amp;k=1</okk><okk>Nota não encontrada</okk>"));
  nfse.CancelarNFSe(canc);
  EXPECT_FALSE(R.Sucesso);
  EXPECT_EQ(Codigos(R.Erros), std::vector<std::string>{"X218"});
  // Refused: the platform's text stays as the message and is the refusal's reason; no link.
  server.SetDefaultReply(Item("<okk>Nota já cancelada</okk>"));
  nfse.CancelarNFSe(canc);
  EXPECT_FALSE(R.Sucesso);
  ASSERT_EQ(R.Erros.Count(), 1);
  EXPECT_EQ(R.Erros[0].Codigo, "");
  EXPECT_EQ(R.Erros[0].Descricao, "Nota já cancelada");
  EXPECT_EQ(R.RetCancelamento->Sucesso, "NÃO");
  EXPECT_EQ(R.RetCancelamento->MsgCanc, "Nota já cancelada");
  EXPECT_EQ(R.RetCancelamento->Link, "");
}

TEST_F(WebFiscoTest, QueriesFindTheirInvoiceAndStopWithoutCredentials) {
  Servir();
  auto& ws = nfse.WebService();
  // The reply's RPS is not in the list, its NFS-e number is: the NFS-e goes to an entry of its own RPS,
  // not into the invoice of another.
  auto& nota = NovaNota({.NumeroRps = "8"});
  nota.NFSe().Numero = "901";
  server.SetDefaultReply(Item("<okk>OK</okk><nfenumero>901</nfenumero><nfenumerorps>99</nfenumerorps>"
                              "<nfeautenticacao>CV901</nfeautenticacao><nfestatus>SIM</nfestatus>"));
  nfse.ConsultarNFSePorRps("99", "A1", "1");
  const auto& C = ws.ConsultaNFSeporRps;
  // (A cancelled NFS-e is read, and numbers no note: X219.)
  EXPECT_EQ(adaptadortest::Codigos(C.Erros), std::vector<std::string>{"X219"});
  EXPECT_EQ(C.DescSituacao, "NFSe Cancelada");
  ASSERT_EQ(nfse.NotasFiscais().Count(), 2);
  EXPECT_EQ(nfse.NotasFiscais()[0].NFSe().IdentificacaoRps.Numero, "8");
  EXPECT_TRUE(nfse.NotasFiscais()[0].NFSe().CodigoVerificacao.empty());
  EXPECT_EQ(nfse.NotasFiscais()[1].NFSe().IdentificacaoRps.Numero, "99");
  EXPECT_EQ(nfse.NotasFiscais()[1].NFSe().CodigoVerificacao, "CV901");

  // By number: ctr the NFS-e number, kind 1.
  server.SetDefaultReply(Item("<okk>OK</okk><nfenumero>902</nfenumero>"));
  nfse.ConsultarNFSePorNumero("902");
  EXPECT_NE(ws.ConsultaNFSe.ArquivoEnvio.find("<ctr xsi:type=\"xsd:string\">902</ctr><tipo xsi:type=\"xsd:string\">1</tipo>"),
            std::string::npos) << ws.ConsultaNFSe.ArquivoEnvio;
  EXPECT_EQ(Pedidos().back().SoapAction,
            "https://www.webfiscotecnologia.com.br/issqn/wservice/wsnfeconsultaxml.php/ConsultaNfe");

  const size_t enviados = Pedidos().size();
  nfse.Configuracoes().Geral().Emitente.WSSenha.clear();
  nfse.ConsultarNFSePorRps("1", "A1", "1");
  ASSERT_EQ(C.Erros.Count(), 1);
  EXPECT_EQ(C.Erros[0].Codigo, "X120");
  EXPECT_EQ(Pedidos().size(), enviados);
}

}  // namespace
