// SilTecnologia 2.03: a refused emission may be answered with a plain sentence inside "return".
#include <gtest/gtest.h>

#include "nfse/kit/testkit.h"

using namespace nfse;
using namespace adaptadortest;

namespace {

using SilTecnologiaTest = AdaptadorFixture;

TEST_F(SilTecnologiaTest, APlainSentenceInReturnIsAnErrorWithoutCode) {
  Certificado();
  Municipio("SilTecnologia", "2.03");
  Provedor().ConfigSchemas().Validar = false;
  server.SetDefaultReply(Resposta(Soap11("<nfse:recepcionarLoteRpsSincronoResponse xmlns:nfse=\"http://nfse.abrasf.org.br\">"
                                         "<return>Lote recusado: certificado inv&#225;lido</return>"
                                         "</nfse:recepcionarLoteRpsSincronoResponse>")));
  NovaNota();
  nfse.Emitir("42", meAutomatico, false);
  const auto& E = nfse.WebService().Emite;
  EXPECT_FALSE(E.Sucesso);
  ASSERT_GE(E.Erros.Count(), 1);
  const auto& ultimo = E.Erros[E.Erros.Count() - 1];
  EXPECT_EQ(ultimo.Codigo, "");
  EXPECT_EQ(ultimo.Descricao, "Lote recusado: certificado inválido");
}

}  // namespace
