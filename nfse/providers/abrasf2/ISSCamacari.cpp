// ISSCamacari: ABRASF 2.01 over the standard ABRASF SOAP 1.1 binding. The service item goes as the
// invoice holds it; every RPS, the batch and the cancellation are signed (the substitution as a whole
// is not). Replies are entity-decoded and freed of CDATA; their declaration stays.
#include "nfse/kit/declaracao.h"

namespace nfse {
namespace {

TPerfilABRASFv2 PerfilISSCamacari201() {
  TPerfilABRASFv2 p;
  // No schema of the platform's own: the published ABRASF 2.01 schema (placed by the build).
  p.Xsd = "nfse_v2_01.xsd";
  p.Assinar = {&TConfigAssinar::Rps, &TConfigAssinar::LoteRps, &TConfigAssinar::CancelarNFSe,
               &TConfigAssinar::RpsGerarNFSe, &TConfigAssinar::RpsSubstituirNFSe};
  p.VersaoDados = "2.01";
  p.VersaoAtrib = "2.01";
  p.AtribVerLote = "versao";
  p.Cabecalho = TFormaCabecalho::Recalculado;
  p.Escrita = [](TOcorrenciasABRASFv2&, TAjusteEscrita& a, const TFiscalNFSeConfigParams&) {
    a.FormatoItemListaServico = filsNaoSeAplica;
  };
  p.Ligacao = LigacaoABRASF();
  p.Ligacao.Limpeza = {"BDC", {}};
  return p;
}

}  // namespace
}  // namespace nfse

NFSE_ADAPTADOR(ISSCamacari201, TFiscalNFSeProviderABRASFv2, PerfilISSCamacari201)
