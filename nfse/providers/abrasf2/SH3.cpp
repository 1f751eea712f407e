// SH3: ABRASF 2.00 over the standard ABRASF SOAP 1.1 binding. Each municipality names the outer
// element of its replies (Params key "ResponseTag"); line breaks in free texts travel as "&lt;br&gt".
#include "nfse/kit/declaracao.h"
#include "nfse/kit/predefinicoes.h"

namespace nfse {
namespace {

TPerfilABRASFv2 PerfilSH3200() {
  TPerfilABRASFv2 p;
  p.QuebradeLinha = "&lt;br&gt";
  p.Assinar = kAssinarLote;
  // No schema of the platform's own, none of ABRASF for 2.00: the 2.01 schema (placed by the build).
  p.Xsd = "nfse_v2_01.xsd";
  p.Escrita = [](TOcorrenciasABRASFv2& o, TAjusteEscrita&, const TFiscalNFSeConfigParams&) {
    o.NrOcorrValorIss = 1;
    o.NrOcorrAliquota = 1;
  };
  p.Ligacao = LigacaoABRASF();
  p.Ligacao.ChaveTagResposta = "ResponseTag";
  // The platform repeats the XML declaration inside the body: every copy goes.
  p.Ligacao.Limpeza = {"BWCxL", {}};
  return p;
}

}  // namespace
}  // namespace nfse

NFSE_ADAPTADOR(SH3200, TFiscalNFSeProviderABRASFv2, PerfilSH3200)
