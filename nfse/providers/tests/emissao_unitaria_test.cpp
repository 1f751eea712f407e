// The ABRASF version 1 platforms that emit one RPS at a time (GerarNfse) beside the batch, and the
// platform specifics a row cannot say: the unit message as each platform takes it, its count check,
// the reply read into the invoices of the list; ISSSalvador's RPS Id, receipt date and refused
// cancellation.
#include <gtest/gtest.h>

#include <filesystem>

#include "fiscal/datetime.h"
#include "fiscal/text.h"
#include "nfse/kit/testkit.h"

using namespace nfse;
using namespace adaptadortest;

namespace {

const std::string kNsV1 = "http://www.abrasf.org.br/ABRASF/arquivos/nfse.xsd";

// One returned NFS-e of the ABRASF version 1 layout.
std::string CompNfseV1(const std::string& numero, const std::string& rps) {
  return "<CompNfse><Nfse><InfNfse Id=\"N" + numero + "\"><Numero>" + numero + "</Numero><CodigoVerificacao>CV" + numero +
         "</CodigoVerificacao><DataEmissao>2024-05-13T12:31:00</DataEmissao><IdentificacaoRps><Numero>" + rps +
         "</Numero><Serie>A1</Serie><Tipo>1</Tipo></IdentificacaoRps></InfNfse></Nfse></CompNfse>";
}

class EmissaoUnitaria : public AdaptadorFixture {
 protected:
  void SetUp() override {
    AdaptadorFixture::SetUp();
    Certificado();
  }
  // The municipality on `plataforma`, with the schemas the repository ships for it (none: no check).
  void Plataforma(const std::string& plataforma, const std::string& pastaSchemas) {
    Municipio(plataforma, "1.00");
    if (pastaSchemas.empty()) {
      Provedor().ConfigSchemas().Validar = false;
      return;
    }
    SchemasDoProjeto(pastaSchemas, plataforma);
  }
  const TNFSeEmiteResponse& Emitir(TmodoEnvio modo = meUnitario) {
    server.ClearRequests();
    nfse.Emitir("42", modo, false);
    return nfse.WebService().Emite;
  }
  static std::string Erros(const TNFSeWebserviceResponse& R) {
    std::string r;
    for (const auto& e : R.Erros) r += e.Codigo + " " + e.Descricao + "; ";
    return r;
  }
};

// ISSRio: GerarNfseEnvio holds the RPS directly; after validation it is in the platform's schema
// namespace and each InfRps declares the ABRASF one before its Id; the message sent passes the
// platform's schema.
TEST_F(EmissaoUnitaria, ISSRioSendsTheRpsInThePlatformsNamespace) {
  Plataforma("ISSRio", "ISSRio");
  server.SetDefaultReply(Resposta(Soap11("<ok/>")));
  NovaNota();
  const auto& E = Emitir();
  ASSERT_EQ(E.Erros.Count(), 1) << Erros(E);  // the canned reply holds no list of NFS-e
  EXPECT_EQ(E.Erros[0].Codigo, "X202");
  ASSERT_EQ(Pedidos().size(), 1u);
  const auto p = Pedidos()[0];
  EXPECT_EQ(p.Path, "/GerarNFSe");
  EXPECT_EQ(p.SoapAction, "http://notacarioca.rio.gov.br/GerarNfse");
  EXPECT_EQ(E.ArquivoEnvio.rfind("<GerarNfseEnvio xmlns=\"http://notacarioca.rio.gov.br/WSNacional/XSD/1/"
                                 "nfse_pcrj_v01.xsd\"><Rps><InfRps xmlns=\"" + kNsV1 + "\" Id=\"Rps_1A1\">",
                                 0),
            0u)
      << E.ArquivoEnvio.substr(0, 300);
  EXPECT_EQ(E.ArquivoEnvio.find("LoteRps"), std::string::npos);
  EXPECT_EQ(MensagemEmbutida(p.CorpoSoap, "inputXML"), E.ArquivoEnvio);
}

// The count checks of the unit mode (NumMaxRpsGerar, no minimum) and the modes the layout refuses.
TEST_F(EmissaoUnitaria, CountChecksAndRefusedModesSendNothing) {
  Plataforma("ISSRio", "");
  server.SetDefaultReply(Resposta(Soap11("<ok/>")));
  const auto& E = Emitir();
  ASSERT_EQ(E.Erros.Count(), 1);
  EXPECT_EQ(E.Erros[0].Codigo, "X002");
  NovaNota();
  NovaNota({.NumeroRps = "2"});
  Emitir();
  ASSERT_EQ(E.Erros.Count(), 1) << Erros(E);
  EXPECT_EQ(E.Erros[0].Codigo, "X003");
  EXPECT_EQ(E.Erros[0].Descricao, "Conjunto de RPS transmitidos (máximo de 1 RPS) excedido. Quantidade atual: 2");
  for (TmodoEnvio modo : {meLoteSincrono, meTeste}) {
    Emitir(modo);
    ASSERT_GE(E.Erros.Count(), 1);
    EXPECT_EQ(E.Erros[0].Codigo, "X001");
  }
  EXPECT_TRUE(Pedidos().empty());
}

// The unit reply: every CompNfse attached to the invoice of its RPS in document order, a returned
// NFS-e of no invoice of the list loaded as a new one; X202 without ListaNfse, X203 with an empty one,
// X999 for an NFS-e without its RPS number.
TEST_F(EmissaoUnitaria, TheReplyIsReadIntoTheInvoicesOfTheList) {
  Plataforma("ISSRio", "");
  auto resposta = [](const std::string& conteudo) {
    const std::string doc = "<GerarNfseResposta xmlns=\"" + kNsV1 + "\">" + conteudo + "</GerarNfseResposta>";
    return Resposta(Embrulhar(Soap11("<GerarNfseResponse xmlns=\"http://notacarioca.rio.gov.br/\"><outputXML>"
                                     "{DOC:esc}</outputXML></GerarNfseResponse>"),
                              doc));
  };
  const struct {
    std::string conteudo;
    std::vector<std::string> erros;
    std::vector<std::string> notas;  // the NFS-e numbers of the list's invoices afterwards
  } casos[] = {
      {"<ListaNfse>" + CompNfseV1("901", "1") + CompNfseV1("902", "2") + "</ListaNfse>", {}, {"901", "902"}},
      // The NFS-e of another RPS numbers no invoice sent (item of the list, not confirmed).
      {"<ListaNfse>" + CompNfseV1("907", "7") + "</ListaNfse>", {"X216"}, {"", "", "907"}},
      {"<Protocolo>P1</Protocolo>", {"X202"}, {"", ""}},
      {"<ListaNfse></ListaNfse>", {"X203"}, {"", ""}},
      {"<ListaNfse>" + CompNfseV1("901", "1") + "<CompNfse><Nfse><InfNfse><Numero>902</Numero></InfNfse></Nfse></CompNfse>"
       "</ListaNfse>",
       {"X999"},
       {"901", ""}},
      {ListaMensagens({{"E10", "RPS já informado"}}) + ListaMensagens({{"E11", "Lote com erro"}}, "ListaMensagemRetornoLote"),
       {"E10", "E11", "X202"},
       {"", ""}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.conteudo);
    nfse.NotasFiscais().Clear();
    NovaNota();
    NovaNota({.NumeroRps = "2"});
    Provedor().ConfigGeral().NumMaxRpsGerar = 2;
    server.SetDefaultReply(resposta(c.conteudo));
    const auto& E = Emitir();
    std::vector<std::string> erros, notas;
    for (const auto& e : E.Erros) erros.push_back(e.Codigo);
    for (const auto& n : nfse.NotasFiscais()) notas.push_back(n.NFSe().Numero);
    EXPECT_EQ(erros, c.erros) << Erros(E);
    EXPECT_EQ(notas, c.notas);
    EXPECT_EQ(E.Sucesso, c.erros.empty());
  }
}

// ISSSalvador: the RPS Id is "rps" and the number's digits; the receipt date has no time; there is
// no cancellation.
TEST_F(EmissaoUnitaria, ISSSalvadorIdReceiptDateAndNoCancellation) {
  Plataforma("ISSSalvador", "");
  server.SetDefaultReply(Resposta(Soap11(
      "<EnviarLoteRPSResponse xmlns=\"http://tempuri.org/\"><EnviarLoteRPSResult>&lt;EnviarLoteRpsResposta xmlns=\"" +
      kNsV1 +
      "\"&gt;&lt;NumeroLote&gt;42&lt;/NumeroLote&gt;&lt;DataRecebimento&gt;05/03/2024&lt;/DataRecebimento&gt;"
      "&lt;Protocolo&gt;P42&lt;/Protocolo&gt;&lt;/EnviarLoteRpsResposta&gt;</EnviarLoteRPSResult>"
      "</EnviarLoteRPSResponse>")));
  NovaNota({.NumeroRps = "4567", .SerieRps = "A"});
  const auto& E = Emitir(meLoteAssincrono);
  ASSERT_EQ(E.Erros.Count(), 0) << Erros(E);
  EXPECT_NE(E.ArquivoEnvio.find("<InfRps id=\"rps4567\">"), std::string::npos);
  EXPECT_EQ(E.Protocolo, "P42");
  EXPECT_EQ(E.Data, fiscal::EncodeDate(2024, 3, 5));

  server.ClearRequests();
  TInfCancelamento canc;
  canc.NumeroNFSe = "901";
  canc.CodCancelamento = "1";
  nfse.CancelarNFSe(canc);
  const auto& X = nfse.WebService().CancelaNFSe;
  ASSERT_EQ(X.Erros.Count(), 1);
  EXPECT_EQ(X.Erros[0].Codigo, "X001");
  EXPECT_EQ(X.Erros[0].Descricao, "Serviço não implementado pelo Provedor.");
  EXPECT_TRUE(Pedidos().empty());
  EXPECT_EQ(nfse.Status(), stNFSeIdle);
}

}  // namespace

