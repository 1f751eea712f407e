// Actcon: the RPS's emission date alone, as the platform's schemas take it; 2.02 writes its time too
// where the municipality's Params ask for it.
#include <gtest/gtest.h>

#include "nfse/kit/testkit.h"

using namespace nfse;
using namespace adaptadortest;

namespace {

class ActconTest : public AdaptadorFixture {};

TEST_F(ActconTest, TheEmissionDateByVersionAndParams) {
  const struct {
    const char* versao;
    const char* params;
    const char* data;
  } casos[] = {
      {"2.01", "", "2024-05-13"},
      {"2.01", "DataEmissao:DateTime", "2024-05-13"},
      {"2.02", "", "2024-05-13"},
      {"2.02", "DataEmissao:Date", "2024-05-13"},
      {"2.02", "DataEmissao:DateTime", "2024-05-13T12:30:15"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(std::string(c.versao) + " " + c.params);
    Certificado();
    Municipio("Actcon", c.versao, c.params);
    Provedor().ConfigSchemas().Validar = false;
    server.SetDefaultReply(Resposta(Soap11("<ok/>")));
    nfse.NotasFiscais().Clear();
    NovaNota();
    nfse.Emitir("42", meAutomatico, false);
    fiscal::TFiscalXmlDocument d;
    d.LoadFromXml(nfse.WebService().Emite.ArquivoEnvio);
    auto rps = d.Root().FindDescendantAnyNs("InfDeclaracaoPrestacaoServico").FindAnyNs("Rps");
    ASSERT_TRUE(rps);
    EXPECT_EQ(rps.FindAnyNs("DataEmissao").Content(), c.data);
  }
}

}  // namespace
