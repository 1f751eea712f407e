// The web-service client and its transports, over real HTTP against the loopback stand-in.
#include <gtest/gtest.h>

#include <filesystem>

#include "fiscal/codec.h"
#include "fiscal/dfe.h"
#include "fiscal/exception.h"
#include "fiscal/json.h"
#include "fiscal/text.h"
#include "fiscal/xml.h"
#include "fiscal/testkit/golden.h"
#include "fiscal/testkit/pki.h"
#include "fiscal/testkit/standin.h"
#include "nfse/transportes.h"
#include "pk/codepage.h"

using namespace nfse;
using fiscal::testkit::CannedReply;
using fiscal::testkit::StandIn;

namespace {

struct Soap11Aberto : TFiscalNFSeWebserviceSoap11 {
  using TFiscalNFSeWebserviceSoap11::TFiscalNFSeWebserviceSoap11;
  std::string Recepcionar(const std::string&, const std::string& m) override {
    FPMsgOrig = m;
    return Requisitar("urn:acao", m, {"RecepcionarResponse", "return"});
  }
  using TFiscalNFSeWebservice::ExtrairResposta;
  using TFiscalNFSeWebservice::FUseOuterXml;
};

class WebserviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fiscal::testkit::MakeTempDir("nfse-ws");
    owner.Configuracoes().Arquivos().PathSalvar = dir;
    owner.Configuracoes().Geral().Salvar = false;
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::string Url() const { return server.BaseUrl() + "/ws"; }

  std::string dir;
  fiscal::TFiscalDFe owner;
  StandIn server{StandIn::Options{}};
};

CannedReply Resposta(int status, std::string contentType, std::string corpo) {
  CannedReply r;
  r.status = status;
  r.contentType = std::move(contentType);
  r.body = std::move(corpo);
  return r;
}

std::string Envelope(const std::string& corpo) {
  return "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>" + corpo +
         "</soap:Body></soap:Envelope>";
}

std::string MensagemDe(const std::function<void()>& f) {
  try {
    f();
  } catch (const fiscal::EFiscalDFeException& e) {
    return e.what();
  }
  return "(nenhuma exceção)";
}

}  // namespace

TEST_F(WebserviceTest, Soap11SendsExactEnvelopeAndExtractsTheReplyElement) {
  server.SetDefaultReply(Resposta(200, "text/xml; charset=utf-8",
                          Envelope("<ns2:RecepcionarResponse xmlns:ns2=\"urn:t\"><return>OK</return>"
                                   "</ns2:RecepcionarResponse>")));
  Soap11Aberto ws(owner, tmRecepcionar, Url(), "POST", "text/xml", TWebserviceOpcoes{});
  std::string r = ws.Recepcionar("", "<Lote>Ação</Lote>");
  EXPECT_EQ(r, "<return>OK</return>");
  auto req = server.Requests().at(0);
  EXPECT_EQ(req.body,
            "<soapenv:Envelope xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\"><soapenv:Header/>"
            "<soapenv:Body><Lote>Ação</Lote></soapenv:Body></soapenv:Envelope>");
  // SOAP 1.1 names the action quoted, also an empty one, and text/xml names its charset.
  EXPECT_EQ(req.Header("SOAPAction"), "\"urn:acao\"");
  EXPECT_EQ(req.Header("Content-Type"), "text/xml; charset=utf-8");
  Soap11Aberto semAcao(owner, tmRecepcionar, Url(), "POST", "text/xml", TWebserviceOpcoes{});
  semAcao.RequisitarComCabecalho("", "<m/>", "", {}, {});
  bool temCabecalho = false;
  const auto ultimo = server.Requests().back();
  for (const auto& [nome, valor] : ultimo.headers)
    if (nome == "SOAPAction") temCabecalho = valor == "\"\"";
  EXPECT_TRUE(temCabecalho);
}

