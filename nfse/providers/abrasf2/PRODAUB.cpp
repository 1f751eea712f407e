// PRODAUB: ABRASF 2.04 on the standard binding. The batch carries the provider group and only the
// batch is signed; the taker group is TomadorServico. Replies: standard clean-up and prefixes removed.
#include "nfse/kit/declaracao.h"
#include "nfse/kit/predefinicoes.h"

namespace nfse {
namespace {

TPerfilABRASFv2 PerfilPRODAUB204() {
  TPerfilABRASFv2 p = PerfilPublicado("2.04");
  p.AtribVerLote = "versao";
  p.Assinar = kAssinarLote;
  p.Escrita = [](TOcorrenciasABRASFv2& o, TAjusteEscrita&, const TFiscalNFSeConfigParams&) {
    o.TagTomador = "TomadorServico";
  };
  p.Ligacao = LigacaoABRASF({"BDX", {}});
  return p;
}

}  // namespace
}  // namespace nfse

NFSE_ADAPTADOR(PRODAUB204, TFiscalNFSeProviderABRASFv2, PerfilPRODAUB204)
