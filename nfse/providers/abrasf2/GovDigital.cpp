// GovDigital: ABRASF 2.00 over the standard ABRASF SOAP 1.1 binding, in two versions that send the
// same (2.01 keeps the 2.00 data version). The range query answers under
// "ConsultarNfsePorFaixaResposta"; replies lose their namespace prefixes. The rate is written divided
// by 100 unless the municipality's Params name "NaoDividir100".
#include "nfse/kit/declaracao.h"
#include "nfse/kit/predefinicoes.h"

namespace nfse {
namespace {

TPerfilABRASFv2 PerfilGovDigital200() {
  TPerfilABRASFv2 p;
  p.Assinar = kAssinarEmissoesESubstituicao;
  p.Xsd = "nfse_v2_01.xsd";  // no schema of its own: the published ABRASF one
  p.Escrita = [](TOcorrenciasABRASFv2&, TAjusteEscrita& a, const TFiscalNFSeConfigParams& params) {
    a.DivAliq100 = !params.TemParametro("NaoDividir100");
  };
  p.Ligacao = LigacaoABRASF();
  p.Ligacao.Operacao(tmConsultarNFSePorFaixa)->Respostas = {"outputXML", "ConsultarNfsePorFaixaResposta"};
  p.Ligacao.Limpeza = {"BDLX", {}};
  return p;
}

// The 2.01 classes repeat the 2.00 ones.
TPerfilABRASFv2 PerfilGovDigital201() { return PerfilGovDigital200(); }

}  // namespace
}  // namespace nfse

NFSE_ADAPTADOR(GovDigital200, TFiscalNFSeProviderABRASFv2, PerfilGovDigital200)
NFSE_ADAPTADOR(GovDigital201, TFiscalNFSeProviderABRASFv2, PerfilGovDigital201)