TEST_F(WebserviceTest, TransportBodiesAndHeaders) {
  server.SetDefaultReply(Resposta(200, "text/xml; charset=utf-8", "<ok/>"));
  TWebserviceOpcoes cred;
  cred.WSUser = " joao ";
  cred.WSSenha = "s3nha";
  cred.xProvedor = "Teste";
  struct Caso {
    std::unique_ptr<TFiscalNFSeWebservice> ws;
    std::string esperadoCorpo;  // exact bytes on the wire
    std::string soapAction;     // empty = header absent or empty
    std::string contentTypeInicio;
  };
  std::vector<Caso> casos;
  casos.push_back({std::make_unique<TFiscalNFSeWebserviceSoap12>(owner, tmGerar, Url(), "POST", "application/soap+xml", TWebserviceOpcoes{}),
                   "<soapenv:Envelope xmlns:soapenv=\"http://www.w3.org/2003/05/soap-envelope\" xmlns:a=\"u\">"
                   "<soapenv:Header><h/></soapenv:Header><soapenv:Body><m>é</m></soapenv:Body></soapenv:Envelope>",
                   "", "application/soap+xml;action=\"urn:x\""});
  casos.push_back({std::make_unique<TFiscalNFSeWebserviceNoSoap>(owner, tmGerar, Url(), "POST", "application/xml", TWebserviceOpcoes{}),
                   "<m>é</m>", "urn:x", "application/xml"});
  casos.push_back({std::make_unique<TFiscalNFSeWebserviceRest>(owner, tmGerar, Url(), "POST", "application/json", TWebserviceOpcoes{}),
                   pk::codepage::utf8ToCp1252("<m>é</m>"), "", "application/json"});
  casos.push_back({std::make_unique<TFiscalNFSeWebserviceRest2>(owner, tmGerar, Url(), "POST", "application/json", cred),
                   pk::codepage::utf8ToCp1252("{\"xml\":\"<m>é</m>\",\"usuario\":\"joao\",\"senha\":\"s3nha\"}"), "",
                   "application/json"});
  for (auto& c : casos) {
    server.ClearRequests();
    c.ws->RequisitarComCabecalho("urn:x", "<m>é</m>", "<h/>", {}, {"xmlns:a=\"u\""});
    auto req = server.Requests().at(0);
    EXPECT_EQ(req.body, c.esperadoCorpo) << c.contentTypeInicio;
    EXPECT_EQ(req.Header("SOAPAction"), c.soapAction) << c.contentTypeInicio;
    EXPECT_EQ(req.Header("Content-Type").rfind(c.contentTypeInicio, 0), 0u) << req.Header("Content-Type");
  }
}

TEST_F(WebserviceTest, JsonWrapperAndMultipartForms) {
  TWebserviceOpcoes cred;
  cred.WSUser = "u";
  cred.WSSenha = "p";
  cred.xProvedor = "Teste";
  struct Rest2Aberto : TFiscalNFSeWebserviceRest2 {
    using TFiscalNFSeWebserviceRest2::TFiscalNFSeWebserviceRest2;
    void Montar(const std::string& m) { MontarEnvelope(m, "", "", {}); }
  };
  Rest2Aberto rest2(owner, tmGerar, Url(), "POST", "application/json", cred);
  rest2.Montar("<a x=\"1\">\\\r\n</a>");
  EXPECT_EQ(rest2.Envio, "{\"xml\":\"<a x=\\\"1\\\">\\\\</a>\",\"usuario\":\"u\",\"senha\":\"p\"}");
  // Values that would break a body pasted together by text: each decodes back to what was given,
  // and no member is added.
  TWebserviceOpcoes hostil = cred;
  hostil.WSUser = "u\", \"admin\": \"1";
  hostil.WSSenha = "p\\\t\"q";
  Rest2Aberto rest2b(owner, tmGerar, Url(), "POST", "application/json", hostil);
  rest2b.Montar("<a>\t\\\"</a>");
  auto corpo = fiscal::json::parse(rest2b.Envio);
  ASSERT_EQ(corpo.size(), 3u);
  EXPECT_EQ(corpo["xml"], "<a>\t\\\"</a>");
  EXPECT_EQ(corpo["usuario"], "u\", \"admin\": \"1");
  EXPECT_EQ(corpo["senha"], "p\\\t\"q");

  struct Multi1Aberto : TFiscalNFSeWebserviceMulti1 {
    using TFiscalNFSeWebserviceMulti1::TFiscalNFSeWebserviceMulti1;
    void Montar(const std::string& m) { MontarEnvelope(m, "", "", {}); }
  };
  Multi1Aberto m1(owner, tmRecepcionar, Url(), "POST", "text/xml", cred);
  m1.Prefixo = "7";
  EXPECT_EQ(m1.MimeType, "multipart/form-data; boundary=\"" + m1.Boundary() + "\"");
  EXPECT_EQ(m1.Boundary().size(), 8u + std::string("_Synapse_boundary").size());
  m1.Montar("<x/>");
  const std::string b = "--" + m1.Boundary();
  EXPECT_EQ(m1.Envio, b + "\r\nContent-Disposition: form-data; name=\"login\"\r\n\r\nu\r\n" + b +
                          "\r\nContent-Disposition: form-data; name=\"senha\"\r\n\r\np\r\n" + b +
                          "\r\nContent-Disposition: form-data; name=\"f1\"; filename=\"7-env-lot.xml\"\r\n"
                          "Content-Type: text/xml\r\n\r\n<x/>\r\n" + b + "--\r\n");

  TWebserviceOpcoes semUsuario = cred;
  semUsuario.WSUser = "  ";
  Multi1Aberto semLogin(owner, tmRecepcionar, Url(), "POST", "text/xml", semUsuario);
  EXPECT_EQ(MensagemDe([&] { semLogin.Montar("<x/>"); }),
            "O provedor Teste necessita que a propriedade: Configuracoes.Geral.Emitente.WSUser seja informada.");

  struct Multi2Aberto : TFiscalNFSeWebserviceMulti2 {
    using TFiscalNFSeWebserviceMulti2::TFiscalNFSeWebserviceMulti2;
    void Montar(const std::string& m) { MontarEnvelope(m, "", "", {}); }
  };
  Multi2Aberto m2(owner, tmRecepcionar, Url(), "POST", "text/xml", TWebserviceOpcoes{});
  m2.Prefixo = "7";
  m2.Montar("<x/>");
  const std::string b2 = "--" + m2.Boundary();
  EXPECT_EQ(m2.Boundary().rfind("----=_Part_3_", 0), 0u);
  EXPECT_EQ(m2.Envio, b2 + "\r\nContent-Type: text/xml; charset=Cp1252; name=7-env-lot.xml\r\n"
                           "Content-Transfer-Encoding: binary\r\nContent-Disposition: form-data; "
                           "name=\"7-env-lot.xml\"; filename=\"7-env-lot.xml\"\r\n\r\n<x/>\r\n" + b2 + "--\r\n");
}

