// NFSeBrasil: its RPS (taker, address and service groups; the taker's name escaped once and the
// invoice left as it was), its NFS-e reader (amounts such as 1.234,56, DD/MM/YYYY dates, yyyymm
// competence), the batch and test messages, the bare-value queries and the platform's replies.
#include <gtest/gtest.h>

#include <memory>

#include "fiscal/datetime.h"
#include "fiscal/exception.h"
#include "fiscal/text.h"
#include "nfse/kit/testkit.h"

using namespace nfse;
using namespace adaptadortest;

namespace {

class NFSeBrasilTest : public AdaptadorFixture {
 protected:
  void SetUp() override {
    AdaptadorFixture::SetUp();
    Municipio("NFSeBrasil", "1.00");
  }
  std::string Rps(TNFSe& n, std::string* alertas = nullptr) {
    std::string xml, a;
    EXPECT_TRUE(Provedor().GerarXml(n, xml, a));
    if (alertas) *alertas = a;
    return xml;
  }
  static std::unique_ptr<TNFSe> Nota() {
    auto n = std::make_unique<TNFSe>();
    TNotaFixture{}.Preencher(*n);
    return n;
  }
  std::unique_ptr<TNFSe> Ler(const std::string& xml) {
    auto n = std::make_unique<TNFSe>();
    TtpXML tipo;
    std::string tratado;
    Provedor().LerXML(xml, *n, tipo, tratado);
    return n;
  }
  static std::string NfseCom(const std::string& valores, const std::string& outros = "<Competencia>202403</Competencia>") {
    return "<CompNfse><Nfse><InfNfse><Numero>77</Numero><CodigoVerificacao>CV77</CodigoVerificacao><DataEmissao>"
           "15/03/2024</DataEmissao><NumeroRps>5</NumeroRps>" +
           outros + "<Servico><Valores>" + valores +
           "</Valores><Discriminacao>Conserto</Discriminacao></Servico></InfNfse></Nfse></CompNfse>";
  }
};

// The taker's group by what the invoice holds.
TEST_F(NFSeBrasilTest, TakerGroupsByWhatTheInvoiceHolds) {
  auto semTomador = Nota();
  semTomador->Tomador = {};
  std::string xml = Rps(*semTomador);
  EXPECT_EQ(xml.find("<Tomador>"), std::string::npos) << xml;
  EXPECT_EQ(xml.find("xmlns"), std::string::npos) << "the RPS has no namespace: " << xml;

  auto soEmail = Nota();
  soEmail->Tomador = {};
  soEmail->Tomador.Contato.Email = "cliente@example.com";
  std::string alertas;
  xml = Rps(*soEmail, &alertas);
  EXPECT_NE(xml.find("<Tomador><Email>cliente@example.com</Email><Telefone></Telefone></Tomador>"), std::string::npos)
      << xml;
  EXPECT_NE(alertas.find("Nenhum valor informado"), std::string::npos) << alertas;

  auto exterior = Nota();
  exterior->Tomador.Endereco.UF = "EX";
  xml = Rps(*exterior);
  EXPECT_EQ(xml.find("IdentificacaoTomador"), std::string::npos) << xml;
  EXPECT_EQ(xml.find("CodigoPais"), std::string::npos) << xml;
  EXPECT_NE(Rps(*Nota()).find("<IdentificacaoTomador>"), std::string::npos);
}

// The taker's name is escaped once by the document and the invoice keeps it as it was: writing the
// same invoice again gives the same RPS ("&amp;" never becomes "&amp;amp;").
TEST_F(NFSeBrasilTest, TakerNameEscapedOnceAndTheInvoiceLeftAsItWas) {
  auto n = Nota();
  n->Tomador.RazaoSocial = "Silva &amp; Filhos & Cia";
  std::string xml, alertas;
  ASSERT_TRUE(Provedor().GerarXml(*n, xml, alertas));
  EXPECT_NE(xml.find("<RazaoSocial>Silva &amp;amp; Filhos &amp; Cia</RazaoSocial>"), std::string::npos) << xml;
  EXPECT_EQ(n->Tomador.RazaoSocial, "Silva &amp; Filhos & Cia");
  std::string outra;
  ASSERT_TRUE(Provedor().GerarXml(*n, outra, alertas));
  EXPECT_EQ(outra, xml);
}

// The description's ";" become the line-break text; the Id is the RPS number as it stands; no service
// item; CodigoTributacaoMunicipio before CodigoCnae.
TEST_F(NFSeBrasilTest, ServiceGroupAndId) {
  Provedor().ConfigGeral().QuebradeLinha = "|";
  auto n = Nota();
  n->Servico.Discriminacao = "Troca de tela;Garantia";
  n->Servico.CodigoTributacaoMunicipio = "140101";
  n->Servico.CodigoCnae = "9511-8/00";
  n->IdentificacaoRps.Numero = "0042";
  for (const std::string municipio : {"3550308", "3304557"}) {
    n->Prestador.Endereco.CodigoMunicipio = municipio;
    const std::string xml = Rps(*n);
    EXPECT_NE(xml.find("<Discriminacao>Troca de tela|Garantia</Discriminacao>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<InfRps Id=\"0042\">"), std::string::npos) << xml;
    EXPECT_NE(xml.find("</Valores><CodigoTributacaoMunicipio>140101</CodigoTributacaoMunicipio><CodigoCnae>9511800"),
              std::string::npos)
        << xml;
    EXPECT_EQ(xml.find("ItemListaServico"), std::string::npos);
  }
}

// The platform's amounts: every "." dropped, then "," as the decimal separator; a missing amount is 0.
TEST_F(NFSeBrasilTest, AmountsDatesAndCompetence) {
  const struct {
    std::string valores;
    double servicos, deducoes, pis;
  } casos[] = {
      {"<ValorServicos>1.234,56</ValorServicos><ValorDeducoes>10,5</ValorDeducoes><ValorPIS>1,00</ValorPIS>", 1234.56, 10.5, 1},
      {"<ValorServicos>1234.56</ValorServicos><ValorPIS>2,5</ValorPIS>", 123456, 0, 2.5},
      {"<ValorServicos>abc</ValorServicos>", 0, 0, 0},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.valores);
    const auto n = Ler(NfseCom(c.valores));
    EXPECT_EQ(n->Numero, "77");
    EXPECT_DOUBLE_EQ(n->Servico.Valores.ValorServicos, c.servicos);
    EXPECT_DOUBLE_EQ(n->Servico.Valores.ValorDeducoes, c.deducoes);
    EXPECT_DOUBLE_EQ(n->Servico.Valores.ValorPis, c.pis);
    EXPECT_EQ(n->DataEmissao, fiscal::EncodeDate(2024, 3, 15));
    EXPECT_EQ(n->Competencia, fiscal::EncodeDate(2024, 3, 1));
    EXPECT_EQ(n->IdentificacaoRps.Numero, "5");
    EXPECT_EQ(n->IdentificacaoRps.Serie, "");  // the NFS-e names no series: none is made up
  }
  // A competence that is no yyyymm date ends the reading.
  for (const std::string outros : {"<Competencia>2024-03</Competencia>", ""}) {
    TNFSe n;
    TtpXML tipo;
    std::string tratado;
    EXPECT_ANY_THROW(Provedor().LerXML(NfseCom("", outros), n, tipo, tratado)) << outros;
  }
}

