// Giss: the reply document under outputXML in every form the service and its clients show (inline or
// escaped as text, with or without "return"), read alike for an emission, a batch and a cancellation.
#include <gtest/gtest.h>

#include "nfse/kit/testkit.h"

using namespace nfse;
using namespace adaptadortest;

namespace {

const std::string kNsV2 = "http://www.abrasf.org.br/nfse.xsd";

class GissTest : public AdaptadorFixture {
 protected:
  void SetUp() override {
    AdaptadorFixture::SetUp();
    Certificado();
    Municipio("Giss", "2.04");
    ASSERT_TRUE(nfse.Provider());
    Provedor().ConfigSchemas().Validar = false;
  }
  // The reply of `operacao` with the document in one of the service's forms.
  static std::string Resposta(const std::string& operacao, const std::string& forma, const std::string& documento) {
    return Soap11("<ns2:" + operacao + "Response xmlns:ns2=\"http://nfse.abrasf.org.br\">" +
                  Embrulhar(forma, documento) + "</ns2:" + operacao + "Response>");
  }
};

const char* const kFormas[] = {
    "<return><outputXML>{DOC:esc}</outputXML></return>",  // escaped inside return (a production note)
    "<outputXML>{DOC:esc}</outputXML>",                   // escaped, without return (an independent client)
    "<outputXML>{DOC:cdata}</outputXML>",
    "<return><outputXML>{DOC}</outputXML></return>",       // inline, as the description gives it
    "<outputXML>{DOC}</outputXML>",
};

TEST_F(GissTest, TheReplyIsReadInEveryFormOfOutputXml) {
  const std::string lote = "<EnviarLoteRpsResposta xmlns=\"" + kNsV2 + "\"><NumeroLote>42</NumeroLote>"
                           "<DataRecebimento>2024-05-13T10:20:30</DataRecebimento><Protocolo>234923</Protocolo>"
                           "</EnviarLoteRpsResposta>";
  const std::string cancelamento = "<CancelarNfseResposta xmlns=\"" + kNsV2 + "\">" +
                                   ListaMensagens({{"V999", "NFS-e já cancelada"}}) + "</CancelarNfseResposta>";
  for (const char* forma : kFormas) {
    SCOPED_TRACE(forma);
    nfse.NotasFiscais().Clear();
    NovaNota();
    server.SetDefaultReply(adaptadortest::Resposta(Resposta("RecepcionarLoteRps", forma, lote)));
    nfse.Emitir("42", meLoteAssincrono, false);
    const auto& E = nfse.WebService().Emite;
    EXPECT_TRUE(E.Sucesso) << (E.Erros.Count() ? E.Erros[0].Descricao : "");
    EXPECT_EQ(E.Protocolo, "234923");

    server.SetDefaultReply(adaptadortest::Resposta(Resposta("CancelarNfse", forma, cancelamento)));
    TInfCancelamento c;
    c.NumeroNFSe = "901";
    c.CodCancelamento = "1";
    nfse.CancelarNFSe(c);
    const auto& C = nfse.WebService().CancelaNFSe;
    EXPECT_FALSE(C.Sucesso);
    ASSERT_GT(C.Erros.Count(), 0);
    EXPECT_EQ(C.Erros[0].Codigo, "V999");
  }
}

}  // namespace