TEST_F(WebserviceTest, SoapFaultsAndEmptyReplies) {
  struct Caso {
    int status;
    std::string corpo;
    std::string mensagem;  // expected text, or a part of it
  };
  const std::vector<Caso> casos = {
      // SOAP 1.1 fault inside the Body: raised while the reply element is extracted.
      {500, Envelope("<soap:Fault><faultcode>soap:Server</faultcode><faultstring>Lote inválido</faultstring>"
                     "</soap:Fault>"),
       "soap:Server - Lote inválido"},
      {200, Envelope("<soap:Fault><faultstring>Sem código</faultstring></soap:Fault>"), "999 - Sem código"},
      // SOAP 1.2 fault.
      {200,
       "<env:Envelope xmlns:env=\"http://www.w3.org/2003/05/soap-envelope\"><env:Body><env:Fault>"
       "<env:Code>env:Receiver</env:Code><env:Reason>Fora do ar</env:Reason><env:Detail>manutenção</env:Detail>"
       "</env:Fault></env:Body></env:Envelope>",
       "env:Receiver - Fora do ar - manutenção"},
      {200, Envelope("<soap:Fault></soap:Fault>"), " -  - "},
  };
  for (const auto& c : casos) {
    server.SetDefaultReply(Resposta(c.status, "text/xml; charset=utf-8", c.corpo));
    Soap11Aberto ws(owner, tmRecepcionar, Url(), "POST", "text/xml", TWebserviceOpcoes{});
    std::string msg = MensagemDe([&] { ws.Recepcionar("", "<m/>"); });
    EXPECT_NE(msg.find(c.mensagem), std::string::npos) << msg;
  }

  // A fault directly under the root of an HTTP 500 reply that declares UTF-8 fails in the HTTP step.
  server.SetDefaultReply(Resposta(500, "text/xml",
                          "<?xml version=\"1.0\" encoding=\"utf-8\"?><Fault><faultcode>F1</faultcode>"
                          "<faultstring>quebrou</faultstring></Fault>"));
  Soap11Aberto direto(owner, tmRecepcionar, Url(), "POST", "text/xml", TWebserviceOpcoes{});
  std::string msg = MensagemDe([&] { direto.Recepcionar("", "<m/>"); });
  EXPECT_EQ(msg.rfind("Erro Interno: 0\r\nErro HTTP: 500\r\nURL: " + Url(), 0), 0u) << msg;
  EXPECT_NE(msg.find("F1 - quebrou"), std::string::npos);

  server.SetDefaultReply(Resposta(200, "text/xml", ""));
  Soap11Aberto vazio(owner, tmRecepcionar, Url(), "POST", "text/xml", TWebserviceOpcoes{});
  msg = MensagemDe([&] { vazio.Recepcionar("", "<m/>"); });
  EXPECT_NE(msg.find("Erro HTTP: 200"), std::string::npos) << msg;
  EXPECT_NE(msg.find("WebService retornou um XML vazio."), std::string::npos) << msg;

  // A transport failure (nothing listens there): its reason said once.
  Soap11Aberto fora(owner, tmRecepcionar, "http://127.0.0.1:1/ws", "POST", "text/xml", TWebserviceOpcoes{});
  msg = MensagemDe([&] { fora.Recepcionar("", "<m/>"); });
  EXPECT_EQ(msg.rfind("Erro Interno: ", 0), 0u) << msg;
  const size_t falha = msg.rfind("Falha na comunicação com ");
  ASSERT_NE(falha, std::string::npos) << msg;
  const std::string motivo = msg.substr(msg.find(": ", falha) + 2);
  ASSERT_FALSE(motivo.empty()) << msg;
  EXPECT_EQ(msg.find(motivo), msg.rfind(motivo)) << msg;
}

