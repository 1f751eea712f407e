// ADPM and ISSLegal: every request carries the issuer's authorisation key, unchanged, in the
// Authorization header.
#include <gtest/gtest.h>

#include "nfse/kit/testkit.h"

using namespace nfse;
using namespace adaptadortest;

namespace {

using AutorizacaoTest = AdaptadorFixture;

TEST_F(AutorizacaoTest, TheAuthorisationKeyGoesUnchangedInTheHeader) {
  struct Caso {
    const char* plataforma;
    const char* versao;
    std::string chave;
  };
  const Caso casos[] = {{"ADPM", "2.03", kChaveAutoriz}, {"ADPM", "2.03", "outra chave"}, {"ISSLegal", "2.03", kChaveAutoriz}};
  for (const auto& c : casos) {
    SCOPED_TRACE(std::string(c.plataforma) + " [" + c.chave + "]");
    server.ClearRequests();
    Certificado();
    Municipio(c.plataforma, c.versao);
    Provedor().ConfigSchemas().Validar = false;
    nfse.Configuracoes().Geral().Emitente.WSChaveAutoriz = c.chave;
    server.SetDefaultReply(Resposta(Soap11("<outputXML/>")));
    nfse.NotasFiscais().Clear();
    NovaNota();
    nfse.Emitir("42", meAutomatico, false);
    const auto pedidos = server.Requests();
    ASSERT_EQ(pedidos.size(), 1u);
    const auto& headers = pedidos[0].headers;
    bool achado = false;
    for (const auto& [nome, valor] : headers)
      if (nome == "Authorization") {
        achado = true;
        EXPECT_EQ(valor, c.chave);
      }
    EXPECT_TRUE(achado) << "no Authorization header";
  }
}

}  // namespace
