// What every declared adapter gets from the kit: the provider manager's version gating and the
// missing-URL error of the environment the operation runs in, raised before any body is built.
#include <gtest/gtest.h>

#include "nfse/adaptador/testkit.h"

using namespace nfse;
using namespace adaptadortest;

namespace {

using Declaracao = AdaptadorFixture;

TEST_F(Declaracao, VersionGating) {
  const struct {
    std::string plataforma, versao;
    bool provedor;
  } casos[] = {
      // One class for every version.
      {"SH3", "2.00", true}, {"SH3", "2.04", true}, {"SH3", "1.00", true},
      // A class per version, none for the others.
      {"Saatri", "2.01", true}, {"Saatri", "2.03", true}, {"Saatri", "2.02", false}, {"Saatri", "1.00", false},
  };
  for (const auto& c : casos) {
    Municipio(c.plataforma, c.versao);
    EXPECT_EQ(nfse.Provider() != nullptr, c.provedor) << c.plataforma << " " << c.versao;
  }
}

TEST_F(Declaracao, MissingUrlNamesTheEnvironmentAndSendsNothing) {
  Certificado();
  for (bool producao : {false, true}) {
    Municipio("SH3", "2.00", {}, {}, producao);
    Provedor().ConfigSchemas().Validar = false;
    auto& ws = Provedor().ConfigWebServices();
    (producao ? ws.Producao : ws.Homologacao).RecepcionarSincrono.clear();
    nfse.NotasFiscais().Clear();
    NovaNota();
    nfse.Emitir("1", meLoteSincrono, false);
    const auto& E = nfse.WebService().Emite;
    ASSERT_EQ(E.Erros.Count(), 1);
    EXPECT_EQ(E.Erros[0].Codigo, "X999");
    EXPECT_EQ(E.Erros[0].Descricao, std::string("Erro de Conexão: Não informado a URL de ") +
                                        (producao ? "Produção" : "Homologação") +
                                        ", favor entrar em contato com a Prefeitura ou Provedor.");
    EXPECT_FALSE(E.Sucesso);
  }
  EXPECT_TRUE(server.Requests().empty());
}

}  // namespace
