// Equiplano: the signed batch as the platform's schema takes it (its signatures and schema checked),
// the "rps" document (numbers, taker's document kind, services and deductions written once) read
// back, the batch queries by protocol or batch number, the situation codes, and which invoice a
// returned NFS-e is kept with.
#include <gtest/gtest.h>

#include <filesystem>
#include <tuple>

#include "fiscal/datetime.h"
#include "fiscal/text.h"
#include "nfse/kit/testkit.h"

using namespace nfse;
using namespace adaptadortest;

namespace {

const std::string kNs = "http://www.equiplano.com.br/esnfs";

class EquiplanoTest : public AdaptadorFixture {
 protected:
  void SetUp() override {
    AdaptadorFixture::SetUp();
    Certificado();
    Municipio("Equiplano", "1.00", "CodigoCidade:23");
    ASSERT_TRUE(nfse.Provider());
    Schemas();
  }
  // The platform's schemas where the adapter looks for them.
  void Schemas() {
    SchemasDoProjeto("Equiplano", "Equiplano");
  }
  // An invoice the platform's schema takes: a numeric emitter and the taker's country.
  TNotaFiscal& NotaValida(const std::string& rps = "1") {
    auto& nota = NovaNota({.NumeroRps = rps, .SerieRps = "1"});
    nota.NFSe().Tomador.Endereco.xPais = "Brasil";
    return nota;
  }
  // The platform's SOAP 1.2 reply: the document escaped in "return".
  static fiscal::testkit::CannedReply Retorno(const std::string& operacao, const std::string& documento) {
    return Resposta("<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body><ns1:" + operacao +
                        "Response xmlns:ns1=\"http://services.enfsws.es\"><return>" + fiscal::XmlEscape(documento) +
                        "</return></ns1:" + operacao + "Response></soap:Body></soap:Envelope>",
                    200, "application/soap+xml; charset=utf-8");
  }
};

TEST_F(EquiplanoTest, TheSignedBatchPassesTheSchemaAndXmlsec) {
  NotaValida("1");
  NotaValida("2");
  server.SetDefaultReply(Resposta(Soap11("<ok/>")));
  nfse.Emitir("15", meAutomatico, false);
  const auto& E = nfse.WebService().Emite;
  for (const auto& e : E.Erros) EXPECT_TRUE(e.Codigo.rfind("X2", 0) == 0 || e.Codigo == "X999") << e.Descricao;
  ASSERT_EQ(Pedidos().size(), 1u);
  const std::string& msg = E.ArquivoEnvio;
  EXPECT_NE(msg.find("<nrLote>15</nrLote><qtRps>2</qtRps>"), std::string::npos) << msg.substr(0, 300);
  // The two RPS without namespace declarations of their own.
  EXPECT_NE(msg.find("<listaRps><rps><nrRps>1</nrRps>"), std::string::npos);
  EXPECT_NE(msg.find("<rps><nrRps>2</nrRps>"), std::string::npos);
  EXPECT_EQ(ConferirAssinaturas(msg), "");

  // Without a batch number nothing is built.
  nfse.Emitir("", meAutomatico, false);
  ASSERT_GE(E.Erros.Count(), 1);
  EXPECT_EQ(E.Erros[0].Codigo, "X111");
  EXPECT_EQ(Pedidos().size(), 1u);
}

TEST_F(EquiplanoTest, TheDocumentNumbersTakerAndServices) {
  auto& nota = NotaValida("00123");
  TNFSe& n = nota.NFSe();
  n.Tomador.IdentificacaoTomador.CpfCnpj = "11222333000181";
  n.Tomador.IdentificacaoTomador.DocEstrangeiro = "P123";
  n.Servico.Valores.ValorDeducoes = 30;
  n.Servico.Valores.JustificativaDeducao = "Material";
  n.Servico.Valores.DescontoIncondicionado = 5;
  for (const char* codigo : {"140101", "01.07", ""}) {
    auto& item = n.Servico.ItemServico.New();
    item.CodServ = codigo;
    item.ValorUnitario = 100;
    item.Descricao = std::string("Item ") + codigo;
  }
  auto d = Documento(nota);
  const auto raiz = d->Root();
  EXPECT_EQ(raiz.FindAnyNs("nrRps").Content(), "123");
  EXPECT_EQ(raiz.FindAnyNs("tomador").FindAnyNs("documento").FindAnyNs("tpDocumento").Content(), "3");
  EXPECT_EQ(raiz.FindAnyNs("vlDesconto").Content(), "5.00");
  const auto servicos = raiz.FindAnyNs("listaServicos").FindAllAnyNs("servico");
  ASSERT_EQ(servicos.size(), 3u);
  // 140101: 14 and 1; 01.07: 1 and 7; no code of its own: the invoice's 14.01.
  const std::pair<const char*, const char*> itens[] = {{"14", "1"}, {"1", "7"}, {"14", "1"}};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(servicos[i].FindAnyNs("nrServicoItem").Content(), itens[i].first) << i;
    EXPECT_EQ(servicos[i].FindAnyNs("nrServicoSubItem").Content(), itens[i].second) << i;
  }
  // The invoice's deduction once, with the first service.
  EXPECT_TRUE(servicos[0].FindAnyNs("deducao"));
  EXPECT_FALSE(servicos[1].FindAnyNs("deducao"));
  EXPECT_FALSE(servicos[2].FindAnyNs("deducao"));

