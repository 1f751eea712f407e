// RLZ 2.03: ABRASF 2.03 over the standard ABRASF SOAP 1.1 binding, without client certificate and
// with nothing signed. (The platform's older own layout is in proprio/RLZ.cpp.)
#include "nfse/kit/declaracao.h"

namespace nfse {
namespace {

TPerfilABRASFv2 PerfilRLZ203() {
  TPerfilABRASFv2 p;
  p.UseCertificateHTTP = false;
  p.VersaoDados = "2.03";
  p.VersaoAtrib = "2.03";
  p.Cabecalho = TFormaCabecalho::Recalculado;
  // No schema of its own: the published ABRASF 2.03 one (placed by the build).
  p.Xsd = "nfse_v2-03.xsd";
  p.Escrita = [](TOcorrenciasABRASFv2&, TAjusteEscrita& a, const TFiscalNFSeConfigParams&) {
    a.FormatoAliq = fiscal::tcDe2;
  };
  p.Ligacao = LigacaoABRASF();
  p.Ligacao.Limpeza = kLimpezaPadrao;
  return p;
}

}  // namespace
}  // namespace nfse

NFSE_ADAPTADOR(RLZ203, TFiscalNFSeProviderABRASFv2, PerfilRLZ203)
