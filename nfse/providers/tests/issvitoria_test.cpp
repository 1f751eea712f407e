// ISSVitoria: the platform's code "A31" (exactly so) is an alert, never an error.
#include <gtest/gtest.h>

#include "nfse/kit/testkit.h"

using namespace nfse;
using namespace adaptadortest;

namespace {

using ISSVitoriaTest = AdaptadorFixture;

TEST_F(ISSVitoriaTest, CodeA31IsAnAlert) {
  Certificado();
  Municipio("ISSVitoria", "2.01");
  Provedor().ConfigSchemas().Validar = false;
  const std::string doc = "<EnviarLoteRpsSincronoResposta xmlns=\"http://www.abrasf.org.br/nfse.xsd\">" +
                          ListaMensagens({{"A31", "Aviso da prefeitura"}, {"a31", "Outro texto"}, {"A31", ""}}) +
                          "</EnviarLoteRpsSincronoResposta>";
  server.SetDefaultReply(Resposta(Embrulhar(
      Soap11("<RecepcionarLoteRpsSincronoResponse><RecepcionarLoteRpsSincronoResult>{DOC:esc}"
             "</RecepcionarLoteRpsSincronoResult></RecepcionarLoteRpsSincronoResponse>"),
      doc)));
  NovaNota();
  nfse.Emitir("42", meAutomatico, false);
  const auto& E = nfse.WebService().Emite;
  // "A31" is an alert also without a text.
  ASSERT_EQ(E.Alertas.Count(), 2);
  EXPECT_EQ(E.Alertas[0].Codigo, "A31");
  EXPECT_EQ(E.Alertas[1].Codigo, "A31");
  // "a31" follows the ABRASF rule (an error with a text); "A31" is no error.
  bool a31 = false;
  for (int i = 0; i < E.Erros.Count(); ++i) {
    EXPECT_NE(E.Erros[i].Codigo, "A31");
    a31 = a31 || E.Erros[i].Codigo == "a31";
  }
  EXPECT_TRUE(a31);
}

}  // namespace