  // Without the taker's name there is no taker group.
  n.Tomador.RazaoSocial.clear();
  EXPECT_FALSE(Documento(nota)->Root().FindAnyNs("tomador"));
}

TEST_F(EquiplanoTest, TheRpsReadsBack) {
  auto& nota = NotaValida("7");
  TNFSe& n = nota.NFSe();
  n.Servico.Valores.ValorPis = 2.5;
  n.Servico.Valores.ValorDeducoes = 30;
  for (double valor : {100.0, 50.0}) {
    auto& item = n.Servico.ItemServico.New();
    item.ValorUnitario = valor;
    item.Aliquota = valor == 100 ? 5 : 3;
    item.Descricao = "Linha 1\r\nLinha 2";
  }
  nota.GerarXML();
  const std::string xml = nota.XmlRps;
  nfse.NotasFiscais().Clear();
  ASSERT_TRUE(nfse.NotasFiscais().LoadFromString(xml, false));
  const TNFSe& r = nfse.NotasFiscais()[0].NFSe();
  EXPECT_EQ(r.IdentificacaoRps.Numero, "7");
  EXPECT_EQ(r.IdentificacaoRps.Serie, "1");
  EXPECT_EQ(r.DataEmissaoRps, fiscal::EncodeDateTime(2024, 5, 13, 12, 30, 15));
  EXPECT_EQ(r.Tomador.RazaoSocial, "José da Silva & Filhos <Consertos>");
  EXPECT_EQ(r.Tomador.IdentificacaoTomador.CpfCnpj, "12345678909");
  EXPECT_EQ(r.Tomador.Endereco.xMunicipio, "Sao Paulo");  // the municipality table's name
  ASSERT_EQ(r.Servico.ItemServico.Count(), 2);
  EXPECT_EQ(r.Servico.ItemServico[0].Descricao, "Linha 1\r\nLinha 2");
  EXPECT_DOUBLE_EQ(r.Servico.Valores.ValorServicos, 150);
  EXPECT_DOUBLE_EQ(r.Servico.Valores.Aliquota, 5);
  EXPECT_EQ(r.Servico.ItemListaServico, "14.01");
  // The deduction written once is read once.
  EXPECT_DOUBLE_EQ(r.Servico.Valores.ValorDeducoes, 30);
  EXPECT_DOUBLE_EQ(r.Servico.Valores.ValorPis, 2.5);
  EXPECT_DOUBLE_EQ(r.Servico.Valores.DescontoIncondicionado, 0);
}

