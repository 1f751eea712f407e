// The expected rows of Horus, from the platform's description.
#include "../esperados.h"
#include "nfse/kit/testkit.h"

namespace esperados {

namespace {

// ------------------------------------------------------------------------------ Horus

TLinhaEsperada Horus() {
  // In homologation the alias is "teste", whatever the municipality's Params say; the domain is the
  // configured service namespace (the test's own value).
  const std::string ser = "http://teste.horus.exemplo.test/service?wsdl";
  const std::string ns = "http://www.abrasf.org.br/nfse.xsd";
  // "ser:<root of the message>" holding the message escaped in "xml"; ser declared on the envelope;
  // the action is the namespace, "#" and the element's name.
  auto op = [&](const std::string& url, const std::string& elemento, const std::string& msg) {
    return TOperacaoEsperada{url, "text/xml; charset=utf-8", true, ser + "#" + elemento, "xmlns:ser=\"" + ser + "\"", "",
                             "<ser:" + elemento + "><xml>{MSG:esc}</xml></ser:" + elemento + ">", msg, 0};
  };
  // The reply document escaped in "return".
  auto resposta = [&](const std::string& elemento) {
    return adaptadortest::Soap11("<ns1:" + elemento + "Response xmlns:ns1=\"" + ser + "\"><return>{DOC:esc}</return></ns1:" +
                                 elemento + "Response>");
  };
  TLinhaEsperada l;
  l.Plataforma = "Horus";
  l.Versao = "1.00";
  l.Classe = "Horus";
  l.Params = "AliasCidade:natal";
  l.Extras = "HomNameSpace=horus.exemplo.test\r\n";
  l.Schemas = {"", {}};  // ABRASF 1.00 messages in the version 2 namespace: no schema describes them
  // The ABRASF version 1 messages in the version 2 namespace, the batch with its "versao"; nothing signed.
  l.Emissao = op("/Recepcionar", "EnviarLoteRpsEnvio",
                 "<EnviarLoteRpsEnvio xmlns=\"" + ns + "\"><LoteRps Id=\"Lote_42\" versao=\"1.00\"><NumeroLote>42</NumeroLote>");
  l.Consulta = op("/ConsultarNFSeRps", "ConsultarNfseRpsEnvio", "<ConsultarNfseRpsEnvio xmlns=\"" + ns + "\"><IdentificacaoRps>");
  l.Cancelamento = op("/CancelarNFSe", "CancelarNfseEnvio",
                      "<CancelarNfseEnvio xmlns=\"" + ns +
                          "\"><Pedido><InfPedidoCancelamento Id=\"Canc_1122233300018112345678901\">");
  RespostasLoteV1(l, ns, resposta, "EnviarLoteRpsEnvio", "ConsultarNfseRpsEnvio", "CancelarNfseEnvio");
  // The batch situation, the batch and the NFS-e query (by number or period), unsigned, each operation
  // named by its message's root.
  OperacoesV1(
      l, ns, kOperacoesV1,
      [&](TOperacaoLinha o, const std::string& raiz, const std::string& resto) {
        return op(UrlV1(o), raiz, "<" + raiz + " xmlns=\"" + ns + "\">" + resto);
      },
      [&](TOperacaoLinha o) { return resposta(RaizV1(o)); });
  return l;
}

}  // namespace

std::vector<TLinhaEsperada> LinhasHorus() {
  return {Horus()};
}

}  // namespace esperados

ESPERADOS_LINHAS(LinhasHorus)