namespace {

// BHISS: up to three RPS, signed one by one and together in the LoteRps of GerarNfseEnvio.
TEST_F(EmissaoUnitaria, BHISSSignsTheRpsAndTheirLoteRps) {
  Plataforma("BHISS", "");
  server.SetDefaultReply(Resposta(Soap11("<ok/>")));
  NovaNota();
  const auto& E = Emitir();
  ASSERT_EQ(Pedidos().size(), 1u) << Erros(E);
  EXPECT_EQ(Pedidos()[0].Path, "/GerarNFSe");
  EXPECT_EQ(Pedidos()[0].SoapAction, "http://ws.bhiss.pbh.gov.br/GerarNfse");
  EXPECT_EQ(E.ArquivoEnvio.rfind("<GerarNfseEnvio xmlns=\"http://www.abrasf.org.br/nfse.xsd\"><LoteRps Id=\"Lote_42\" "
                                 "versao=\"1.00\"><NumeroLote>42</NumeroLote><Cnpj>11222333000181</Cnpj><InscricaoMunicipal>"
                                 "12345678</InscricaoMunicipal><QuantidadeRps>1</QuantidadeRps><ListaRps><Rps>",
                                 0),
            0u)
      << E.ArquivoEnvio.substr(0, 300);
  EXPECT_EQ(ConferirAssinaturas(E.ArquivoEnvio), "");
  size_t assinaturas = 0;
  for (size_t i = E.ArquivoEnvio.find("<Signature "); i != std::string::npos; i = E.ArquivoEnvio.find("<Signature ", i + 1))
    ++assinaturas;
  EXPECT_EQ(assinaturas, 2u);

  for (const std::string n : {"2", "3", "4"}) NovaNota({.NumeroRps = n});
  Emitir();
  ASSERT_EQ(E.Erros.Count(), 1);
  EXPECT_EQ(E.Erros[0].Descricao, "Conjunto de RPS transmitidos (máximo de 3 RPS) excedido. Quantidade atual: 4");
  EXPECT_TRUE(Pedidos().empty());
}

// BHISS queries NFS-e by number range in its own message and action; as taker it refuses.
TEST_F(EmissaoUnitaria, BHISSQueriesByNumberRange) {
  Plataforma("BHISS", "");
  server.SetDefaultReply(Resposta(Soap11("<ok/>")));
  TInfConsultaNFSe inf;
  inf.tpConsulta = tcPorFaixa;
  inf.NumeroIniNFSe = inf.NumeroFinNFSe = "15";
  inf.Pagina = 1;
  server.ClearRequests();
  nfse.ConsultarNFSeGenerico(inf);
  const auto& C = nfse.WebService().ConsultaNFSe;
  ASSERT_EQ(Pedidos().size(), 1u);
  EXPECT_EQ(Pedidos()[0].SoapAction, "http://ws.bhiss.pbh.gov.br/ConsultarNfsePorFaixa");
  EXPECT_NE(Pedidos()[0].CorpoSoap.find("<ws:ConsultarNfsePorFaixaRequest>"), std::string::npos);
  EXPECT_EQ(C.ArquivoEnvio,
            "<ConsultarNfseFaixaEnvio xmlns=\"http://www.abrasf.org.br/nfse.xsd\"><Prestador><Cnpj>11222333000181</Cnpj>"
            "<InscricaoMunicipal>12345678</InscricaoMunicipal></Prestador><Faixa><NumeroNfseInicial>15</NumeroNfseInicial>"
            "<NumeroNfseFinal>15</NumeroNfseFinal></Faixa><Pagina>1</Pagina></ConsultarNfseFaixaEnvio>");
  for (TtpConsulta tipo : {tcServicoTomado}) {
    server.ClearRequests();
    inf.tpConsulta = tipo;
    nfse.ConsultarNFSeGenerico(inf);
    ASSERT_EQ(C.Erros.Count(), 1);
    EXPECT_EQ(C.Erros[0].Codigo, "X001");
    EXPECT_TRUE(Pedidos().empty());
  }
}

// ISSRecife: the RPS straight in GerarNfseEnvio, in the platform's RPS namespace with the ABRASF one
// under "ns2"; one RPS at a time.
TEST_F(EmissaoUnitaria, ISSRecifeSendsTheRpsInItsRpsNamespace) {
  Plataforma("ISSRecife", "");
  server.SetDefaultReply(Resposta(Soap11("<ok/>")));
  NovaNota();
  const auto& E = Emitir();
  ASSERT_EQ(Pedidos().size(), 1u) << Erros(E);
  EXPECT_EQ(Pedidos()[0].SoapAction, "http://nfse.recife.pe.gov.br/GerarNfse");
  EXPECT_EQ(E.ArquivoEnvio.rfind("<GerarNfseEnvio xmlns:ns2=\"" + kNsV1 +
                                     "\" xmlns=\"http://nfse.recife.pe.gov.br/WSNacional/XSD/1/nfse_recife_v01.xsd\">"
                                     "<Rps><InfRps Id=\"Rps_1A1\">",
                                 0),
            0u)
      << E.ArquivoEnvio.substr(0, 300);
  NovaNota({.NumeroRps = "2"});
  Emitir();
  ASSERT_EQ(E.Erros.Count(), 1);
  EXPECT_EQ(E.Erros[0].Descricao, "Conjunto de RPS transmitidos (máximo de 1 RPS) excedido. Quantidade atual: 2");
}

}  // namespace