// The batch: LoteRps with the municipality, version 1 and the batch number as its Id, then the
// issuer, the count and both RPS; with an XML namespace the root declares it as "xs" and neither the
// root nor LoteRps is prefixed.
TEST_F(NFSeBrasilTest, BatchAndTestMessages) {
  server.SetDefaultReply(Resposta(Soap11("<ok/>")));
  NovaNota();
  NovaNota({.NumeroRps = "2"});
  nfse.Emitir("15", meLoteAssincrono, false);
  const auto& E = nfse.WebService().Emite;
  EXPECT_EQ(E.ArquivoEnvio.rfind("<EnviarLoteRpsEnvio><LoteRps codMunicipio=\"3550308\" versao=\"1\" Id=\"15\"><NumeroLote>15"
                                 "</NumeroLote><Cnpj>11222333000181</Cnpj><InscricaoMunicipal>12345678</InscricaoMunicipal>"
                                 "<QuantidadeRps>2</QuantidadeRps><ListaRps><Rps><InfRps Id=\"1\">",
                                 0),
            0u)
      << E.ArquivoEnvio.substr(0, 300);
  EXPECT_NE(E.ArquivoEnvio.find("<Rps><InfRps Id=\"2\">"), std::string::npos);

  Municipio("NFSeBrasil", "1.00", {}, "HomXMLNameSpace=http://nfse.test/lote.xsd\r\n");
  nfse.Emitir("15", meLoteAssincrono, false);
  EXPECT_EQ(E.ArquivoEnvio.rfind("<EnviarLoteRpsEnvio xmlns:xs=\"http://nfse.test/lote.xsd\"><LoteRps codMunicipio=", 0), 0u)
      << E.ArquivoEnvio.substr(0, 200);

  server.ClearRequests();
  nfse.Emitir("15", meTeste, false);
  EXPECT_EQ(E.ArquivoEnvio.rfind("<xs:EnviarLoteRpsEnvio xmlns:xs=\"http://nfse.test/lote.xsd\"><Rps><InfRps", 0), 0u)
      << E.ArquivoEnvio.substr(0, 200);
  ASSERT_EQ(Pedidos().size(), 1u);
  EXPECT_EQ(Pedidos()[0].SoapAction, "urn:loterpswsdl#tm_lote_rps_service.testarLoteRPS");

  for (TmodoEnvio modo : {meUnitario, meLoteSincrono}) {
    server.ClearRequests();
    nfse.Emitir("15", modo, false);
    ASSERT_GE(E.Erros.Count(), 1);
    EXPECT_EQ(E.Erros[0].Codigo, "X001");
    EXPECT_TRUE(Pedidos().empty());
  }
}

