// iiBrasil: the integrity element of its requests, the hotel rooms of an RPS and its short replies.
#include <gtest/gtest.h>

#include "fiscal/codec.h"
#include "fiscal/text.h"
#include "nfse/kit/testkit.h"

using namespace nfse;
using namespace adaptadortest;

namespace {

class IiBrasilTest : public AdaptadorFixture {
 protected:
  void SetUp() override {
    AdaptadorFixture::SetUp();
    Municipio("iiBrasil", "2.04");
    Provedor().ConfigSchemas().Validar = false;
    server.SetDefaultReply(Resposta(Soap11("<ok/>")));
  }
  const TNFSeEmiteResponse& Emitir(const TNotaFixture& f = {}) {
    NovaNota(f);
    nfse.Emitir("42", meAutomatico, false);
    return nfse.WebService().Emite;
  }
};

// The digest as the platform builds it: what the root holds besides the integrity element, its
// characters from "!" to "~" only, the access key after them, SHA-512 in lower-case hexadecimal.
std::string Digest(const std::string& conteudo, const std::string& chave) {
  std::string t;
  for (char c : conteudo)
    if (c >= '!' && c <= '~') t += c;
  return fiscal::ToHex(fiscal::CalcHash(t + chave, fiscal::TSSLDgst::dgstSHA512, fiscal::TSSLHashOutput::outBinary));
}

TEST_F(IiBrasilTest, TheIntegrityElementClosesEachMainRequestWithTheDigestOfItsContent) {
  const auto& E = Emitir();
  const std::string& msg = E.ArquivoEnvio;
  const std::string inicio = "<Integridade>", fim = "</Integridade></GerarNfseEnvio>";
  const size_t a = msg.find(inicio);
  ASSERT_NE(a, std::string::npos) << msg;
  // The integrity element is the root's last child.
  ASSERT_EQ(msg.rfind(fim), msg.size() - fim.size());
  const std::string digest = msg.substr(a + inicio.size(), msg.size() - fim.size() - a - inicio.size());
  EXPECT_EQ(digest.size(), 128u);
  const size_t raiz = msg.find('>') + 1;
  const std::string conteudo = msg.substr(raiz, a - raiz);
  EXPECT_EQ(digest, Digest(conteudo, kChaveAcesso));
  // Blanks and line breaks are no part of it; a changed letter is.
  EXPECT_EQ(Digest(conteudo + " \r\n", kChaveAcesso), digest);
  std::string outro = conteudo;
  outro[outro.find("Conserto")] = 'c';
  EXPECT_NE(Digest(outro, kChaveAcesso), digest);

  // The query by RPS and the cancellation carry it too; a batch query does not.
  nfse.ConsultarNFSePorRps("1", "A1", "1");
  EXPECT_NE(nfse.WebService().ConsultaNFSeporRps.ArquivoEnvio.find("<Integridade>"), std::string::npos);
  nfse.ConsultarLoteRps("P42", "42");
  EXPECT_EQ(nfse.WebService().ConsultaLoteRps.ArquivoEnvio.find("<Integridade>"), std::string::npos);
}

TEST_F(IiBrasilTest, RoomsCloseTheDeclarationAndTheRpsIdHasNoUnderscore) {
  NovaNota();
  auto& n = nfse.NotasFiscais()[0].NFSe();
  for (int i = 1; i <= 2; ++i) {
    auto& q = n.Quartos.New();
    q.CodigoInternoQuarto = 100 + i;
    q.QtdHospedes = i;
    q.CheckIn = fiscal::EncodeDate(2024, 5, 10 + i);
    q.QtdDiarias = 3;
    q.ValorDiaria = 150.5;
  }
  nfse.Emitir("42", meAutomatico, false);
  fiscal::TFiscalXmlDocument d;
  d.LoadFromXml(nfse.WebService().Emite.ArquivoEnvio);
  auto inf = d.Root().FindDescendantAnyNs("InfDeclaracaoPrestacaoServico");
  ASSERT_TRUE(inf);
  EXPECT_EQ(nfse.NotasFiscais()[0].NFSe().InfID.ID, "Rps1A1");
  const auto filhos = inf.Childs();
  ASSERT_FALSE(filhos.empty());
  EXPECT_EQ(filhos.back().LocalName(), "Quartos");
  const auto quartos = filhos.back().Childs();
  ASSERT_EQ(quartos.size(), 2u);
  EXPECT_EQ(quartos[1].OuterXml().find("<Quarto"), 0u);
  EXPECT_NE(quartos[1].OuterXml().find("<CodigoInternoQuarto>102</CodigoInternoQuarto><QtdHospedes>2</QtdHospedes>"
                                       "<CheckIn>2024-05-12</CheckIn><QtdDiaria>3</QtdDiaria><ValorDiaria>150.50"
                                       "</ValorDiaria>"),
            std::string::npos)
      << quartos[1].OuterXml();
}

TEST_F(IiBrasilTest, ShortRepliesReadIntoTheResponse) {
  struct Caso {
    std::string resposta;
    std::vector<std::string> erros;
    bool sucesso;
    std::string link;
  } casos[] = {
      // The link comes in Base64; a reply without it leaves the link empty.
      {"<GerarNfseResposta><InformacoesNfse><NumeroNfse>901</NumeroNfse><SerieNfse>A1</SerieNfse>"
       "<CodigoVerificacao>CV901</CodigoVerificacao><LinkNfse>" +
           fiscal::EncodeBase64("https://x.example/n?a=1&b=2") + "</LinkNfse></InformacoesNfse></GerarNfseResposta>",
       {}, true, "https://x.example/n?a=1&b=2"},
      {"<GerarNfseResposta><InformacoesNfse><NumeroNfse>901</NumeroNfse></InformacoesNfse></GerarNfseResposta>", {}, true,
       ""},
      // Neither messages nor the group: X202, and nothing issued.
      {"<GerarNfseResposta/>", {"X202"}, false, ""},
      // A plain-text answer is an error with an empty code, which says why (no X202 beside it).
      {"Token de acesso invalido", {""}, false, ""},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.resposta);
    server.SetDefaultReply(Resposta(Soap11("<nfse:GerarNfseResponse xmlns:nfse=\"http://nfse.abrasf.org.br\"><outputXML>" +
                                           fiscal::EscapeXmlMessage(c.resposta) + "</outputXML></nfse:GerarNfseResponse>")));
    if (c.resposta.find('<') == std::string::npos) server.SetDefaultReply(Resposta(c.resposta, 200, "text/plain"));
    nfse.NotasFiscais().Clear();
    const auto& E = Emitir();
    std::vector<std::string> erros;
    for (const auto& e : E.Erros) erros.push_back(e.Codigo);
    EXPECT_EQ(erros, c.erros);
    EXPECT_EQ(E.Sucesso, c.sucesso);
    EXPECT_EQ(E.Link, c.link);
    if (c.erros == std::vector<std::string>{""}) { EXPECT_EQ(E.Erros[0].Descricao, "Token de acesso invalido"); }
    if (c.erros.empty()) {
      EXPECT_EQ(E.NumeroNota, "901");
      // The reply names no RPS: its number is the one RPS sent's.
      EXPECT_EQ(nfse.NotasFiscais()[0].NFSe().Numero, "901");
    }
  }
}

}  // namespace
