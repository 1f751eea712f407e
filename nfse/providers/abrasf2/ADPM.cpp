// ADPM: ABRASF 2.03 over the standard ABRASF SOAP 1.1 binding. Every HTTP request carries the issuer's
// authorisation key, unchanged, in an Authorization header. Each RPS is signed, the batch is not.
#include "nfse/kit/declaracao.h"

namespace nfse {
namespace {

TPerfilABRASFv2 PerfilADPM203() {
  TPerfilABRASFv2 p;
  // No schema of the platform's own: the published ABRASF 2.03 schema (placed by the build).
  p.Xsd = "nfse_v2-03.xsd";
  p.UseAuthorizationHeader = true;
  p.Assinar = {&TConfigAssinar::Rps, &TConfigAssinar::CancelarNFSe, &TConfigAssinar::RpsGerarNFSe};
  p.VersaoDados = "2.03";
  p.VersaoAtrib = "2.03";
  p.Cabecalho = TFormaCabecalho::Recalculado;
  p.Escrita = [](TOcorrenciasABRASFv2&, TAjusteEscrita& a, const TFiscalNFSeConfigParams&) {
    a.FormatoAliq = fiscal::tcDe2;
  };
  p.Ligacao = LigacaoABRASF();
  p.Ligacao.Limpeza = kLimpezaPadrao;
  return p;
}

}  // namespace
}  // namespace nfse

NFSE_ADAPTADOR(ADPM203, TFiscalNFSeProviderABRASFv2, PerfilADPM203)
