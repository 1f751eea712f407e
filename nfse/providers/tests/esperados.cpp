// The expected rows, one per declared (platform, version), from each platform's description.
#include "esperados.h"

#include "fiscal/text.h"
#include "nfse/adaptador/testkit.h"

namespace esperados {

namespace {

const std::string kNsV2 = "http://www.abrasf.org.br/nfse.xsd";

// ABRASF version 2 replies (success with one NFS-e of RPS 1, and an error list).
std::string RespostaV2(const std::string& raiz, const std::string& ns, const std::string& conteudo) {
  return "<" + raiz + " xmlns=\"" + ns + "\">" + conteudo + "</" + raiz + ">";
}
std::string SucessoV2(const std::string& raiz, const std::string& ns) {
  return RespostaV2(raiz, ns,
                    "<NumeroLote>42</NumeroLote><DataRecebimento>2024-05-13T12:31:00</DataRecebimento>"
                    "<Protocolo>P42</Protocolo><ListaNfse>" + adaptadortest::CompNfseV2("901", "1") + "</ListaNfse>");
}
std::string ErrosV2(const std::string& raiz, const std::string& ns) {
  return RespostaV2(raiz, ns, adaptadortest::ListaMensagens({{"E160", "Lote inválido"}, {"E172", "Alíquota inválida"}}));
}

// The ABRASF version 2 cancellation request as it begins (the signed element's Id names the issuer's
// CNPJ, municipal registration and the NFS-e number).
// Unsigned, the composer's attribute order stands.
std::string CancelamentoV2(const std::string& ns, bool assinado = true) {
  if (!assinado)
    return "<CancelarNfseEnvio xmlns=\"" + ns + "\"><Pedido><InfPedidoCancelamento Id=\"Canc_1122233300018112345678901\" "
           "xmlns=\"" + ns + "\"><IdentificacaoNfse><Numero>901</Numero>";
  return "<CancelarNfseEnvio xmlns=\"" + ns + "\"><Pedido><InfPedidoCancelamento xmlns=\"" + ns +
         "\" Id=\"Canc_1122233300018112345678901\"><IdentificacaoNfse><Numero>901</Numero>";
}

// ------------------------------------------------------------------------------ Fiorilli

TLinhaEsperada Fiorilli() {
  const std::string ns = "http://ws.issweb.fiorilli.com.br/";
  // The operation element holds the message as it stands, then user and password.
  auto corpo = [](const std::string& op) {
    return "<ws:" + op + ">{MSG}<username>{USER}</username><password>{PASS}</password></ws:" + op + ">";
  };
  TLinhaEsperada l;
  l.Plataforma = "Fiorilli";
  l.Versao = "2.00";
  l.Classe = "Fiorilli200";
  l.Schemas = {"abrasf-v2/2.01", {{"nfse_v2_01.xsd", "nfse.xsd"}}};
  const std::string declaracoes = "xmlns:ws=\"" + ns + "\"";
  // Synchronous batch (the layout's default mode): each RPS and the batch signed.
  l.Emissao = {"/RecepcionarSincrono", "text/xml", true, "recepcionarLoteRpsSincrono", declaracoes, "",
               corpo("recepcionarLoteRpsSincrono"),
               "<EnviarLoteRpsSincronoEnvio xmlns=\"" + kNsV2 + "\"><LoteRps Id=\"Lote_42\" versao=\"2.00\">"
               "<NumeroLote>42</NumeroLote>",
               2};
  l.Consulta = {"/ConsultarNFSeRps", "text/xml", true, "consultarNfsePorRps", declaracoes, "",
                corpo("consultarNfsePorRps"), "<ConsultarNfseRpsEnvio xmlns=\"" + kNsV2 + "\"><IdentificacaoRps>", 0};
  l.Cancelamento = {"/CancelarNFSe", "text/xml", true, "cancelarNfse", declaracoes, "", corpo("cancelarNfse"),
                    CancelamentoV2(kNsV2),
                    1};
  // The reply element sits right inside the operation's response element.
  l.Resposta.Modelo = "<ns2:recepcionarLoteRpsSincronoResponse xmlns:ns2=\"" + ns + "\">{DOC}"
                      "</ns2:recepcionarLoteRpsSincronoResponse>";
  l.Resposta.Sucesso = SucessoV2("EnviarLoteRpsSincronoResposta", kNsV2);
  l.Resposta.Erros = ErrosV2("EnviarLoteRpsSincronoResposta", kNsV2);
  return l;
}


// ------------------------------------------------------------------------------ WebISS

// The ABRASF version 1 emission replies of an asynchronous batch (the protocol, or an error list).
std::string SucessoLoteV1(const std::string& ns) {
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?><EnviarLoteRpsResposta xmlns=\"" + ns +
         "\"><NumeroLote>42</NumeroLote><DataRecebimento>2024-05-13T12:31:00</DataRecebimento>"
         "<Protocolo>P42</Protocolo></EnviarLoteRpsResposta>";
}
std::string ErrosLoteV1(const std::string& ns) {
  return RespostaV2("EnviarLoteRpsResposta", ns,
                    adaptadortest::ListaMensagens({{"E160", "Lote inválido"}, {"E172", "Alíquota inválida"}}));
}

// The version header "cabecalho" in the platform's namespace, as the ABRASF layouts write it.
std::string CabecalhoAbrasf(const std::string& versao, const std::string& ns) {
  return "<cabecalho versao=\"" + versao + "\" xmlns=\"" + ns + "\"><versaoDados>" + versao +
         "</versaoDados></cabecalho>";
}

// A message embedded as text is escaped whole ("&" first, then < > and quotes).
std::string Escapado(const std::string& s) { return fiscal::EscapeXmlMessage(s); }

TLinhaEsperada WebISS() {
  const std::string tempuri = "http://tempuri.org/";
  const std::string ns = "http://www.abrasf.org.br/nfse";
  const std::string cab = Escapado(CabecalhoAbrasf("1.00", ns));
  // The operation element declares the service namespace as its default: header and message
  // escaped in cabec and msg.
  auto corpo = [&](const std::string& op) {
    return "<" + op + " xmlns=\"" + tempuri + "\"><cabec>" + cab + "</cabec><msg>{MSG:esc}</msg></" + op + ">";
  };
  TLinhaEsperada l;
  l.Plataforma = "WebISS";
  l.Versao = "1.00";
  l.Classe = "WebISS";
  l.Schemas = {"WebISS", {}};
  // Asynchronous batch: the batch signed as a whole, its RPS not.
  l.Emissao = {"/Recepcionar", "text/xml", true, tempuri + "INfseServices/RecepcionarLoteRps", "", "",
               corpo("RecepcionarLoteRps"),
               "<EnviarLoteRpsEnvio xmlns=\"" + ns + "\"><LoteRps Id=\"Lote_42\"><NumeroLote>42</NumeroLote>", 1};
  l.Consulta = {"/ConsultarNFSeRps", "text/xml", true, tempuri + "INfseServices/ConsultarNfsePorRps", "", "",
                corpo("ConsultarNfsePorRps"), "<ConsultarNfseRpsEnvio xmlns=\"" + ns + "\"><IdentificacaoRps>", 0};
  l.Cancelamento = {"/CancelarNFSe", "text/xml", true, tempuri + "INfseServices/CancelarNfse", "", "",
                    corpo("CancelarNfse"),
                    "<CancelarNfseEnvio xmlns=\"" + ns + "\"><Pedido><InfPedidoCancelamento "
                    "Id=\"Canc_1122233300018112345678901\"><IdentificacaoNfse><Numero>901</Numero>",
                    0};
  l.Resposta.Modelo = adaptadortest::Soap11("<RecepcionarLoteRpsResponse xmlns=\"" + tempuri +
                                            "\"><RecepcionarLoteRpsResult>{DOC:esc}</RecepcionarLoteRpsResult>"
                                            "</RecepcionarLoteRpsResponse>");
  l.Resposta.Assincrona = true;
  l.Resposta.Sucesso = SucessoLoteV1(ns);
  l.Resposta.Erros = ErrosLoteV1(ns);
  return l;
}

// The standard ABRASF binding: header and message escaped in nfseCabecMsg and nfseDadosMsg inside
// nfse:<operation>Request, the service namespace declared on the envelope.
TOperacaoEsperada OperacaoAbrasf(const std::string& url, const std::string& acao, const std::string& cabecalho,
                                 const std::string& mensagem, size_t assinaturas) {
  const std::string ns = "http://nfse.abrasf.org.br";
  return {url, "text/xml", true, ns + "/" + acao, "xmlns:nfse=\"" + ns + "\"", "",
          "<nfse:" + acao + "Request><nfseCabecMsg>" + Escapado(cabecalho) + "</nfseCabecMsg><nfseDadosMsg>{MSG:esc}"
          "</nfseDadosMsg></nfse:" + acao + "Request>",
          mensagem, assinaturas};
}

TLinhaEsperada WebISS202() {
  const std::string cab = CabecalhoAbrasf("2.02", kNsV2);
  TLinhaEsperada l;
  l.Plataforma = "WebISS";
  l.Versao = "2.02";
  l.Classe = "WebISS202";
  l.Schemas = {"abrasf-v2/2.02", {{"nfse_v2_02.xsd", "nfse.xsd"}}};
  // Synchronous batch: each RPS and the batch signed; the cancellation signed.
  l.Emissao = OperacaoAbrasf("/RecepcionarSincrono", "RecepcionarLoteRpsSincrono", cab,
                             "<EnviarLoteRpsSincronoEnvio xmlns=\"" + kNsV2 + "\"><LoteRps Id=\"Lote_42\" "
                             "versao=\"2.02\"><NumeroLote>42</NumeroLote>",
                             2);
  l.Consulta = OperacaoAbrasf("/ConsultarNFSeRps", "ConsultarNfsePorRps", cab,
                              "<ConsultarNfseRpsEnvio xmlns=\"" + kNsV2 + "\"><IdentificacaoRps>", 0);
  l.Cancelamento = OperacaoAbrasf("/CancelarNFSe", "CancelarNfse", cab, CancelamentoV2(kNsV2), 1);
  l.Resposta.Modelo = adaptadortest::Soap11("<nfse:RecepcionarLoteRpsSincronoResponse xmlns:nfse=\"http://nfse.abrasf.org.br\">"
                                            "<outputXML>{DOC:esc}</outputXML></nfse:RecepcionarLoteRpsSincronoResponse>");
  l.Resposta.Sucesso = SucessoV2("EnviarLoteRpsSincronoResposta", kNsV2);
  l.Resposta.Erros = ErrosV2("EnviarLoteRpsSincronoResposta", kNsV2);
  return l;
}


// ------------------------------------------------------------------------------ Pronim

// The message inside tem:xmlEnvio of a "tem:" operation element, the version header as the SOAP
// header, the service namespace declared on the envelope; the messages sent without the ABRASF
// layout namespace they were signed with.
TOperacaoEsperada OperacaoPronim(const std::string& url, const std::string& acao, const std::string& versao,
                                 const std::string& versaoDados, const std::string& dados,
                                 const std::string& mensagem, size_t assinaturas) {
  const std::string tempuri = "http://tempuri.org/";
  const std::string op = acao.substr(acao.find('/') + 1);
  return {url, "text/xml", true, tempuri + acao, "xmlns:tem=\"" + tempuri + "\"",
                      "<tem:cabecalho versao=\"" + versao + "\"><tem:versaoDados>" + versaoDados +
                          "</tem:versaoDados></tem:cabecalho>",
                      "<tem:" + op + "><tem:xmlEnvio>" + dados + "</tem:xmlEnvio></tem:" + op + ">", mensagem,
                      assinaturas};
}

TLinhaEsperada Pronim() {
  const std::string nsV1 = "http://www.abrasf.org.br/ABRASF/arquivos/nfse.xsd";
  auto op = [&](const std::string& url, const std::string& acao, const std::string& msg, size_t assinaturas) {
    return OperacaoPronim(url, acao, "1.00", "1.00", "{MSG:esc}", msg, assinaturas);
  };
  TLinhaEsperada l;
  l.Plataforma = "Pronim";
  l.Versao = "1.00";
  l.Classe = "Pronim";
  l.IdAssinatura = "id";
  l.NameSpaceAssinado = nsV1;
  l.Schemas = {"abrasf-v1", {}};
  // Asynchronous batch, only the batch signed; Id attributes named "id".
  l.Emissao = op("/Recepcionar", "INFSEGeracao/RecepcionarLoteRps",
                 "<EnviarLoteRpsEnvio><LoteRps id=\"Lote_42\"><NumeroLote>42</NumeroLote>", 1);
  l.Consulta = op("/ConsultarNFSeRps", "INFSEConsultas/ConsultarNfsePorRps", "<ConsultarNfseRpsEnvio><IdentificacaoRps>", 0);
  l.Cancelamento = op("/CancelarNFSe", "INFSEGeracao/CancelarNfse",
                      "<CancelarNfseEnvio><Pedido><InfPedidoCancelamento id=\"Canc_1122233300018112345678901\">", 0);
  l.Resposta.Modelo = adaptadortest::Soap11("<RecepcionarLoteRpsResponse xmlns=\"http://tempuri.org/\">"
                                            "<RecepcionarLoteRpsResult>{DOC:esc}</RecepcionarLoteRpsResult>"
                                            "</RecepcionarLoteRpsResponse>");
  l.Resposta.Assincrona = true;
  l.Resposta.Sucesso = SucessoLoteV1(nsV1);
  l.Resposta.Erros = ErrosLoteV1(nsV1);
  return l;
}

TLinhaEsperada Pronim2(const std::string& versao, const std::string& atrib, const std::string& schemas,
                       const std::string& xsd) {
  auto op = [&](const std::string& url, const std::string& acao, const std::string& msg, size_t assinaturas) {
    return OperacaoPronim(url, acao, atrib, versao, "{MSG:cdata}", msg, assinaturas);
  };
  std::string cancelamento = CancelamentoV2(kNsV2);
  fiscal::ReplaceAll(cancelamento, " xmlns=\"" + kNsV2 + "\"", "");
  TLinhaEsperada l;
  l.Plataforma = "Pronim";
  l.Versao = versao;
  l.Classe = "Pronim" + atrib;
  l.NameSpaceAssinado = kNsV2;
  l.Schemas = {schemas, {{xsd, "nfse.xsd"}}};
  // Synchronous batch: the batch signed, its RPS not; the cancellation signed.
  l.Emissao = op("/RecepcionarSincrono", "INFSEGeracao/EnviarLoteRpsSincrono",
                 "<EnviarLoteRpsSincronoEnvio><LoteRps Id=\"Lote_42\" versao=\"" + versao +
                     "\"><NumeroLote>42</NumeroLote>",
                 1);
  l.Consulta = op("/ConsultarNFSeRps", "INFSEConsultas/ConsultarNfsePorRps", "<ConsultarNfseRpsEnvio><IdentificacaoRps>", 0);
  l.Cancelamento = op("/CancelarNFSe", "INFSEGeracao/CancelarNfse", cancelamento, 1);
  l.Resposta.Modelo = adaptadortest::Soap11("<EnviarLoteRpsSincronoResponse xmlns=\"http://tempuri.org/\">"
                                            "<EnviarLoteRpsSincronoResult>{DOC:esc}</EnviarLoteRpsSincronoResult>"
                                            "</EnviarLoteRpsSincronoResponse>");
  l.Resposta.Sucesso = SucessoV2("EnviarLoteRpsSincronoResposta", kNsV2);
  l.Resposta.Erros = ErrosV2("EnviarLoteRpsSincronoResposta", kNsV2);
  return l;
}


// ------------------------------------------------------------------------------ Betha

const std::string kNsBetha = "http://www.betha.com.br/e-nota-contribuinte-ws";

// Each RPS and the cancellation's Pedido are signed alone, before the platform's root goes around them:
// they are checked as they were signed.
std::vector<std::string> AssinadosBetha(const std::string& mensagem) {
  std::vector<std::string> r;
  for (const std::string tag : {"Rps", "Pedido"})
    for (size_t a = 0; (a = mensagem.find("<" + tag + ">", a)) != std::string::npos;) {
      const size_t b = mensagem.find("</" + tag + ">", a) + tag.size() + 3;
      r.push_back(mensagem.substr(a, b - a));
      a = b;
    }
  return r;
}

// 1.00: the message is the body; its root alone carries the prefix ns3 and the platform namespace.
TLinhaEsperada Betha() {
  auto op = [](const std::string& url, const std::string& raiz, const std::string& resto, size_t assinaturas) {
    return TOperacaoEsperada{url, "text/xml", false, "", "", "", "{MSG}",
                             "<ns3:" + raiz + " xmlns:ns3=\"" + kNsBetha + "\">" + resto, assinaturas};
  };
  TLinhaEsperada l;
  l.Plataforma = "Betha";
  l.Versao = "1.00";
  l.Classe = "Betha";
  l.Assinados = AssinadosBetha;
  l.Schemas = {"Betha", {}};
  // Asynchronous batch: each RPS and the batch signed; the cancellation signed.
  l.Emissao = op("/Recepcionar", "EnviarLoteRpsEnvio", "<LoteRps Id=\"Lote_42\"><NumeroLote>42</NumeroLote>", 2);
  l.Consulta = op("/ConsultarNFSeRps", "ConsultarNfsePorRpsEnvio", "<IdentificacaoRps>", 0);
  l.Cancelamento = op("/CancelarNFSe", "CancelarNfseEnvio",
                      "<Pedido><InfPedidoCancelamento Id=\"Canc_1122233300018112345678901\"><IdentificacaoNfse>"
                      "<Numero>901</Numero>",
                      1);
  // The reply element stands in the body, its tags prefixed.
  const std::string abre = "<ns3:EnviarLoteRpsResposta xmlns:ns3=\"" + kNsBetha + "\">";
  l.Resposta.Modelo = adaptadortest::Soap11("{DOC}");
  l.Resposta.Assincrona = true;
  l.Resposta.Sucesso = abre + "<ns3:NumeroLote>42</ns3:NumeroLote><ns3:DataRecebimento>2024-05-13T12:31:00"
                       "</ns3:DataRecebimento><ns3:Protocolo>P42</ns3:Protocolo></ns3:EnviarLoteRpsResposta>";
  l.Resposta.Erros = abre + adaptadortest::ListaMensagens({{"E160", "Lote inválido"}, {"E172", "Alíquota inválida"}}) +
                     "</ns3:EnviarLoteRpsResposta>";
  return l;
}

// 2.02: the escaped pair inside "tns:" operation elements, the action a bare name.
TLinhaEsperada Betha202() {
  const std::string cab = Escapado(CabecalhoAbrasf("2.02", kNsBetha));
  auto op = [&](const std::string& url, const std::string& elemento, const std::string& acao,
                const std::string& msg, size_t assinaturas) {
    return TOperacaoEsperada{url, "text/xml", true, acao, "xmlns:tns=\"" + kNsBetha + "\"", "",
                             "<tns:" + elemento + "><nfseCabecMsg>" + cab + "</nfseCabecMsg><nfseDadosMsg>{MSG:esc}"
                             "</nfseDadosMsg></tns:" + elemento + ">",
                             msg, assinaturas};
  };
  TLinhaEsperada l;
  l.Plataforma = "Betha";
  l.Versao = "2.02";
  l.Classe = "Betha202";
  l.Schemas = {"Betha", {}};
  // Synchronous batch: each RPS and the batch signed, the batch Id "lote" and its number.
  l.Emissao = op("/RecepcionarSincrono", "RecepcionarLoteRpsSincrono", "RecepcionarLoteRpsSincronoEnvio",
                 "<EnviarLoteRpsSincronoEnvio xmlns=\"" + kNsBetha + "\"><LoteRps Id=\"lote42\" versao=\"2.02\">"
                 "<NumeroLote>42</NumeroLote>",
                 2);
  l.Consulta = op("/ConsultarNFSeRps", "ConsultarNfsePorRps", "ConsultarNfseRpsEnvio",
                  "<ConsultarNfseRpsEnvio xmlns=\"" + kNsBetha + "\"><IdentificacaoRps>", 0);
  l.Cancelamento = op("/CancelarNFSe", "CancelarNfse", "CancelarNfseEnvio", CancelamentoV2(kNsBetha), 1);
  l.Resposta.Modelo = adaptadortest::Soap11("<ns2:RecepcionarLoteRpsSincronoResponse xmlns:ns2=\"" + kNsBetha +
                                            "\"><return>{DOC:esc}</return></ns2:RecepcionarLoteRpsSincronoResponse>");
  l.Resposta.Sucesso = SucessoV2("EnviarLoteRpsSincronoResposta", kNsBetha);
  l.Resposta.Erros = ErrosV2("EnviarLoteRpsSincronoResposta", kNsBetha);
  return l;
}

// ------------------------------------------------------------------------------ standard ABRASF binding

const std::string kNsServico = "http://nfse.abrasf.org.br";

// The header text of a version, escaped as the escaped pair carries it.
std::string CabecalhoEscapado(const std::string& versao) {
  return "&lt;cabecalho versao=&quot;" + versao + "&quot; xmlns=&quot;" + kNsV2 + "&quot;&gt;&lt;versaoDados&gt;" +
         versao + "&lt;/versaoDados&gt;&lt;/cabecalho&gt;";
}

// One operation of the standard binding: the escaped pair inside nfse:<acao>Request, the prefix nfse
// declared on the envelope, the action under `caminho` of the service namespace.
TOperacaoEsperada OperacaoABRASF(const std::string& url, const std::string& acao, const std::string& caminho,
                                 const std::string& versao, const std::string& mensagem, size_t assinaturas,
                                 const std::string& cabecalhoSoap = {}) {
  return {url,
          "text/xml",
          true,
          kNsServico + caminho + acao,
          "xmlns:nfse=\"" + kNsServico + "\"",
          cabecalhoSoap,
          "<nfse:" + acao + "Request><nfseCabecMsg>" + CabecalhoEscapado(versao) +
              "</nfseCabecMsg><nfseDadosMsg>{MSG:esc}</nfseDadosMsg></nfse:" + acao + "Request>",
          mensagem,
          assinaturas};
}

std::string LoteSincronoV2(const std::string& versao) {
  return "<EnviarLoteRpsSincronoEnvio xmlns=\"" + kNsV2 + "\"><LoteRps Id=\"Lote_42\" versao=\"" + versao +
         "\"><NumeroLote>42</NumeroLote>";
}

const std::string kConsultaRpsV2 = "<ConsultarNfseRpsEnvio xmlns=\"" + kNsV2 + "\"><IdentificacaoRps>";

// ------------------------------------------------------------------------------ SH3

TLinhaEsperada SH3() {
  TLinhaEsperada l;
  l.Plataforma = "SH3";
  l.Versao = "2.00";
  l.Classe = "SH3200";
  l.Params = "ResponseTag:RetornoSH3";
  l.Schemas = {"abrasf-v2/2.01", {{"nfse_v2_01.xsd", "nfse.xsd"}}};
  // Only the batch is signed.
  l.Emissao = OperacaoABRASF("/RecepcionarSincrono", "RecepcionarLoteRpsSincrono", "/", "2.00", LoteSincronoV2("2.00"), 1);
  l.Consulta = OperacaoABRASF("/ConsultarNFSeRps", "ConsultarNfsePorRps", "/", "2.00", kConsultaRpsV2, 0);
  l.Cancelamento = OperacaoABRASF("/CancelarNFSe", "CancelarNfse", "/", "2.00", CancelamentoV2(kNsV2, false), 0);
  // The reply document in CDATA, with its own declaration, under the municipality's element.
  l.Resposta.Modelo = adaptadortest::Soap11(
      "<nfse:RecepcionarLoteRpsSincronoResponse xmlns:nfse=\"" + kNsServico +
      "\"><RetornoSH3><![CDATA[<?xml version=\"1.0\" encoding=\"UTF-8\"?>{DOC}]]></RetornoSH3>"
      "</nfse:RecepcionarLoteRpsSincronoResponse>");
  l.Resposta.Sucesso = SucessoV2("EnviarLoteRpsSincronoResposta", kNsV2);
  l.Resposta.Erros = ErrosV2("EnviarLoteRpsSincronoResposta", kNsV2);
  return l;
}

// ------------------------------------------------------------------------------ Saatri

TLinhaEsperada Saatri(const std::string& versao, const std::string& pasta, const std::string& xsd) {
  // Every request carries the WS-Security UsernameToken with the configured credentials.
  const std::string seguranca =
      "<wsse:Security soapenv:mustUnderstand=\"1\" "
      "xmlns:wsse=\"http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-wssecurity-secext-1.0.xsd\" "
      "xmlns:wsu=\"http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-wssecurity-utility-1.0.xsd\">"
      "<wsse:UsernameToken wsu:Id=\"UsernameToken-18\"><wsse:Username>{USER}</wsse:Username>"
      "<wsse:Password Type=\"http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-username-token-profile-1.0"
      "#PasswordText\">{PASS}</wsse:Password></wsse:UsernameToken></wsse:Security>";
  TLinhaEsperada l;
  l.Plataforma = "Saatri";
  l.Versao = versao;
  l.Classe = "Saatri" + versao.substr(0, 1) + versao.substr(2);
  l.Schemas = {pasta, {{xsd, "nfse.xsd"}}};
  // Each RPS and the batch signed; the cancellation signed.
  l.Emissao = OperacaoABRASF("/RecepcionarSincrono", "RecepcionarLoteRpsSincrono", "/Infse/", versao,
                             LoteSincronoV2(versao), 2, seguranca);
  l.Consulta = OperacaoABRASF("/ConsultarNFSeRps", "ConsultarNfsePorRps", "/Infse/", versao, kConsultaRpsV2, 0, seguranca);
  l.Cancelamento =
      OperacaoABRASF("/CancelarNFSe", "CancelarNfse", "/Infse/", versao, CancelamentoV2(kNsV2), 1, seguranca);
  l.Resposta.Modelo = adaptadortest::Soap11("<ns2:RecepcionarLoteRpsSincronoResponse xmlns:ns2=\"" + kNsServico +
                                            "\"><outputXML>{DOC:esc}</outputXML></ns2:RecepcionarLoteRpsSincronoResponse>");
  l.Resposta.Sucesso = SucessoV2("EnviarLoteRpsSincronoResposta", kNsV2);
  l.Resposta.Erros = ErrosV2("EnviarLoteRpsSincronoResposta", kNsV2);
  return l;
}

// ------------------------------------------------------------------------------ Centi

TLinhaEsperada Centi() {
  const std::string ns = "http://www.centi.com.br/files/nfse.xsd";
  // REST: the message on one line in a JSON object with the credentials; no SOAP action on the wire.
  auto operacao = [](const std::string& url, const std::string& mensagem, size_t assinaturas) {
    return TOperacaoEsperada{url,         "application/json", false, "", "<no envelope>", "",
                             "{\"xml\": {MSG:json}, \"usuario\": {USER:json}, \"senha\": {PASS:json}}",
                             mensagem,    assinaturas};
  };
  TLinhaEsperada l;
  l.Plataforma = "Centi";
  l.Versao = "2.02";
  l.Classe = "Centi202";
  // The shipped copy of the platform's schema refuses the signed declaration's Id and limits the
  // cancellation reason to 9 characters: it is not what the platform takes, so none is used.
  l.Schemas = {};
  // One RPS at a time, signed; the cancellation signed, without an Id.
  l.Emissao = operacao("/GerarNFSe", "<GerarNfseEnvio xmlns=\"" + ns + "\"><Rps>", 1);
  l.Consulta = operacao("/ConsultarNFSeRps", "<ConsultarNfseRpsEnvio xmlns=\"" + ns + "\"><IdentificacaoRps>", 0);
  l.Cancelamento = operacao("/CancelarNFSe",
                            "<CancelarNfseEnvio xmlns=\"" + ns + "\"><Pedido><InfPedidoCancelamento><IdentificacaoNfse>"
                            "<Numero>901</Numero><CpfCnpj><Cnpj>11222333000181</Cnpj></CpfCnpj>",
                            1);
  // The reply document as the body; the NFS-e names its RPS by the text of InfNfse/IdentificacaoRps.
  l.Resposta.Modelo = "{DOC}";
  l.Resposta.ContentType = "application/xml; charset=utf-8";
  std::string comp = adaptadortest::CompNfseV2("901", "1");
  const std::string depois = "</DataEmissao><ValoresNfse>";
  comp.replace(comp.find(depois), depois.size(), "</DataEmissao><IdentificacaoRps>1</IdentificacaoRps><ValoresNfse>");
  l.Resposta.Sucesso = RespostaV2("GerarNfseResposta", ns, "<ListaNfse>" + comp + "</ListaNfse>");
  l.Resposta.Erros = ErrosV2("GerarNfseResposta", ns);
  return l;
}

// ------------------------------------------------------------------------------ ISSSaoPaulo

// Requests in the platform's own layout, signed whole (the reference is the whole document), escaped in
// nfe:MensagemXML beside the schema version; replies escaped inside RetornoXML.
TLinhaEsperada ISSSaoPaulo() {
  const std::string ns = "http://www.prefeitura.sp.gov.br/nfe";
  auto op = [&](const std::string& url, const std::string& elemento, const std::string& acao,
                const std::string& mensagem, size_t assinaturas) {
    return TOperacaoEsperada{url, "text/xml", true, ns + "/ws/" + acao, "xmlns:nfe=\"" + ns + "\"", "",
                             "<nfe:" + elemento + "><nfe:VersaoSchema>1</nfe:VersaoSchema><nfe:MensagemXML>{MSG:esc}"
                             "</nfe:MensagemXML></nfe:" + elemento + ">",
                             mensagem, assinaturas};
  };
  const std::string remetente = "<Cabecalho xmlns=\"\" Versao=\"1\"><CPFCNPJRemetente><CNPJ>11222333000181</CNPJ>"
                                "</CPFCNPJRemetente>";
  TLinhaEsperada l;
  l.Plataforma = "ISSSaoPaulo";
  l.Versao = "1.00";
  l.Classe = "ISSSaoPaulo";
  l.IdAssinatura = "ID";
  l.Schemas = {"ISSSaoPaulo", {}};
  // Asynchronous batch: one RPS (its own text signature inside), the batch signed.
  l.Emissao = op("/Recepcionar", "EnvioLoteRPSRequest", "envioLoteRPS",
                 "<PedidoEnvioLoteRPS xmlns=\"" + ns + "\">" + remetente + "<transacao>false</transacao>", 1);
  l.Consulta = op("/ConsultarNFSeRps", "ConsultaNFeRequest", "consultaNFe",
                  "<PedidoConsultaNFe xmlns=\"" + ns + "\">" + remetente + "</Cabecalho><Detalhe xmlns=\"\"><ChaveRPS>"
                  "<InscricaoPrestador>12345678</InscricaoPrestador><SerieRPS>A1</SerieRPS><NumeroRPS>1</NumeroRPS>",
                  1);
  l.Cancelamento = op("/CancelarNFSe", "CancelamentoNFeRequest", "cancelamentoNFe",
                      "<PedidoCancelamentoNFe xmlns=\"" + ns + "\">" + remetente +
                      "<transacao>false</transacao></Cabecalho><Detalhe xmlns=\"\"><ChaveNFe>"
                      "<InscricaoPrestador>12345678</InscricaoPrestador><NumeroNFe>901</NumeroNFe></ChaveNFe>"
                      "<AssinaturaCancelamento>",
                      1);
  l.Resposta.Modelo = adaptadortest::Soap11("<EnvioLoteRPSResponse xmlns=\"" + ns +
                                            "\"><RetornoXML>{DOC:esc}</RetornoXML></EnvioLoteRPSResponse>");
  // The emission answers with the keys of the NFS-e made; the invoice itself comes with a query.
  l.Resposta.AnexaNota = false;
  l.Resposta.Sucesso =
      "<RetornoEnvioLoteRPS xmlns=\"" + ns + "\"><Cabecalho xmlns=\"\" Versao=\"1\"><Sucesso>true</Sucesso>"
      "<InformacoesLote><NumeroLote>42</NumeroLote></InformacoesLote></Cabecalho><ChaveNFeRPS xmlns=\"\">"
      "<ChaveNFe><InscricaoPrestador>12345678</InscricaoPrestador><NumeroNFe>901</NumeroNFe>"
      "<CodigoVerificacao>CV901</CodigoVerificacao></ChaveNFe><ChaveRPS><InscricaoPrestador>12345678"
      "</InscricaoPrestador><SerieRPS>A1</SerieRPS><NumeroRPS>1</NumeroRPS></ChaveRPS></ChaveNFeRPS>"
      "</RetornoEnvioLoteRPS>";
  l.Resposta.Erros =
      "<RetornoEnvioLoteRPS xmlns=\"" + ns + "\"><Cabecalho xmlns=\"\" Versao=\"1\"><Sucesso>false</Sucesso>"
      "</Cabecalho><Erro xmlns=\"\"><Codigo>E160</Codigo><Descricao>Lote inválido</Descricao></Erro>"
      "<Erro xmlns=\"\"><Codigo>E172</Codigo><Descricao>Alíquota inválida</Descricao><ChaveRPS>"
      "<InscricaoPrestador>12345678</InscricaoPrestador><SerieRPS>A1</SerieRPS><NumeroRPS>1</NumeroRPS></ChaveRPS>"
      "</Erro></RetornoEnvioLoteRPS>";
  l.Resposta.CorrecaoE172 = "Numero/Série Rps: 1/A1";
  return l;
}

// ------------------------------------------------------------------------------ IPM 2.04

// ABRASF version 2 messages whose root goes renamed into the platform's "net:" element (the body holds
// the root's content), the action the namespace, "#" and the request element; no identifier or version
// attribute on the batch, the provider's group in it.
TLinhaEsperada IPM204() {
  const std::string ns = "net.atende";
  auto op = [&](const std::string& url, const std::string& elemento, const std::string& mensagem) {
    return TOperacaoEsperada{url, "text/xml", true, ns + "#" + elemento, "xmlns:net=\"" + ns + "\"", "",
                             "<net:" + elemento + ">{MSG:conteudo}</net:" + elemento + ">", mensagem, 0};
  };
  TLinhaEsperada l;
  l.Plataforma = "IPM";
  l.Versao = "2.04";
  l.Classe = "IPM204";
  l.Emissao = op("/RecepcionarSincrono", "EnviarLoteRpsSincronoEnvio",
                 "<EnviarLoteRpsSincronoEnvio xmlns=\"" + kNsV2 + "\"><LoteRps><NumeroLote>42</NumeroLote><Prestador>");
  l.Consulta = op("/ConsultarNFSeRps", "ConsultarNfseRpsEnvio",
                  "<ConsultarNfseRpsEnvio xmlns=\"" + kNsV2 + "\"><IdentificacaoRps>");
  l.Cancelamento = op("/CancelarNFSe", "CancelarNfseEnvio",
                      "<CancelarNfseEnvio xmlns=\"" + kNsV2 + "\"><Pedido><InfPedidoCancelamento xmlns=\"" + kNsV2 + "\">"
                      "<IdentificacaoNfse><Numero>901</Numero>");
  l.Resposta.Modelo = adaptadortest::Soap11("<ns2:EnviarLoteRpsSincronoEnvioResponse xmlns:ns2=\"" + ns +
                                            "\"><return>{DOC:esc}</return></ns2:EnviarLoteRpsSincronoEnvioResponse>");
  l.Resposta.Sucesso = SucessoV2("EnviarLoteRpsSincronoResposta", kNsV2);
  l.Resposta.Erros = ErrosV2("EnviarLoteRpsSincronoResposta", kNsV2);
  return l;
}

// ------------------------------------------------------------------------------ IPM 1.00 and 1.01

// The platform's own document, one invoice per emission, uploaded as a multipart form to the
// municipality's address with a query suffix ("?eletron=1" for the emission and the cancellation,
// "?formato_saida=2" for the queries); municipalities as TOM codes (São Paulo is 7107). 1.00 sends the
// credentials as the form fields login and senha before the file f1; 1.01 sends the file alone (its
// credentials travel in an HTTP Basic header) and offers no query by RPS.
TLinhaEsperada IPMProprio(const std::string& versao) {
  const bool v101 = versao == "1.01";
  auto op = [&](const std::string& url, const std::string& arquivo, const std::string& mensagem) {
    TOperacaoEsperada o{url, "multipart/form-data; boundary=\"{FRONTEIRA}\"", false, "", "<no envelope>", "", "",
                        mensagem, 0};
    if (v101) {
      o.Fronteira = "----=_Part_3_[0-9A-F]{8}";
      o.Partes = {{"Content-Type: text/xml; charset=Cp1252; name=" + arquivo + "\r\nContent-Transfer-Encoding: binary"
                   "\r\nContent-Disposition: form-data; name=\"" + arquivo + "\"; filename=\"" + arquivo + "\"",
                   "{MSG}"}};
    } else {
      o.Fronteira = "[0-9A-F]{8}_Synapse_boundary";
      o.Partes = {{"Content-Disposition: form-data; name=\"login\"", "{USER:texto}"},
                  {"Content-Disposition: form-data; name=\"senha\"", "{PASS:texto}"},
                  {"Content-Disposition: form-data; name=\"f1\"; filename=\"" + arquivo + "\"\r\nContent-Type: text/xml",
                   "{MSG}"}};
    }
    return o;
  };
  TLinhaEsperada l;
  l.Plataforma = "IPM";
  l.Versao = versao;
  l.Classe = v101 ? "IPM101" : "IPM";
  // Homologation: the identifier "nfseh_" + RPS number + "." + series, then the test marker.
  l.Emissao = op("/GerarNFSe?eletron=1", "42-ger-nfse.xml",
                 std::string(v101 ? "<nfse Id=\"1\">" : "<nfse>") +
                     "<identificador>nfseh_1.A1</identificador><nfse_teste>1</nfse_teste><rps>"
                     "<nro_recibo_provisorio>1</nro_recibo_provisorio><serie_recibo_provisorio>A1"
                     "</serie_recibo_provisorio><data_emissao_recibo_provisorio>13/05/2024"
                     "</data_emissao_recibo_provisorio><hora_emissao_recibo_provisorio>12:30:15"
                     "</hora_emissao_recibo_provisorio></rps><nf><data_fato_gerador>13/05/2024</data_fato_gerador>"
                     "<valor_total>1250,50</valor_total><valor_ir>0,00</valor_ir></nf>");
  if (!v101)
    l.Consulta = op("/ConsultarNFSeRps?formato_saida=2", "1A1-con-nfse-rps.xml",
                    "<consulta_rps><cidade>7107</cidade><serie_rps>1</serie_rps><numero_rps>1</numero_rps></consulta_rps>");
  l.Cancelamento = op("/CancelarNFSe?eletron=1", "901-ped-can.xml",
                      "<nfse><nf><numero>901</numero>" + std::string(v101 ? "<serie_nfse>A1</serie_nfse>" : "") +
                          "<situacao>C</situacao><observacao>Erro de digitacao</observacao></nf><prestador>"
                          "<cpfcnpj>11222333000181</cpfcnpj><cidade>7107</cidade></prestador></nfse>");
  // The reply is the document itself, the invoice's page after "<codigo_html>" (no XML).
  l.Resposta.Modelo = "{DOC}";
  l.Resposta.CorrecaoE172 = "";
  l.Resposta.Sucesso =
      "<retorno><mensagem><codigo>00001 - Sucesso</codigo></mensagem><nfse><nf><numero_nfse>901</numero_nfse>"
      "<serie_nfse>1</serie_nfse><data_nfse>13/05/2024</data_nfse><hora_nfse>12:31:00</hora_nfse>"
      "<link_nfse>https://nfse.example/consulta?n=901&amp;c=CV901</link_nfse>"
      "<cod_verificador_autenticidade>CV901</cod_verificador_autenticidade><situacao_codigo_nfse>1"
      "</situacao_codigo_nfse><situacao_descricao_nfse>Emitida</situacao_descricao_nfse><valor_total>1250,50"
      "</valor_total></nf><prestador><cpfcnpj>11222333000181</cpfcnpj><cidade>7107</cidade></prestador><rps>"
      "<nro_recibo_provisorio>1</nro_recibo_provisorio><serie_recibo_provisorio>A1</serie_recibo_provisorio>"
      "</rps></nfse><codigo_html><html><body><p>NFS-e 901<br></p></body></html></codigo_html></retorno>";
  l.Resposta.Erros =
      "<retorno><mensagem><codigo>E160</codigo><Mensagem>Lote inválido</Mensagem><Correcao></Correcao></mensagem>"
      "<mensagem><codigo>E172</codigo><Mensagem>Alíquota inválida</Mensagem><Correcao></Correcao></mensagem>"
      "</retorno>";
  return l;
}

}  // namespace

std::vector<TLinhaEsperada> LinhasEsperadas() {
  return {Fiorilli(),
          Betha(),
          Betha202(),
          WebISS(),
          WebISS202(),
          Pronim(),
          Pronim2("2.02", "202", "abrasf-v2/2.02", "nfse_v2_02.xsd"),
          Pronim2("2.03", "203", "abrasf-v2/2.03", "nfse_v2-03.xsd"),
          SH3(),
          Saatri("2.01", "abrasf-v2/2.01", "nfse_v2_01.xsd"),
          Saatri("2.03", "abrasf-v2/2.03", "nfse_v2-03.xsd"),
          Centi(),
          ISSSaoPaulo(),
          IPM204(),
          IPMProprio("1.00"),
          IPMProprio("1.01")};
}

}  // namespace esperados
