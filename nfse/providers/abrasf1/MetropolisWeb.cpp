// MetropolisWeb: ABRASF 1.00 over SOAP 1.1 with an empty SOAP action. The endpoint namespace is declared
// on the envelope with the prefix "end"; each operation "end:<Op>" holds "<Op>Request" with the header
// text and the message escaped in nfseCabecMsg / nfseDadosMsg.
#include "nfse/kit/declaracao.h"
#include "nfse/kit/predefinicoes.h"

namespace nfse {
namespace {

// The namespace of the platform's published endpoint.
constexpr const char* kNameSpaceMetropolisWeb = "http://endpoint.nfse.ws.webservicenfse.edza.com.br/";

TPerfilABRASFv1 PerfilMetropolisWeb() {
  TPerfilABRASFv1 p;
  p.UseCertificateHTTP = false;
  p.Identificador = "id";
  p.Assinar = kAssinarRpsLoteCancelamento;
  // The rate always written, as a fraction (5 % as 0.05).
  p.Escrita = [](TOcorrenciasABRASFv1& o, TAjusteEscrita& a, const TFiscalNFSeConfigParams&) {
    o.NrOcorrAliquota = 1;
    a.DivAliq100 = true;
  };

  TLigacao& L = p.Ligacao;
  L.Corpo = TFormaCorpo::ParEscapado;
  L.PrefixoNameSpace = "end";
  L.NameSpace = kNameSpaceMetropolisWeb;
  L.LocalNameSpace = TLocalNameSpace::NoEnvelope;
  L.BaseAcao = TBaseAcao::Nenhuma;  // empty SOAP action
  // The Body's content, the escaped reply in outputXML decoded once (an "&amp;" of the document stays
  // one level escaped, so a taker named "A & B" does not break the reply), the declaration dropped.
  L.Limpeza = {"BGX", {}};
  L.Operacoes =
      OperacoesDoModelo(OperacoesABRASFv1(), {"end:{NOME}/{NOME}Request", "", {"{NOME}Response", "outputXML", "{RAIZ}"}});
  return p;
}

}  // namespace
}  // namespace nfse

NFSE_ADAPTADOR(MetropolisWeb, TFiscalNFSeProviderABRASFv1, PerfilMetropolisWeb)