TEST_F(WebserviceTest, RepliesWithADtdAreRefused) {
  // Ten levels of ten would make a message of gigabytes; a plain reply behind a DTD is refused too.
  std::string dtd = "<!DOCTYPE soap:Envelope [<!ENTITY a0 \"erro \">";
  for (int i = 1; i < 10; ++i) {
    dtd += "<!ENTITY a" + std::to_string(i) + " \"";
    for (int k = 0; k < 10; ++k) dtd += "&a" + std::to_string(i - 1) + ";";
    dtd += "\">";
  }
  dtd += "]>";
  for (const std::string& corpo :
       {dtd + Envelope("<soap:Fault><faultcode>F</faultcode><faultstring>&a9;</faultstring></soap:Fault>"),
        dtd + Envelope("<RecepcionarResponse><return>OK</return></RecepcionarResponse>")}) {
    server.SetDefaultReply(Resposta(200, "text/xml; charset=utf-8", corpo));
    Soap11Aberto ws(owner, tmRecepcionar, Url(), "POST", "text/xml", TWebserviceOpcoes{});
    std::string msg = MensagemDe([&] { ws.Recepcionar("", "<m/>"); });
    EXPECT_NE(msg.find("documento com DTD (DOCTYPE) não é aceito"), std::string::npos) << msg.substr(0, 300);
    EXPECT_LT(msg.size(), 1000u);
  }
}

