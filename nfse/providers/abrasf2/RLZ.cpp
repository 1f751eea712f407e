// RLZ 2.03: ABRASF 2.03 over the standard ABRASF SOAP 1.1 binding, without client certificate and
// with nothing signed. (The platform's older own layout is in proprio/RLZ.cpp.)
#include "nfse/kit/declaracao.h"
#include "nfse/kit/predefinicoes.h"

namespace nfse {
namespace {

TPerfilABRASFv2 PerfilRLZ203() {
  TPerfilABRASFv2 p = PerfilServicoPublicado("2.03");
  p.UseCertificateHTTP = false;
  return p;
}

}  // namespace
}  // namespace nfse

NFSE_ADAPTADOR(RLZ203, TFiscalNFSeProviderABRASFv2, PerfilRLZ203)
