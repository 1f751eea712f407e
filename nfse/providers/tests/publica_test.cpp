// Publica: the payment terms written and read back, the NFS-e query by number range in fifteen
// digits, the reply of the query by RPS (ListaNfse or ComplNfse, a cancelled NFS-e), the signed unit
// emission and the platform's description of the nature 511.
#include <gtest/gtest.h>

#include "fiscal/datetime.h"
#include "fiscal/text.h"
#include "nfse/kit/testkit.h"

using namespace nfse;
using namespace adaptadortest;

namespace {

const std::string kNsPublica = "http://www.publica.inf.br";
const std::string kServicoPublica = "http://service.nfse.integracao.ws.publica/";

class PublicaTest : public AdaptadorFixture {
 protected:
  void SetUp() override {
    AdaptadorFixture::SetUp();
    Certificado();
    Municipio("Publica", "1.00");
  }
  static void Parcelas(TNFSe& n, int quantas) {
    for (int i = 1; i <= quantas; ++i) {
      auto& p = n.CondicaoPagamento.Parcelas.New();
      p.Condicao = cpAPrazo;
      p.Parcela = std::to_string(i);
      p.Valor = 100.5 * i;
      p.DataVencimento = fiscal::EncodeDate(2024, 6, i);
    }
  }
  fiscal::testkit::CannedReply Reply(const std::string& palavra, const std::string& documento) {
    return Resposta(Embrulhar(Soap11("<ns2:" + palavra + "Response xmlns:ns2=\"" + kServicoPublica +
                                     "\"><return>{DOC:cdata}</return></ns2:" + palavra + "Response>"),
                              documento));
  }
};

// Three instalments: CondicaoPagamento with three Parcelas as the last group of InfRps, read back in
// order; none: no group; eleven: all written, with the alert.
TEST_F(PublicaTest, PaymentTermsWrittenAndReadBack) {
  TNFSe n;
  TNotaFixture{}.Preencher(n);
  Parcelas(n, 3);
  std::string xml, alertas;
  ASSERT_TRUE(Provedor().GerarXml(n, xml, alertas));
  fiscal::TFiscalXmlDocument d;
  d.LoadFromXml(xml);
  const auto inf = d.Root().FindAnyNs("InfRps");
  ASSERT_TRUE(inf);
  const auto filhos = inf.Childs();
  ASSERT_FALSE(filhos.empty());
  EXPECT_EQ(filhos.back().LocalName(), "CondicaoPagamento");
  EXPECT_EQ(filhos.back().FindAllAnyNs("Parcelas").size(), 3u);
  EXPECT_NE(xml.find("<Parcelas><Condicao>3</Condicao><Parcela>2</Parcela><Valor>201.00</Valor>"
                     "<DataVencimento>2024-06-02</DataVencimento></Parcelas>"),
            std::string::npos)
      << xml;

  TNFSe lida;
  TtpXML tipo;
  std::string tratado;
  ASSERT_TRUE(Provedor().LerXML(xml, lida, tipo, tratado));
  ASSERT_EQ(lida.CondicaoPagamento.Parcelas.Count(), 3);
  for (int i = 0; i < 3; ++i) {
    const auto& p = lida.CondicaoPagamento.Parcelas[i];
    EXPECT_EQ(p.Parcela, std::to_string(i + 1));
    EXPECT_EQ(p.Condicao, cpAPrazo);
    EXPECT_DOUBLE_EQ(p.Valor, 100.5 * (i + 1));
    EXPECT_EQ(p.DataVencimento, fiscal::EncodeDate(2024, 6, i + 1));
  }
  // The NFS-e returned carries its payment terms too.
  const std::string nfseXml =
      "<CompNfse xmlns=\"" + kNsPublica +
      "\"><Nfse><InfNfse id=\"N9\"><Numero>9</Numero><CodigoVerificacao>CV9</CodigoVerificacao><DataEmissao>"
      "2024-05-13T12:31:00</DataEmissao><CondicaoPagamento><Parcelas><Condicao>1</Condicao><Parcela>1</Parcela>"
      "<Valor>10.00</Valor><DataVencimento>2024-07-01</DataVencimento></Parcelas></CondicaoPagamento></InfNfse>"
      "</Nfse></CompNfse>";
  TNFSe nota;
  ASSERT_TRUE(Provedor().LerXML(nfseXml, nota, tipo, tratado));
  EXPECT_EQ(nota.Numero, "9");
  ASSERT_EQ(nota.CondicaoPagamento.Parcelas.Count(), 1);
  EXPECT_EQ(nota.CondicaoPagamento.Parcelas[0].Condicao, cpAVista);

  TNFSe sem;
  TNotaFixture{}.Preencher(sem);
  ASSERT_TRUE(Provedor().GerarXml(sem, xml, alertas));
  EXPECT_EQ(xml.find("CondicaoPagamento"), std::string::npos);

  TNFSe onze;
  TNotaFixture{}.Preencher(onze);
  Parcelas(onze, 11);
  ASSERT_TRUE(Provedor().GerarXml(onze, xml, alertas));
  d.LoadFromXml(xml);
  EXPECT_EQ(d.Root().FindAnyNs("InfRps").FindAnyNs("CondicaoPagamento").FindAllAnyNs("Parcelas").size(), 11u);
  EXPECT_NE(alertas.find("Número de ocorrências maior que o máximo permitido - Máximo 10"), std::string::npos) << alertas;
}

// Every NFS-e query is a range query, both numbers in fifteen digits (kept so in the query data),
// sent as ns2:ConsultarNfseFaixa.
TEST_F(PublicaTest, RangeQueryInFifteenDigits) {
  Provedor().ConfigSchemas().Validar = false;
  server.SetDefaultReply(Resposta(Soap11("<ok/>")));
  TInfConsultaNFSe inf;
  inf.tpConsulta = tcServicoTomado;  // not looked at
  inf.NumeroIniNFSe = "1";
  inf.NumeroFinNFSe = "20";
  nfse.ConsultarNFSeGenerico(inf);
  const auto& C = nfse.WebService().ConsultaNFSe;
  EXPECT_EQ(C.InfConsultaNFSe->NumeroIniNFSe, "000000000000001");
  EXPECT_EQ(C.InfConsultaNFSe->NumeroFinNFSe, "000000000000020");
  EXPECT_EQ(C.ArquivoEnvio.rfind("<ConsultarNfseFaixaEnvio xmlns=\"" + kNsPublica + "\"><Prestador><Cnpj>11222333000181</Cnpj>"
                                 "<InscricaoMunicipal>12345678</InscricaoMunicipal></Prestador><Faixa><NumeroNfseInicial>"
                                 "000000000000001</NumeroNfseInicial><NumeroNfseFinal>000000000000020</NumeroNfseFinal>"
                                 "</Faixa>",
                                 0),
            0u)
      << C.ArquivoEnvio;
  ASSERT_EQ(Pedidos().size(), 1u);
  EXPECT_EQ(Pedidos()[0].CorpoSoap.rfind("<ns2:ConsultarNfseFaixa><XML>", 0), 0u);
}

// The query by RPS: the NFS-e in ComplNfse (no ListaNfse), cancelled; it goes to the invoice of the RPS
// asked for, which it does not number.
TEST_F(PublicaTest, QueryByRpsReadsComplNfseAndACancellation) {
  server.SetDefaultReply(Reply(
      "ConsultarNfsePorRps",
      "<ConsultarNfseResposta xmlns=\"" + kNsPublica +
          "\"><ComplNfse><Nfse><InfNfse id=\"N901\"><Numero>901</Numero><CodigoVerificacao>CV901</CodigoVerificacao>"
          "<DataEmissao>2024-05-13T12:31:00</DataEmissao><LinkVisualizacaoNfse>https://nfse.test/ver?n=901&amp;c=CV901"
          "</LinkVisualizacaoNfse></InfNfse></Nfse><NfseCancelamento><Confirmacao><Pedido/><DataHora>2024-05-14T08:00:00"
          "</DataHora></Confirmacao></NfseCancelamento></ComplNfse></ConsultarNfseResposta>"));
  NovaNota();
  NovaNota({.NumeroRps = "2"});
  nfse.ConsultarNFSePorRps("1", "A1", "1");
  const auto& C = nfse.WebService().ConsultaNFSeporRps;
  // Read whole; a cancelled NFS-e numbers no note (X219).
  EXPECT_EQ(adaptadortest::Codigos(C.Erros), std::vector<std::string>{"X219"});
  EXPECT_FALSE(C.Sucesso);
  EXPECT_EQ(C.DescSituacao, "Nota Cancelada");
  EXPECT_EQ(C.NumeroNota, "901");
  EXPECT_EQ(C.idNota, "N901");
  EXPECT_EQ(C.CodigoVerificacao, "CV901");
  EXPECT_EQ(C.Link, "https://nfse.test/ver?n=901&c=CV901");
  EXPECT_EQ(C.Data, fiscal::EncodeDateTime(2024, 5, 13, 12, 31));
  ASSERT_EQ(nfse.NotasFiscais().Count(), 2);
  EXPECT_EQ(nfse.NotasFiscais()[0].NFSe().Numero, "901");
  EXPECT_EQ(nfse.NotasFiscais()[0].NFSe().SituacaoNfse, snCancelado);
  EXPECT_FALSE(nfse.NotasFiscais()[0].Confirmada);
  EXPECT_TRUE(nfse.NotasFiscais()[1].NFSe().Numero.empty());

  server.SetDefaultReply(Reply("ConsultarNfsePorRps", "<ConsultarNfseResposta xmlns=\"" + kNsPublica + "\"/>"));
  nfse.ConsultarNFSePorRps("1", "A1", "1");
  ASSERT_EQ(C.Erros.Count(), 1);
  EXPECT_EQ(C.Erros[0].Codigo, "X203");
}

// As the platform's manual shows, the batch carries each RPS signed and no signature of its own; the
// signatures check out.
TEST_F(PublicaTest, EachRpsOfTheBatchSignedNotTheBatch) {
  Provedor().ConfigSchemas().Validar = false;
  server.SetDefaultReply(Resposta(Soap11("<ok/>")));
  NovaNota();
  NovaNota({.NumeroRps = "2"});
  nfse.Emitir("42", meLoteAssincrono, false);
  const std::string& msg = nfse.WebService().Emite.ArquivoEnvio;
  fiscal::TFiscalXmlDocument d;
  d.LoadFromXml(msg);
  const auto lote = d.Root().FindAnyNs("LoteRps");
  ASSERT_TRUE(lote);
  EXPECT_FALSE(lote.FindAnyNs("Signature"));
  EXPECT_FALSE(d.Root().FindAnyNs("Signature"));
  const auto rps = lote.FindAnyNs("ListaRps").FindAllAnyNs("Rps");
  ASSERT_EQ(rps.size(), 2u);
  for (const auto& r : rps) EXPECT_TRUE(r.FindAnyNs("Signature"));
  EXPECT_EQ(ConferirAssinaturas(msg, "id"), "");
}

// The competence given as a month ("2012-01") is that month's first day.
TEST_F(PublicaTest, CompetenceGivenAsAMonth) {
  const std::string nfseXml = "<CompNfse xmlns=\"" + kNsPublica +
                              "\"><Nfse><InfNfse id=\"N9\"><Numero>9</Numero><CodigoVerificacao>CV9</CodigoVerificacao>"
                              "<DataEmissao>2012-02-03T12:31:00</DataEmissao><Competencia>2012-01</Competencia>"
                              "</InfNfse></Nfse></CompNfse>";
  TNFSe nota;
  TtpXML tipo;
  std::string tratado;
  ASSERT_TRUE(Provedor().LerXML(nfseXml, nota, tipo, tratado));
  EXPECT_EQ(nota.Competencia, fiscal::EncodeDate(2012, 1, 1));
}

// The unit emission: the RPS straight in GerarNfseEnvio, signed; and the nature 511's description.
TEST_F(PublicaTest, UnitEmissionSignedAndNature511) {
  Provedor().ConfigSchemas().Validar = false;
  server.SetDefaultReply(Resposta(Soap11("<ok/>")));
  NovaNota();
  nfse.Emitir("42", meUnitario, false);
  const auto& E = nfse.WebService().Emite;
  EXPECT_EQ(E.ArquivoEnvio.rfind("<GerarNfseEnvio xmlns=\"" + kNsPublica + "\"><Rps><InfRps id=\"Rps_1A1\">", 0), 0u)
      << E.ArquivoEnvio.substr(0, 200);
  EXPECT_NE(E.ArquivoEnvio.find("<Signature "), std::string::npos);
  EXPECT_EQ(ConferirAssinaturas(E.ArquivoEnvio, "id"), "");
  ASSERT_EQ(Pedidos().size(), 1u);
  EXPECT_EQ(Pedidos()[0].CorpoSoap.rfind("<ns2:GerarNfse><XML>", 0), 0u);

  EXPECT_EQ(Provedor().NaturezaOperacaoDescricao(no511), "511 - ISS devido para outro município (Simples Nacional)");
  EXPECT_EQ(Provedor().NaturezaOperacaoDescricao(no512),
            "512 - Prestação de serviço no município - iss mensal com retenção na fonte");
}

}  // namespace
