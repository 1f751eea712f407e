// The expected rows of ISSIntel, from the platform's description.
#include "../esperados.h"
#include "nfse/kit/testkit.h"

namespace esperados {

namespace {

// ------------------------------------------------------------------------------ ISSIntel

TLinhaEsperada ISSIntel() {
  // The homologation namespace and action base the municipality names (the test runs in homologation).
  const std::string urn = "http://issintel.exemplo.test/ws/";
  const std::string acao = "http://issintel.exemplo.test/acao/";
  const std::string ns = "http://www.abrasf.org.br/nfse.xsd";
  // "urn:<Op>" holding the message as it stands; urn declared on the envelope; the action is the
  // configured base followed by the operation's name.
  auto op = [&](const std::string& url, const std::string& elemento, const std::string& msg, size_t assinaturas) {
    return TOperacaoEsperada{url, "text/xml; charset=utf-8", true, acao + elemento, "xmlns:urn=\"" + urn + "\"", "",
                             "<urn:" + elemento + ">{MSG}</urn:" + elemento + ">", msg, assinaturas};
  };
  // The reply document as it stands in the operation's response element.
  auto resposta = [&](const std::string& elemento) {
    return adaptadortest::Soap11("<ns2:" + elemento + "Response xmlns:ns2=\"" + urn + "\">{DOC}</ns2:" + elemento +
                                 "Response>");
  };
  TLinhaEsperada l;
  l.Plataforma = "ISSIntel";
  l.Versao = "1.00";
  l.Classe = "ISSIntel";
  l.Extras = "HomNameSpace=" + urn + "\r\nHomSoapAction=" + acao + "\r\nProNameSpace=http://producao.exemplo.test/\r\n";
  l.Schemas = {"", {}};  // ABRASF 1.00 messages in the version 2 namespace: no schema describes them
  // The batch and the cancellation signed; the batch carries its "versao".
  l.Emissao = op("/Recepcionar", "RecepcionarLoteRps",
                 "<EnviarLoteRpsEnvio xmlns=\"" + ns + "\"><LoteRps Id=\"Lote_42\" versao=\"1.00\"><NumeroLote>42</NumeroLote>", 1);
  l.Consulta = op("/ConsultarNFSeRps", "ConsultarNfsePorRps", "<ConsultarNfseRpsEnvio xmlns=\"" + ns + "\"><IdentificacaoRps>", 0);
  l.Cancelamento = op("/CancelarNFSe", "CancelarNfse",
                      "<CancelarNfseEnvio xmlns=\"" + ns +
                          "\"><Pedido><InfPedidoCancelamento Id=\"Canc_1122233300018112345678901\">",
                      1);
  // The rate as a fraction; the item code formatted.
  l.Escrita = {{"Valores/Aliquota", "0.0500"}, {"Servico/ItemListaServico", "14.01"}};
  RespostasLoteV1(l, ns, resposta, "RecepcionarLoteRps", "ConsultarNfsePorRps", "CancelarNfse");
  // The batch situation, the batch and the NFS-e query (by number or period): unsigned, as they stand.
  OperacoesV1(
      l, ns, kOperacoesV1,
      [&](TOperacaoLinha o, const std::string& raiz, const std::string& resto) {
        return op(UrlV1(o), NomeV1(o), "<" + raiz + " xmlns=\"" + ns + "\">" + resto, 0);
      },
      [&](TOperacaoLinha o) { return resposta(NomeV1(o)); });
  return l;
}

}  // namespace

std::vector<TLinhaEsperada> LinhasISSIntel() {
  return {ISSIntel()};
}

}  // namespace esperados

ESPERADOS_LINHAS(LinhasISSIntel)
