// ISSCamacari: ABRASF 2.01 over the standard ABRASF SOAP 1.1 binding. The service item goes as the
// invoice holds it; every RPS, the batch and the cancellation are signed (the substitution as a whole
// is not). Replies are entity-decoded and freed of CDATA; their declaration stays.
#include "nfse/kit/declaracao.h"
#include "nfse/kit/predefinicoes.h"

namespace nfse {
namespace {

TPerfilABRASFv2 PerfilISSCamacari201() {
  TPerfilABRASFv2 p = PerfilPublicado("2.01");
  p.Assinar = kAssinarEmissoesESubstituicao;
  p.AtribVerLote = "versao";
  p.Escrita = [](TOcorrenciasABRASFv2&, TAjusteEscrita& a, const TFiscalNFSeConfigParams&) {
    a.FormatoItemListaServico = filsNaoSeAplica;
  };
  p.Ligacao = LigacaoABRASF({"BDC", {}});
  return p;
}

}  // namespace
}  // namespace nfse

NFSE_ADAPTADOR(ISSCamacari201, TFiscalNFSeProviderABRASFv2, PerfilISSCamacari201)
