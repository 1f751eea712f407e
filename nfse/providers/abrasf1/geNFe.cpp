// geNFe: ABRASF 1.00 over SOAP 1.1. Each request element declares its own prefix "ns1" for "urn:NFSE"
// and holds the message escaped in "inputXML"; the header text is not sent. The action is "urn:NFSE#"
// and the operation's name; the reply document stands in "outputXML" (the Body's content is all the
// clean-up). No client certificate on the HTTP connection; the batch, the queries and the
// cancellation are signed.
#include "nfse/kit/declaracao.h"
#include "nfse/kit/predefinicoes.h"

namespace nfse {
namespace {

TPerfilABRASFv1 PerfilgeNFe() {
  TPerfilABRASFv1 p;
  p.Identificador = "id";
  p.UseCertificateHTTP = false;
  p.Assinar = {&TConfigAssinar::LoteRps, &TConfigAssinar::ConsultarSituacao, &TConfigAssinar::ConsultarLote,
               &TConfigAssinar::ConsultarNFSeRps, &TConfigAssinar::CancelarNFSe};
  // The platform takes its queries signed, which the published ABRASF 1.00 schema (the one validated
  // against, the platform's own is not shipped) refuses: the signed queries go without the schema
  // check; the batch and the cancellation are still validated.
  p.SemValidacao = {tmConsultarSituacao, tmConsultarLote, tmConsultarNFSePorRps};

  TLigacao& L = p.Ligacao;
  L.Corpo = TFormaCorpo::DadosEscapados;
  L.TagDados = "inputXML";
  L.PrefixoNameSpace = "ns1";
  L.NameSpace = "urn:NFSE";
  L.LocalNameSpace = TLocalNameSpace::NoElemento;
  L.SeparadorAcao = "#";
  L.Limpeza = kLimpezaBase;
  L.Operacoes = OperacoesDoModelo(
      LinhasAjustadas(OperacoesABRASFv1(), {{tmRecepcionar, "RecepcionarLoteRPS", "EnviarLoteRpsResposta"},
                                            {tmConsultarNFSePorRps, "ConsultarNfseRps", "ConsultarNfseRpsResposta"}}),
      {"ns1:{NOME}Request", "{NOME}", {"outputXML", "{RAIZ}"}});
  return p;
}

}  // namespace
}  // namespace nfse

NFSE_ADAPTADOR(geNFe, TFiscalNFSeProviderABRASFv1, PerfilgeNFe)
