// SiapNet: ABRASF 2.00 over the standard ABRASF SOAP 1.1 binding; the asynchronous batch's reply
// comes under "RecepcionarLoteRpsResposta"; each RPS and the batch are signed; replies are
// compacted (line breaks and blanks beside tags removed).
#include "nfse/kit/declaracao.h"
#include "nfse/kit/predefinicoes.h"

namespace nfse {
namespace {

TPerfilABRASFv2 PerfilSiapNet200() {
  TPerfilABRASFv2 p;
  p.Assinar = kAssinarRpsELote;
  p.Xsd = "nfse_v2_01.xsd";  // no schema of its own: the published ABRASF one
  p.Ligacao = LigacaoABRASF();
  p.Ligacao.Operacao(tmRecepcionar)->Respostas = {"outputXML", "RecepcionarLoteRpsResposta"};
  p.Ligacao.Limpeza = {"BDXLW", {}};
  return p;
}

}  // namespace
}  // namespace nfse

NFSE_ADAPTADOR(SiapNet200, TFiscalNFSeProviderABRASFv2, PerfilSiapNet200)
