// ISSJoinville: every fixed value taken by the environment (production here; homologation in its
// row), the schema folder of each environment, and the batch query's reply read by the RPS number the
// platform puts under InfNfse.
#include <gtest/gtest.h>

#include "nfse/kit/testkit.h"

using namespace nfse;
using namespace adaptadortest;

namespace {

const char* kExtras =
    "HomNameSpace=http://homologacao.joinville.example/ws/\r\nHomSoapAction=http://acoes.joinville.example/"
    "homologacao/\r\nHomXMLNameSpace=http://homologacao.joinville.example/nfse\r\n"
    "ProNameSpace=http://joinville.example/ws/\r\nProSoapAction=http://joinville.example/ws/\r\n"
    "ProXMLNameSpace=http://joinville.example/nfse\r\n";

class ISSJoinvilleTest : public AdaptadorFixture {
 protected:
  // The batch query of protocol P42 answered by `documento`.
  const TNFSeConsultaLoteRpsResponse& ConsultarLote(const std::string& documento) {
    Municipio("ISSJoinville", "2.04", {}, kExtras);
    server.SetDefaultReply(Resposta(Soap11(documento)));
    nfse.ConsultarLoteRps("P42");
    return nfse.WebService().ConsultaLoteRps;
  }
};

TEST_F(ISSJoinvilleTest, ProductionTakesEveryValueOfProduction) {
  Certificado();
  Municipio("ISSJoinville", "2.04", {}, kExtras, true);
  server.SetDefaultReply(Resposta(Soap11("<ok/>")));
  NovaNota();
  nfse.Emitir("42", meAutomatico, false);
  const auto pedidos = Pedidos();
  ASSERT_EQ(pedidos.size(), 1u);
  EXPECT_EQ(pedidos[0].DeclaracoesEnvelope, "xmlns=\"http://joinville.example/ws/\"");
  EXPECT_EQ(pedidos[0].SoapAction, "http://joinville.example/ws/EnviarLoteRpsEnvio");
  EXPECT_EQ(nfse.WebService().Emite.ArquivoEnvio.rfind("<EnviarLoteRpsEnvio xmlns=\"http://joinville.example/nfse\">", 0),
            0u);
}

TEST_F(ISSJoinvilleTest, EachEnvironmentHasItsSchemaFolder) {
  Municipio("ISSJoinville", "2.04", {}, kExtras, true);
  const std::string producao = Provedor().GetSchemaPath();
  EXPECT_EQ(producao.substr(producao.size() - std::string("/ISSJoinville/2.04/Producao/").size()),
            "/ISSJoinville/2.04/Producao/");
  Municipio("ISSJoinville", "2.04", {}, kExtras);
  const std::string homologacao = Provedor().GetSchemaPath();
  EXPECT_EQ(homologacao.substr(homologacao.size() - std::string("/ISSJoinville/2.04/Homologacao/").size()),
            "/ISSJoinville/2.04/Homologacao/");
}

TEST_F(ISSJoinvilleTest, BatchQueryWithoutListKeepsTheBatchsSituationAndMessage) {
  const auto& L = ConsultarLote(
      "<ConsultarLoteRpsResposta><Situacao>2</Situacao><ListaMensagemRetornoLote><MensagemRetornoLote>"
      "<Codigo>E10</Codigo><Mensagem>Lote em processamento</Mensagem></MensagemRetornoLote>"
      "</ListaMensagemRetornoLote></ConsultarLoteRpsResposta>");
  EXPECT_EQ(L.Situacao, "2");
  // (The platform's message says why the list is missing: no X202 beside it.)
  ASSERT_EQ(L.Erros.Count(), 1);
  EXPECT_EQ(L.Erros[0].Codigo, "E10");
  EXPECT_FALSE(L.Sucesso);
}

TEST_F(ISSJoinvilleTest, BatchQueryAttachesEveryInvoiceByItsRpsNumber) {
  auto comp = [](const std::string& numero, const std::string& rps) {
    return "<CompNfse><Nfse><InfNfse><Numero>" + numero + "</Numero><CodigoVerificacao>CV" + numero +
           "</CodigoVerificacao><NumeroRps>" + rps + "</NumeroRps></InfNfse></Nfse></CompNfse>";
  };
  NovaNota();
  const auto& L = ConsultarLote("<ns2:ConsultarLoteRpsResposta xmlns:ns2=\"http://joinville.example/nfse\"><ns2:Situacao>"
                                "4</ns2:Situacao><ns2:ListaNfse>" + comp("901", "1") + "<CompNfse/>" + comp("902", "7") +
                                "</ns2:ListaNfse></ns2:ConsultarLoteRpsResposta>");
  EXPECT_EQ(L.Erros.Count(), 0);
  EXPECT_TRUE(L.Sucesso);
  EXPECT_EQ(L.Situacao, "4");
  // The reply names the NFS-e of the invoice it confirmed.
  EXPECT_EQ(L.NumeroNota, "901");
  EXPECT_EQ(L.CodigoVerificacao, "CV901");
  // The entry without its NFS-e is skipped with an alert; RPS 7 was not in the list: a new invoice,
  // not confirmed, said in an alert.
  EXPECT_EQ(L.Alertas.Count(), 2);
  ASSERT_EQ(nfse.NotasFiscais().Count(), 2);
  EXPECT_EQ(nfse.NotasFiscais()[0].NFSe().Numero, "901");
  EXPECT_TRUE(nfse.NotasFiscais()[0].Confirmada);
  EXPECT_EQ(nfse.NotasFiscais()[1].NFSe().Numero, "902");
  EXPECT_FALSE(nfse.NotasFiscais()[1].Confirmada);
}

}  // namespace
