// Platforms whose service namespace only the municipality's parameters give: without it a request
// would go out with an undeclared prefix (or an action the service does not know). It is refused
// before sending, with an error naming the missing key and the municipality; with it, it is sent.
#include <gtest/gtest.h>

#include "nfse/kit/testkit.h"

using namespace nfse;
using namespace adaptadortest;

namespace {

class NameSpaceDoMunicipio : public AdaptadorFixture {};

TEST_F(NameSpaceDoMunicipio, WithoutItNothingIsSent) {
  const struct {
    const char *plataforma, *versao;
  } casos[] = {{"ISSDigital", "2.00"}, {"Sigep", "2.00"},     {"SigCorp", "2.04"},  {"DBSeller", "2.04"},
               {"Adm", "2.01"},        {"ISSLencois", "1.00"}, {"ISSNatal", "1.00"}, {"Libre", "2.04"}};
  Certificado();
  server.SetDefaultReply(Resposta(Soap11("<ok/>")));
  for (const auto& c : casos) {
    SCOPED_TRACE(std::string(c.plataforma) + " " + c.versao);
    Municipio(c.plataforma, c.versao);
    ASSERT_TRUE(nfse.Provider());
    Provedor().ConfigSchemas().Validar = false;
    server.ClearRequests();
    nfse.NotasFiscais().Clear();
    NovaNota();
    nfse.Emitir("42", meAutomatico, false);
    const auto& E = nfse.WebService().Emite;
    ASSERT_EQ(E.Erros.Count(), 1);
    EXPECT_NE(E.Erros[0].Descricao.find("HomNameSpace"), std::string::npos) << E.Erros[0].Descricao;
    EXPECT_NE(E.Erros[0].Descricao.find(std::to_string(kMunicipio)), std::string::npos) << E.Erros[0].Descricao;
    EXPECT_FALSE(E.Sucesso);
    EXPECT_TRUE(server.Requests().empty());

    // Given, the request goes out with it.
    Municipio(c.plataforma, c.versao, {}, "HomNameSpace=http://servico.example/ws\r\n");
    ASSERT_TRUE(nfse.Provider());
    Provedor().ConfigSchemas().Validar = false;
    nfse.NotasFiscais().Clear();
    NovaNota();
    nfse.Emitir("43", meAutomatico, false);
    ASSERT_FALSE(server.Requests().empty());
    EXPECT_NE(server.Requests().back().body.find("http://servico.example/ws"), std::string::npos);
  }
}

}  // namespace