TEST_F(EquiplanoTest, BatchQueriesByProtocolOrBatchAndTheSituations) {
  const auto& S = nfse.WebService().ConsultaSituacao;
  struct Caso {
    std::string protocolo, lote, trecho;
  };
  const Caso casos[] = {{"987", "15", "<nrProtocolo>987</nrProtocolo>"}, {"", "15", "<nrLoteRps>15</nrLoteRps>"}};
  server.SetDefaultReply(Retorno("esConsultarSituacaoLoteRps",
                                 "<esConsultarSituacaoLoteRpsResposta xmlns=\"" + kNs +
                                     "\"><nrLoteRps>15</nrLoteRps><stLote>2</stLote></esConsultarSituacaoLoteRpsResposta>"));
  for (const auto& c : casos) {
    nfse.ConsultarSituacao(c.protocolo, c.lote);
    EXPECT_NE(S.ArquivoEnvio.find(c.trecho), std::string::npos) << S.ArquivoEnvio;
    EXPECT_EQ(S.ArquivoEnvio.find(c.protocolo.empty() ? "<nrProtocolo>" : "<nrLoteRps>"), std::string::npos);
  }
  EXPECT_EQ(S.Situacao, "2");
  EXPECT_EQ(S.DescSituacao, "Lote Processado com Erro");
  // As the platform's schema reads its codes: 3 processed with success, 4 with warnings.
  for (const auto& [codigo, situacao, descricao] :
       {std::tuple<std::string, TSituacaoLoteRps, std::string>{"3", sLoteProcessadoSucesso, "Lote Processado com Sucesso"},
        {"4", sLoteProcessadoAviso, "Lote Processado com Aviso"}}) {
    bool ok;
    EXPECT_EQ(Provedor().StrToSituacaoLoteRps(ok, codigo), situacao) << codigo;
    EXPECT_EQ(Provedor().SituacaoLoteRpsToStr(situacao), codigo);
    server.SetDefaultReply(Retorno("esConsultarSituacaoLoteRps",
                                   "<esConsultarSituacaoLoteRpsResposta xmlns=\"" + kNs + "\"><nrLoteRps>15</nrLoteRps><stLote>" +
                                       codigo + "</stLote></esConsultarSituacaoLoteRpsResposta>"));
    nfse.ConsultarSituacao("987", "15");
    EXPECT_EQ(S.DescSituacao, descricao);
  }
  const size_t enviados = Pedidos().size();
  nfse.ConsultarSituacao("", "");
  ASSERT_EQ(S.Erros.Count(), 2);
  EXPECT_EQ(S.Erros[0].Codigo, "X101");
  EXPECT_EQ(S.Erros[1].Codigo, "X111");
  EXPECT_EQ(Pedidos().size(), enviados);
}

// A batch reply's NFS-e goes to the invoice of its RPS (the number compared as a number: "007" is RPS
// 7), which keeps its RPS as it was sent (a resend sends it unchanged); the kept document holds the
// NFS-e data and the RPS sent, and reads back.
TEST_F(EquiplanoTest, TheReturnedNfseKeptWithItsInvoice) {
  const std::string resposta = "<esConsultarLoteRpsResposta xmlns=\"" + kNs +
                               "\"><nfse><nrNfse>901</nrNfse><cdAutenticacao>CV901</cdAutenticacao><dtEmissaoNfs>"
                               "2024-05-13T12:31:00</dtEmissaoNfs><nrRps>7</nrRps><nrEmissorRps>1</nrEmissorRps></nfse>"
                               "</esConsultarLoteRpsResposta>";
  server.SetDefaultReply(Retorno("esConsultarLoteRps", resposta));
  auto& nota = NotaValida("007");
  nota.GerarXML();
  const std::string enviado = nota.XmlRps;
  nfse.ConsultarLoteRps("987");
  EXPECT_EQ(nfse.WebService().ConsultaLoteRps.NumeroNota, "901");
  ASSERT_EQ(nfse.NotasFiscais().Count(), 1);
  EXPECT_EQ(nota.NFSe().Numero, "901");
  EXPECT_EQ(nota.NFSe().IdentificacaoRps.Numero, "007");
  EXPECT_EQ(nota.XmlRps, enviado);
  const std::string guardado = nota.XmlNfse();
  ASSERT_NE(guardado.find("<compNfse xmlns=\"" + kNs + "\"><nfse><nrNfse>901</nrNfse>"), std::string::npos) << guardado;
  // The reply's RPS data give way to the RPS sent: one nrRps only.
  EXPECT_NE(guardado.find("</dtEmissaoNfs><nrRps>7</nrRps><nrEmissorRps>1</nrEmissorRps><dtEmissaoRps>"), std::string::npos);
  EXPECT_EQ(guardado.find("<nrRps>", guardado.find("<nrRps>") + 1), std::string::npos);
  nfse.NotasFiscais().Clear();
  ASSERT_TRUE(nfse.NotasFiscais().LoadFromString(guardado, false));
  const TNFSe& n = nfse.NotasFiscais()[0].NFSe();
  EXPECT_EQ(n.Numero, "901");
  EXPECT_EQ(n.CodigoVerificacao, "CV901");
  EXPECT_EQ(n.IdentificacaoRps.Numero, "7");
  EXPECT_DOUBLE_EQ(n.Servico.Valores.ValorServicos, 1250.50);

  // Cancellation: its reason is required.
  TInfCancelamento canc;
  canc.NumeroNFSe = "901";
  const size_t enviados = Pedidos().size();
  nfse.CancelarNFSe(canc);
  ASSERT_EQ(nfse.WebService().CancelaNFSe.Erros.Count(), 1);
  EXPECT_EQ(nfse.WebService().CancelaNFSe.Erros[0].Codigo, "X110");
  EXPECT_EQ(Pedidos().size(), enviados);
}

}  // namespace

