// Libre's own error answer (ErroWebServiceResposta with CodigoErro and MensagemErro beside an empty
// message list) read as one error; an answer with a filled list is read as it stands.
#include <gtest/gtest.h>

#include "fiscal/text.h"
#include "nfse/kit/testkit.h"

using namespace nfse;
using namespace adaptadortest;

namespace {

class LibreTest : public AdaptadorFixture {
 protected:
  void Emitir(const std::string& documento) {
    Municipio("Libre", "2.04", {}, "HomNameSpace=http://libre.example/webservice\r\n");
    server.SetDefaultReply(Resposta(Soap11("<nfse:RecepcionarLoteRpsResponse xmlns:nfse=\"http://libre.example/"
                                           "webservice\"><return>" + fiscal::EscapeXmlMessage(documento) +
                                           "</return></nfse:RecepcionarLoteRpsResponse>")));
    NovaNota();
    nfse.Emitir("42", meAutomatico, false);
  }
};

TEST_F(LibreTest, ThePlatformsErrorAnswerIsOneError) {
  Emitir("<ErroWebServiceResposta xmlns=\"http://www.abrasf.org.br/ABRASF/arquivos/nfse.xsd\">"
         "<ListaMensagemRetorno></ListaMensagemRetorno><CodigoErro>L999</CodigoErro>"
         "<MensagemErro>Prestador n&#227;o autorizado &amp; bloqueado</MensagemErro></ErroWebServiceResposta>");
  const auto& E = nfse.WebService().Emite;
  ASSERT_EQ(E.Erros.Count(), 1);
  EXPECT_EQ(E.Erros[0].Codigo, "L999");
  EXPECT_EQ(E.Erros[0].Descricao, "Prestador não autorizado & bloqueado");
  EXPECT_EQ(E.Erros[0].Correcao, "");
  EXPECT_EQ(E.Protocolo, "");
  EXPECT_FALSE(E.Sucesso);
}

TEST_F(LibreTest, AnAnswerWithItsListFilledIsReadAsItStands) {
  Emitir("<ErroWebServiceResposta><CodigoErro>L999</CodigoErro><ListaMensagemRetorno><MensagemRetorno>"
         "<Codigo>E160</Codigo><Mensagem>Lote inválido</Mensagem><Correcao>Corrija</Correcao></MensagemRetorno>"
         "</ListaMensagemRetorno></ErroWebServiceResposta>");
  const auto& E = nfse.WebService().Emite;
  ASSERT_EQ(E.Erros.Count(), 1);
  EXPECT_EQ(E.Erros[0].Codigo, "E160");
  EXPECT_EQ(E.Erros[0].Correcao, "Corrija");
  EXPECT_FALSE(E.Sucesso);
}

}  // namespace
