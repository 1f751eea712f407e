// Fisco: every date of its replies is day first, both in the reply readers and in the NFS-e read.
#include <gtest/gtest.h>

#include "fiscal/datetime.h"
#include "nfse/kit/testkit.h"

using namespace nfse;
using namespace adaptadortest;

namespace {

class FiscoTest : public AdaptadorFixture {};

TEST_F(FiscoTest, RepliedDatesAreReadDayFirst) {
  Municipio("Fisco", "2.03", "", "HomNameSpace=http://fisco.example/ws\r\n");
  Provedor().ConfigSchemas().Validar = false;
  std::string comp = CompNfseV2("901", "1");
  // 12 May: read month first it would be the 5th of December.
  const std::string iso = "2024-05-13T12:31:00";
  comp.replace(comp.find(iso), iso.size(), "12/05/2024");
  const std::string doc = "<EnviarLoteRpsResposta xmlns=\"http://www.abrasf.org.br/nfse.xsd\"><NumeroLote>42</NumeroLote>"
                          "<DataRecebimento>12/05/2024</DataRecebimento><Protocolo>P42</Protocolo><ListaNfse>" +
                          comp + "</ListaNfse></EnviarLoteRpsResposta>";
  server.SetDefaultReply(Resposta("<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body>"
                                  "<recepcionarLoteRpsSincronoResponse><recepcionarLoteRpsSincronoResult>" +
                                      Embrulhar("{DOC:esc}", doc) +
                                      "</recepcionarLoteRpsSincronoResult></recepcionarLoteRpsSincronoResponse>"
                                      "</soap:Body></soap:Envelope>",
                                  200, "application/soap+xml; charset=utf-8"));
  NovaNota();
  nfse.Emitir("42", meAutomatico, false);
  const auto& E = nfse.WebService().Emite;
  ASSERT_EQ(E.Erros.Count(), 0) << E.Erros[0].Descricao;
  ASSERT_EQ(nfse.NotasFiscais().Count(), 1);
  EXPECT_EQ(nfse.NotasFiscais()[0].NFSe().DataEmissao, fiscal::EncodeDate(2024, 5, 12));
}

}  // namespace
