// IPM 2.04: HTTP Basic authorization, the platform's reply forms (JSON error object, the short
// "<retorno><msg>" form, NFS-e inside "item") and the range query that leaves the invoice list as
// it was.
#include <gtest/gtest.h>

#include "fiscal/codec.h"
#include "fiscal/text.h"
#include "nfse/kit/testkit.h"
#include "pk/codepage.h"

using namespace nfse;
using namespace adaptadortest;

namespace {

class IPM204Test : public AdaptadorFixture {
 protected:
  void SetUp() override {
    AdaptadorFixture::SetUp();
    Certificado();
    Municipio("IPM", "2.04");
    Provedor().ConfigSchemas().Validar = false;
  }
  // An ABRASF reply inside "return", escaped.
  static fiscal::testkit::CannedReply Retorno(const std::string& documento) {
    return Resposta(Embrulhar(Soap11("<ns2:R xmlns:ns2=\"net.atende\"><return>{DOC:esc}</return></ns2:R>"), documento));
  }
  static std::string Comp(const std::string& numero, const std::string& rps, bool item) {
    std::string c = CompNfseV2(numero, rps);
    if (item) {
      c.replace(c.find("<Nfse"), 0, "<item>");
      c.replace(c.find("</Nfse>") + 7, 0, "</item>");
    }
    return c;
  }
};

TEST_F(IPM204Test, BasicAuthorizationWithTheIssuersCredentials) {
  server.SetDefaultReply(Retorno("<EnviarLoteRpsSincronoResposta/>"));
  NovaNota();
  nfse.Emitir("42", meAutomatico, false);
  ASSERT_EQ(server.Requests().size(), 1u);
  const std::string esperado =
      "Basic " + fiscal::EncodeBase64(pk::codepage::utf8ToCp1252(std::string(kUsuario) + ":" + kSenha));
  EXPECT_EQ(server.Requests()[0].Header("Authorization"), esperado);
}

TEST_F(IPM204Test, ReplyFormsReadAsMessages) {
  const auto& E = nfse.WebService().Emite;
  struct Caso {
    fiscal::testkit::CannedReply resposta;
    std::string codigo, mensagem;
  };
  const Caso casos[] = {
      {Resposta("{\"retorno\":{\"code\":\"E160\",\"msg\":\"Erro & falha\"}}", 200, "application/json"), "E160",
       "Erro & falha"},
      {Resposta(Soap11("<ns2:R xmlns:ns2=\"net.atende\"><return>&lt;retorno&gt;&lt;msg&gt;Sem acesso&lt;/msg&gt;"
                       "&lt;code&gt;00001&lt;/code&gt;&lt;/retorno&gt;</return></ns2:R>")),
       "00001", "Sem acesso"},
  };
  for (const auto& c : casos) {
    server.SetDefaultReply(c.resposta);
    nfse.NotasFiscais().Clear();
    NovaNota();
    nfse.Emitir("42", meAutomatico, false);
    ASSERT_GE(E.Erros.Count(), 1) << c.codigo;
    EXPECT_EQ(E.Erros[0].Codigo, c.codigo);
    EXPECT_EQ(E.Erros[0].Descricao, c.mensagem);
    EXPECT_FALSE(E.Sucesso);
  }
}

// An NFS-e inside "item" is attached like one without it.
TEST_F(IPM204Test, NfseInsideItemIsAttached) {
  const std::string doc = "<EnviarLoteRpsSincronoResposta xmlns=\"http://www.abrasf.org.br/nfse.xsd\"><NumeroLote>42"
                          "</NumeroLote><ListaNfse>" + Comp("901", "1", true) + "</ListaNfse></EnviarLoteRpsSincronoResposta>";
  server.SetDefaultReply(Retorno(doc));
  NovaNota();
  nfse.Emitir("42", meAutomatico, false);
  const auto& E = nfse.WebService().Emite;
  ASSERT_EQ(E.Erros.Count(), 0) << E.Erros[0].Descricao;
  EXPECT_EQ(nfse.NotasFiscais()[0].NFSe().Numero, "901");
  EXPECT_EQ(nfse.NotasFiscais()[0].NFSe().CodigoVerificacao, "CV901");
}

// The range query attaches by NFS-e number and keeps the other invoices of the list.
TEST_F(IPM204Test, RangeQueryKeepsTheInvoiceList) {
  auto& primeira = NovaNota();
  primeira.NFSe().Numero = "901";
  NovaNota({.NumeroRps = "2"});
  server.SetDefaultReply(Retorno("<ConsultarNfseFaixaResposta xmlns=\"http://www.abrasf.org.br/nfse.xsd\"><ListaNfse>" +
                                 Comp("901", "1", true) + "</ListaNfse></ConsultarNfseFaixaResposta>"));
  nfse.ConsultarNFSePorFaixa("901", "901");
  const auto& C = nfse.WebService().ConsultaNFSe;
  ASSERT_EQ(C.Erros.Count(), 0) << C.Erros[0].Descricao;
  EXPECT_TRUE(C.Sucesso);
  ASSERT_EQ(nfse.NotasFiscais().Count(), 2);
  ASSERT_NE(nfse.NotasFiscais().FindByNFSe("901"), nullptr);
  EXPECT_EQ(nfse.NotasFiscais().FindByNFSe("901")->NFSe().CodigoVerificacao, "CV901");
  EXPECT_NE(nfse.NotasFiscais().FindByRps("2"), nullptr);
}

}  // namespace