namespace {

// Thema: the batch of up to three RPS goes to the limited operation, a larger one to the other, in
// both the asynchronous and the synchronous batch.
TEST_F(EmissaoUnitaria, ThemaChoosesTheBatchOperationBySize) {
  Plataforma("Thema", "");
  server.SetDefaultReply(Resposta(Soap11("<ok/>")));
  for (const std::string n : {"1", "2", "3"}) NovaNota({.NumeroRps = n});
  for (TmodoEnvio modo : {meLoteAssincrono, meLoteSincrono}) {
    Emitir(modo);
    ASSERT_EQ(Pedidos().size(), 1u);
    EXPECT_EQ(Pedidos()[0].SoapAction, "urn:recepcionarLoteRpsLimitado");
    EXPECT_EQ(Pedidos()[0].CorpoSoap.rfind("<recepcionarLoteRpsLimitado xmlns=", 0), 0u);
  }
  NovaNota({.NumeroRps = "4"});
  for (TmodoEnvio modo : {meLoteAssincrono, meLoteSincrono}) {
    Emitir(modo);
    ASSERT_EQ(Pedidos().size(), 1u);
    EXPECT_EQ(Pedidos()[0].SoapAction, "urn:recepcionarLoteRps");
    EXPECT_EQ(Pedidos()[0].CorpoSoap.rfind("<recepcionarLoteRps xmlns=", 0), 0u);
  }
}

// A Thema reply: the document `raiz` holding `conteudo`, escaped in the "return" of the operation's
// response.
fiscal::testkit::CannedReply RespostaThema(const std::string& operacao, const std::string& raiz,
                                           const std::string& conteudo) {
  const std::string doc = "<" + raiz + " xmlns=\"" + kNsV1 + "\">" + conteudo + "</" + raiz + ">";
  return Resposta(Embrulhar(Soap11("<ns1:" + operacao + "Response xmlns:ns1=\"http://server.nfse.thema.inf.br\">"
                                   "<return>{DOC:esc}</return></ns1:" + operacao + "Response>"),
                            doc));
}

// Thema's synchronous batch: the asynchronous one's root and LoteRps, the RPS signed; the reply holds
// the NFS-e of every RPS. The unit and test modes have no operation on the platform.
TEST_F(EmissaoUnitaria, ThemaSynchronousBatchAndItsReply) {
  Plataforma("Thema", "abrasf-v1");
  auto resposta = [](const std::string& conteudo) {
    return RespostaThema("recepcionarLoteRpsLimitado", "EnviarLoteRpsResposta", conteudo);
  };
  server.SetDefaultReply(resposta("<ListaNfse>" + CompNfseV1("901", "1") + CompNfseV1("902", "2") + "</ListaNfse>"));
  NovaNota();
  NovaNota({.NumeroRps = "2"});
  const auto& E = Emitir(meLoteSincrono);
  ASSERT_EQ(E.Erros.Count(), 0) << Erros(E);
  EXPECT_TRUE(E.Sucesso);
  EXPECT_EQ(E.ArquivoEnvio.rfind("<EnviarLoteRpsEnvio xmlns=\"" + kNsV1 + "\"><LoteRps id=\"Lote_42\"><NumeroLote>42", 0),
            0u)
      << E.ArquivoEnvio.substr(0, 200);
  EXPECT_EQ(ConferirAssinaturas(E.ArquivoEnvio, "id"), "");
  ASSERT_EQ(nfse.NotasFiscais().Count(), 2);
  EXPECT_EQ(nfse.NotasFiscais()[0].NFSe().Numero, "901");
  EXPECT_EQ(nfse.NotasFiscais()[1].NFSe().Numero, "902");

  server.SetDefaultReply(resposta("<ListaNfse></ListaNfse>"));
  nfse.NotasFiscais().Clear();
  NovaNota();
  Emitir(meLoteSincrono);
  ASSERT_EQ(E.Erros.Count(), 1) << Erros(E);
  EXPECT_EQ(E.Erros[0].Codigo, "X203") << Erros(E);

  for (TmodoEnvio modo : {meUnitario, meTeste}) {
    Emitir(modo);
    ASSERT_EQ(E.Erros.Count(), 1);
    EXPECT_EQ(E.Erros[0].Codigo, "X999");
    EXPECT_EQ(E.Erros[0].Descricao, "Erro de Conexão: Serviço não implementado para este provedor.");
  }
}

// Thema's batch operations answer a synchronous batch as a reception: the batch number, its receipt
// date and the protocol. That is an accepted batch with its protocol, as in the asynchronous mode
// (never a failure a caller might send again); an error list stays a failure without protocol.
TEST_F(EmissaoUnitaria, ThemaSynchronousBatchAnsweredAsAReception) {
  Plataforma("Thema", "");
  auto resposta = [](const std::string& conteudo) {
    return RespostaThema("recepcionarLoteRpsLimitado", "EnviarLoteRpsResposta", conteudo);
  };
  NovaNota();
  server.SetDefaultReply(resposta("<NumeroLote>42</NumeroLote><DataRecebimento>2024-05-13T12:31:00</DataRecebimento>"
                                  "<Protocolo>PR-4711</Protocolo>"));
  const auto& E = Emitir(meLoteSincrono);
  ASSERT_EQ(Pedidos().size(), 1u);
  EXPECT_EQ(Pedidos()[0].SoapAction, "urn:recepcionarLoteRpsLimitado");
  EXPECT_EQ(E.Erros.Count(), 0) << Erros(E);
  EXPECT_TRUE(E.Sucesso);
  EXPECT_EQ(E.Protocolo, "PR-4711");
  EXPECT_DOUBLE_EQ(E.Data, fiscal::EncodeDateTime(2024, 5, 13, 12, 31, 0));

  server.SetDefaultReply(resposta(ListaMensagens({{"E10", "RPS já informado"}})));
  Emitir(meLoteSincrono);
  EXPECT_EQ(Codigos(E.Erros), std::vector<std::string>{"E10"});
  EXPECT_FALSE(E.Sucesso);
}

// Thema's query by RPS answers with the NFS-e under ListaNfse; the root's own CompNfse is read too.
TEST_F(EmissaoUnitaria, ThemaQueryByRpsReadsTheInvoiceInEitherForm) {
  Plataforma("Thema", "");
  for (const std::string& conteudo : {"<ListaNfse>" + CompNfseV1("901", "1") + "</ListaNfse>", CompNfseV1("901", "1")}) {
    SCOPED_TRACE(conteudo.substr(0, 30));
    server.SetDefaultReply(RespostaThema("consultarNfsePorRps", "ConsultarNfseRpsResposta", conteudo));
    nfse.ConsultarNFSePorRps("1", "A1", "1");
    const auto& C = nfse.WebService().ConsultaNFSeporRps;
    EXPECT_EQ(C.Erros.Count(), 0) << Erros(C);
    EXPECT_TRUE(C.Sucesso);
    EXPECT_EQ(C.NumeroNota, "901");
    EXPECT_EQ(C.CodigoVerificacao, "CV901");
    ASSERT_EQ(nfse.NotasFiscais().Count(), 1);
    EXPECT_EQ(nfse.NotasFiscais()[0].NFSe().Numero, "901");
  }
}

// Thema writes and reads the construction work as "ContrucaoCivil"; two natures of operation have the
// platform's own descriptions.
TEST_F(EmissaoUnitaria, ThemaConstructionWorkAndDescriptions) {
  Plataforma("Thema", "");
  server.SetDefaultReply(Resposta(Soap11("<ok/>")));
  auto& nota = NovaNota();
  nota.NFSe().ConstrucaoCivil.CodigoObra = "OB-1";
  nota.NFSe().ConstrucaoCivil.Art = "ART-9";
  const auto& E = Emitir(meLoteAssincrono);
  EXPECT_NE(E.ArquivoEnvio.find("<ContrucaoCivil><CodigoObra>OB-1</CodigoObra><Art>ART-9</Art></ContrucaoCivil>"),
            std::string::npos);
  EXPECT_EQ(E.ArquivoEnvio.find("ConstrucaoCivil"), std::string::npos);
  const std::string rps = nfse.NotasFiscais()[0].XmlRps;
  nfse.NotasFiscais().Clear();
  ASSERT_TRUE(nfse.NotasFiscais().LoadFromString(rps));
  EXPECT_EQ(nfse.NotasFiscais()[0].NFSe().ConstrucaoCivil.CodigoObra, "OB-1");
  EXPECT_EQ(nfse.NotasFiscais()[0].NFSe().ConstrucaoCivil.Art, "ART-9");

  EXPECT_EQ(Provedor().NaturezaOperacaoDescricao(no63), "6.3 - Tributação fora do municipio com retenção de ISS");
  EXPECT_EQ(Provedor().NaturezaOperacaoDescricao(no64), "6.4 - Tributacao fora do municipio sem retenção de ISS");
}

}  // namespace
