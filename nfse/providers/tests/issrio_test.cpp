// ISSRio: the unit emission as the platform's schema and manual give it (the NFS-e straight under
// GerarNfseResposta, each RPS signed), and the batch with its RPS and itself signed.
#include <gtest/gtest.h>

#include <filesystem>

#include "fiscal/text.h"
#include "fiscal/xml.h"
#include "nfse/kit/testkit.h"

using namespace nfse;
using namespace adaptadortest;

namespace {

const std::string kServicoRio = "http://notacarioca.rio.gov.br/";
const std::string kNsRio = "http://notacarioca.rio.gov.br/WSNacional/XSD/1/nfse_pcrj_v01.xsd";
const std::string kNsV1 = "http://www.abrasf.org.br/ABRASF/arquivos/nfse.xsd";

class ISSRioTest : public AdaptadorFixture {
 protected:
  void SetUp() override {
    AdaptadorFixture::SetUp();
    Certificado();
    SchemasDoProjeto("ISSRio", "ISSRio");
    Municipio("ISSRio", "1.00");
    ASSERT_TRUE(nfse.Provider());
  }
  static std::string Resposta(const std::string& operacao, const std::string& documento) {
    return Soap11("<" + operacao + "Response xmlns=\"" + kServicoRio + "\"><outputXML>" +
                  fiscal::EscapeXmlMessage(documento) + "</outputXML></" + operacao + "Response>");
  }
};

// The manual's unit emission: the RPS signed (its signature checks out in the platform's namespace),
// the message valid against the platform's schema, and the reply's NFS-e, straight under the root,
// read into the invoice.
TEST_F(ISSRioTest, UnitEmissionSignedAndItsNfseReadUnderTheRoot) {
  const std::string resposta =
      "<GerarNfseResposta xmlns=\"" + kNsRio + "\"><CompNfse xmlns=\"" + kNsV1 +
      "\"><Nfse><InfNfse><Numero>901</Numero><CodigoVerificacao>CV901</CodigoVerificacao>"
      "<DataEmissao>2024-05-13T10:20:30</DataEmissao><IdentificacaoRps><Numero>1</Numero><Serie>A1</Serie><Tipo>1"
      "</Tipo></IdentificacaoRps></InfNfse></Nfse></CompNfse></GerarNfseResposta>";
  server.SetDefaultReply(adaptadortest::Resposta(Resposta("GerarNfse", resposta)));
  NovaNota();
  nfse.Emitir("42", meUnitario, false);
  const auto& E = nfse.WebService().Emite;
  EXPECT_TRUE(E.Sucesso) << (E.Erros.Count() ? E.Erros[0].Codigo + " " + E.Erros[0].Descricao : "");
  EXPECT_EQ(E.NumeroNota, "901");
  EXPECT_EQ(nfse.NotasFiscais()[0].NFSe().Numero, "901");
  EXPECT_EQ(nfse.NotasFiscais()[0].NFSe().CodigoVerificacao, "CV901");
  ASSERT_EQ(Pedidos().size(), 1u);
  const std::string enviada = MensagemEmbutida(Pedidos()[0].Corpo, "inputXML");
  fiscal::TFiscalXmlDocument d;
  d.LoadFromXml(enviada);
  EXPECT_EQ(d.Root().NamespaceURI(), kNsRio);
  EXPECT_TRUE(d.Root().FindAnyNs("Rps").FindAnyNs("Signature"));
  EXPECT_EQ(ConferirAssinaturas(enviada), "");
  EXPECT_EQ(ErroDeSchema(enviada, "ISSRio/nfse_pcrj_v01.xsd"), "");
}

// The batch: each RPS and the batch signed.
TEST_F(ISSRioTest, TheBatchAndEachRpsSigned) {
  server.SetDefaultReply(adaptadortest::Resposta(Soap11("<ok/>")));
  NovaNota();
  NovaNota({.NumeroRps = "2"});
  nfse.Emitir("42", meLoteAssincrono, false);
  const std::string& msg = nfse.WebService().Emite.ArquivoEnvio;
  fiscal::TFiscalXmlDocument d;
  d.LoadFromXml(msg);
  EXPECT_TRUE(d.Root().FindAnyNs("Signature"));
  const auto rps = d.Root().FindAnyNs("LoteRps").FindAnyNs("ListaRps").FindAllAnyNs("Rps");
  ASSERT_EQ(rps.size(), 2u);
  for (const auto& r : rps) EXPECT_TRUE(r.FindAnyNs("Signature"));
  EXPECT_EQ(ConferirAssinaturas(msg), "");
}

}  // namespace
