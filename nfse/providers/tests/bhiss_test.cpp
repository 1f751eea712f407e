// BHISS: the NFS-e queries as the service describes them: by number and by period the ABRASF message
// in ConsultarNfseRequest with the action ConsultarNfse; by number range the platform's own message in
// ConsultarNfsePorFaixaRequest with the action ConsultarNfsePorFaixa; each reply read from its own
// result element.
#include <gtest/gtest.h>

#include <functional>

#include "fiscal/datetime.h"
#include "fiscal/xml.h"
#include "nfse/kit/testkit.h"

using namespace nfse;
using namespace adaptadortest;

namespace {

constexpr const char* kWs = "http://ws.bhiss.pbh.gov.br";

class BHISSTest : public AdaptadorFixture {
 protected:
  void SetUp() override {
    AdaptadorFixture::SetUp();
    Municipio("BHISS", "1.00");
    ASSERT_TRUE(nfse.Provider());
  }
  // The service's reply: the result document escaped in outputXML.
  static fiscal::testkit::CannedReply Retorno(const std::string& operacao, const std::string& documento) {
    return Resposta(Soap11("<ns2:" + operacao + "Response xmlns:ns2=\"" + std::string(kWs) + "\"><outputXML>" +
                           fiscal::XmlEscape(documento) + "</outputXML></ns2:" + operacao + "Response>"));
  }
  static std::string Recusa(const std::string& raiz) {
    return "<" + raiz + " xmlns=\"http://www.abrasf.org.br/nfse.xsd\"><ListaMensagemRetorno><MensagemRetorno>"
           "<Codigo>E160</Codigo><Mensagem>Nada encontrado</Mensagem></MensagemRetorno></ListaMensagemRetorno></" +
           raiz + ">";
  }
};

TEST_F(BHISSTest, EachQueryWithItsOwnBodyAndAction) {
  struct Caso {
    const char* nome;
    std::function<void()> consultar;
    std::string elemento, acao, raizEnvio, raizResposta, trecho;
  } casos[] = {
      {"by number", [&] { nfse.ConsultarNFSePorNumero("901"); }, "ws:ConsultarNfseRequest", "ConsultarNfse",
       "ConsultarNfseEnvio", "ConsultarNfseResposta", "<NumeroNfse>901</NumeroNfse>"},
      {"by period",
       [&] { nfse.ConsultarNFSePorPeriodo(fiscal::EncodeDate(2024, 5, 1), fiscal::EncodeDate(2024, 5, 31)); },
       "ws:ConsultarNfseRequest", "ConsultarNfse", "ConsultarNfseEnvio", "ConsultarNfseResposta",
       "<PeriodoEmissao><DataInicial>2024-05-01</DataInicial><DataFinal>2024-05-31</DataFinal></PeriodoEmissao>"},
      {"by range", [&] { nfse.ConsultarNFSePorFaixa("10", "12"); }, "ws:ConsultarNfsePorFaixaRequest",
       "ConsultarNfsePorFaixa", "ConsultarNfseFaixaEnvio", "ConsultarNfseFaixaResposta",
       "<Faixa><NumeroNfseInicial>10</NumeroNfseInicial><NumeroNfseFinal>12</NumeroNfseFinal></Faixa>"
       "<Pagina>1</Pagina>"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    server.ClearRequests();
    server.SetDefaultReply(Retorno(c.acao, Recusa(c.raizResposta)));
    c.consultar();
    ASSERT_EQ(server.Requests().size(), 1u);
    const auto p = Pedidos().back();
    EXPECT_EQ(p.SoapAction, std::string(kWs) + "/" + c.acao);
    fiscal::TFiscalXmlDocument d;
    d.LoadFromXml(p.CorpoSoap);
    EXPECT_EQ(d.Root().Name(), c.elemento);
    const std::string msg = MensagemEmbutida(p.CorpoSoap, "nfseDadosMsg");
    EXPECT_EQ(msg.rfind("<" + c.raizEnvio + " xmlns=\"http://www.abrasf.org.br/nfse.xsd\"><Prestador>", 0), 0u) << msg;
    EXPECT_NE(msg.find(c.trecho), std::string::npos) << msg;
    // The reply is read from the operation's own result element.
    const auto& R = nfse.WebService().ConsultaNFSe;
    ASSERT_GE(R.Erros.Count(), 1);
    EXPECT_EQ(R.Erros[0].Codigo, "E160");
    EXPECT_FALSE(R.Sucesso);
  }
}

}  // namespace
