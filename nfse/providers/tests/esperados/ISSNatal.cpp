// The expected rows of ISSNatal, from the platform's description.
#include "../esperados.h"
#include "nfse/kit/testkit.h"

namespace esperados {

namespace {

// ------------------------------------------------------------------------------ ISSNatal

TLinhaEsperada ISSNatal() {
  // The homologation service URI the municipality names (the test runs in homologation).
  const std::string wsn = "http://natal.homologacao.test:8443/wsnfse";
  const std::string ns = "http://www.abrasf.org.br/ABRASF/arquivos/nfse.xsd";
  const std::string cab = Escapado(CabecalhoAbrasf("1", ns));
  // "wsn:<Op>Request" with the header ("1") and the message escaped; wsn declared on the envelope; no
  // SOAP action.
  auto op = [&](const std::string& url, const std::string& elemento, const std::string& msg, size_t assinaturas) {
    return TOperacaoEsperada{url, "text/xml; charset=utf-8", true, "", "xmlns:wsn=\"" + wsn + "\"", "",
                             "<wsn:" + elemento + "><nfseCabecMsg>" + cab + "</nfseCabecMsg><nfseDadosMsg>{MSG:esc}"
                             "</nfseDadosMsg></wsn:" + elemento + ">",
                             msg, assinaturas};
  };
  // The reply document escaped in outputXML.
  auto resposta = [&](const std::string& elemento) {
    return adaptadortest::Soap11("<ns2:" + elemento + "Response xmlns:ns2=\"" + wsn +
                                 "\"><outputXML>{DOC:esc}</outputXML></ns2:" + elemento + "Response>");
  };
  TLinhaEsperada l;
  l.Plataforma = "ISSNatal";
  l.Versao = "1.00";
  l.Classe = "ISSNatal";
  l.Extras = "HomNameSpace=" + wsn + "\r\n";
  l.Schemas = {"", {}};  // the platform's own schema does not ship
  // The batch and its RPS signed; the cancellation signed.
  l.Emissao = op("/Recepcionar", "RecepcionarLoteRpsRequest",
                 "<EnviarLoteRpsEnvio xmlns=\"" + ns + "\"><LoteRps Id=\"Lote_42\"><NumeroLote>42</NumeroLote>", 2);
  l.Consulta = op("/ConsultarNFSeRps", "ConsultarNfsePorRpsRequest",
                  "<ConsultarNfseRpsEnvio xmlns=\"" + ns + "\"><IdentificacaoRps>", 0);
  l.Cancelamento = op("/CancelarNFSe", "CancelarNfseRequest",
                      "<CancelarNfseEnvio xmlns=\"" + ns +
                          "\"><Pedido><InfPedidoCancelamento Id=\"Canc_1122233300018112345678901\">",
                      1);
  // The calculation base always written; the rate as a fraction.
  l.Escrita = {{"Valores/BaseCalculo", "1250.50"}, {"Valores/Aliquota", "0.0500"}};
  RespostasLoteV1(l, ns, resposta, "RecepcionarLoteRps", "ConsultarNfsePorRps", "CancelarNfse");
  // The batch situation, the batch and the NFS-e query (by number or period), unsigned.
  OperacoesV1(
      l, ns, kOperacoesV1,
      [&](TOperacaoLinha o, const std::string& raiz, const std::string& resto) {
        return op(UrlV1(o), NomeV1(o) + "Request", "<" + raiz + " xmlns=\"" + ns + "\">" + resto, 0);
      },
      [&](TOperacaoLinha o) { return resposta(NomeV1(o)); });
  return l;
}

}  // namespace

std::vector<TLinhaEsperada> LinhasISSNatal() {
  return {ISSNatal()};
}

}  // namespace esperados

ESPERADOS_LINHAS(LinhasISSNatal)
