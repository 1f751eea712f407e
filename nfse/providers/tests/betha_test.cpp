// Betha: the 1.00 payment condition both ways, the 2.02 writer's Id and country rules, and the reply
// clean-up of both versions.
#include <gtest/gtest.h>

#include "fiscal/datetime.h"
#include "fiscal/testkit/golden.h"
#include "fiscal/text.h"
#include "nfse/kit/testkit.h"

using namespace nfse;
using namespace adaptadortest;

namespace {

const std::string kNsBetha = "http://www.betha.com.br/e-nota-contribuinte-ws";

class BethaTest : public AdaptadorFixture {
 protected:
  void SetUp() override {
    AdaptadorFixture::SetUp();
    Certificado();
  }
  void Versao(const std::string& versao) {
    Municipio("Betha", versao);
    Provedor().ConfigSchemas().Validar = false;
  }
  std::string Rps(TNotaFiscal& n, std::string* alertas = nullptr) {
    std::string xml, a;
    EXPECT_TRUE(Provedor().GerarXml(n.NFSe(), xml, a));
    if (alertas) *alertas = a;
    return xml;
  }
};

TEST_F(BethaTest, PaymentConditionIsTheLastGroupOfTheRps) {
  Versao("1.00");
  struct Caso {
    TnfseCondicaoPagamento condicao;
    int qtd, itens;
    std::string esperado;
  };
  const Caso casos[] = {
      {cpAPrazo, 0, 0, "<CondicaoPagamento><Condicao>A_VISTA</Condicao></CondicaoPagamento>"},
      {cpCartaoCredito, 3, 3, "<CondicaoPagamento><Condicao>A_VISTA</Condicao></CondicaoPagamento>"},
      {cpAPrazo, 2, 3,
       "<CondicaoPagamento><Condicao>A_PRAZO</Condicao><QtdParcela>2</QtdParcela>"
       "<Parcelas><Parcela>1</Parcela><DataVencimento>10/06/2024</DataVencimento><Valor>100.50</Valor></Parcelas>"
       "<Parcelas><Parcela>2</Parcela><DataVencimento>11/06/2024</DataVencimento><Valor>101.50</Valor></Parcelas>"
       "<Parcelas><Parcela>3</Parcela><DataVencimento>12/06/2024</DataVencimento><Valor>102.50</Valor></Parcelas>"
       "</CondicaoPagamento></InfRps>"},
  };
  for (const auto& c : casos) {
    nfse.NotasFiscais().Clear();
    auto& n = NovaNota();
    auto& cp = n.NFSe().CondicaoPagamento;
    cp.Condicao = c.condicao;
    cp.QtdParcela = c.qtd;
    for (int i = 0; i < c.itens; ++i) {
      auto& p = cp.Parcelas.New();
      p.Parcela = std::to_string(i + 1);
      p.DataVencimento = fiscal::EncodeDate(2024, 6, 10 + i);
      p.Valor = 100.5 + i;
    }
    const std::string xml = Rps(n);
    EXPECT_NE(xml.find(c.esperado), std::string::npos) << xml;
    EXPECT_NE(xml.find("</CondicaoPagamento></InfRps>"), std::string::npos);
  }

  // Eleven instalments: all written, one alert.
  nfse.NotasFiscais().Clear();
  auto& n = NovaNota();
  n.NFSe().CondicaoPagamento.Condicao = cpAPrazo;
  n.NFSe().CondicaoPagamento.QtdParcela = 11;
  for (int i = 0; i < 11; ++i) {
    auto& p = n.NFSe().CondicaoPagamento.Parcelas.New();
    p.Parcela = std::to_string(i + 1);
    p.DataVencimento = fiscal::EncodeDate(2024, 7, 1 + i);
    p.Valor = 10;
  }
  std::string alertas;
  const std::string xml = Rps(n, &alertas);
  size_t grupos = 0;
  for (size_t p = 0; (p = xml.find("<Parcelas>", p)) != std::string::npos; ++p) ++grupos;
  EXPECT_EQ(grupos, 11u);
  EXPECT_NE(alertas.find("Número de ocorrências maior que o máximo permitido - Máximo 10"), std::string::npos)
      << alertas;
}

// The batch is signed inside the platform's root, so its signature holds in the message as sent (the
// RPS inside it were signed alone before; the request test checks those as they were signed).
TEST_F(BethaTest, BatchSignatureHoldsInTheMessageAsSent) {
  Versao("1.00");
  server.SetDefaultReply(Resposta(Soap11("<ok/>")));
  NovaNota();
  nfse.Emitir("42", meAutomatico, false);
  const std::string& msg = nfse.WebService().Emite.ArquivoEnvio;
  ASSERT_EQ(msg.rfind("<ns3:EnviarLoteRpsEnvio xmlns:ns3=\"" + kNsBetha + "\"><LoteRps Id=\"Lote_42\">", 0), 0u);
  const std::string arquivo = dir + "/lote.xml";
  fiscal::testkit::WriteFile(arquivo, msg);
  std::string saida;
  EXPECT_TRUE(fiscal::testkit::XmlSecVerify(arquivo, Pki().caFile, &saida, "Id", fiscal::testkit::XmlSecSignatures::Last))
      << saida;
  // That last signature is the batch's.
  EXPECT_GT(msg.rfind("<Reference URI=\"#Lote_42\""), msg.rfind("<Reference URI=\"#Rps_"));
}

TEST_F(BethaTest, PaymentConditionIsReadBack) {
  Versao("1.00");
  const std::string rps =
      "<Rps><InfRps Id=\"R1\"><IdentificacaoRps><Numero>7</Numero><Serie>A</Serie><Tipo>1</Tipo></IdentificacaoRps>"
      "<DataEmissao>2024-05-13T10:00:00</DataEmissao><CondicaoPagamento><Condicao>{C}</Condicao>"
      "<QtdParcela>2</QtdParcela><Parcelas><Parcela>1</Parcela><DataVencimento>2024-06-10</DataVencimento>"
      "<Valor>10.25</Valor></Parcelas><Parcelas><Parcela>2</Parcela><DataVencimento>2024-07-10</DataVencimento>"
      "<Valor>11.75</Valor></Parcelas></CondicaoPagamento></InfRps></Rps>";
  const struct {
    std::string codigo;
    TnfseCondicaoPagamento condicao;
  } casos[] = {{"cartao_debito", cpCartaoDebito}, {"A_PRAZO", cpAPrazo}, {"BOLETO", cpAVista}};
  for (const auto& c : casos) {
    std::string xml = rps;
    fiscal::ReplaceAll(xml, "{C}", c.codigo);
    TNFSe n;
    TtpXML tipo;
    std::string tratado;
    Provedor().LerXML(xml, n, tipo, tratado);
    EXPECT_EQ(n.CondicaoPagamento.Condicao, c.condicao) << c.codigo;
    EXPECT_EQ(n.CondicaoPagamento.QtdParcela, 2);
    ASSERT_EQ(n.CondicaoPagamento.Parcelas.Count(), 2);
    EXPECT_EQ(n.CondicaoPagamento.Parcelas[1].Parcela, "2");
    EXPECT_EQ(n.CondicaoPagamento.Parcelas[1].DataVencimento, fiscal::EncodeDate(2024, 7, 10));
    EXPECT_DOUBLE_EQ(n.CondicaoPagamento.Parcelas[1].Valor, 11.75);
  }
}

TEST_F(BethaTest, DeclarationIdWithoutSeriesAndCountryOnlyForForeignTakers) {
  Versao("2.02");
  auto& local = NovaNota({.NumeroRps = "123", .SerieRps = "A"});
  std::string xml = Rps(local);
  EXPECT_NE(xml.find("<InfDeclaracaoPrestacaoServico Id=\"rps123\""), std::string::npos) << xml;
  EXPECT_EQ(xml.find("<CodigoPais>"), std::string::npos);
  EXPECT_EQ(xml.find("<ResponsavelRetencao>"), std::string::npos);  // ISS not withheld

  auto& fora = NovaNota({.NumeroRps = "124", .MunicipioTomador = "9999999", .CodigoPaisTomador = 1600});
  xml = Rps(fora);
  // The taker's country, and only once: the service's is never written.
  const size_t p = xml.find("<CodigoPais>1600</CodigoPais>");
  ASSERT_NE(p, std::string::npos) << xml;
  EXPECT_EQ(xml.find("<CodigoPais>", p + 1), std::string::npos);
  EXPECT_LT(xml.find("<Tomador>"), p);
}

// E4 (no such batch) and E92 (received, not processed yet) tell the batch's state: the errors are
// reported, no "processed with errors" is made up, E92 reads as "not processed yet". Other errors are
// the query's: they state no situation either.
TEST_F(BethaTest, SituationQueryAnsweredWithStateErrorsOnly) {
  Versao("1.00");
  struct Caso {
    std::vector<std::string> codigos;
    std::string situacao, descricao;
  } casos[] = {
      {{"E92"}, "2", "Lote Não Processado"},
      {{"E4"}, "", ""},
      {{"E4", "E92"}, "2", "Lote Não Processado"},
      {{"E92", "E160"}, "2", "Lote Não Processado"},
      {{"E160"}, "", ""},
  };
  const auto& S = nfse.WebService().ConsultaSituacao;
  for (const auto& c : casos) {
    SCOPED_TRACE(testing::PrintToString(c.codigos));
    std::string lista;
    for (const auto& k : c.codigos)
      lista += "<MensagemRetorno><Codigo>" + k + "</Codigo><Mensagem>Mensagem " + k + "</Mensagem></MensagemRetorno>";
    server.SetDefaultReply(Resposta(Soap11("<ns3:ConsultarSituacaoLoteRpsResposta xmlns:ns3=\"" + kNsBetha +
                                           "\"><ListaMensagemRetorno>" + lista +
                                           "</ListaMensagemRetorno></ns3:ConsultarSituacaoLoteRpsResposta>")));
    nfse.ConsultarSituacao("P42", "42");
    ASSERT_EQ(S.Erros.Count(), static_cast<int>(c.codigos.size()));
    EXPECT_EQ(S.Erros[0].Codigo, c.codigos[0]);
    EXPECT_EQ(S.Situacao, c.situacao);
    EXPECT_EQ(S.DescSituacao, c.descricao);
    EXPECT_FALSE(S.Sucesso);
  }
}

// An "&amp;" of a reply reaches the reader as "&" (the entity decoding would otherwise leave a bare
// "&" and the reply could not be read); line breaks and tabs vanish, "<br>" becomes ";".
TEST_F(BethaTest, RepliesKeepAmpersandsAndCleanLineBreaks) {
  auto lista = [](const std::string& texto) {
    return "<ListaMensagemRetorno><MensagemRetorno><Codigo>E1</Codigo><Mensagem>" + texto +
           "</Mensagem><Correcao>x</Correcao></MensagemRetorno></ListaMensagemRetorno>";
  };
  const auto& E = nfse.WebService().Emite;

  // 1.00: the reply element stands in the body.
  Versao("1.00");
  std::string doc = "<ns3:EnviarLoteRpsResposta xmlns:ns3=\"" + kNsBetha + "\">" +
                    lista("Valor &amp; taxa\tinv\r\nalido&lt;br&gt;fim") + "</ns3:EnviarLoteRpsResposta>";
  server.SetDefaultReply(Resposta(Soap11(doc)));
  NovaNota();
  nfse.Emitir("1", meAutomatico, false);
  ASSERT_EQ(E.Erros.Count(), 1);
  EXPECT_EQ(E.Erros[0].Descricao, "Valor & taxainvalido;fim");

  // 2.02: the reply escaped inside "return".
  Versao("2.02");
  doc = "<EnviarLoteRpsSincronoResposta xmlns=\"" + kNsBetha + "\">" + lista("Valor &amp; taxa\tinv\nalido") +
        "</EnviarLoteRpsSincronoResposta>";
  server.SetDefaultReply(Resposta(Soap11("<ns2:RecepcionarLoteRpsSincronoResponse xmlns:ns2=\"" + kNsBetha +
                                         "\"><return>" + fiscal::XmlEscape(doc) +
                                         "</return></ns2:RecepcionarLoteRpsSincronoResponse>")));
  nfse.Emitir("1", meAutomatico, false);
  ASSERT_GE(E.Erros.Count(), 1);
  EXPECT_EQ(E.Erros[0].Descricao, "Valor & taxainvalido");
}

}  // namespace
