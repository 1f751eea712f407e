// ISSLegal: ABRASF 2.03 over the standard ABRASF SOAP 1.1 binding. The issuer's authorisation key is a
// required credential and goes, unchanged, into the Authorization header of every request.
#include "nfse/kit/declaracao.h"

namespace nfse {
namespace {

TPerfilABRASFv2 PerfilISSLegal203() {
  TPerfilABRASFv2 p;
  // No schema of the platform's own: the published ABRASF 2.03 schema (placed by the build).
  p.Xsd = "nfse_v2-03.xsd";
  p.UseAuthorizationHeader = true;  // always: the platform authenticates every request by the key
  p.Requer = {&TFiscalNFSeAutenticacao::RequerChaveAutorizacao};
  p.VersaoDados = "2.03";
  p.VersaoAtrib = "2.03";
  p.AtribVerLote = "versao";
  p.Cabecalho = TFormaCabecalho::Recalculado;
  p.Ligacao = LigacaoABRASF();
  p.Ligacao.Limpeza = {"BD", {}};
  return p;
}

}  // namespace
}  // namespace nfse

NFSE_ADAPTADOR(ISSLegal203, TFiscalNFSeProviderABRASFv2, PerfilISSLegal203)
