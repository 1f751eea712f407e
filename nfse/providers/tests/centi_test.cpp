// Centi: the action's homologation suffix, the platform's cancellation request, its own reply readers
// (every returned NFS-e attached, a cancellation confirmed only by status 3) and its ISS codes.
#include <gtest/gtest.h>

#include "fiscal/text.h"
#include "nfse/kit/testkit.h"

using namespace nfse;
using namespace adaptadortest;

namespace {

const std::string kNs = "http://www.centi.com.br/files/nfse.xsd";

std::string Resposta(const std::string& raiz, const std::string& conteudo) {
  return "<" + raiz + " xmlns=\"" + kNs + "\">" + conteudo + "</" + raiz + ">";
}

// A Centi NFS-e: the RPS named by the text of InfNfse/IdentificacaoRps, a status of its own.
std::string CompCenti(const std::string& numero, const std::string& rps, const std::string& status = "1") {
  return "<CompNfse><Nfse><InfNfse><Numero>" + numero + "</Numero><CodigoVerificacao>CV" + numero +
         "</CodigoVerificacao><DataEmissao>2024-05-13T12:31:00</DataEmissao><IdentificacaoRps>" + rps +
         "</IdentificacaoRps><Status>" + status + "</Status><ValoresNfse><ValorLiquidoNfse>100.00</ValorLiquidoNfse>"
         "</ValoresNfse></InfNfse></Nfse></CompNfse>";
}

class CentiTest : public AdaptadorFixture {
 protected:
  void SetUp() override {
    AdaptadorFixture::SetUp();
    Certificado();
    Municipio("Centi", "2.02");
    Provedor().ConfigSchemas().Validar = false;
  }
  void Responder(const std::string& corpo) {
    server.SetDefaultReply(adaptadortest::Resposta(corpo, 200, "application/xml; charset=utf-8"));
  }
  TNFSeCancelaNFSeResponse& Cancelar(const std::string& motivo, const std::string& codVerificacao = "CV901") {
    TInfCancelamento canc;
    canc.NumeroNFSe = "901";
    canc.CodCancelamento = "2";
    canc.MotCancelamento = motivo;
    canc.CodVerificacao = codVerificacao;
    canc.ChaveNFSe = "K&901";
    nfse.CancelarNFSe(canc);
    return nfse.WebService().CancelaNFSe;
  }
};

// The action travels nowhere on the wire; a transmit hook sees it, with "Homologacao" in homologation.
TEST_F(CentiTest, ActionEndsInHomologacaoOnlyInHomologation) {
  std::string acao;
  nfse.OnTransmit = [&](const std::string&, const std::string&, const std::string&, const std::string& soapAction,
                        std::string& retorno, int& http, int& interno) {
    acao = soapAction;
    retorno = Resposta("GerarNfseResposta", "<ListaNfse>" + CompCenti("901", "1") + "</ListaNfse>");
    http = 200;
    interno = 0;
  };
  for (bool producao : {false, true}) {
    Municipio("Centi", "2.02", {}, {}, producao);
    Provedor().ConfigSchemas().Validar = false;
    nfse.NotasFiscais().Clear();
    NovaNota();
    nfse.Emitir("1", meAutomatico, false);
    EXPECT_EQ(acao, producao ? "http://tempuri.org/IServiceNfse/GerarNfse"
                             : "http://tempuri.org/IServiceNfse/GerarNfseHomologacao");
    EXPECT_TRUE(nfse.WebService().Emite.Sucesso);
  }
}

TEST_F(CentiTest, CancellationRequest) {
  Responder(Resposta("CancelarNfseResposta", "<ListaNfse>" + CompCenti("901", "1", "3") + "</ListaNfse>"));
  auto& C = Cancelar("  Erro & v  ");
  EXPECT_TRUE(C.Sucesso);
  EXPECT_NE(C.ArquivoEnvio.find("<CodigoMunicipio>3550308</CodigoMunicipio><CodigoVerificacao>CV901"
                                "</CodigoVerificacao><DescricaoCancelamento>Erro &amp; v</DescricaoCancelamento>"
                                "<Id>K&amp;901</Id></IdentificacaoNfse><CodigoCancelamento>2</CodigoCancelamento>"),
            std::string::npos)
      << C.ArquivoEnvio;
  EXPECT_EQ(C.ArquivoEnvio.find(" Id="), std::string::npos);
  // The platform's schema takes at most 9 characters of reason (counted as characters, after the
  // blanks around are gone); a longer one is cut there, so the request is not refused.
  const struct {
    std::string motivo, enviado;
  } casos[] = {{"Erro de digitacao", "Erro de d"},
               {" 123456789 ", "123456789"},
               {"1234567890", "123456789"},
               {"Erro     x", "Erro"},                 // no blank left at the end of the cut
               {"ação & ação", "acao &amp; ac"}};     // accents gone first, escaped after the cut
  for (const auto& c : casos) {
    auto& L = Cancelar(c.motivo);
    EXPECT_NE(L.ArquivoEnvio.find("<DescricaoCancelamento>" + c.enviado + "</DescricaoCancelamento>"),
              std::string::npos)
        << c.motivo << ": " << L.ArquivoEnvio;
  }
  // Without a reason there is no reason element; without a verification code nothing is sent.
  EXPECT_EQ(Cancelar("").ArquivoEnvio.find("DescricaoCancelamento"), std::string::npos);
  server.ClearRequests();
  auto& semCodigo = Cancelar("x", "");
  ASSERT_EQ(semCodigo.Erros.Count(), 1);
  EXPECT_EQ(semCodigo.Erros[0].Codigo, "X117");
  EXPECT_TRUE(server.Requests().empty());
}

// A cancellation counts only when the NFS-e comes back cancelled (status 3); any missing part is an
// error and never a success.
TEST_F(CentiTest, CancellationReplies) {
  const struct {
    std::string resposta, erro;
  } casos[] = {
      {"<ListaNfse>" + CompCenti("901", "1", "3") + "</ListaNfse>", ""},
      {"<ListaNfse>" + CompCenti("901", "1", "1") + "</ListaNfse>", "X204"},
      {"<ListaNfse>" + CompCenti("901", "1", "") + "</ListaNfse>", "X204"},
      {"<ListaNfse></ListaNfse>", "X203"},
      {ListaMensagens({{"A1", "Processado"}}, "ListaMensagemAlertaRetorno"), "X202"},
  };
  for (const auto& c : casos) {
    Responder(Resposta("CancelarNfseResposta", c.resposta));
    auto& C = Cancelar("Erro");
    EXPECT_EQ(C.Sucesso, c.erro.empty()) << c.resposta;
    EXPECT_EQ(C.Erros.Count() > 0 ? C.Erros[0].Codigo : "", c.erro) << c.resposta;
  }
}

// Every NFS-e of an emission reply is attached to its invoice; the response names the one of the RPS
// sent (RPS 2's NFS-e is added to the list, not confirmed, and said in an alert).
TEST_F(CentiTest, EmissionReplyAttachesEveryNfse) {
  Responder(Resposta("GerarNfseResposta",
                     "<Protocolo>P1</Protocolo><ListaNfse>" + CompCenti("901", "1") + CompCenti("902", "2") +
                         "<CompNfse><Nfse/></CompNfse></ListaNfse>"));
  NovaNota({.NumeroRps = "1"});
  nfse.Emitir("1", meUnitario, false);
  const auto& E = nfse.WebService().Emite;
  EXPECT_TRUE(E.Sucesso);
  EXPECT_EQ(E.NumeroNota, "901");
  EXPECT_EQ(E.CodigoVerificacao, "CV901");
  EXPECT_EQ(E.Alertas.Count(), 2);  // the entry without an NFS-e, skipped; RPS 2's NFS-e
  ASSERT_EQ(nfse.NotasFiscais().Count(), 2);
  EXPECT_FALSE(nfse.NotasFiscais()[1].Confirmada);
  EXPECT_EQ(nfse.NotasFiscais()[0].NFSe().Numero, "901");
  EXPECT_EQ(nfse.NotasFiscais()[0].NFSe().IdentificacaoRps.Numero, "1");
  EXPECT_EQ(nfse.NotasFiscais()[1].NFSe().Numero, "902");
  EXPECT_EQ(nfse.NotasFiscais()[1].NFSe().IdentificacaoRps.Numero, "2");
  // The service value comes from the net value when the NFS-e gives none.
  EXPECT_DOUBLE_EQ(nfse.NotasFiscais()[0].NFSe().Servico.Valores.ValorServicos, 100.0);
}

TEST_F(CentiTest, QueryByRpsReadsTheCancellationDate) {
  std::string comp = CompCenti("901", "1");
  comp.replace(comp.find("<Nfse>"), 6,
               "<NfseCancelamento><Confirmacao><DataHora>2024-05-14T09:00:00</DataHora></Confirmacao>"
               "</NfseCancelamento><Nfse>");
  Responder(Resposta("ConsultarNfseRpsResposta", "<ListaNfse>" + comp + "</ListaNfse>"));
  NovaNota();
  nfse.ConsultarNFSePorRps("1", "A1", "1");
  const auto& R = nfse.WebService().ConsultaNFSeporRps;
  // Read whole; a cancelled NFS-e numbers no note (X219).
  EXPECT_EQ(adaptadortest::Codigos(R.Erros), std::vector<std::string>{"X219"});
  EXPECT_EQ(R.NumeroNota, "901");
  EXPECT_EQ(R.DescSituacao, "Nota Cancelada");
  EXPECT_EQ(nfse.NotasFiscais()[0].NFSe().Numero, "901");
}

TEST_F(CentiTest, IssRetentionCodes) {
  auto& p = Provedor();
  bool ok;
  const std::pair<std::string, TnfseSituacaoTributaria> lidos[] = {
      {"1", stRetencao}, {"0", stNormal}, {"2", stSubstituicao}, {"", stNenhum}, {"9", stNenhum}};
  for (const auto& [texto, valor] : lidos) EXPECT_EQ(p.StrToSituacaoTributaria(ok, texto), valor) << texto;
  EXPECT_EQ(p.SituacaoTributariaToStr(stRetencao), "1");
  EXPECT_EQ(p.SituacaoTributariaToStr(stNormal), "2");
  EXPECT_EQ(p.SituacaoTributariaToStr(stSubstituicao), "");
  EXPECT_EQ(p.SituacaoTributariaDescricao(stNormal), "0 - Não");
}

}  // namespace