namespace {

// The reception reply under the root of the platform's schema (enviarLoteRpsResposta) or the older
// one, its protocol or its errors; the request goes out in SOAP 1.2 with the action in the content type.
TEST_F(EquiplanoTest, ReceptionReplyUnderEitherRootAndSoap12) {
  const std::string protocolo =
      "><protocolo><nrLote>15</nrLote><dtRecebimento>2024-05-13T12:31:00</dtRecebimento><nrProtocolo>4711"
      "</nrProtocolo></protocolo>";
  const std::string erros =
      "><mensagemRetorno><listaErros><erro><cdMensagem>E160</cdMensagem><dsMensagem>Lote inválido</dsMensagem>"
      "</erro></listaErros></mensagemRetorno>";
  for (const std::string raiz : {"enviarLoteRpsResposta", "esEnviarLoteRpsResposta"}) {
    for (const std::string& conteudo : {protocolo, erros}) {
      SCOPED_TRACE(raiz + conteudo.substr(0, 20));
      server.ClearRequests();
      server.SetDefaultReply(
          Retorno("esRecepcionarLoteRps", "<" + raiz + " xmlns=\"" + kNs + "\"" + conteudo + "</" + raiz + ">"));
      nfse.NotasFiscais().Clear();
      NotaValida();
      nfse.Emitir("15", meAutomatico, false);
      const auto& E = nfse.WebService().Emite;
      if (conteudo == protocolo) {
        EXPECT_EQ(E.Erros.Count(), 0) << (E.Erros.Count() ? E.Erros[0].Descricao : "");
        EXPECT_EQ(E.Protocolo, "4711");
        EXPECT_TRUE(E.Sucesso);
      } else {
        ASSERT_EQ(E.Erros.Count(), 1);
        EXPECT_EQ(E.Erros[0].Codigo, "E160");
        EXPECT_FALSE(E.Sucesso);
      }
      ASSERT_EQ(Pedidos().size(), 1u);
      const auto p = Pedidos()[0];
      EXPECT_FALSE(p.TemSoapAction);
      EXPECT_EQ(p.SoapAction, "urn:esRecepcionarLoteRps");
      EXPECT_EQ(p.ContentType.rfind("application/soap+xml", 0), 0u) << p.ContentType;
      EXPECT_NE(p.Corpo.find("http://www.w3.org/2003/05/soap-envelope"), std::string::npos);
    }
  }
}

// The batch reply's list in the platform's form of a listed NFS-e (the NFS-e data in an inner nfse,
// the cancellation beside it): each summary with its RPS number, each NFS-e kept with its invoice.
TEST_F(EquiplanoTest, BatchListKeepsTheRpsNumberOfEachNfse) {
  auto item = [](const std::string& numero, const std::string& rps, const std::string& cancelamento) {
    // The schema's element is nrNfs; nrNfse is read as well.
    const std::string tag = numero == "902" ? "nrNfs" : "nrNfse";
    return "<nfse><nfse><" + tag + ">" + numero + "</" + tag + "><cdAutenticacao>CV" + numero +
           "</cdAutenticacao><dtEmissaoNfs>2024-05-13T12:31:00</dtEmissaoNfs><nrRps>" + rps +
           "</nrRps><nrEmissorRps>1</nrEmissorRps></nfse>" + cancelamento + "</nfse>";
  };
  server.SetDefaultReply(Retorno(
      "esConsultarLoteRps",
      "<esConsultarLoteRpsResposta xmlns=\"" + kNs + "\"><listaNfse>" + item("901", "7", "") +
          item("902", "8", "<cancelamento><dtCancelamento>2024-05-14T09:00:00</dtCancelamento><dsCancelamento>"
                           "Erro de digitação</dsCancelamento></cancelamento>") +
          "</listaNfse></esConsultarLoteRpsResposta>"));
  for (const char* rps : {"7", "8"}) NotaValida(rps).GerarXML();
  nfse.ConsultarLoteRps("987");
  const auto& L = nfse.WebService().ConsultaLoteRps;
  ASSERT_EQ(L.Resumos.Count(), 2);
  EXPECT_EQ(L.Resumos[0].NumeroRps, "7");
  EXPECT_EQ(L.Resumos[1].NumeroRps, "8");
  EXPECT_EQ(L.Resumos[1].NumeroNota, "902");
  const std::string guardadas[] = {nfse.NotasFiscais()[0].XmlNfse(), nfse.NotasFiscais()[1].XmlNfse()};
  nfse.NotasFiscais().Clear();
  for (const auto& g : guardadas) ASSERT_TRUE(nfse.NotasFiscais().LoadFromString(g, false)) << g;
  EXPECT_EQ(nfse.NotasFiscais()[0].NFSe().Numero, "901");
  EXPECT_EQ(nfse.NotasFiscais()[0].NFSe().IdentificacaoRps.Numero, "7");
  EXPECT_EQ(nfse.NotasFiscais()[0].NFSe().SituacaoNfse, snNormal);
  EXPECT_EQ(nfse.NotasFiscais()[1].NFSe().Numero, "902");
  EXPECT_EQ(nfse.NotasFiscais()[1].NFSe().IdentificacaoRps.Numero, "8");
  EXPECT_EQ(nfse.NotasFiscais()[1].NFSe().SituacaoNfse, snCancelado);
  EXPECT_EQ(nfse.NotasFiscais()[1].NFSe().MotivoCancelamento, "Erro de digitação");
}

// The cancellation's time is the platform's dtCancelamento (what the caller records as the moment the
// note was cancelled); a refusal after it keeps none.
TEST_F(EquiplanoTest, TheCancellationTimeIsThePlatforms) {
  TInfCancelamento canc;
  canc.NumeroNFSe = "901";
  canc.MotCancelamento = "Erro de digitação";
  const std::string raiz = "<esCancelarNfseResposta xmlns=\"" + kNs + "\">";
  server.SetDefaultReply(Retorno("esCancelarNfse", raiz + "<sucesso>true</sucesso><dtCancelamento>2024-05-13T12:40:00"
                                                          "</dtCancelamento></esCancelarNfseResposta>"));
  nfse.CancelarNFSe(canc);
  const auto& C = nfse.WebService().CancelaNFSe;
  ASSERT_EQ(C.Erros.Count(), 0) << C.Erros[0].Descricao;
  EXPECT_TRUE(C.Sucesso);
  EXPECT_EQ(C.DataCanc, fiscal::EncodeDateTime(2024, 5, 13, 12, 40, 0));

  server.SetDefaultReply(Retorno("esCancelarNfse", raiz + "<sucesso>false</sucesso></esCancelarNfseResposta>"));
  nfse.CancelarNFSe(canc);
  EXPECT_FALSE(C.Sucesso);
  EXPECT_EQ(C.DataCanc, 0);
}

// Without the platform's number of the municipality nothing goes out: every operation is refused
// with an error naming the key and the municipality.
TEST_F(EquiplanoTest, NoEntityIdNothingSent) {
  Municipio("Equiplano", "1.00", "");
  ASSERT_TRUE(nfse.Provider());
  Schemas();
  server.SetDefaultReply(Retorno("esRecepcionarLoteRps", "<ok/>"));
  NotaValida().GerarXML();
  nfse.Emitir("15", meAutomatico, false);
  nfse.ConsultarSituacao("987", "15");
  nfse.ConsultarLoteRps("987");
  nfse.ConsultarNFSePorRps("1", "1", "1");
  TInfCancelamento canc;
  canc.NumeroNFSe = "901";
  canc.MotCancelamento = "Erro";
  nfse.CancelarNFSe(canc);
  const auto& ws = nfse.WebService();
  for (const TNFSeWebserviceResponse* R :
       std::initializer_list<const TNFSeWebserviceResponse*>{&ws.Emite, &ws.ConsultaSituacao, &ws.ConsultaLoteRps,
                                                             &ws.ConsultaNFSeporRps, &ws.CancelaNFSe}) {
    ASSERT_EQ(R->Erros.Count(), 1);
    EXPECT_EQ(R->Erros[0].Codigo, "X136");
    EXPECT_NE(R->Erros[0].Descricao.find("CodigoCidade"), std::string::npos) << R->Erros[0].Descricao;
    EXPECT_NE(R->Erros[0].Descricao.find("3550308"), std::string::npos) << R->Erros[0].Descricao;
    EXPECT_FALSE(R->Sucesso);
  }
  EXPECT_TRUE(Pedidos().empty());
}

}  // namespace
