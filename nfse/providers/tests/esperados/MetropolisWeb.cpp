// The expected rows of MetropolisWeb, from the platform's description.
#include "../esperados.h"
#include "nfse/kit/testkit.h"

namespace esperados {

namespace {

// ------------------------------------------------------------------------------ MetropolisWeb

TLinhaEsperada MetropolisWeb() {
  const std::string end = "http://endpoint.nfse.ws.webservicenfse.edza.com.br/";
  const std::string ns = "http://www.abrasf.org.br/ABRASF/arquivos/nfse.xsd";
  const std::string cab = Escapado(CabecalhoAbrasf("1.00", ns));
  // "end:<Op>" holding "<Op>Request" with the header and the message escaped; the endpoint namespace on
  // the envelope; an empty SOAP action.
  auto op = [&](const std::string& url, const std::string& palavra, const std::string& msg, size_t assinaturas) {
    return TOperacaoEsperada{url, "text/xml; charset=utf-8", true, "", "xmlns:end=\"" + end + "\"", "",
                             "<end:" + palavra + "><" + palavra + "Request><nfseCabecMsg>" + cab +
                                 "</nfseCabecMsg><nfseDadosMsg>{MSG:esc}</nfseDadosMsg></" + palavra +
                                 "Request></end:" + palavra + ">",
                             msg, assinaturas};
  };
  // The reply: "<Op>Response" holding the document escaped in outputXML.
  auto resposta = [&](const std::string& palavra) {
    return adaptadortest::Soap11("<ns2:" + palavra + "Response xmlns:ns2=\"" + end +
                                 "\"><outputXML>{DOC:esc}</outputXML></ns2:" + palavra + "Response>");
  };
  TLinhaEsperada l;
  l.Plataforma = "MetropolisWeb";
  l.Versao = "1.00";
  l.Classe = "MetropolisWeb";
  l.IdAssinatura = "id";
  l.Schemas = {"abrasf-v1", {}};
  // Asynchronous batch: the batch and its RPS signed; the cancellation signed.
  l.Emissao = op("/Recepcionar", "RecepcionarLoteRps",
                 "<EnviarLoteRpsEnvio xmlns=\"" + ns + "\"><LoteRps id=\"Lote_42\"><NumeroLote>42</NumeroLote>", 2);
  l.Consulta = op("/ConsultarNFSeRps", "ConsultarNfsePorRps", "<ConsultarNfseRpsEnvio xmlns=\"" + ns + "\"><IdentificacaoRps>", 0);
  l.Cancelamento = op("/CancelarNFSe", "CancelarNfse",
                      "<CancelarNfseEnvio xmlns=\"" + ns +
                          "\"><Pedido><InfPedidoCancelamento id=\"Canc_1122233300018112345678901\">",
                      1);
  // The rate always written, as a fraction.
  l.Escrita = {{"Valores/Aliquota", "0.0500"}};
  RespostasLoteV1(l, ns, resposta, "RecepcionarLoteRps", "ConsultarNfsePorRps", "CancelarNfse");
  // The batch situation, the batch and the NFS-e query (by number or period), unsigned.
  OperacoesV1(
      l, ns, kOperacoesV1,
      [&](TOperacaoLinha o, const std::string& raiz, const std::string& resto) {
        return op(UrlV1(o), NomeV1(o), "<" + raiz + " xmlns=\"" + ns + "\">" + resto, 0);
      },
      [&](TOperacaoLinha o) { return resposta(NomeV1(o)); });
  return l;
}

}  // namespace

std::vector<TLinhaEsperada> LinhasMetropolisWeb() {
  return {MetropolisWeb()};
}

}  // namespace esperados

ESPERADOS_LINHAS(LinhasMetropolisWeb)
