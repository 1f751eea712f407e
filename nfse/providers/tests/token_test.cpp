// The token a binding sends: in the Authorization header, the path or the query as the binding says,
// percent-encoded in a URL, masked in the saved request; the access key instead for the operation
// that asks for the token.
#include <gtest/gtest.h>

#include <filesystem>

#include "fiscal/testkit/golden.h"
#include "nfse/kit/declaracao.h"
#include "nfse/kit/testkit.h"

using namespace nfse;
using namespace adaptadortest;

namespace {

class TokenDaLigacao : public AdaptadorFixture {};

TEST_F(TokenDaLigacao, TravelsWhereTheBindingSays) {
  struct Caso {
    TLocalToken local;
    bool pedeToken;
    std::string path, consulta, autorizacao;
  };
  const Caso casos[] = {
      {TLocalToken::Authorization, false, "/nfse", "", "Bearer t/k n"},
      {TLocalToken::Caminho, false, "/nfse/t%2Fk%20n", "", ""},
      {TLocalToken::Consulta, false, "/nfse", "a=1&tk=t%2Fk%20n", ""},
      {TLocalToken::Authorization, true, "/nfse", "", "Bearer ch&1"},
  };
  server.SetDefaultReply(Resposta("{}", 200, "application/json"));
  for (const auto& c : casos) {
    TLigacao L;
    L.Transporte = TTransporte::Rest;
    L.Corpo = TFormaCorpo::DadosPuros;
    L.LocalToken = c.local;
    L.PrefixoToken = "Bearer ";
    L.NomeToken = "tk";
    TOperacaoWs op{tmGerar, "", "", {}};
    op.Rota = {"POST", c.local == TLocalToken::Caminho ? "/nfse/{token}" : "/nfse", "a=1", "application/json"};
    op.PedeToken = c.pedeToken;
    L.Operacoes = {op};
    TContextoLigacao contexto;
    contexto.Token = "t/k n";
    contexto.ChaveAcesso = "ch&1";
    TWebserviceOpcoes opcoes;
    opcoes.FormatoArqEnvio = opcoes.FormatoArqRetorno = tfaJson;
    TWebserviceDeclarado<TFiscalNFSeWebserviceRest> ws(nfse, tmGerar, server.BaseUrl(), "POST", "application/json",
                                                       opcoes, L, contexto);
    ws.Path = dir + "/salvos";
    nfse.Configuracoes().WebServices().Salvar = true;
    server.ClearRequests();
    try {
      ws.GerarNFSe("", "{\"token\":\"t/k n\"}");
    } catch (const std::exception&) {
      // the reply is no platform reply; the request is what this test is about
    }
    ASSERT_EQ(server.Requests().size(), 1u) << static_cast<int>(c.local);
    const auto r = server.Requests().front();
    // The address as sent (the stand-in records the path decoded).
    EXPECT_EQ(ws.URL, server.BaseUrl() + c.path + "?" + (c.consulta.empty() ? "a=1" : c.consulta));
    EXPECT_EQ(r.query, c.consulta.empty() ? "a=1" : c.consulta);
    EXPECT_EQ(r.Header("Authorization"), c.autorizacao);
    // The saved request never shows the token.
    for (const auto& f : std::filesystem::recursive_directory_iterator(dir + "/salvos"))
      if (f.is_regular_file()) {
        EXPECT_EQ(fiscal::testkit::ReadFile(f.path().string()).find("t/k n"), std::string::npos) << f.path();
      }
    std::filesystem::remove_all(dir + "/salvos");
  }
}

}  // namespace
