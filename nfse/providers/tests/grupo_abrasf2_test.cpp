// ABRASF version 2 platforms whose behaviour hangs on the environment, the municipality's Params or
// the invoice, where one expected row per platform cannot show both sides.
#include <gtest/gtest.h>

#include "esperados.h"
#include "fiscal/datetime.h"
#include "fiscal/text.h"
#include "nfse/kit/testkit.h"

using namespace nfse;
using namespace adaptadortest;

namespace {

class GrupoAbrasf2Test : public AdaptadorFixture {
 protected:
  void SetUp() override {
    AdaptadorFixture::SetUp();
    Certificado();
    server.SetDefaultReply(Resposta(Soap11("<ok/>")));
  }
  // Emits the fixture invoice and returns the message sent.
  std::string Emitir(const TNotaFixture& f = {}) {
    Provedor().ConfigSchemas().Validar = false;
    nfse.NotasFiscais().Clear();
    NovaNota(f);
    nfse.Emitir("42", meAutomatico, false);
    return nfse.WebService().Emite.ArquivoEnvio;
  }
};

// Coplan declares "trib1" by the environment, whatever the municipality's parameters hold.
TEST_F(GrupoAbrasf2Test, CoplanTrib1NamespaceFollowsTheEnvironment) {
  for (bool producao : {false, true}) {
    server.ClearRequests();
    Municipio("Coplan", "2.01", {}, "HomNameSpace=http://outro.example\r\nProNameSpace=http://outro.example\r\n",
              producao);
    Emitir();
    const auto pedidos = Pedidos();
    ASSERT_EQ(pedidos.size(), 1u);
    EXPECT_NE(pedidos[0].DeclaracoesEnvelope.find(producao ? "xmlns:trib1=\"Tributario_PRODUCAO_FULL\""
                                                           : "xmlns:trib1=\"TributarioGx16New\""),
              std::string::npos)
        << pedidos[0].DeclaracoesEnvelope;
    EXPECT_EQ(pedidos[0].DeclaracoesEnvelope.find("outro.example"), std::string::npos);
  }
}

// Coplan writes the withholding party only where the ISS is not normal.
TEST_F(GrupoAbrasf2Test, CoplanWithholdingPartyOnlyWhenWithheld) {
  Municipio("Coplan", "2.01");
  TNotaFixture retido;
  retido.IssRetido = stRetencao;
  EXPECT_NE(Emitir(retido).find("<ResponsavelRetencao>"), std::string::npos);
  EXPECT_EQ(Emitir().find("<ResponsavelRetencao>"), std::string::npos);
}

// Per municipality: GovDigital's rate divided by 100 unless "NaoDividir100"; SystemPro's Rps group
// only with "GerarGrupoRps" (with or without a value).
TEST_F(GrupoAbrasf2Test, ParamsSwitchWriterOptions) {
  const struct {
    const char *plataforma, *versao, *params, *presente, *ausente;
  } casos[] = {
      {"GovDigital", "2.00", "", "<Aliquota>0.0500</Aliquota>", "<Aliquota>5.0000</Aliquota>"},
      {"GovDigital", "2.01", "NaoDividir100:", "<Aliquota>5.0000</Aliquota>", "<Aliquota>0.0500</Aliquota>"},
      {"SystemPro", "2.01", "", "<InfDeclaracaoPrestacaoServico", "<IdentificacaoRps>"},
      {"SystemPro", "2.01", "GerarGrupoRps:", "<IdentificacaoRps><Numero>1</Numero>", "<ausente/>"},
      {"SystemPro", "2.01", "GerarGrupoRps:1", "<IdentificacaoRps><Numero>1</Numero>", "<ausente/>"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(std::string(c.plataforma) + " " + c.versao + " [" + c.params + "]");
    Municipio(c.plataforma, c.versao, c.params, "HomNameSpace=http://ns.example/\r\n");
    const std::string msg = Emitir();
    EXPECT_NE(msg.find(c.presente), std::string::npos) << msg.substr(0, 600);
    EXPECT_EQ(msg.find(c.ausente), std::string::npos);
  }
}

}  // namespace

namespace {

// Citta reads the ISS situation in its own table; anything outside it reads as withheld.
TEST_F(GrupoAbrasf2Test, CittaReadsTheIssSituationInItsOwnTable) {
  Municipio("Citta", "2.03");
  const std::pair<const char*, TnfseSituacaoTributaria> casos[] = {
      {"1", stRetencao}, {"0", stNormal}, {"2", stSubstituicao}, {"", stNenhum}, {"3", stRetencao}, {"x", stRetencao}};
  for (const auto& [codigo, esperado] : casos) {
    bool ok = true;
    EXPECT_EQ(Provedor().StrToSituacaoTributaria(ok, codigo), esperado) << "[" << codigo << "]";
  }
  // Writing keeps the layout's codes.
  EXPECT_EQ(Provedor().SituacaoTributariaToStr(stNormal), "2");
}

// Citta's replies are taken whole (no response tags): a SOAP fault is still reported as one.
TEST_F(GrupoAbrasf2Test, AReplyTakenWholeIsStillCheckedForAFault) {
  Municipio("Citta", "2.03");
  Provedor().ConfigSchemas().Validar = false;
  server.SetDefaultReply(FalhaSoap11("soap:Server", "Falha interna"));
  nfse.ConsultarNFSePorRps("1", "A1", "1");
  const auto& R = nfse.WebService().ConsultaNFSeporRps;
  ASSERT_EQ(R.Erros.Count(), 1);
  EXPECT_NE(R.Erros[0].Descricao.find("soap:Server - Falha interna"), std::string::npos) << R.Erros[0].Descricao;
  EXPECT_FALSE(R.Sucesso);
}

// ISSDigital reads a reply whose accented letters come as the two characters of their UTF-8 bytes
// with the proper letters, and a reply in plain UTF-8 as it stands.
TEST_F(GrupoAbrasf2Test, ISSDigitalDecodesLettersSentAsTheirUtf8Bytes) {
  Municipio("ISSDigital", "2.00", {}, "HomNameSpace=http://issdigital.example/nfse\r\n");
  const std::pair<const char*, const char*> casos[] = {
      {"Servi\xC3\x83\xC2\xA7os & Cia", "Serviços & Cia"},  // "ç" sent as its two bytes
      {"Servi\xC3\xA7os & Cia", "Serviços & Cia"},             // plain UTF-8
      {"Servicos & Cia", "Servicos & Cia"},
  };
  for (const auto& [enviado, lido] : casos) {
    std::string documento = esperados::SucessoV2("EnviarLoteRpsSincronoResposta", esperados::kNsV2);
    fiscal::ReplaceAll(documento, "Oficina Exemplo &amp; Cia", fiscal::XmlEscape(enviado));
    server.SetDefaultReply(Resposta(Soap11("<ws:RecepcionarLoteRpsSincronoResponse xmlns:ws=\"urn:x\"><return>" +
                                           esperados::Escapado(documento) +
                                           "</return></ws:RecepcionarLoteRpsSincronoResponse>")));
    Emitir();
    const auto& E = nfse.WebService().Emite;
    ASSERT_EQ(E.Erros.Count(), 0) << E.Erros[0].Descricao;
    ASSERT_EQ(nfse.NotasFiscais().Count(), 1);
    EXPECT_EQ(nfse.NotasFiscais()[0].NFSe().Prestador.RazaoSocial, lido) << enviado;
  }
}

// MegaSoft offers the unit emission and the query by RPS only: every other operation is refused as
// not offered by the platform, and nothing is sent.
TEST_F(GrupoAbrasf2Test, MegaSoftRefusesWhatItDoesNotOffer) {
  Municipio("MegaSoft", "2.00");
  TInfCancelamento c;
  c.NumeroNFSe = "901";
  c.CodCancelamento = "1";
  c.MotCancelamento = "Erro";
  nfse.CancelarNFSe(c);
  const auto& X = nfse.WebService().CancelaNFSe;
  ASSERT_GE(X.Erros.Count(), 1);
  EXPECT_EQ(X.Erros[0].Codigo, "X001");
  nfse.ConsultarNFSePorFaixa("1", "9");
  ASSERT_GE(nfse.WebService().ConsultaNFSe.Erros.Count(), 1);
  EXPECT_TRUE(Pedidos().empty());
}

// Sigep: without user or password nothing is sent; the private key may be empty.
TEST_F(GrupoAbrasf2Test, SigepCredentialsRequiredBeforeSending) {
  Municipio("Sigep", "2.00", {}, "HomNameSpace=http://sigep.example/ws\r\n");
  auto& emitente = nfse.Configuracoes().Geral().Emitente;
  const struct {
    std::string usuario, senha, codigo;
  } casos[] = {{"", "s", "X119"}, {"u", "", "X120"}};
  for (const auto& c : casos) {
    emitente.WSUser = c.usuario;
    emitente.WSSenha = c.senha;
    Emitir();
    const auto& E = nfse.WebService().Emite;
    ASSERT_EQ(E.Erros.Count(), 1);
    EXPECT_EQ(E.Erros[0].Codigo, c.codigo);
    EXPECT_EQ(E.ArquivoEnvio.find("<credenciais>"), std::string::npos);
  }
  EXPECT_TRUE(Pedidos().empty());
  emitente.WSUser = "u";
  emitente.WSSenha = "s";
  emitente.WSChaveAcesso = "";
  EXPECT_NE(Emitir().find("<credenciais><usuario>u</usuario><senha>s</senha><chavePrivada></chavePrivada>"
                          "</credenciais><LoteRps"),
            std::string::npos);
  EXPECT_EQ(Pedidos().size(), 1u);
}

// In production Sistemas4R goes to the production procedures and eReceita to the production namespace
// and site address (the rows run in homologation).
TEST_F(GrupoAbrasf2Test, ProductionElementsAndActions) {
  const struct {
    const char *plataforma, *versao, *extras, *acao, *declaracoes, *corpo;
  } casos[] = {
      {"Sistemas4R", "2.00", "", "Abrasf2action/ARECEPCIONARLOTERPSSINCRONO.Execute", "",
       "<RecepcionarLoteRpsSincrono.Execute xmlns=\"Abrasf2\"><Entrada>"},
      {"eReceita", "2.02",
       "HomNameSpace=https://h.example/soap/NfseWebService\r\nHomSoapAction=https://h.example/\r\n"
       "ProNameSpace=https://p.example/soap/NfseWebService\r\nProSoapAction=https://p.example/\r\n",
       "https://p.example/RecepcionarLoteRpsSincrono", "xmlns:nfs=\"https://p.example/soap/NfseWebService\"",
       "<nfs:RecepcionarLoteRpsSincronoRequest><nfs:nfseCabecMsg>"},
  };
  for (const auto& c : casos) {
    server.ClearRequests();
    Municipio(c.plataforma, c.versao, {}, c.extras, true);
    Emitir();
    const auto pedidos = Pedidos();
    ASSERT_EQ(pedidos.size(), 1u) << c.plataforma;
    EXPECT_EQ(pedidos[0].SoapAction, c.acao);
    EXPECT_EQ(pedidos[0].DeclaracoesEnvelope, c.declaracoes);
    EXPECT_EQ(pedidos[0].CorpoSoap.rfind(c.corpo, 0), 0u) << pedidos[0].CorpoSoap.substr(0, 200);
  }
}

// TcheInfo's header names the configured municipality in production, a fixed code in homologation.
TEST_F(GrupoAbrasf2Test, TcheInfoHeaderMunicipalityByEnvironment) {
  for (bool producao : {false, true}) {
    server.ClearRequests();
    Municipio("TcheInfo", "2.04", {}, {}, producao);
    Emitir();
    const auto pedidos = Pedidos();
    ASSERT_EQ(pedidos.size(), 1u);
    const std::string codigo = producao ? "3550308" : "9999999";
    EXPECT_NE(pedidos[0].CorpoSoap.find("&lt;CodigoIBGE&gt;" + codigo + "&lt;/CodigoIBGE&gt;"), std::string::npos)
        << pedidos[0].CorpoSoap.substr(0, 400);
  }
}

// SigCorp 2.03 reads its cancellation reply in the pattern the municipality's "FormatoData" chooses
// (month first when both are given), and a reply without its Cancelamento group is X204.
TEST_F(GrupoAbrasf2Test, SigCorpCancellationDatePatternAndReply) {
  auto resposta = [](const std::string& cancelamento) {
    return Resposta(Soap11("<CancelaNotaResponse xmlns=\"http://tempuri.org/\"><CancelaNotaResult>" +
                           esperados::Escapado(esperados::RespostaV2("CancelarNfseResposta", esperados::kNsV2,
                                                                     "<RetCancelamento><NfseCancelamento>" +
                                                                         cancelamento +
                                                                         "</NfseCancelamento></RetCancelamento>")) +
                           "</CancelaNotaResult></CancelaNotaResponse>"));
  };
  const struct {
    const char *params, *data;
    int dia, mes;
  } casos[] = {
      {"", "2023/01/31", 31, 1},
      {"FormatoData:CancDDMMAAAA", "31/01/2023", 31, 1},
      {"FormatoData:CancDDMMAAAA,CancMMDDAAAA", "01/31/2023", 31, 1},
  };
  TInfCancelamento c;
  c.NumeroNFSe = "901";
  c.CodCancelamento = "1";
  for (const auto& k : casos) {
    Municipio("SigCorp", "2.03", k.params);
    Provedor().ConfigSchemas().Validar = false;
    server.SetDefaultReply(resposta(std::string("<Cancelamento><Confirmacao><Pedido><InfPedidoCancelamento>"
                                                "<IdentificacaoNfse><Numero>901</Numero></IdentificacaoNfse>"
                                                "</InfPedidoCancelamento></Pedido><DataHoraCancelamento>") +
                                    k.data + "</DataHoraCancelamento></Confirmacao></Cancelamento>"));
    nfse.CancelarNFSe(c);
    const auto& X = nfse.WebService().CancelaNFSe;
    ASSERT_EQ(X.Erros.Count(), 0) << X.Erros[0].Descricao;
    EXPECT_TRUE(X.Sucesso);
    EXPECT_EQ(X.RetCancelamento->DataHora, fiscal::EncodeDate(2023, k.mes, k.dia)) << k.params;
  }
  server.SetDefaultReply(resposta("<Confirmacao/>"));
  nfse.CancelarNFSe(c);
  const auto& X = nfse.WebService().CancelaNFSe;
  ASSERT_EQ(X.Erros.Count(), 1);
  EXPECT_EQ(X.Erros[0].Codigo, "X204");
  EXPECT_FALSE(X.Sucesso);
}

// ABase's query by RPS: a cancelled NFS-e (its confirmation under either name) reads as cancelled; a
// reply without NFS-e is X203 and never a success, with or without the platform's messages.
TEST_F(GrupoAbrasf2Test, ABaseQueryByRpsReply) {
  Municipio("ABase", "2.01");
  Provedor().ConfigSchemas().Validar = false;
  const std::string ns = "http://nfse.abase.com.br/nfse.xsd";
  auto consultar = [&](const std::string& conteudo) -> const TNFSeConsultaNFSeporRpsResponse& {
    server.SetDefaultReply(Resposta(Soap11(
        "<ConsultaNfseRpsResponse xmlns=\"http://nfse.abase.com.br\"><ConsultaNfseRpsResult>" +
        esperados::Escapado(esperados::RespostaV2("ConsultarNfseRpsResposta", ns, conteudo)) +
        "</ConsultaNfseRpsResult></ConsultaNfseRpsResponse>")));
    nfse.NotasFiscais().Clear();
    nfse.ConsultarNFSePorRps("1", "A1", "1");
    return nfse.WebService().ConsultaNFSeporRps;
  };
  const std::string nota = "<Nfse><InfNfse><Numero>901</Numero><CodigoVerificacao>CV901</CodigoVerificacao>"
                           "<IdentificacaoRps><Numero>1</Numero></IdentificacaoRps></InfNfse></Nfse>";
  for (const char* confirmacao : {"Confirmacao", "ConfirmacaoCancelamento"}) {
    const auto& C = consultar("<ListaNfse><CompNfse>" + nota + "<NfseCancelamento><" + confirmacao +
                              "><DataHora>2024-05-14T10:00:00</DataHora></" + confirmacao +
                              "></NfseCancelamento></CompNfse></ListaNfse>");
    // Read whole; a cancelled NFS-e numbers no note (X219).
    EXPECT_EQ(adaptadortest::Codigos(C.Erros), std::vector<std::string>{"X219"}) << confirmacao;
    EXPECT_EQ(C.DescSituacao, "Nota Cancelada") << confirmacao;
    EXPECT_EQ(C.NumeroNota, "901");
  }
  const auto& E = consultar(adaptadortest::ListaMensagens({{"E10", "RPS não encontrado"}}));
  ASSERT_EQ(E.Erros.Count(), 2);
  EXPECT_EQ(E.Erros[0].Codigo, "E10");
  EXPECT_EQ(E.Erros[1].Codigo, "X203");
  EXPECT_FALSE(E.Sucesso);
  const auto& V = consultar("");
  ASSERT_EQ(V.Erros.Count(), 1);
  EXPECT_EQ(V.Erros[0].Codigo, "X203");
  EXPECT_FALSE(V.Sucesso);
}

// ModernizacaoPublica reads its own errors (in the list, or directly under the root; an "L000" code is
// an error too; an ABRASF message beside them is not read), names the RPS after its number, series and
// type, and refuses a cancellation without a reason before sending.
TEST_F(GrupoAbrasf2Test, ModernizacaoPublicaErrorsIdsAndReason) {
  Municipio("ModernizacaoPublica", "2.02", {}, "HomNameSpace=http://modernizacao.example/def\r\n");
  const std::string erro = "<Erro><ErroID>L000</ErroID><ErroMensagem>Aviso</ErroMensagem></Erro>";
  const std::string abrasf = adaptadortest::ListaMensagens({{"E1", "Ignorada"}});
  for (const std::string& conteudo : {"<ListaMensagemRetorno>" + erro + erro + "</ListaMensagemRetorno>" + abrasf,
                                      erro + erro}) {
    server.SetDefaultReply(Resposta(Soap11(
        "<def:RecepcionarLoteRpsSincronoResponse xmlns:def=\"urn:d\"><RecepcionarLoteRpsSincronoReturn>" +
        esperados::Escapado(esperados::RespostaV2("EnviarLoteRpsSincronoResposta", esperados::kNsV2, conteudo)) +
        "</RecepcionarLoteRpsSincronoReturn></def:RecepcionarLoteRpsSincronoResponse>")));
    const std::string msg = Emitir();
    const auto& E = nfse.WebService().Emite;
    ASSERT_GE(E.Erros.Count(), 2) << conteudo;
    EXPECT_EQ(E.Erros[0].Codigo, "L000");
    EXPECT_EQ(E.Erros[1].Descricao, "Aviso");
    for (const auto& e : E.Erros) EXPECT_NE(e.Codigo, "E1");
    EXPECT_EQ(E.Alertas.Count(), 0);
    EXPECT_FALSE(E.Sucesso);
    EXPECT_NE(msg.find("<Rps Id=\"rps1A11\">"), std::string::npos);
  }
  server.ClearRequests();
  TInfCancelamento c;
  c.NumeroNFSe = "901";
  c.CodCancelamento = "1";
  nfse.CancelarNFSe(c);
  const auto& X = nfse.WebService().CancelaNFSe;
  ASSERT_EQ(X.Erros.Count(), 1);
  EXPECT_EQ(X.Erros[0].Codigo, "X110");
  EXPECT_TRUE(Pedidos().empty());
}

}  // namespace