namespace {

// The platform publishes the generation address; the query by RPS and the cancellation are served
// beside it (".../nfe/consultar/rps/..." and ".../nfe/cancelar/..."), and an address the municipality
// gives an operation itself is used as it stands.
TEST_F(CentiTest, EachOperationGoesToItsOwnAddress) {
  const std::string gerar = server.BaseUrl() + "/nfe/gerar/homologacao/sp/saopaulo";
  fiscal::testkit::WriteFile(dir + "/params.ini", "[" + std::to_string(kMunicipio) +
                                                      "]\r\nNome=Sao Paulo\r\nUF=SP\r\nProvedor=Centi\r\nVersao=2.02\r\n"
                                                      "HomRecepcionar=" + gerar + "\r\nHomGerarNFSe=" + gerar + "\r\n");
  nfse.Configuracoes().WebServices().Params.clear();
  nfse.LerCidades();
  nfse.Configuracoes().Geral().SetCodigoMunicipio(kMunicipio);
  Provedor().ConfigSchemas().Validar = false;
  Responder("<ok/>");

  NovaNota();
  nfse.Emitir("42", meAutomatico, false);
  nfse.ConsultarNFSePorRps("1", "A1", "1");
  Cancelar("Erro de digitação");
  std::vector<std::string> caminhos;
  for (const auto& p : Pedidos()) caminhos.push_back(p.Path);
  EXPECT_EQ(caminhos, (std::vector<std::string>{"/nfe/gerar/homologacao/sp/saopaulo",
                                                "/nfe/consultar/rps/homologacao/sp/saopaulo",
                                                "/nfe/cancelar/homologacao/sp/saopaulo"}));
}

}  // namespace
