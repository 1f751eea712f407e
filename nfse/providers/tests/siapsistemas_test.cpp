// SiapSistemas: the batch names the issuer inside a Cnpj wrapper (Cnpj or Cpf by its digits), counts
// the invoices of the list and carries its Id and version as elements; without AliasCidade the
// namespace and the actions start with nothing; in test mode the RPS go straight into the message.
#include <gtest/gtest.h>

#include "nfse/kit/testkit.h"

using namespace nfse;
using namespace adaptadortest;

namespace {

using SiapSistemasTest = AdaptadorFixture;

TEST_F(SiapSistemasTest, BatchOfTwoForAnIssuerWithACpfAndNoAlias) {
  Municipio("SiapSistemas", "2.03");
  server.SetDefaultReply(Resposta(Soap11("<ok/>")));
  auto& emitente = nfse.Configuracoes().Geral().Emitente;
  emitente.CNPJ = "12345678909";
  emitente.InscMun.clear();
  NovaNota();
  TNotaFixture segunda;
  segunda.NumeroRps = "2";
  NovaNota(segunda);
  nfse.Emitir("42", meLoteAssincrono, false);

  const std::string& msg = nfse.WebService().Emite.ArquivoEnvio;
  const std::string ns = "xmlns=\"http://www.abrasf.org.br/nfse.xsd\"";
  EXPECT_EQ(msg.rfind("<nfse:Enviarloterpsenvio " + ns + "><LoteRps><NumeroLote>42</NumeroLote><Cnpj><Cpf>12345678909"
                      "</Cpf></Cnpj><QuantidadeRps>2</QuantidadeRps><ListaRps>", 0), 0u) << msg;
  const std::string fim = "</ListaRps><Id>Lote_42</Id><Versao>2.00</Versao></LoteRps></nfse:Enviarloterpsenvio>";
  ASSERT_GE(msg.size(), fim.size());
  EXPECT_EQ(msg.substr(msg.size() - fim.size()), fim);

  const auto pedidos = Pedidos();
  ASSERT_EQ(pedidos.size(), 1u);
  EXPECT_EQ(pedidos[0].SoapAction, "RPSaction/ARECEPCIONARLOTERPS.Execute");
  EXPECT_EQ(pedidos[0].DeclaracoesEnvelope, "xmlns:nfse=\"RPS\"");
}

TEST_F(SiapSistemasTest, TestModePutsTheRpsStraightIntoTheMessage) {
  Municipio("SiapSistemas", "2.03");
  server.SetDefaultReply(Resposta(Soap11("<ok/>")));
  NovaNota();
  nfse.Emitir("42", meTeste, false);
  const auto& E = nfse.WebService().Emite;
  EXPECT_EQ(E.ArquivoEnvio.rfind("<nfse:Enviarloterpsenvio xmlns=\"http://www.abrasf.org.br/nfse.xsd\"><Rps>", 0), 0u)
      << E.ArquivoEnvio;
  // The platform has no test operation: nothing is sent.
  EXPECT_TRUE(Pedidos().empty());
  ASSERT_EQ(E.Erros.Count(), 1);
  EXPECT_EQ(E.Erros[0].Descricao, "Erro de Conexão: Serviço não implementado para este provedor.");
}

}  // namespace
