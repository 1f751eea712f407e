// The expected rows of ISSRio, from the platform's description and the examples of its manual.
#include "../esperados.h"
#include "nfse/kit/testkit.h"

namespace esperados {

namespace {

// ------------------------------------------------------------------------------ ISSRio

TLinhaEsperada ISSRio() {
  const std::string servico = "http://notacarioca.rio.gov.br/";
  const std::string ns = "http://www.abrasf.org.br/ABRASF/arquivos/nfse.xsd";
  // The request element declares the service namespace as its default and holds the message escaped
  // in inputXML; no header text; the action is the namespace and the operation's name.
  auto op = [&](const std::string& url, const std::string& elemento, const std::string& acao, const std::string& msg,
                size_t assinaturas) {
    return TOperacaoEsperada{url, "text/xml; charset=utf-8", true, servico + acao, "", "",
                             "<" + elemento + " xmlns=\"" + servico + "\"><inputXML>{MSG:esc}</inputXML></" + elemento + ">",
                             msg, assinaturas};
  };
  // The reply document escaped in outputXML.
  auto resposta = [&](const std::string& acao) {
    return adaptadortest::Soap11("<" + acao + "Response xmlns=\"" + servico + "\"><outputXML>{DOC:esc}</outputXML></" +
                                 acao + "Response>");
  };
  TLinhaEsperada l;
  l.Plataforma = "ISSRio";
  l.Versao = "1.00";
  l.Classe = "ISSRio";
  l.Schemas = {"ISSRio", {}};
  // As the manual's examples: each RPS and the batch signed, and the cancellation.
  l.Emissao = op("/Recepcionar", "RecepcionarLoteRpsRequest", "RecepcionarLoteRps",
                 "<EnviarLoteRpsEnvio xmlns=\"" + ns + "\"><LoteRps Id=\"Lote_42\"><NumeroLote>42</NumeroLote>", 2);
  l.Consulta = op("/ConsultarNFSeRps", "ConsultarNfsePorRpsRequest", "ConsultarNfsePorRps",
                  "<ConsultarNfseRpsEnvio xmlns=\"" + ns + "\"><IdentificacaoRps>", 0);
  l.Cancelamento = op("/CancelarNFSe", "CancelarNfseRequest", "CancelarNfse",
                      "<CancelarNfseEnvio xmlns=\"" + ns +
                          "\"><Pedido><InfPedidoCancelamento Id=\"Canc_1122233300018112345678901\">",
                      1);
  // The item code as digits; the rate as a fraction.
  l.Escrita = {{"ItemListaServico", "1401"}, {"Valores/Aliquota", "0.0500"}};
  RespostasLoteV1(l, ns, resposta, "RecepcionarLoteRps", "ConsultarNfsePorRps", "CancelarNfse");
  // The batch situation, the batch and the NFS-e query (by number or period), unsigned.
  OperacoesV1(
      l, ns, kOperacoesV1,
      [&](TOperacaoLinha o, const std::string& raiz, const std::string& resto) {
        return op(UrlV1(o), NomeV1(o) + "Request", NomeV1(o), "<" + raiz + " xmlns=\"" + ns + "\">" + resto, 0);
      },
      [&](TOperacaoLinha o) { return resposta(NomeV1(o)); });
  return l;
}

}  // namespace

std::vector<TLinhaEsperada> LinhasISSRio() {
  return {ISSRio()};
}

}  // namespace esperados

ESPERADOS_LINHAS(LinhasISSRio)
