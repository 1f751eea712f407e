// Sudoeste: its errors come in Erro elements with alternative child names, in the message list or
// straight under the reply's root; the ABRASF messages are read too, so no error passes as success.
#include <gtest/gtest.h>

#include "nfse/kit/testkit.h"

using namespace nfse;
using namespace adaptadortest;

namespace {

using SudoesteTest = AdaptadorFixture;

TEST_F(SudoesteTest, ErrorElementsAndStandardMessages) {
  Certificado();
  Municipio("Sudoeste", "2.02");
  Provedor().ConfigSchemas().Validar = false;
  const std::string erros =
      "<Erro><Codigo>E1</Codigo><Mensagem>Primeiro</Mensagem><Correcao>Corrija 1</Correcao></Erro>"
      "<Erro><Codigo> </Codigo><ErroID>E2</ErroID><ErroMensagem>Segundo &amp; último</ErroMensagem>"
      "<ErroSolucao>Corrija 2</ErroSolucao></Erro>";
  struct Caso {
    const char* nome;
    std::string corpo;
    std::vector<std::tuple<std::string, std::string, std::string>> esperados;
  };
  const std::vector<Caso> casos = {
      {"in the list", "<ListaMensagemRetorno>" + erros + "</ListaMensagemRetorno>",
       {{"E1", "Primeiro", "Corrija 1"}, {"E2", "Segundo & último", "Corrija 2"}}},
      {"under the root", erros, {{"E1", "Primeiro", "Corrija 1"}, {"E2", "Segundo & último", "Corrija 2"}}},
      {"the ABRASF form", ListaMensagens({{"E160", "Lote inválido"}}), {{"E160", "Lote inválido", "Corrija E160"}}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    const std::string doc = "<EnviarLoteRpsSincronoResposta xmlns=\"http://www.abrasf.org.br/nfse.xsd\">" + c.corpo +
                            "</EnviarLoteRpsSincronoResposta>";
    server.SetDefaultReply(Resposta(Embrulhar(
        Soap11("<RecepcionarLoteRpsSincronoResponse><RecepcionarLoteRpsSincronoReturn>@@RETORNO {DOC:esc}"
               "</RecepcionarLoteRpsSincronoReturn></RecepcionarLoteRpsSincronoResponse>"),
        doc)));
    nfse.NotasFiscais().Clear();
    NovaNota();
    nfse.Emitir("42", meAutomatico, false);
    const auto& E = nfse.WebService().Emite;
    EXPECT_FALSE(E.Sucesso);
    EXPECT_EQ(E.Alertas.Count(), 0);
    ASSERT_GE(E.Erros.Count(), static_cast<int>(c.esperados.size()));
    for (size_t i = 0; i < c.esperados.size(); ++i) {
      EXPECT_EQ(E.Erros[i].Codigo, std::get<0>(c.esperados[i]));
      EXPECT_EQ(E.Erros[i].Descricao, std::get<1>(c.esperados[i]));
      EXPECT_EQ(E.Erros[i].Correcao, std::get<2>(c.esperados[i]));
    }
  }
}

}  // namespace
