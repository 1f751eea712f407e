// ADPM: ABRASF 2.03 over the standard ABRASF SOAP 1.1 binding. Every HTTP request carries the issuer's
// authorisation key, unchanged, in an Authorization header. Each RPS is signed, the batch is not.
#include "nfse/kit/declaracao.h"
#include "nfse/kit/predefinicoes.h"

namespace nfse {
namespace {

TPerfilABRASFv2 PerfilADPM203() {
  TPerfilABRASFv2 p = PerfilServicoPublicado("2.03");
  p.UseAuthorizationHeader = true;
  p.Assinar = {&TConfigAssinar::Rps, &TConfigAssinar::CancelarNFSe, &TConfigAssinar::RpsGerarNFSe};
  return p;
}

}  // namespace
}  // namespace nfse

NFSE_ADAPTADOR(ADPM203, TFiscalNFSeProviderABRASFv2, PerfilADPM203)
