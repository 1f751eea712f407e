// The expected rows of BHISS, from the platform's description.
#include "../esperados.h"
#include "nfse/adaptador/testkit.h"

namespace esperados {

namespace {

// ------------------------------------------------------------------------------ BHISS

TLinhaEsperada BHISS() {
  const std::string ws = "http://ws.bhiss.pbh.gov.br";
  const std::string ns = kNsV2;  // the documents are in the ABRASF version 2 namespace
  const std::string cab = "<![CDATA[" + CabecalhoAbrasf("1.00", ns) + "]]>";
  // "ws:<Op>Request" (ws declared on the envelope) with the header and the message in CDATA; the
  // action is the namespace, "/" and the operation's name.
  auto op = [&](const std::string& url, const std::string& elemento, const std::string& acao, const std::string& msg,
                size_t assinaturas) {
    return TOperacaoEsperada{url, "text/xml; charset=utf-8", true, ws + "/" + acao, "xmlns:ws=\"" + ws + "\"", "",
                             "<ws:" + elemento + "><nfseCabecMsg>" + cab + "</nfseCabecMsg><nfseDadosMsg>{MSG:cdata}"
                             "</nfseDadosMsg></ws:" + elemento + ">",
                             msg, assinaturas};
  };
  // The reply document escaped in outputXML.
  auto resposta = [&](const std::string& acao) {
    return adaptadortest::Soap11("<ns2:" + acao + "Response xmlns:ns2=\"" + ws + "\"><outputXML>{DOC:esc}</outputXML></ns2:" +
                                 acao + "Response>");
  };
  TLinhaEsperada l;
  l.Plataforma = "BHISS";
  l.Versao = "1.00";
  l.Classe = "BHISS";
  l.Schemas = {"", {}};  // the platform's own schema does not ship
  // The batch (with its version) and its RPS signed; the cancellation signed.
  l.Emissao = op("/Recepcionar", "RecepcionarLoteRpsRequest", "RecepcionarLoteRps",
                 "<EnviarLoteRpsEnvio xmlns=\"" + ns + "\"><LoteRps Id=\"Lote_42\" versao=\"1.00\"><NumeroLote>42</NumeroLote>",
                 2);
  l.Consulta = op("/ConsultarNFSeRps", "ConsultarNfsePorRpsRequest", "ConsultarNfsePorRps",
                  "<ConsultarNfseRpsEnvio xmlns=\"" + ns + "\"><IdentificacaoRps>", 0);
  l.Cancelamento = op("/CancelarNFSe", "CancelarNfseRequest", "CancelarNfse",
                      "<CancelarNfseEnvio xmlns=\"" + ns +
                          "\"><Pedido><InfPedidoCancelamento Id=\"Canc_1122233300018112345678901\">",
                      1);
  // The rate as a fraction; no country code in the taker's address.
  l.Escrita = {{"ItemListaServico", "14.01"}, {"Valores/Aliquota", "0.0500"}, {"Tomador/Endereco/CodigoPais", {}, false}};
  RespostasLoteV1(l, ns, resposta, "RecepcionarLoteRps", "ConsultarNfsePorRps", "CancelarNfse");
  return l;
}

}  // namespace

std::vector<TLinhaEsperada> LinhasBHISS() {
  return {BHISS()};
}

}  // namespace esperados

ESPERADOS_LINHAS(LinhasBHISS)
