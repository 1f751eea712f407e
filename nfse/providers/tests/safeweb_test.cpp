// SafeWeb: the platform's header is made for each request from the configuration as it stands then,
// every value escaped.
#include <gtest/gtest.h>

#include "nfse/kit/testkit.h"

using namespace nfse;
using namespace adaptadortest;

namespace {

using SafeWebTest = AdaptadorFixture;

TEST_F(SafeWebTest, HeaderMadeForEachRequest) {
  Certificado();
  Municipio("SafeWeb", "2.00");
  server.SetDefaultReply(Resposta(Soap11("<ok/>")));
  auto cabecalho = [&] {
    nfse.ConsultarNFSePorRps("1", "A1", "1");
    const auto pedidos = Pedidos();
    return pedidos.empty() ? std::string() : MensagemEmbutida(pedidos.back().CorpoSoap, "cabecalho");
  };
  auto esperado = [](const std::string& cnpj) {
    return "<CabecalhoEnvio versao=\"2\" xmlns=\"http://www.abrasf.org.br/nfse.xsd\"><versaoDados>2</versaoDados>"
           "<TpAmb>2</TpAmb><Cnpj>" + cnpj + "</Cnpj><CodigoIbge>3550308</CodigoIbge></CabecalhoEnvio>";
  };
  EXPECT_EQ(cabecalho(), esperado("usu&amp;rio"));
  // The user changed after the provider was made: the next request names the new one.
  nfse.Configuracoes().Geral().Emitente.WSUser = "11222333000181</Cnpj><x>";
  EXPECT_EQ(cabecalho(), esperado("11222333000181&lt;/Cnpj&gt;&lt;x&gt;"));
}

}  // namespace