// The bare values: the batch query's protocol even when empty; the access key in lower case, and
// none at all stops every operation.
TEST_F(NFSeBrasilTest, BareValuesAndTheAccessKey) {
  server.SetDefaultReply(Resposta(Soap11("<ok/>")));
  nfse.Configuracoes().Geral().Emitente.WSChaveAcesso = "AbC&Def";
  Municipio("NFSeBrasil", "1.00");
  nfse.ConsultarLoteRps("");
  ASSERT_EQ(Pedidos().size(), 1u);
  EXPECT_NE(Pedidos()[0].CorpoSoap.find("<protocolo></protocolo>"), std::string::npos) << Pedidos()[0].CorpoSoap;
  EXPECT_NE(Pedidos()[0].CorpoSoap.find("<hashValidador xsi:type=\"xsd:string\">abc&amp;def</hashValidador>"),
            std::string::npos);

  server.ClearRequests();
  nfse.Configuracoes().Geral().Emitente.WSChaveAcesso = "";
  Municipio("NFSeBrasil", "1.00");
  nfse.ConsultarLoteRps("P1");
  const auto& C = nfse.WebService().ConsultaLoteRps;
  ASSERT_EQ(C.Erros.Count(), 1);
  EXPECT_EQ(C.Erros[0].Codigo, "X124");
  EXPECT_TRUE(Pedidos().empty());
}

// The replies: "&amp;amp;" (an "&" of the document, escaped in the reply) reaches the reader as the
// letter e, another text's escapes read once ("&amp;lt;" as "<"), amounts lose "R$"; a batch reply
// without RespostaLoteRps is X201, a query-by-RPS reply without it X202; alerts from avisos.
TEST_F(NFSeBrasilTest, RepliesInThePlatformsShape) {
  auto resposta = [](const std::string& palavra, const std::string& documento) {
    return Resposta(Embrulhar(Soap11("<ns1:" + palavra + "Response xmlns:ns1=\"urn:loterpswsdl\"><return>{DOC:esc}</return>"
                                     "</ns1:" + palavra + "Response>"),
                              documento));
  };
  server.SetDefaultReply(resposta(
      "consultarLoteRPS",
      "<RespostaLoteRps><status>4</status><avisos><aviso>Lote processado com aviso</aviso></avisos><notas><nota><xml>"
      "<CompNfse><Nfse><InfNfse Id=\"N901\"><Numero>901</Numero><CodigoVerificacao>CV901</CodigoVerificacao><DataEmissao>"
      "13/05/2024</DataEmissao><Competencia>202405</Competencia><Servico><Valores><ValorServicos>R$ 1.234,56"
      "</ValorServicos></Valores></Servico><TomadorServico><RazaoSocial>Silva &amp; Filhos &lt;Matriz&gt;</RazaoSocial>"
      "</TomadorServico></InfNfse></Nfse></CompNfse></xml></nota></notas></RespostaLoteRps>"));
  nfse.ConsultarLoteRps("P1");
  const auto& L = nfse.WebService().ConsultaLoteRps;
  ASSERT_EQ(L.Erros.Count(), 0) << L.Erros[0].Descricao;
  EXPECT_TRUE(L.Sucesso);
  EXPECT_EQ(L.Situacao, "4");
  ASSERT_EQ(L.Alertas.Count(), 1);
  EXPECT_EQ(L.Alertas[0].Descricao, "Lote processado com aviso");
  ASSERT_EQ(nfse.NotasFiscais().Count(), 1);
  EXPECT_EQ(nfse.NotasFiscais()[0].NFSe().Numero, "901");
  EXPECT_EQ(nfse.NotasFiscais()[0].NFSe().Tomador.RazaoSocial, "Silva e Filhos <Matriz>");
  EXPECT_DOUBLE_EQ(nfse.NotasFiscais()[0].NFSe().Servico.Valores.ValorServicos, 1234.56);

  server.SetDefaultReply(resposta("consultarLoteRPS", "<Outra>1</Outra>"));
  nfse.ConsultarLoteRps("P1");
  ASSERT_EQ(L.Erros.Count(), 1);
  EXPECT_EQ(L.Erros[0].Codigo, "X201");
  server.SetDefaultReply(resposta("consultarRPS", "<Outra>1</Outra>"));
  nfse.ConsultarNFSePorRps("1", "A1", "1");
  const auto& R = nfse.WebService().ConsultaNFSeporRps;
  ASSERT_EQ(R.Erros.Count(), 1);
  EXPECT_EQ(R.Erros[0].Codigo, "X202");
}

}  // namespace
