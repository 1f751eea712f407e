// GestaoISS: ABRASF 2.02 over the standard ABRASF SOAP 1.1 binding. Every RPS, the batch, the
// substitution and the cancellation are signed; the service item goes as bare digits; the rate is
// always written for a provider in the Simples Nacional. Replies lose blanks and line breaks as well.
#include "nfse/kit/declaracao.h"
#include "nfse/kit/predefinicoes.h"

namespace nfse {
namespace {

TPerfilABRASFv2 PerfilGestaoISS202() {
  TPerfilABRASFv2 p = PerfilPublicado("2.02");
  p.Assinar = kAssinarEmissoesSubstituicaoCompleta;
  p.Escrita = [](TOcorrenciasABRASFv2&, TAjusteEscrita& a, const TFiscalNFSeConfigParams&) {
    a.FormatoItemListaServico = filsSemFormatacao;
  };
  p.EscritaPorNota = &AliquotaDoSimples;
  p.Ligacao = LigacaoABRASF({"BDXWL", {}});
  return p;
}

}  // namespace
}  // namespace nfse

NFSE_ADAPTADOR(GestaoISS202, TFiscalNFSeProviderABRASFv2, PerfilGestaoISS202)
