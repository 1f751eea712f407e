// The expected rows of geNFe, from the platform's description.
#include "../esperados.h"
#include "nfse/kit/testkit.h"

namespace esperados {

namespace {

// ------------------------------------------------------------------------------ geNFe

TLinhaEsperada geNFe() {
  const std::string ns = "http://www.abrasf.org.br/ABRASF/arquivos/nfse.xsd";
  // The request element declares ns1 = "urn:NFSE" itself and holds the message escaped in inputXML;
  // no header text; the action is "urn:NFSE#" and the operation's name.
  auto op = [&](const std::string& url, const std::string& elemento, const std::string& acao, const std::string& msg,
                size_t assinaturas) {
    return TOperacaoEsperada{url, "text/xml; charset=utf-8", true, "urn:NFSE#" + acao, "", "",
                             "<ns1:" + elemento + " xmlns:ns1=\"urn:NFSE\"><inputXML>{MSG:esc}</inputXML></ns1:" +
                                 elemento + ">",
                             msg, assinaturas};
  };
  // The reply document as it stands in outputXML.
  auto resposta = [&](const std::string& elemento) {
    return adaptadortest::Soap11("<ns1:" + elemento + "Response xmlns:ns1=\"urn:NFSE\"><outputXML>{DOC}</outputXML></ns1:" +
                                 elemento + "Response>");
  };
  TLinhaEsperada l;
  l.Plataforma = "geNFe";
  l.Versao = "1.00";
  l.Classe = "geNFe";
  l.IdAssinatura = "id";
  l.Schemas = {"abrasf-v1", {}};
  // The batch, the query by RPS and the cancellation signed; Id attributes named "id".
  l.Emissao = op("/Recepcionar", "RecepcionarLoteRPSRequest", "RecepcionarLoteRPS",
                 "<EnviarLoteRpsEnvio xmlns=\"" + ns + "\"><LoteRps id=\"Lote_42\"><NumeroLote>42</NumeroLote>", 1);
  l.Consulta = op("/ConsultarNFSeRps", "ConsultarNfseRpsRequest", "ConsultarNfseRps",
                  "<ConsultarNfseRpsEnvio xmlns=\"" + ns + "\"><IdentificacaoRps>", 1);
  l.Cancelamento = op("/CancelarNFSe", "CancelarNfseRequest", "CancelarNfse",
                      "<CancelarNfseEnvio xmlns=\"" + ns +
                          "\"><Pedido><InfPedidoCancelamento id=\"Canc_1122233300018112345678901\">",
                      1);
  RespostasLoteV1(l, ns, resposta, "RecepcionarLoteRPS", "ConsultarNfseRps", "CancelarNfse");
  // The batch situation and the batch signed; the NFS-e query (by number or period) not.
  OperacoesV1(
      l, ns, kOperacoesV1,
      [&](TOperacaoLinha o, const std::string& raiz, const std::string& resto) {
        const bool assinada = o == TOperacaoLinha::Situacao || o == TOperacaoLinha::Lote;
        return op(UrlV1(o), NomeV1(o) + "Request", NomeV1(o), "<" + raiz + " xmlns=\"" + ns + "\">" + resto, assinada ? 1 : 0);
      },
      [&](TOperacaoLinha o) { return resposta(NomeV1(o)); });
  return l;
}

}  // namespace

std::vector<TLinhaEsperada> LinhasgeNFe() {
  return {geNFe()};
}

}  // namespace esperados

ESPERADOS_LINHAS(LinhasgeNFe)
