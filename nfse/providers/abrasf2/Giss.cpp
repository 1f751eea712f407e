// Giss: ABRASF 2.04 over SOAP 1.2 with the standard ABRASF operations, each reply one level deeper
// (return, then outputXML, then the reply root; the range query answers under its own root). The
// batch carries the provider group; the batch and the cancellation are signed, the single RPS not.
// The taker group is TomadorServico, the rate has two decimals, no country code is written.
#include "nfse/kit/declaracao.h"
#include "nfse/kit/predefinicoes.h"

namespace nfse {
namespace {

TPerfilABRASFv2 PerfilGiss204() {
  TPerfilABRASFv2 p = PerfilPublicado("2.04");
  p.Assinar = kAssinarLoteECancelamento;
  p.Escrita = [](TOcorrenciasABRASFv2& o, TAjusteEscrita& a, const TFiscalNFSeConfigParams&) {
    a.FormatoAliq = fiscal::tcDe2;
    o.NrOcorrCodigoPaisServico = -1;
    TomadorServico(o);
  };
  p.Ligacao = LigacaoABRASF();
  TLigacao& L = p.Ligacao;
  L.Transporte = TTransporte::Soap12;
  for (auto& op : L.Operacoes) op.Respostas.insert(op.Respostas.begin(), "return");
  L.Operacao(tmConsultarNFSePorFaixa)->Respostas.back() = "ConsultarNfsePorFaixaResposta";
  return p;
}

}  // namespace
}  // namespace nfse

NFSE_ADAPTADOR(Giss204, TFiscalNFSeProviderABRASFv2, PerfilGiss204)
