// DataSmart: the user data in production (the municipality's AliasCidade, escaped; empty without it),
// the writer's RPS Id, and the platform's own reply readers: its message group on any operation, the
// cancelled NFS-e of the query by RPS, and the cancellation's missing groups.
#include <gtest/gtest.h>

#include "fiscal/datetime.h"
#include "fiscal/text.h"
#include "nfse/kit/testkit.h"

using namespace nfse;
using namespace adaptadortest;

namespace {

const std::string kNs = "http://www.abrasf.org.br/nfse.xsd";

class DataSmartTest : public AdaptadorFixture {
 protected:
  void SetUp() override {
    AdaptadorFixture::SetUp();
    Municipio("DataSmart", "2.02");
    Provedor().ConfigSchemas().Validar = false;  // the row validates; these tests are about the rest
  }
  // The reply document escaped in "return", as the platform answers.
  void Responder(const std::string& operacao, const std::string& documento) {
    server.SetDefaultReply(Resposta(Soap11(Embrulhar("<ns1:" + operacao + "Response xmlns:ns1=\"urn:ds\"><return>"
                                                     "{DOC:esc}</return></ns1:" + operacao + "Response>",
                                                     "<outputXML>" + documento + "</outputXML>"))));
  }
  TInfCancelamento Cancelamento901() {
    TInfCancelamento canc;
    canc.NumeroNFSe = "901";
    canc.CodCancelamento = "1";
    canc.MotCancelamento = "Erro de digitação";
    return canc;
  }
};

TEST_F(DataSmartTest, ProductionUserDataNameTheMunicipalityFromItsAlias) {
  const struct {
    std::string params, prefeitura;
  } casos[] = {
      {"AliasCidade:Vila & <Sul>", "<Prefeitura>Vila &amp; &lt;Sul&gt;</Prefeitura>"},
      {"", "<Prefeitura></Prefeitura>"},
  };
  for (const auto& c : casos) {
    Municipio("DataSmart", "2.02", c.params, {}, true);
    Provedor().ConfigSchemas().Validar = false;
    server.ClearRequests();
    server.SetDefaultReply(Resposta(Soap11("<ok/>")));
    NovaNota();
    nfse.Emitir("1", meUnitario, false);
    const auto pedidos = Pedidos();
    const auto& E = nfse.WebService().Emite;
    ASSERT_EQ(pedidos.size(), 1u) << c.params << (E.Erros.Count() ? E.Erros[0].Descricao : "");
    const std::string& corpo = pedidos[0].CorpoSoap;
    EXPECT_NE(corpo.find("</nfseDadosMsg><Username>usu&amp;rio</Username><Password>s&lt;nh&gt;&amp;&quot;1</Password>" +
                         c.prefeitura + "</nfse:GerarNfseEnvio>"),
              std::string::npos)
        << corpo;
    nfse.NotasFiscais().Clear();
  }
}

TEST_F(DataSmartTest, TheInnerRpsCarriesTheIdAndTheDeclarationNone) {
  std::string xml, alertas;
  auto& n = NovaNota();
  ASSERT_TRUE(Provedor().GerarXml(n.NFSe(), xml, alertas));
  EXPECT_NE(xml.find("<InfDeclaracaoPrestacaoServico><Rps Id=\""), std::string::npos) << xml;
}

// The platform's message group answers any operation: only its messages are read.
TEST_F(DataSmartTest, MessageGroupOnACancellationReportsItsErrors) {
  Responder("CancelarNfse", "<gerarNfseResponse><GerarNfseResposta xmlns=\"" + kNs + "\">" +
                                ListaMensagens({{"E79", "Nota já cancelada"}, {"L000", "Aviso"}}) +
                                "</GerarNfseResposta></gerarNfseResponse>");
  nfse.CancelarNFSe(Cancelamento901());
  const auto& R = nfse.WebService().CancelaNFSe;
  EXPECT_FALSE(R.Sucesso);
  ASSERT_EQ(R.Erros.Count(), 1);
  EXPECT_EQ(R.Erros[0].Codigo, "E79");
  EXPECT_EQ(R.Alertas.Count(), 1);
}

TEST_F(DataSmartTest, CancellationReplyWithoutItsGroups) {
  const std::string ret = "<CancelarNfseResposta xmlns=\"" + kNs + "\"><RetCancelamento>";
  const struct {
    std::string documento, codigo;
  } casos[] = {
      {"<Outro/>", "X209"},
      {"<cancelarNfseResponse>" + ret + "</RetCancelamento></CancelarNfseResposta></cancelarNfseResponse>", "X210"},
      {"<cancelarNfseResponse>" + ret + "<NfseCancelamento/></RetCancelamento></CancelarNfseResposta>"
       "</cancelarNfseResponse>", "X204"},
      // Confirmed without the request's groups: it names no note, so it confirms none.
      {"<cancelarNfseResponse>" + ret + "<NfseCancelamento><Confirmacao><DataHora>2024-05-14T09:00:00</DataHora>"
       "</Confirmacao></NfseCancelamento></RetCancelamento></CancelarNfseResposta></cancelarNfseResponse>", "X218"},
      // With the note it cancelled: read as far as it goes, no error.
      {"<cancelarNfseResponse>" + ret + "<NfseCancelamento><Confirmacao><Pedido><InfPedidoCancelamento>"
       "<IdentificacaoNfse><Numero>901</Numero></IdentificacaoNfse></InfPedidoCancelamento></Pedido>"
       "<DataHora>2024-05-14T09:00:00</DataHora></Confirmacao></NfseCancelamento></RetCancelamento>"
       "</CancelarNfseResposta></cancelarNfseResponse>", ""},
  };
  for (const auto& c : casos) {
    Responder("CancelarNfse", c.documento);
    nfse.CancelarNFSe(Cancelamento901());
    const auto& R = nfse.WebService().CancelaNFSe;
    if (c.codigo.empty()) {
      EXPECT_TRUE(R.Sucesso);
      EXPECT_EQ(R.RetCancelamento->DataHora, fiscal::EncodeDateTime(2024, 5, 14, 9, 0, 0));
      continue;
    }
    EXPECT_FALSE(R.Sucesso) << c.codigo;
    ASSERT_EQ(R.Erros.Count(), 1) << c.codigo;
    EXPECT_EQ(R.Erros[0].Codigo, c.codigo);
  }
}

// A cancelled NFS-e: "Nota Cancelada" whatever the confirmation holds; Data is the emission date.
TEST_F(DataSmartTest, QueryByRpsOfACancelledNfse) {
  std::string comp = CompNfseV2("901", "1", kNs);
  comp.replace(comp.find("<Nfse "), 5, "<NfseCancelamento/><Nfse");
  Responder("ConsultarNfsePorRps", comp);
  NovaNota();
  nfse.ConsultarNFSePorRps("1", "A1", "1");
  const auto& R = nfse.WebService().ConsultaNFSeporRps;
  EXPECT_TRUE(R.Sucesso);
  EXPECT_EQ(R.DescSituacao, "Nota Cancelada");
  EXPECT_EQ(R.NumeroNota, "901");
  EXPECT_EQ(R.Data, fiscal::EncodeDateTime(2024, 5, 13, 0, 0, 0));
  EXPECT_EQ(nfse.NotasFiscais()[0].NFSe().Numero, "901");

  Responder("ConsultarNfsePorRps", "<Outro/>");
  nfse.ConsultarNFSePorRps("1", "A1", "1");
  EXPECT_FALSE(R.Sucesso);
  ASSERT_EQ(R.Erros.Count(), 1);
  EXPECT_EQ(R.Erros[0].Codigo, "X203");
}

}  // namespace
