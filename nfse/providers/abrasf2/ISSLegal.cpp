// ISSLegal: ABRASF 2.03 over the standard ABRASF SOAP 1.1 binding. The issuer's authorisation key is a
// required credential and goes, unchanged, into the Authorization header of every request.
#include "nfse/kit/declaracao.h"
#include "nfse/kit/predefinicoes.h"

namespace nfse {
namespace {

TPerfilABRASFv2 PerfilISSLegal203() {
  TPerfilABRASFv2 p = PerfilPublicado("2.03");
  p.UseAuthorizationHeader = true;  // always: the platform authenticates every request by the key
  p.Requer = {&TFiscalNFSeAutenticacao::RequerChaveAutorizacao};
  p.AtribVerLote = "versao";
  p.Ligacao = LigacaoABRASF({"BD", {}});
  return p;
}

}  // namespace
}  // namespace nfse

NFSE_ADAPTADOR(ISSLegal203, TFiscalNFSeProviderABRASFv2, PerfilISSLegal203)
