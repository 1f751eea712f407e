// The saved request and reply files hold no secret in any form it travels in: a password escaped
// twice inside an envelope, the token a login reply brings, a digest sent in place of the password.
#include <gtest/gtest.h>

#include <filesystem>

#include "proprio/SmarAPD.h"
#include "fiscal/codec.h"
#include "fiscal/text.h"
#include "fiscal/xml.h"
#include "nfse/kit/testkit.h"
#include "pk/codepage.h"

using namespace nfse;
using namespace adaptadortest;

namespace {

// Every character that escaping changes.
constexpr const char* kSenhaEscapavel = "s<nh>&\"'1";

class SegredosSalvosTest : public AdaptadorFixture {
 protected:
  void Salvando() {
    nfse.Configuracoes().Geral().Salvar = true;
    nfse.Configuracoes().WebServices().Salvar = true;
    nfse.Configuracoes().Geral().Emitente.WSSenha = kSenhaEscapavel;
  }
  // The saved files holding `segredo`; fails when nothing was saved at all.
  std::vector<std::string> ArquivosCom(const std::string& segredo) {
    std::vector<std::string> com;
    size_t arquivos = 0;
    for (const auto& f : std::filesystem::recursive_directory_iterator(dir + "/docs"))
      if (f.is_regular_file()) {
        ++arquivos;
        if (fiscal::testkit::ReadFile(f.path().string()).find(segredo) != std::string::npos)
          com.push_back(f.path().filename().string());
      }
    EXPECT_GT(arquivos, 0u);
    return com;
  }
  // A fresh start on `plataforma`, files saved, the stand-in answering `resposta`.
  void Plataforma(const char* plataforma, const std::string& resposta) {
    std::filesystem::remove_all(dir + "/docs");
    Municipio(plataforma, "1.00");
    Salvando();
    server.SetDefaultReply(Resposta(resposta));
  }
  // The request body the stand-in received last.
  std::string UltimoCorpo() const {
    const auto pedidos = server.Requests();
    return pedidos.empty() ? std::string() : pedidos.back().body;
  }
};

TEST_F(SegredosSalvosTest, APasswordEscapedTwiceInTheEnvelope) {
  Municipio("ISSDigital", "2.00", {}, "HomNameSpace=http://issdigital.example/nfse\r\n");
  Salvando();
  nfse.Configuracoes().Geral().Emitente.WSFraseSecr = "fr&se'2";
  server.SetDefaultReply(Resposta(Soap11("<ConsultarLoteRpsResponse><return/></ConsultarLoteRpsResponse>")));
  nfse.ConsultarLoteRps("P42", "42");
  const auto& erros = nfse.WebService().ConsultaLoteRps.Erros;
  ASSERT_FALSE(UltimoCorpo().empty()) << (erros.Count() ? erros[0].Descricao : std::string());
  for (const std::string s : {kSenhaEscapavel, "fr&se'2"}) {
    const std::string duasVezes = fiscal::XmlEscape(fiscal::XmlEscape(s));
    ASSERT_NE(UltimoCorpo().find(duasVezes), std::string::npos) << UltimoCorpo();  // the peer gets it
    EXPECT_EQ(ArquivosCom(duasVezes), std::vector<std::string>{});
    EXPECT_EQ(ArquivosCom(fiscal::XmlEscape(s)), std::vector<std::string>{});
  }
}

TEST_F(SegredosSalvosTest, TheTokenOfALoginReply) {
  struct Caso {
    const char* plataforma;
    std::string resposta;
  };
  const std::string token = "0123456789abcdef0123456789ABCDEF";
  const std::vector<Caso> casos = {
      {"Prescon", Soap11("<ns1:getTokenResponse xmlns:ns1=\"urn:Servidor\"><retorno xsi:type=\"xsd:string\" "
                         "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">" + token +
                         "</retorno></ns1:getTokenResponse>")},
      {"Siappa", Soap11("<ws_gera_token.ExecuteResponse xmlns=\"issqnwebev3v2\"><Ws_000_out_token>" + token +
                        "</Ws_000_out_token><Ws_000_out_data_expiracao>05/05/2023 10:15</Ws_000_out_data_expiracao>"
                        "</ws_gera_token.ExecuteResponse>")},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.plataforma);
    Plataforma(c.plataforma, c.resposta);
    nfse.GerarToken();
    ASSERT_EQ(nfse.WebService().GerarToken.Token, token);
    EXPECT_EQ(ArquivosCom(token), std::vector<std::string>{});
    EXPECT_FALSE(ArquivosCom("****").empty());
  }
}

TEST_F(SegredosSalvosTest, TheDigestSentInPlaceOfThePassword) {
  struct Caso {
    const char* plataforma;
    std::string digesto;
    std::string resposta;
  };
  const std::vector<Caso> casos = {
      {"AssessorPublico",
       fiscal::CalcHash(pk::codepage::utf8ToCp1252(kSenhaEscapavel), fiscal::TSSLDgst::dgstMD5),
       Soap11("<Nfse.ExecuteResponse xmlns=\"nfse\"><Mensagem>1</Mensagem></Nfse.ExecuteResponse>")},
      {"SmarAPD", smarapd::HashSenha(kSenhaEscapavel),
       Soap11("<ns1:nfdSaidaResponse xmlns:ns1=\"urn:x\"><return/></ns1:nfdSaidaResponse>")},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.plataforma);
    Plataforma(c.plataforma, c.resposta);
    nfse.ConsultarLoteRps("P42", "42");
    const auto& erros = nfse.WebService().ConsultaLoteRps.Erros;
    ASSERT_NE(UltimoCorpo().find(c.digesto), std::string::npos)
        << UltimoCorpo() << (erros.Count() ? erros[0].Descricao : std::string());
    EXPECT_EQ(ArquivosCom(c.digesto), std::vector<std::string>{});
  }
}

}  // namespace
