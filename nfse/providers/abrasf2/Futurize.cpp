// Futurize: ABRASF 2.02 over the standard ABRASF SOAP 1.1 binding. The synchronous batch is the
// asynchronous batch document (root EnviarLoteRpsEnvio, reply EnviarLoteRpsResposta) sent to the
// synchronous operation; the connection presents no client certificate, though the RPS and the
// cancellation are signed; replies lose their CDATA delimiters and line breaks.
#include "nfse/kit/declaracao.h"
#include "nfse/kit/predefinicoes.h"

namespace nfse {
namespace {

TPerfilABRASFv2 PerfilFuturize202() {
  TPerfilABRASFv2 p = PerfilPublicado("2.02");
  p.UseCertificateHTTP = false;
  p.Assinar = {&TConfigAssinar::Rps, &TConfigAssinar::CancelarNFSe, &TConfigAssinar::RpsGerarNFSe};
  p.Padroes = [](TPerfilABRASFv2::TProvedor& provedor) {
    provedor.ConfigMsgDados().LoteRpsSincrono.DocElemento = "EnviarLoteRpsEnvio";
  };
  p.Ligacao = LigacaoABRASF();
  p.Ligacao.Operacao(tmRecepcionarSincrono)->Respostas = {"outputXML", "EnviarLoteRpsResposta"};
  p.Ligacao.Limpeza = {"BCL", {}};
  return p;
}

}  // namespace
}  // namespace nfse

NFSE_ADAPTADOR(Futurize202, TFiscalNFSeProviderABRASFv2, PerfilFuturize202)
