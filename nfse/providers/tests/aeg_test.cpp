// AEG: every message sent ends, inside its root, with the method block carrying the issuer's keys
// (escaped), the version and the method's root name.
#include <gtest/gtest.h>

#include "nfse/kit/testkit.h"

using namespace nfse;
using namespace adaptadortest;

namespace {

using AEGTest = AdaptadorFixture;

std::string Bloco(const std::string& raiz) {
  return "<MetodoInfo><Seguranca><ChaveAcesso>ch&amp;ve&lt;1&gt;</ChaveAcesso><ChaveAutorizacao>aut&quot;&#39;&amp;2"
         "</ChaveAutorizacao></Seguranca><Versao><VersaoNumero>2.02</VersaoNumero><VersaoMetodo>" + raiz +
         "</VersaoMetodo></Versao></MetodoInfo></" + raiz + ">";
}

TEST_F(AEGTest, EveryMessageEndsWithTheMethodBlock) {
  Municipio("AEG", "2.02");
  Provedor().ConfigSchemas().Validar = false;
  server.SetDefaultReply(Resposta(Soap11("<ok/>")));
  NovaNota();
  nfse.Emitir("42", meAutomatico, false);
  TInfCancelamento canc;
  canc.NumeroNFSe = "901";
  canc.CodCancelamento = "1";
  nfse.CancelarNFSe(canc);
  nfse.ConsultarNFSePorRps("1", "A1", "1");
  const auto& ws = nfse.WebService();
  const std::pair<const std::string*, std::string> casos[] = {
      {&ws.Emite.ArquivoEnvio, "EnviarLoteRpsSincronoEnvio"},
      {&ws.CancelaNFSe.ArquivoEnvio, "CancelarNfseEnvio"},
      {&ws.ConsultaNFSeporRps.ArquivoEnvio, "ConsultarNfseRpsEnvio"},
  };
  for (const auto& [mensagem, raiz] : casos) {
    SCOPED_TRACE(raiz);
    const std::string fim = Bloco(raiz);
    ASSERT_GE(mensagem->size(), fim.size());
    EXPECT_EQ(mensagem->substr(mensagem->size() - fim.size()), fim);
    // The ABRASF content stays before it, once.
    EXPECT_EQ(mensagem->find("<MetodoInfo>"), mensagem->rfind("<MetodoInfo>"));
    EXPECT_EQ(mensagem->rfind("<" + raiz + " xmlns=\"http://www.abrasf.org.br/nfse.xsd\">", 0), 0u);
  }
}

}  // namespace
