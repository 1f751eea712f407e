// Lexsom: ABRASF 1.00 over SOAP 1.1. Each operation element declares the placeholder service namespace
// as its default and holds the message as it stands inside "xml"; the header text is not sent. The
// action is the namespace followed directly by the operation's name; the reply is the Body's content.
#include "nfse/kit/declaracao.h"
#include "nfse/kit/predefinicoes.h"

namespace nfse {
namespace {

TPerfilABRASFv1 PerfilLexsom() {
  TPerfilABRASFv1 p;
  p.UseCertificateHTTP = false;
  p.Identificador = "id";
  p.Assinar = kAssinarLoteECancelamento;
  // The item code as "1.01": formatted, without the leading zero.
  p.Escrita = [](TOcorrenciasABRASFv1&, TAjusteEscrita& a, const TFiscalNFSeConfigParams&) {
    a.FormatoItemListaServico = filsComFormatacaoSemZeroEsquerda;
  };

  TLigacao& L = p.Ligacao;
  L.Corpo = TFormaCorpo::SimplesNoElemento;
  L.PrefixoNameSpace = "";
  L.NameSpace = kNameSpaceTempuri;
  L.LocalNameSpace = TLocalNameSpace::NoElemento;
  L.SeparadorAcao = "";  // the namespace ends with "/"
  L.Limpeza = kLimpezaBase;
  L.Operacoes = {
      {tmRecepcionar, "RecebeLoteRPS/xml", "RecebeLoteRPS", {"RecebeLoteRPSResult", "EnviarLoteRpsResposta"}},
      {tmConsultarLote, "ConsultarLoteRPS/xml", "ConsultarLoteRPS", {"ConsultarLoteRPSResult", "ConsultarLoteRpsResposta"}},
      {tmConsultarSituacao, "ConsultarSituacaoLoteRPS/xml", "ConsultarSituacaoLoteRPS",
       {"ConsultarSituacaoLoteRPSResult", "ConsultarSituacaoLoteRpsResposta"}},
      {tmConsultarNFSePorRps, "ConsultarNFSEPorRPS/xml", "ConsultarNFSEPorRPS",
       {"ConsultarNFSEPorRPSResult", "ConsultarNfseRpsResposta"}},
      {tmConsultarNFSe, "ConsultaNFSE/xml", "ConsultaNFSE", {"ConsultaNFSEResult", "ConsultarNfseResposta"}},
      {tmCancelarNFSe, "CancelamentoNFSE/xml", "CancelamentoNFSE", {"CancelamentoNFSEResult", "CancelarNfseResposta"}},
  };
  return p;
}

}  // namespace
}  // namespace nfse

NFSE_ADAPTADOR(Lexsom, TFiscalNFSeProviderABRASFv1, PerfilLexsom)
