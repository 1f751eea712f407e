// What the expected rows of the ABRASF version 1 platforms cannot say: values that depend on the
// environment or the municipality's Params, the platforms' own reply readings and their own messages.
#include <gtest/gtest.h>
#include <tuple>

#include "fiscal/text.h"
#include "nfse/kit/testkit.h"

using namespace nfse;
using namespace adaptadortest;

namespace {

class Abrasf1Dialetos : public AdaptadorFixture {
 protected:
  void SetUp() override {
    AdaptadorFixture::SetUp();
    Certificado();
  }
  // The cancellation of NFS-e 901 (answered by `resposta`), and the request it sent.
  TPedidoGravado Cancelar(const std::string& resposta, const std::string& codigo = "1") {
    server.SetDefaultReply(Resposta(resposta));
    TInfCancelamento canc;
    canc.NumeroNFSe = "901";
    canc.CodCancelamento = codigo;
    canc.MotCancelamento = "Erro";
    nfse.CancelarNFSe(canc);
    const auto pedidos = Pedidos();
    return pedidos.empty() ? TPedidoGravado{} : pedidos.back();
  }
};

// ------------------------------------------------------------------------------ Horus

TEST_F(Abrasf1Dialetos, HorusNamesTheTownsAliasInProductionAndTesteInHomologation) {
  const struct {
    bool producao;
    std::string params, ns;
  } casos[] = {
      {true, "AliasCidade:natal", "http://natal.horus.exemplo.test/service?wsdl"},
      {false, "AliasCidade:natal", "http://teste.horus.exemplo.test/service?wsdl"},
      {true, "", "http://.horus.exemplo.test/service?wsdl"},  // no alias: the host begins with the dot
  };
  for (const auto& c : casos) {
    server.ClearRequests();
    Municipio("Horus", "1.00", c.params, "ProNameSpace=horus.exemplo.test\r\nHomNameSpace=horus.exemplo.test\r\n",
              c.producao);
    const TPedidoGravado p = Cancelar(Soap11("<ok/>"));
    EXPECT_EQ(p.DeclaracoesEnvelope, "xmlns:ser=\"" + c.ns + "\"") << c.params;
    EXPECT_EQ(p.SoapAction, c.ns + "#CancelarNfseEnvio") << c.params;
  }
}

// ------------------------------------------------------------------------------ ISSIntel

TEST_F(Abrasf1Dialetos, ISSIntelTakesNamespaceAndActionOfTheEnvironment) {
  const std::string extras =
      "ProNameSpace=http://pro.test/ns\r\nProSoapAction=http://pro.test/acao#\r\n"
      "HomNameSpace=http://hom.test/ns\r\nHomSoapAction=http://hom.test/acao#\r\n";
  for (bool producao : {true, false}) {
    server.ClearRequests();
    Municipio("ISSIntel", "1.00", "", extras, producao);
    const std::string host = producao ? "http://pro.test" : "http://hom.test";
    const TPedidoGravado p = Cancelar(Soap11("<ok/>"));
    EXPECT_EQ(p.DeclaracoesEnvelope, "xmlns:urn=\"" + host + "/ns\"");
    EXPECT_EQ(p.SoapAction, host + "/acao#CancelarNfse");
  }
}

// The platform's message list with lower-case item elements is read as well as the layout's.
TEST_F(Abrasf1Dialetos, ISSIntelReadsLowerCaseMessages) {
  Municipio("ISSIntel", "1.00", {}, "HomNameSpace=http://issintel.example/ws\r\n");
  Provedor().ConfigSchemas().Validar = false;
  const std::string ns = "http://www.abrasf.org.br/nfse.xsd";
  auto resposta = [&](const std::string& itens) {
    return Soap11("<RecepcionarLoteRpsResponse><EnviarLoteRpsResposta xmlns=\"" + ns + "\"><ListaMensagemRetorno>" +
                  itens + "</ListaMensagemRetorno></EnviarLoteRpsResposta></RecepcionarLoteRpsResponse>");
  };
  const auto& E = nfse.WebService().Emite;
  const struct {
    std::string itens;
    std::vector<std::string> codigos;
  } casos[] = {
      {"<MensagemRetorno><codigo>E10</codigo><mensagem>RPS já informado</mensagem><correcao>Outro número</correcao>"
       "</MensagemRetorno><MensagemRetorno><codigo>E11</codigo><mensagem>Data inválida</mensagem></MensagemRetorno>",
       {"E10", "E11"}},
      {"<MensagemRetorno><Codigo>E12</Codigo><Mensagem>Lote inválido</Mensagem></MensagemRetorno>", {"E12"}},
      // An item with a code and no message is a message all the same; one with neither is skipped (the
      // reply then holds neither a protocol nor a reason).
      {"<MensagemRetorno><codigo>E13</codigo><mensagem></mensagem></MensagemRetorno>", {"E13"}},
      {"<MensagemRetorno><codigo></codigo><mensagem></mensagem></MensagemRetorno>", {"X999"}},
  };
  for (const auto& c : casos) {
    server.SetDefaultReply(Resposta(resposta(c.itens)));
    nfse.NotasFiscais().Clear();
    NovaNota();
    nfse.Emitir("42", meAutomatico, false);
    std::vector<std::string> codigos;
    for (const auto& e : E.Erros) codigos.push_back(e.Codigo);
    EXPECT_EQ(codigos, c.codigos) << c.itens;
    EXPECT_FALSE(E.Sucesso);
  }
  server.SetDefaultReply(Resposta(resposta(casos[0].itens)));
  nfse.Emitir("42", meAutomatico, false);
  ASSERT_EQ(E.Erros.Count(), 2);
  EXPECT_EQ(E.Erros[0].Descricao, "RPS já informado");
  EXPECT_EQ(E.Erros[0].Correcao, "Outro número");
}

// ------------------------------------------------------------------------------ Tinus

// The batch as sent: the root renamed "Arg" only in layout 1.00, the production host made the
// homologation host only in homologation; the envelope declares the address of the environment.
TEST_F(Abrasf1Dialetos, TinusRewritesByLayoutAndEnvironment) {
  const struct {
    std::string versao;
    bool producao;
    std::string inicio, tin;
  } casos[] = {
      {"1.00", true, "<Arg xmlns=\"http://www.tinus.com.br\"><LoteRps", "http://www.tinus.com.br"},
      {"1.01", false, "<EnviarLoteRpsEnvio xmlns=\"http://www2.tinus.com.br\"><LoteRps", "http://www2.tinus.com.br"},
      {"1.01", true, "<EnviarLoteRpsEnvio xmlns=\"http://www.tinus.com.br\"><LoteRps", "http://www.tinus.com.br"},
      {"1.02", false, "<EnviarLoteRpsEnvio xmlns=\"http://www.abrasf.org.br/nfse.xsd\"><LoteRps",
       "http://www.abrasf.org.br/nfse.xsd"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.versao + (c.producao ? " production" : " homologation"));
    server.ClearRequests();
    Municipio("Tinus", c.versao, "", "", c.producao);
    Provedor().ConfigSchemas().Validar = false;
    server.SetDefaultReply(Resposta(Soap11("<ok/>")));
    nfse.NotasFiscais().Clear();
    NovaNota();
    nfse.Emitir("42", meAutomatico, false);
    const std::string& msg = nfse.WebService().Emite.ArquivoEnvio;
    EXPECT_EQ(msg.rfind(c.inicio, 0), 0u) << msg.substr(0, 200);
    EXPECT_EQ(msg.find("EnviarLoteRpsEnvio") == std::string::npos, c.versao == "1.00");
    ASSERT_EQ(Pedidos().size(), 1u);
    EXPECT_EQ(Pedidos()[0].DeclaracoesEnvelope, "xmlns:tin=\"" + c.tin + "\"");
  }
}

// The rate is written when filled, and always by a provider in the Simples Nacional.
TEST_F(Abrasf1Dialetos, TinusWritesTheRateWhenFilledOrInTheSimplesNacional) {
  Municipio("Tinus", "1.01");
  Provedor().ConfigSchemas().Validar = false;
  server.SetDefaultReply(Resposta(Soap11("<ok/>")));
  for (TnfseSimNao simples : {snSim, snNao}) {
    nfse.NotasFiscais().Clear();
    NovaNota({.OptanteSimplesNacional = simples, .Aliquota = 0});
    nfse.Emitir("42", meAutomatico, false);
    EXPECT_EQ(nfse.WebService().Emite.ArquivoEnvio.find("<Aliquota>") != std::string::npos, simples == snSim);
  }
}

// ------------------------------------------------------------------------------ CIGA

// The platform's HTML error page, whatever its HTTP status, is one error without a code holding the
// page's error text decoded; another HTML page stays a page error.
TEST_F(Abrasf1Dialetos, CIGAReadsItsErrorPageAsOneError) {
  Municipio("CIGA", "1.00");
  const auto& E = nfse.WebService().Emite;
  const std::string pagina =
      "<!DOCTYPE html><html><head><title>Erro</title></head><body><div class=\"error\">Lote j&aacute; enviado: "
      "valor &lt;0 &amp; inv&aacute;lido</div><div>rodap&eacute;</div></body></html>";
  for (int status : {200, 500}) {
    server.SetDefaultReply(Resposta(pagina, status, "text/html; charset=utf-8"));
    nfse.NotasFiscais().Clear();
    NovaNota();
    nfse.Emitir("42", meAutomatico, false);
    ASSERT_EQ(E.Erros.Count(), 1) << status;
    EXPECT_EQ(E.Erros[0].Codigo, "");
    EXPECT_EQ(E.Erros[0].Descricao, "Lote já enviado: valor <0 & inválido");
    EXPECT_EQ(E.Erros[0].Correcao, "");
    EXPECT_FALSE(E.Sucesso);
  }
  server.SetDefaultReply(PaginaHtml(502));
  nfse.Emitir("42", meAutomatico, false);
  ASSERT_EQ(E.Erros.Count(), 1);
  EXPECT_EQ(E.Erros[0].Codigo, "X999");
}

// The cancellation's dates and request are read without a confirmation level.
TEST_F(Abrasf1Dialetos, CIGAReadsTheCancellationWithoutConfirmation) {
  Municipio("CIGA", "1.00");
  const std::string doc =
      "<CancelarNfseResposta xmlns=\"http://www.abrasf.org.br/nfse.xsd\"><Cancelamento><NfseCancelamento><Pedido>"
      "<InfPedidoCancelamento><IdentificacaoNfse><Numero>901</Numero><Cnpj>11222333000181</Cnpj></IdentificacaoNfse>"
      "<CodigoCancelamento>2</CodigoCancelamento></InfPedidoCancelamento></Pedido><DataHora>2024-05-13T12:40:00"
      "</DataHora></NfseCancelamento></Cancelamento></CancelarNfseResposta>";
  Cancelar(Soap11("<CancelarNfseResponse><outputXML>" + fiscal::EscapeXmlMessage(doc) +
                  "</outputXML></CancelarNfseResponse>"));
  const auto& X = nfse.WebService().CancelaNFSe;
  ASSERT_EQ(X.Erros.Count(), 0) << X.Erros[0].Descricao;
  EXPECT_TRUE(X.Sucesso);
  EXPECT_EQ(fiscal::FormatDateTime("yyyy-mm-dd hh:nn", X.RetCancelamento->DataHora), "2024-05-13 12:40");
  EXPECT_EQ(X.RetCancelamento->Pedido.IdentificacaoNfse.Numero, "901");
  EXPECT_EQ(X.RetCancelamento->Pedido.CodigoCancelamento, "2");
  // Without a cancellation element: X209, no success.
  Cancelar(Soap11("<CancelarNfseResponse><outputXML>&lt;CancelarNfseResposta/&gt;</outputXML></CancelarNfseResponse>"));
  ASSERT_EQ(X.Erros.Count(), 1);
  EXPECT_EQ(X.Erros[0].Codigo, "X209");
  EXPECT_FALSE(X.Sucesso);
}

// ------------------------------------------------------------------------------ Ginfes

// The platform does not validate before sending; its messages are still those its schemas describe.
TEST_F(Abrasf1Dialetos, GinfesMessagesValidateAgainstThePlatformsSchemas) {
  Municipio("Ginfes", "1.00");
  server.SetDefaultReply(Resposta(Soap11("<ok/>")));
  auto& ws = nfse.WebService();
  NovaNota();
  nfse.Emitir("42", meAutomatico, false);
  EXPECT_EQ(ErroDeSchema(ws.Emite.ArquivoEnvio, "Ginfes/servico_enviar_lote_rps_envio_v03.xsd"), "");
  nfse.ConsultarNFSePorRps("1", "A1", "1");
  EXPECT_EQ(ErroDeSchema(ws.ConsultaNFSeporRps.ArquivoEnvio, "Ginfes/servico_consultar_nfse_rps_envio_v03.xsd"), "");
  nfse.ConsultarSituacao("P42", "42");
  EXPECT_EQ(ErroDeSchema(ws.ConsultaSituacao.ArquivoEnvio, "Ginfes/servico_consultar_situacao_lote_rps_envio_v03.xsd"), "");
  Cancelar(Soap11("<ok/>"));
  EXPECT_EQ(ErroDeSchema(ws.CancelaNFSe.ArquivoEnvio, "Ginfes/servico_cancelar_nfse_envio_v03.xsd"), "");
  EXPECT_EQ(ConferirAssinaturas(ws.CancelaNFSe.ArquivoEnvio), "");
}

// The cancellation code in four digits; a code that is no number goes as 1.
TEST_F(Abrasf1Dialetos, GinfesCancellationCodeInFourDigits) {
  Municipio("Ginfes", "1.00");
  for (const auto& [codigo, enviado] : std::vector<std::pair<std::string, std::string>>{{"2", "0002"}, {"x", "0001"}, {"0012", "0012"}}) {
    Cancelar(Soap11("<ok/>"), codigo);
    EXPECT_EQ(fiscal::ExtractElement(nfse.WebService().CancelaNFSe.ArquivoEnvio, "CodigoCancelamento"), enviado) << codigo;
  }
  // The layout's checks stay: no code, nothing sent.
  server.ClearRequests();
  Cancelar(Soap11("<ok/>"), "");
  EXPECT_EQ(nfse.WebService().CancelaNFSe.Erros[0].Codigo, "X109");
  EXPECT_TRUE(server.Requests().empty());
}

// The query by RPS answered with the plain query's element is read as the query by RPS's reply,
// whatever prefixes the reply writes.
TEST_F(Abrasf1Dialetos, GinfesQueryByRpsAnsweredWithThePlainQuerysElement) {
  Municipio("Ginfes", "1.00");
  for (const auto& [servico, resposta, tipos] : {std::tuple{"ns1", "ns3", "ns4"}, std::tuple{"tns", "a", "s"}}) {
    SCOPED_TRACE(resposta);
    const std::string r = resposta, t = tipos, s = servico;
    const std::string doc =
        "<" + r + ":ConsultarNfseResposta xmlns:" + r + "=\"http://www.ginfes.com.br/servico_consultar_nfse_rps_resposta_v03.xsd\" "
        "xmlns:" + t + "=\"http://www.ginfes.com.br/tipos_v03.xsd\"><" + r + ":CompNfse><" + t + ":Nfse><" + t + ":InfNfse><" + t +
        ":Numero>901</" + t + ":Numero><" + t + ":CodigoVerificacao>CV901</" + t + ":CodigoVerificacao></" + t + ":InfNfse></" + t +
        ":Nfse></" + r + ":CompNfse></" + r + ":ConsultarNfseResposta>";
    server.SetDefaultReply(Resposta(Soap11("<" + s + ":ConsultarNfsePorRpsV3Response xmlns:" + s +
                                           "=\"http://homologacao.ginfes.com.br\"><return>" + fiscal::EscapeXmlMessage(doc) +
                                           "</return></" + s + ":ConsultarNfsePorRpsV3Response>")));
    nfse.NotasFiscais().Clear();
    nfse.ConsultarNFSePorRps("1", "A1", "1");
    const auto& C = nfse.WebService().ConsultaNFSeporRps;
    ASSERT_EQ(C.Erros.Count(), 0) << C.Erros[0].Descricao;
    EXPECT_EQ(C.NumeroNota, "901");
    EXPECT_TRUE(C.Sucesso);
  }
}

// ------------------------------------------------------------------------------ ISSFortaleza

// The cancellation needs only the NFS-e number; its verdict is the reply root's Sucesso, read through
// two levels of the result element or one.
TEST_F(Abrasf1Dialetos, ISSFortalezaCancellationAndItsVerdict) {
  Municipio("ISSFortaleza", "1.00", "", "HomNameSpace=http://hom.test/ws\r\n");
  Provedor().ConfigSchemas().Validar = false;
  const auto& X = nfse.WebService().CancelaNFSe;
  auto resposta = [](const std::string& conteudo, bool doisNiveis) {
    const std::string doc = "<CancelarNfseResposta>" + conteudo + "</CancelarNfseResposta>";
    return Soap11("<ns1:CancelarNfseResponse xmlns:ns1=\"http://hom.test/ws\">" +
                  (doisNiveis ? "<CancelarNfseResposta>" + fiscal::EscapeXmlMessage(doc) + "</CancelarNfseResposta>" : doc) +
                  "</ns1:CancelarNfseResponse>");
  };
  const struct {
    std::string conteudo;
    bool doisNiveis, sucesso;
    std::string verdito;
  } casos[] = {
      {"<Sucesso>true</Sucesso><DataHora>2024-05-13T12:40:00</DataHora>", true, true, "true"},
      {"<Sucesso>true</Sucesso><DataHora>2024-05-13T12:40:00</DataHora>", false, true, "true"},
      {"<Sucesso>TRUE</Sucesso><DataHora>2024-05-13T12:40:00</DataHora>", false, true, "true"},  // any case
      {"<Sucesso>false</Sucesso>", true, false, "false"},
      {"", true, false, "false"},
  };
  for (const auto& c : casos) {
    Cancelar(resposta(c.conteudo, c.doisNiveis), "");  // no code needed
    // A refusal without a message still says why (the template's reading error).
    std::string codigos;
    for (const auto& e : X.Erros) codigos += e.Codigo + " ";
    EXPECT_EQ(codigos, c.sucesso ? "" : "X999 ") << c.conteudo;
    EXPECT_EQ(X.Sucesso, c.sucesso) << c.conteudo;
    EXPECT_EQ(X.RetCancelamento->Sucesso, c.verdito) << c.conteudo;
  }
  // Without the NFS-e number nothing is sent.
  server.ClearRequests();
  server.SetDefaultReply(Resposta(Soap11("<ok/>")));
  TInfCancelamento canc;
  nfse.CancelarNFSe(canc);
  ASSERT_EQ(X.Erros.Count(), 1);
  EXPECT_EQ(X.Erros[0].Codigo, "X108");
  EXPECT_TRUE(server.Requests().empty());
}

// ------------------------------------------------------------------------------ FISSLex

// The batch query sends only what its ABRASF root holds, as it stands; its reply's invoices are
// attached even when messages come with them (which are still errors).
TEST_F(Abrasf1Dialetos, FISSLexBatchQuery) {
  Municipio("FISSLex", "1.00");
  Provedor().ConfigSchemas().Validar = false;
  const std::string comp = [](const std::string& n) {
    return "<CompNfse><Nfse><InfNfse><Numero>" + n + "</Numero><CodigoVerificacao>CV" + n +
           "</CodigoVerificacao><IdentificacaoRps><Numero>" + n + "</Numero></IdentificacaoRps></InfNfse></Nfse></CompNfse>";
  }("901");
  server.SetDefaultReply(Resposta(Soap11(
      "<WS_ConsultaLoteRps.ExecuteResponse xmlns=\"FISS-LEX\"><ListaMensagemRetorno><MensagemRetorno><Codigo>A1</Codigo>"
      "<Mensagem>Aviso do lote</Mensagem></MensagemRetorno></ListaMensagemRetorno><Consultarloterpsresposta>"
      "<SituacaoLoteRps>4</SituacaoLoteRps><ListaNfse>" + comp + "</ListaNfse></Consultarloterpsresposta>"
      "</WS_ConsultaLoteRps.ExecuteResponse>")));
  nfse.ConsultarLoteRps("P42", "42");
  const auto& L = nfse.WebService().ConsultaLoteRps;
  EXPECT_EQ(L.ArquivoEnvio, "<Prestador><Cnpj>11222333000181</Cnpj><InscricaoMunicipal>12345678</InscricaoMunicipal>"
                            "</Prestador><Protocolo>P42</Protocolo>");
  ASSERT_EQ(Pedidos().size(), 1u);
  EXPECT_EQ(Pedidos()[0].CorpoSoap, "<fiss:WS_ConsultaLoteRps.Execute><fiss:Consultarloterpsenvio>" + L.ArquivoEnvio +
                                        "</fiss:Consultarloterpsenvio></fiss:WS_ConsultaLoteRps.Execute>");
  ASSERT_EQ(L.Erros.Count(), 1);
  EXPECT_EQ(L.Erros[0].Codigo, "A1");
  EXPECT_EQ(L.NumeroNota, "901");
  EXPECT_FALSE(L.Sucesso);
  ASSERT_EQ(nfse.NotasFiscais().Count(), 1);
  EXPECT_EQ(nfse.NotasFiscais()[0].NFSe().Numero, "901");
}

// The NFS-e query attaches every invoice of its list to the invoice of its number.
TEST_F(Abrasf1Dialetos, FISSLexNFSeQueryAttachesEveryInvoice) {
  Municipio("FISSLex", "1.00");
  Provedor().ConfigSchemas().Validar = false;
  auto comp = [](const std::string& n) {
    return "<CompNfse><Nfse><InfNfse><Numero>" + n + "</Numero><CodigoVerificacao>CV" + n +
           "</CodigoVerificacao></InfNfse></Nfse></CompNfse>";
  };
  auto consultar = [&](const std::string& conteudo) {
    server.SetDefaultReply(Resposta(Soap11("<WS_ConsultaNfse.ExecuteResponse xmlns=\"FISS-LEX\">" + conteudo +
                                           "</WS_ConsultaNfse.ExecuteResponse>")));
    TInfConsultaNFSe inf;
    inf.NumeroIniNFSe = "901";
    nfse.ConsultarNFSeGenerico(inf);
    return &nfse.WebService().ConsultaNFSe;
  };
  const auto* C = consultar("<Consultarnfseresposta><ListaNfse>" + comp("901") + comp("902") +
                            "</ListaNfse></Consultarnfseresposta>");
  ASSERT_EQ(C->Erros.Count(), 0) << C->Erros[0].Descricao;
  EXPECT_TRUE(C->Sucesso);
  ASSERT_EQ(nfse.NotasFiscais().Count(), 2);
  EXPECT_EQ(nfse.NotasFiscais()[1].NFSe().Numero, "902");
  EXPECT_EQ(nfse.WebService().ConsultaNFSe.ArquivoEnvio.find("ConsultarNfseEnvio"), std::string::npos);
  C = consultar("<Consultarnfseresposta></Consultarnfseresposta>");
  ASSERT_EQ(C->Erros.Count(), 1);
  EXPECT_EQ(C->Erros[0].Codigo, "X202");
  EXPECT_FALSE(C->Sucesso);
  C = consultar("<Consultarnfseresposta><ListaNfse></ListaNfse></Consultarnfseresposta>");
  ASSERT_EQ(C->Erros.Count(), 1);
  EXPECT_EQ(C->Erros[0].Codigo, "X203");
}

// ------------------------------------------------------------------------------ DBSeller and Contass

// 1.00 names the operation's host and the environment in its namespace.
TEST_F(Abrasf1Dialetos, DBSellerNamespaceNamesTheHostAndTheEnvironment) {
  for (const std::string plataforma : {"DBSeller", "Contass"})
    for (bool producao : {true, false}) {
      server.ClearRequests();
      Municipio(plataforma, "1.00", "", "", producao);
      Provedor().ConfigSchemas().Validar = false;
      Cancelar(Soap11("<ok/>"));
      ASSERT_EQ(Pedidos().size(), 1u);
      EXPECT_EQ(Pedidos()[0].DeclaracoesEnvelope, "xmlns:e=\"" + server.BaseUrl() + "/webservice/index/" +
                                                      (producao ? "producao" : "homologacao") + "\"")
          << plataforma;
    }
}

// The platform's own error element in place of the message list; no other list name is read.
TEST_F(Abrasf1Dialetos, DBSellerReadsItsOwnErrorElement) {
  const struct {
    std::string versao, raiz, conteudo;
    std::vector<std::string> codigos;
  } casos[] = {
      {"1.00", "EnviarLoteRpsResposta",
       "<ErroWebServiceResposta><CodigoErro>E99</CodigoErro><MensagemErro>Usuário inválido</MensagemErro>"
       "</ErroWebServiceResposta>",
       {"E99"}},
      // (A code without text is an error all the same.)
      {"1.00", "EnviarLoteRpsResposta", "<ErroWebServiceResposta><CodigoErro>E98</CodigoErro><MensagemErro/></ErroWebServiceResposta>", {"E98"}},
      {"1.00", "EnviarLoteRpsResposta",
       "<ListaMensagemRetornoLote><MensagemRetorno><Codigo>E1</Codigo><Mensagem>Lote</Mensagem></MensagemRetorno>"
       "</ListaMensagemRetornoLote>",
       {}},
      {"2.04", "EnviarLoteRpsSincronoResposta",
       "<ErroWebServiceResposta><CodigoErro>E97</CodigoErro><MensagemErro>Fora do ar</MensagemErro></ErroWebServiceResposta>",
       {"E97"}},
  };
  for (const auto& c : casos) {
    Municipio("DBSeller", c.versao, "", "HomNameSpace=http://hom.test/\r\n");
    Provedor().ConfigSchemas().Validar = false;
    const std::string doc = "<" + c.raiz + " xmlns=\"http://www.abrasf.org.br/ABRASF/arquivos/nfse.xsd\">" + c.conteudo +
                            "</" + c.raiz + ">";
    server.SetDefaultReply(Resposta(Soap11("<ns1:R xmlns:ns1=\"http://x.test/\"><return>" + fiscal::EscapeXmlMessage(doc) +
                                           "</return></ns1:R>")));
    nfse.NotasFiscais().Clear();
    NovaNota();
    nfse.Emitir("42", meAutomatico, false);
    std::vector<std::string> codigos;
    for (const auto& e : nfse.WebService().Emite.Erros)
      if (e.Codigo.rfind("X", 0) != 0) codigos.push_back(e.Codigo);
    EXPECT_EQ(codigos, c.codigos) << c.versao << " " << c.conteudo;
    EXPECT_FALSE(nfse.WebService().Emite.Sucesso);
  }
}

// 2.04: the query of services provided carries no page and its inner ConsultarNfseEnvio no prefix.
TEST_F(Abrasf1Dialetos, DBSeller204QueryOfServicesProvidedHasNoPage) {
  Municipio("DBSeller", "2.04", "", "HomNameSpace=http://hom.test/\r\n");
  Provedor().ConfigSchemas().Validar = false;
  server.SetDefaultReply(Resposta(Soap11("<ok/>")));
  TInfConsultaNFSe inf;
  inf.tpConsulta = tcServicoPrestado;
  inf.Pagina = 3;
  inf.DataInicial = fiscal::EncodeDate(2024, 5, 1);
  inf.DataFinal = fiscal::EncodeDate(2024, 5, 31);
  nfse.ConsultarNFSeGenerico(inf);
  const std::string& msg = nfse.WebService().ConsultaNFSe.ArquivoEnvio;
  EXPECT_EQ(msg.rfind("<ConsultarNfseServicoPrestadoEnvio xmlns=\"http://www.abrasf.org.br/ABRASF/arquivos/nfse.xsd\">"
                      "<ConsultarNfseEnvio><Prestador><CpfCnpj><Cnpj>11222333000181</Cnpj></CpfCnpj><InscricaoMunicipal>"
                      "12345678</InscricaoMunicipal></Prestador>",
                      0),
            0u)
      << msg;
  EXPECT_EQ(msg.find("Pagina"), std::string::npos) << msg;
  EXPECT_NE(msg.find("</ConsultarNfseEnvio></ConsultarNfseServicoPrestadoEnvio>"), std::string::npos) << msg;
  ASSERT_EQ(Pedidos().size(), 1u);
  EXPECT_EQ(Pedidos()[0].CorpoSoap.rfind("<e:ConsultarNfseServicoPrestado><xml>", 0), 0u);
}

}  // namespace
