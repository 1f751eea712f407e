// Tributus: the authorisation key travels in the address's query, without blanks around it and
// percent-encoded; a failure names the address without its query, so the key is never shown.
#include <gtest/gtest.h>

#include "nfse/kit/testkit.h"

using namespace nfse;
using namespace adaptadortest;

namespace {

using TributusTest = AdaptadorFixture;

TEST_F(TributusTest, KeyInTheQueryEncodedAndNeverShown) {
  Certificado();
  Municipio("Tributus", "2.04", {}, "HomNameSpace=http://tributus.example/nfse/api/\r\n");
  Provedor().ConfigSchemas().Validar = false;
  nfse.Configuracoes().Geral().Emitente.WSChaveAutoriz = "  k&y=1 segr3do ";
  server.SetDefaultReply(CorpoVazio());
  NovaNota();
  nfse.Emitir("42", meAutomatico, false);

  const auto pedidos = Pedidos();
  ASSERT_EQ(pedidos.size(), 1u);
  EXPECT_EQ(pedidos[0].Path, "/RecepcionarSincrono");
  EXPECT_EQ(pedidos[0].Consulta, "tokenAuth=k%26y%3D1%20segr3do");

  const auto& E = nfse.WebService().Emite;
  ASSERT_EQ(E.Erros.Count(), 1);
  const std::string& erro = E.Erros[0].Descricao;
  EXPECT_NE(erro.find("URL: " + server.BaseUrl() + "/RecepcionarSincrono\r\n"), std::string::npos) << erro;
  EXPECT_EQ(erro.find("tokenAuth"), std::string::npos) << erro;
  EXPECT_EQ(erro.find("segr3do"), std::string::npos) << erro;
}

}  // namespace
