// The expected rows of VersaTecnologia, from the platform's description.
#include "../esperados.h"
#include "fiscal/text.h"
#include "nfse/kit/testkit.h"

namespace esperados {

namespace {

// The test municipality's address (homologation) and service namespaces.
const std::string kEnderecoVersa = "versa.example";
const std::string kNsServicoVersa200 = "http://versa.example/ws";
const std::string kNsServicoVersa201 = "http://versa.example/webservice/ws";  // 2.01 drops its "/webservice"
const std::string kNsServicoVersa202 = "http://versa.example/ws202";

struct TVersao {
  std::string versao, classe, caminho, nsServico, nsRaiz, nsDocumento, tomador;
};

TVersao Versao(const std::string& v) {
  if (v == "2.01")
    return {v, "VersaTecnologia201", "/webservice", kNsServicoVersa201, "http://versa.example/ws", kNsV2,
            "TomadorServico"};
  if (v == "2.02")
    return {v, "VersaTecnologia202", "/webservices/2.02", kNsServicoVersa202, kNsServicoVersa202, kNsV2, "Tomador"};
  return {v, "VersaTecnologia200", "/webservices/2.02", kNsServicoVersa200, kNsServicoVersa200, kNsV2, "Tomador"};
}

// The root is sent in the service namespace; it was signed in the document namespace.
std::vector<std::string> AssinadosVersa(const std::string& mensagem) {
  std::string m = mensagem;
  for (const auto& v : {Versao("2.00"), Versao("2.01"), Versao("2.02")}) {
    const std::string de = " xmlns=\"" + v.nsRaiz + "\"";
    const size_t p = m.find(de);
    if (p != std::string::npos && p < m.find('>')) {
      m.replace(p, de.size(), " xmlns=\"" + v.nsDocumento + "\"");
      break;
    }
  }
  return {m};
}

// The escaped pair in the "ns1:" operation element; ns1 declared on the envelope as the address's
// WSDL; the action is the address's "servicos#" and the action name.
TOperacaoEsperada OperacaoVersa(const TVersao& v, const std::string& url, const std::string& acao,
                                const std::string& cabecalho, const std::string& mensagem, size_t assinaturas) {
  const std::string endereco = "http://" + kEnderecoVersa + v.caminho;
  return {url, "text/xml; charset=utf-8", true, endereco + "/servicos#" + acao,
          "xmlns:ns1=\"" + endereco + "/nfse.wsdl\"", "",
          "<ns1:" + acao + "Request><nfseCabecMsg>" + cabecalho + "</nfseCabecMsg><nfseDadosMsg>{MSG:esc}"
          "</nfseDadosMsg></ns1:" + acao + "Request>",
          mensagem, assinaturas};
}

std::string RespostaVersa(const std::string& acao) {
  return adaptadortest::Soap11("<ns1:" + acao + "Response xmlns:ns1=\"http://" + kEnderecoVersa +
                               "/nfse.wsdl\"><outputXML>{DOC:esc}</outputXML></ns1:" + acao + "Response>");
}

TLinhaEsperada VersaTecnologia(const std::string& versao) {
  const TVersao v = Versao(versao);
  TLinhaEsperada l;
  l.Plataforma = "VersaTecnologia";
  l.Versao = versao;
  l.Classe = v.classe;
  l.Params = "URLHomologacao:" + kEnderecoVersa;
  l.Extras = "HomNameSpace=" + v.nsServico + "\r\nProXMLNameSpace=" + v.nsDocumento + "\r\n";
  l.Assinados = AssinadosVersa;
  // 2.01's messages fit no schema that can be loaded offline.
  if (versao != "2.01") l.Schemas = {versao == "2.02" ? "abrasf-v2/2.02" : "abrasf-v2/2.01", {}};
  // 2.00 keeps the layout's header; 2.01 and 2.02 name the service namespace in theirs.
  const std::string cabecalho =
      versao == "2.00" ? CabecalhoEscapado("2.00")
                       : Escapado("<cabecalho versao=\"" + std::string(versao == "2.01" ? "201" : "202") + "\" xmlns=\"" +
                                  v.nsServico + "\"><versaoDados>" + versao + "</versaoDados></cabecalho>");
  // Synchronous batch: each RPS and the batch signed; the root in the service namespace.
  l.Emissao = OperacaoVersa(v, "/RecepcionarSincrono", "RecepcionarLoteRpsSincrono", cabecalho,
                            "<EnviarLoteRpsSincronoEnvio xmlns=\"" + v.nsRaiz + "\"><LoteRps Id=\"Lote_42\" versao=\"" +
                                versao + "\"><NumeroLote>42</NumeroLote>",
                            2);
  l.Consulta = OperacaoVersa(v, "/ConsultarNFSeRps", "ConsultarNfsePorRps", cabecalho,
                             "<ConsultarNfseRpsEnvio xmlns=\"" + v.nsRaiz + "\"><IdentificacaoRps>", 0);
  // 2.01's request does not declare the namespace again on the signed element.
  l.Cancelamento = OperacaoVersa(
      v, "/CancelarNFSe", "CancelarNfse", cabecalho,
      "<CancelarNfseEnvio xmlns=\"" + v.nsRaiz + "\"><Pedido><InfPedidoCancelamento " +
          (versao == "2.01" ? std::string() : "xmlns=\"" + v.nsDocumento + "\" ") + "Id=\"Canc_1122233300018112345678901\">",
      1);
  l.Escrita = EscritaV2("14.01", v.tomador);
  l.Escrita.insert(l.Escrita.end(), {{"Valores/Aliquota", "0.0500"}, {"Valores/ValorPis", "0.00"}});
  l.Resposta.Modelo = RespostaVersa("RecepcionarLoteRpsSincrono");
  l.Resposta.Sucesso = SucessoV2("EnviarLoteRpsSincronoResposta", kNsV2);
  l.Resposta.Erros = ErrosV2("EnviarLoteRpsSincronoResposta", kNsV2);
  l.RespostaConsulta = {RespostaVersa("ConsultarNfsePorRps"), ConsultaRpsV2(kNsV2)};
  l.RespostaCancelamento = {RespostaVersa("CancelarNfse"), CancelamentoRespostaV2(kNsV2)};
  // The further operations in the same form, each root in the service namespace; the substitution
  // carries the signed cancellation request.
  OperacoesV2PorNome(
      l, v.nsRaiz, kOperacoesV2,
      [&](const std::string& url, const std::string& nome, const std::string& msg, size_t assinaturas) {
        return OperacaoVersa(v, url, nome, cabecalho, msg, assinaturas);
      },
      RespostaVersa, 1);
  return l;
}

}  // namespace

std::vector<TLinhaEsperada> LinhasVersaTecnologia() {
  return {VersaTecnologia("2.00"), VersaTecnologia("2.01"), VersaTecnologia("2.02")};
}

}  // namespace esperados

ESPERADOS_LINHAS(LinhasVersaTecnologia)
