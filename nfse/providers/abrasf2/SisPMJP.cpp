// SisPMJP: ABRASF 2.02 over the standard ABRASF SOAP 1.1 binding; only the batch is signed. The ISS
// amount goes only for an issuer outside the Simples Nacional under a micro-enterprise regime.
#include "nfse/kit/declaracao.h"
#include "nfse/kit/predefinicoes.h"

namespace nfse {
namespace {

TPerfilABRASFv2 PerfilSisPMJP202() {
  TPerfilABRASFv2 p = PerfilPublicado("2.02");
  p.Assinar = kAssinarLote;
  p.Escrita = [](TOcorrenciasABRASFv2&, TAjusteEscrita& a, const TFiscalNFSeConfigParams&) {
    a.FormatoItemListaServico = filsSemFormatacaoSemZeroEsquerda;
    a.FormatoAliq = fiscal::tcDe2;
  };
  p.EscritaPorNota = [](TOcorrenciasABRASFv2& o, const TNFSe& n) {
    const bool microempresa = n.RegimeEspecialTributacao == retMicroempresaMunicipal ||
                              n.RegimeEspecialTributacao == retMicroempresarioEmpresaPP;
    o.NrOcorrValorIss = n.OptanteSimplesNacional == snNao && microempresa ? 1 : -1;
  };
  p.Ligacao = LigacaoABRASF({"BD", {}});
  return p;
}

}  // namespace
}  // namespace nfse

NFSE_ADAPTADOR(SisPMJP202, TFiscalNFSeProviderABRASFv2, PerfilSisPMJP202)
