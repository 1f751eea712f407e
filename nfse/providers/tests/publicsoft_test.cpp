// PublicSoft: the token flow against the stand-in (asked once with the access key, kept per issuer
// and municipality and sent in every request's SOAP header, replaced only by a reply that holds one),
// the header's values escaped, the environment flag, the batch in CDATA and a plain-text reply.
#include <gtest/gtest.h>

#include "fiscal/text.h"
#include "nfse/kit/testkit.h"

using namespace nfse;
using namespace adaptadortest;

namespace {

constexpr const char* kChaveAcesso = "ch<ave&1";

class PublicSoftTest : public AdaptadorFixture {
 protected:
  void SetUp() override {
    AdaptadorFixture::SetUp();
    Certificado();
    Servir(false);
  }
  void Servir(bool producao) {
    Municipio("PublicSoft", "2.03", "", std::string(producao ? "Pro" : "Hom") + "GerarToken=" + server.BaseUrl() +
                                            "/GerarToken\r\n", producao);
    nfse.Configuracoes().Geral().Emitente.WSChaveAcesso = kChaveAcesso;
    Provedor().ConfigSchemas().Validar = false;
  }
  // A reply of the platform: the document escaped in "return".
  static fiscal::testkit::CannedReply Devolver(const std::string& documento) {
    return Resposta(Soap11("<ns1:Resposta xmlns:ns1=\"urn:index.X\"><return>" + fiscal::EscapeXmlMessage(documento) +
                           "</return></ns1:Resposta>"));
  }
  TNFSeGerarTokenResponse& PedirToken(const std::string& documento) {
    server.SetReply("/GerarToken", Devolver(documento));
    nfse.GerarToken();
    return nfse.WebService().GerarToken;
  }
  // The token the next data request carries (a query by RPS).
  std::string TokenEnviado() {
    nfse.ConsultarNFSePorRps("1", "A1", "1");
    return fiscal::ExtractElement(Pedidos().back().CabecalhoSoap, "token");
  }
  size_t PedidosDeToken() const {
    size_t n = 0;
    for (const auto& p : Pedidos()) n += p.Path == "/GerarToken";
    return n;
  }
};

TEST_F(PublicSoftTest, TokenAskedOnceWithTheAccessKeyThenSentByEveryRequest) {
  server.SetDefaultReply(Devolver("<ok/>"));
  EXPECT_EQ(TokenEnviado(), "");  // none asked for yet

  const auto& T = PedirToken("<GerarTokenResposta><Mensagem>Bearer abc&amp;1</Mensagem></GerarTokenResposta>");
  EXPECT_TRUE(T.Sucesso);
  EXPECT_EQ(T.Token, "Bearer abc&1");
  const TPedidoGravado pedido = Pedidos().back();
  EXPECT_EQ(pedido.SoapAction, "urn:index.GerarToken#GerarToken");
  EXPECT_EQ(pedido.DeclaracoesEnvelope,
            "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:urn=\"urn:index.GerarToken\"");
  EXPECT_EQ(pedido.CorpoSoap,
            "<urn:GerarToken soapenv:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\"></urn:GerarToken>");
  // The access key goes in the token request only, escaped like every value of the header.
  EXPECT_EQ(pedido.CabecalhoSoap,
            "<producao xsi:type=\"xsd:boolean\">false</producao><token xsi:type=\"xsd:string\">ch&lt;ave&amp;1</token>"
            "<codigoCidade xsi:type=\"xsd:string\">s&lt;nh&gt;&amp;&quot;1</codigoCidade>");

  // Reused, escaped, by every data operation; never asked for again.
  EXPECT_EQ(TokenEnviado(), "Bearer abc&amp;1");
  NovaNota();
  nfse.Emitir("42", meAutomatico, false);
  EXPECT_EQ(fiscal::ExtractElement(Pedidos().back().CabecalhoSoap, "token"), "Bearer abc&amp;1");
  EXPECT_EQ(PedidosDeToken(), 1u);
  for (const auto& p : Pedidos())
    if (p.Path != "/GerarToken") { EXPECT_EQ(p.CabecalhoSoap.find("ch&lt;ave"), std::string::npos); }
}

// A token reply that holds no token (an error list, an error text in Mensagem, plain text) reports
// its messages and is never taken as a token: the kept one goes on until a reply brings a new one.
TEST_F(PublicSoftTest, AFailedTokenReplyIsNeverUsedAsAToken) {
  server.SetDefaultReply(Devolver("<ok/>"));
  ASSERT_TRUE(PedirToken("<R><Mensagem>Bearer A</Mensagem></R>").Sucesso);

  struct Caso {
    std::string documento, codigo, descricao;
  };
  const Caso casos[] = {
      {"<R>" + ListaMensagens({{"E12", "Chave de acesso inválida"}}) + "</R>", "E12", "Chave de acesso inválida"},
      {"<R><Mensagem>Token expirado</Mensagem></R>", "X213", "Não foi retornado nenhum Token."},
  };
  for (const auto& c : casos) {
    const auto& T = PedirToken(c.documento);
    EXPECT_FALSE(T.Sucesso) << c.documento;
    ASSERT_EQ(T.Erros.Count(), 1) << c.documento;
    EXPECT_EQ(T.Erros[0].Codigo, c.codigo);
    EXPECT_EQ(T.Erros[0].Descricao, c.descricao);
    EXPECT_EQ(TokenEnviado(), "Bearer A") << c.documento;
  }
  // A reply in plain text (no markup) becomes one error holding the text, with no code.
  server.SetReply("/GerarToken", Resposta("Servico temporariamente indisponivel", 200, "text/plain"));
  nfse.GerarToken();
  const auto& T = nfse.WebService().GerarToken;
  EXPECT_FALSE(T.Sucesso);
  ASSERT_EQ(T.Erros.Count(), 1);
  EXPECT_EQ(T.Erros[0].Codigo, "");
  EXPECT_EQ(T.Erros[0].Descricao, "Servico temporariamente indisponivel");
  EXPECT_EQ(TokenEnviado(), "Bearer A");

  EXPECT_TRUE(PedirToken("<R><Mensagem>Bearer B</Mensagem></R>").Sucesso);
  EXPECT_EQ(TokenEnviado(), "Bearer B");
}

// The token belongs to the issuer and municipality it was asked for: another issuer starts without
// one, and the first finds its own again.
TEST_F(PublicSoftTest, TokenKeptPerIssuer) {
  server.SetDefaultReply(Devolver("<ok/>"));
  ASSERT_TRUE(PedirToken("<R><Mensagem>Bearer A</Mensagem></R>").Sucesso);
  auto& emitente = nfse.Configuracoes().Geral().Emitente;
  emitente.CNPJ = "99888777000166";
  EXPECT_EQ(TokenEnviado(), "");
  emitente.CNPJ = kCnpj;
  EXPECT_EQ(TokenEnviado(), "Bearer A");
}

// The batch goes in CDATA, the unit emission escaped; production says so in the header.
TEST_F(PublicSoftTest, BodyFormsAndEnvironment) {
  server.SetDefaultReply(Devolver("<ok/>"));
  NovaNota();
  nfse.Emitir("42", meLoteAssincrono, false);
  const TPedidoGravado lote = Pedidos().back();
  EXPECT_EQ(lote.Path, "/Recepcionar");
  EXPECT_EQ(lote.SoapAction, "urn:index.EnviarLoteRpsEnvio#EnviarLoteRpsEnvio");
  EXPECT_EQ(lote.CorpoSoap.rfind("<urn:EnviarLoteRpsEnvio soapenv:encodingStyle=\"http://schemas.xmlsoap.org/soap/"
                                 "encoding/\"><xml><![CDATA[<EnviarLoteRpsEnvio ",
                                 0),
            0u)
      << lote.CorpoSoap;

  Servir(true);
  nfse.NotasFiscais().Clear();
  NovaNota();
  nfse.Emitir("43", meUnitario, false);
  const TPedidoGravado unitaria = Pedidos().back();
  EXPECT_EQ(unitaria.SoapAction, "urn:index.GerarNfseEnvio#GerarNfseEnvio");
  EXPECT_NE(unitaria.CorpoSoap.find("<xml>&lt;GerarNfseEnvio "), std::string::npos) << unitaria.CorpoSoap;
  EXPECT_EQ(fiscal::ExtractElement(unitaria.CabecalhoSoap, "producao"), "true");
}

}  // namespace