TEST_F(WebserviceTest, ReplyEncodingIsNormalisedToUtf8Once) {
  const std::string latin1 = pk::codepage::utf8ToCp1252(
      "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r><c>SÃO JOSÉ</c></r>");
  struct Caso {
    std::string corpo, contentType, esperado;
  };
  const std::vector<Caso> casos = {
      {latin1, "text/xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><r><c>SÃO JOSÉ</c></r>"},
      // No declaration: the HTTP charset decides; UTF-8 is not converted a second time.
      {"<r>São</r>", "text/xml; charset=utf-8", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><r>São</r>"},
      {pk::codepage::utf8ToCp1252("<r>São</r>"), "text/xml; charset=ISO-8859-1",
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?><r>São</r>"},
      // Neither: bytes that are not UTF-8 are read as Latin-1.
      {pk::codepage::utf8ToCp1252("<r>Ação</r>"), "text/xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><r>Ação</r>"},
      {"<?xml version=\"1.0\" encoding=\"UTF-8\"?><r>é</r>", "text/xml",
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?><r>é</r>"},
      {"{\"a\": \"b\"}", "application/json", "{\"a\": \"b\"}"},
  };
  for (const auto& c : casos) {
    EXPECT_EQ(NormalizarCodificacaoRetorno(c.corpo, c.contentType), c.esperado);
    // The same through the wire, as the client keeps it.
    server.SetDefaultReply(Resposta(200, c.contentType, c.corpo));
    Soap11Aberto ws(owner, tmRecepcionar, Url(), "POST", "text/xml", TWebserviceOpcoes{});
    ws.Recepcionar("", "<m/>");
    EXPECT_EQ(ws.Retorno, c.esperado);
  }
}

TEST_F(WebserviceTest, ReplyElementChoice) {
  Soap11Aberto ws(owner, tmRecepcionar, Url(), "POST", "text/xml", TWebserviceOpcoes{});
  const std::string corpo = "<R><A><B>1</B></A><C>2</C></R>";
  EXPECT_EQ(ws.ExtrairResposta(Envelope(corpo), {"A", "B"}), "<B>1</B>");
  EXPECT_EQ(ws.ExtrairResposta(Envelope(corpo), {"R", "C"}), "<C>2</C>");
  EXPECT_EQ(ws.ExtrairResposta(Envelope(corpo), {"A", "X"}), "<A><B>1</B></A>");  // the first tag's element
  EXPECT_EQ(ws.ExtrairResposta(Envelope(corpo), {"X"}), corpo);                   // else the root
  EXPECT_EQ(ws.ExtrairResposta(Envelope("<a><A>1</A></a>"), {"A"}), "<a><A>1</A></a>");
  EXPECT_EQ(ws.ExtrairResposta("{\"json\": 1}", {}), "{\"json\": 1}");
  EXPECT_EQ(ws.ExtrairResposta(Envelope(corpo), {}), corpo);
  // A tag with further spellings after "|": whichever the reply holds.
  EXPECT_EQ(ws.ExtrairResposta(Envelope(corpo), {"A", "X|B"}), "<B>1</B>");
  EXPECT_EQ(ws.ExtrairResposta(Envelope(corpo), {"X|A", "B"}), "<B>1</B>");
  EXPECT_EQ(ws.ExtrairResposta(Envelope(corpo), {"Y|R", "C"}), "<C>2</C>");
  EXPECT_EQ(ws.ExtrairResposta(Envelope("<W>" + corpo + "</W>"), {"X|R", "C|Z"}), "<C>2</C>");  // deeper

  // The element's content instead: a document escaped or in CDATA inside the element found comes out
  // as the document; an element holding elements still goes whole.
  ws.FUseOuterXml = false;
  const std::string doc = "<Doc a=\"1\">Silva &amp; Filhos</Doc>";
  EXPECT_EQ(ws.ExtrairResposta(Envelope("<R><outputXML>&lt;Doc a=\"1\"&gt;Silva &amp;amp; Filhos&lt;/Doc&gt;</outputXML></R>"),
                               {"outputXML", "RResponse"}),
            doc);
  EXPECT_EQ(ws.ExtrairResposta(Envelope("<R><outputXML><![CDATA[" + doc + "]]></outputXML></R>"), {"outputXML"}), doc);
  EXPECT_EQ(ws.ExtrairResposta(Envelope(corpo), {"A"}), "<A><B>1</B></A>");

  // However the platform put the document there (escaped once more, after a byte-order mark, with its
  // own declaration after a line break naming another encoding), it comes out as the document, in the
  // reply's characters; the walk goes on in it.
  const std::string acentos = "<Doc a=\"1\">Silva &amp; Filhos ção</Doc>";
  for (const std::string& noTexto :
       {fiscal::EscapeXmlMessage(fiscal::EscapeXmlMessage(acentos)), "\xEF\xBB\xBF" + fiscal::EscapeXmlMessage(acentos),
        fiscal::EscapeXmlMessage("\r\n<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n" + acentos)}) {
    const std::string resposta = Envelope("<R><outputXML>" + noTexto + "</outputXML></R>");
    ws.FUseOuterXml = false;
    EXPECT_EQ(ws.ExtrairResposta(resposta, {"outputXML"}), acentos) << noTexto;
    ws.FUseOuterXml = true;
    EXPECT_EQ(ws.ExtrairResposta(resposta, {"outputXML", "Doc"}), acentos) << noTexto;
  }
}

TEST_F(WebserviceTest, FileNamesAndSavedFilesWithoutCredentials) {
  Soap11Aberto ws(owner, tmRecepcionar, Url(), "POST", "text/xml", TWebserviceOpcoes{});
  for (const auto& [prefixo, esperado] : std::vector<std::pair<std::string, std::string>>{
           {"123/2024-A", "1232024A"}, {"Lote (7), v.2", "Lote7v2"}, {"../../etc/x", "etcx"}, {"a\\b:c*", "abc"}}) {
    ws.Prefixo = prefixo;
    EXPECT_EQ(ws.PrefixoNomeArquivo(), esperado);
  }
  ws.Prefixo.clear();
  EXPECT_EQ(ws.PrefixoNomeArquivo().size(), 14u);

  TWebserviceOpcoes o;
  o.Segredos = {"s3gr3d0", "chave&1"};
  owner.Configuracoes().Geral().Salvar = true;
  owner.Configuracoes().WebServices().Salvar = true;
  server.SetDefaultReply(Resposta(200, "text/xml; charset=utf-8",
                          Envelope("<RecepcionarResponse><return>eco s3gr3d0</return></RecepcionarResponse>")));
  Soap11Aberto salvo(owner, tmRecepcionar, Url(), "POST", "text/xml", o);
  salvo.Prefixo = "15";
  salvo.Recepcionar("", "<Login><Senha>s3gr3d0</Senha><Chave>chave&amp;1</Chave></Login>");
  for (const char* nome : {"15-env-lot.xml", "15-env-lot-soap.xml", "15-rec-soap.xml", "15-rec.xml"}) {
    std::string conteudo = fiscal::testkit::ReadFile(dir + "/" + nome);
    EXPECT_FALSE(conteudo.empty()) << nome;
    EXPECT_EQ(conteudo.find("s3gr3d0"), std::string::npos) << nome;
    EXPECT_EQ(conteudo.find("chave&amp;1"), std::string::npos) << nome;
  }
  EXPECT_NE(server.Requests().back().body.find("s3gr3d0"), std::string::npos);  // the peer still gets it

  // Envelopes off: only the message and the extracted reply.
  std::filesystem::remove_all(dir);
  owner.Configuracoes().WebServices().Salvar = false;
  Soap11Aberto semEnvelope(owner, tmRecepcionar, Url(), "POST", "text/xml", TWebserviceOpcoes{});
  semEnvelope.Prefixo = "16";
  semEnvelope.Recepcionar("", "<m/>");
  EXPECT_TRUE(std::filesystem::exists(dir + "/16-env-lot.xml"));
  EXPECT_TRUE(std::filesystem::exists(dir + "/16-rec.xml"));
  EXPECT_FALSE(std::filesystem::exists(dir + "/16-env-lot-soap.xml"));
  EXPECT_FALSE(std::filesystem::exists(dir + "/16-rec-soap.xml"));
}

// A secret holding the characters escaping changes is masked in every form it is written in.
TEST(MascararSegredos, EveryWrittenFormOfASecret) {
  const std::string senha = "p&<a>\"s's";
  const std::vector<std::pair<std::string, std::string>> casos = {
      {"<Senha>p&<a>\"s's</Senha>", "as it is"},
      {"<Senha>p&amp;&lt;a&gt;&quot;s&#39;s</Senha>", "escaped once"},
      {"<Senha>p&amp;&lt;a&gt;\"s's</Senha>", "escaped as a text node"},
      {"<Senha>p&amp;&lt;a&gt;&quot;s&apos;s</Senha>", "escaped with &apos;"},
      {"<Msg>&lt;Senha&gt;p&amp;amp;&amp;lt;a&amp;gt;&amp;quot;s&amp;#39;s&lt;/Senha&gt;</Msg>", "escaped twice"},
      {"<Msg>&lt;Senha&gt;p&amp;amp;&amp;lt;a&amp;gt;\"s's&lt;/Senha&gt;</Msg>", "text node escaped whole"},
      {"senha=p%26%3Ca%3E%22s%27s&x=1", "percent-encoded"},
      {"senha=p%26%3ca%3e%22s%27s&x=1", "percent-encoded, lower case"},
      {"{\"senha\":\"p&<a>\\\"s's\"}", "JSON"},
      {"Basic " + fiscal::EncodeBase64(senha), "Base64"},
  };
  for (const auto& [texto, forma] : casos) {
    const std::string mascarado = MascararSegredos(texto, {senha});
    EXPECT_NE(mascarado.find("****"), std::string::npos) << forma << ": " << mascarado;
    EXPECT_EQ(mascarado.find("s's"), std::string::npos) << forma << ": " << mascarado;
    EXPECT_EQ(mascarado.find("s&"), std::string::npos) << forma << ": " << mascarado;
    EXPECT_EQ(mascarado.find("%27s"), std::string::npos) << forma << ": " << mascarado;
  }
  // Blanks go as "+" in a form; non-ASCII JSON may travel as \u escapes.
  EXPECT_EQ(MascararSegredos("a=se+nha%C3%A7&b=2", {"se nhaç"}), "a=****&b=2");
  EXPECT_EQ(MascararSegredos("{\"s\":\"ma\\u00e7\"}", {"maç"}), "{\"s\":\"****\"}");
  // Part of a longer value is left alone.
  EXPECT_EQ(MascararSegredos("<A>abc1</A><B>abc</B>", {"abc"}), "<A>abc1</A><B>****</B>");
  // A password with blanks around it, written trimmed by the platforms that trim; one with accents,
  // written in the single-byte code page (a body sent as 8-bit text), also percent-encoded so.
  EXPECT_EQ(MascararSegredos("<senha>s3nh@</senha>", {"  s3nh@ "}), "<senha>****</senha>");
  EXPECT_EQ(MascararSegredos("<senha>s\xe9nha\xe7</senha>", {"sénhaç"}), "<senha>****</senha>");
  EXPECT_EQ(MascararSegredos("senha=s%E9nha%E7&x=1", {"sénhaç"}), "senha=****&x=1");
}

TEST_F(WebserviceTest, SavedEnvelopeMasksASecretEscapedTwice) {
  TWebserviceOpcoes o;
  const std::string senha = "p&<a>\"s's";
  o.Segredos = {senha};
  owner.Configuracoes().Geral().Salvar = true;
  owner.Configuracoes().WebServices().Salvar = true;
  server.SetDefaultReply(Resposta(200, "text/xml; charset=utf-8",
                                  Envelope("<RecepcionarResponse><return>ok</return></RecepcionarResponse>")));
  Soap11Aberto salvo(owner, tmRecepcionar, Url(), "POST", "text/xml", o);
  salvo.Prefixo = "17";
  // The message as a text inside the envelope: the password escaped by the writer, then the whole again.
  const std::string mensagem = "<Login><Senha>" + fiscal::XmlEscape(senha) + "</Senha></Login>";
  salvo.Recepcionar("", "<xml>" + fiscal::XmlEscape(mensagem) + "</xml>");
  ASSERT_NE(server.Requests().back().body.find(fiscal::XmlEscape(fiscal::XmlEscape(senha))), std::string::npos);
  for (const char* nome : {"17-env-lot.xml", "17-env-lot-soap.xml"}) {
    const std::string conteudo = fiscal::testkit::ReadFile(dir + "/" + nome);
    EXPECT_FALSE(conteudo.empty()) << nome;
    EXPECT_EQ(conteudo.find("s&amp;amp;#39;s"), std::string::npos) << nome << ": " << conteudo;
    EXPECT_EQ(conteudo.find("s&amp;#39;s"), std::string::npos) << nome << ": " << conteudo;
    EXPECT_NE(conteudo.find("****"), std::string::npos) << nome << ": " << conteudo;
  }
}

TEST_F(WebserviceTest, UnimplementedOperationSendsNothing) {
  TFiscalNFSeWebserviceSoap11 ws(owner, tmCancelarNFSe, Url(), "POST", "text/xml", TWebserviceOpcoes{});
  EXPECT_EQ(MensagemDe([&] { ws.Cancelar("", "<m/>"); }), "Serviço não implementado para este provedor.");
  EXPECT_TRUE(server.Requests().empty());
  EXPECT_EQ(ws.BaseURL(), server.BaseUrl() + "/");
}

TEST_F(WebserviceTest, ExpiredCertificateStopsBeforeSending) {
  const auto& pki = fiscal::testkit::TestPki::Get(std::string(PK_DIST_DIR) + "/../test-pki");
  owner.SSL().SetDadosPFX(pki.expiredPfx);
  owner.SSL().SetSenha(pki.password);
  Soap11Aberto ws(owner, tmRecepcionar, Url(), "POST", "text/xml", TWebserviceOpcoes{});
  std::string msg = MensagemDe([&] { ws.Recepcionar("", "<m/>"); });
  EXPECT_EQ(msg.rfind("Data de Validade do Certificado já expirou: ", 0), 0u) << msg;
  EXPECT_EQ(msg.size(), std::string("Data de Validade do Certificado já expirou: ").size() + 10);
  EXPECT_TRUE(server.Requests().empty());
}
