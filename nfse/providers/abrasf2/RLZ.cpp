// RLZ 2.03: ABRASF 2.03 over the standard ABRASF SOAP 1.1 binding, without client certificate and
// with nothing signed. (The platform's older own layout is in proprio/RLZ.cpp.)
#include "nfse/kit/declaracao.h"
#include "nfse/kit/predefinicoes.h"
#include "nfse/respostas.h"

namespace nfse {
namespace {

TPerfilABRASFv2 PerfilRLZ203() {
  TPerfilABRASFv2 p = PerfilServicoPublicado("2.03");
  p.UseCertificateHTTP = false;
  return p;
}

}  // namespace
}  // namespace nfse

NFSE_DECLARAR_ADAPTADOR(RLZ203, TFiscalNFSeProviderABRASFv2, PerfilRLZ203)

namespace nfse {

// The cancellation's confirmation time is when the note was cancelled: the caller records that time,
// not the moment it read the reply.
class TProvedorRLZ203 : public TFiscalNFSeProviderRLZ203 {
 public:
  using TFiscalNFSeProviderRLZ203::TFiscalNFSeProviderRLZ203;

 protected:
  void LerRetornoCancelamento(TNFSeCancelaNFSeResponse& R) override {
    TFiscalNFSeProviderRLZ203::LerRetornoCancelamento(R);
    // A confirmation read is this reply's; without one no time is kept from an earlier cancellation.
    R.DataCanc = R.Sucesso ? R.RetCancelamento->DataHora : 0;
  }
};

}  // namespace nfse

NFSE_REGISTRAR_PROVEDOR(RLZ203, nfse::TProvedorRLZ203)
