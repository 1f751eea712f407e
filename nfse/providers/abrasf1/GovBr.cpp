// GovBr: ABRASF 1.00 over SOAP 1.1. The service namespace is declared on the envelope with the prefix
// "tem"; each "tem:" operation element holds the message escaped in "tem:xmlEnvio"; the header text is
// not sent. The reply document stands in "outputXML" (the Body's content is all the clean-up). No
// client certificate on the HTTP connection; the RPS and the cancellation are signed.
#include "nfse/kit/declaracao.h"
#include "nfse/kit/predefinicoes.h"

namespace nfse {
namespace {

TPerfilABRASFv1 PerfilGovBr() {
  TPerfilABRASFv1 p;
  p.Identificador = "id";
  p.UseCertificateHTTP = false;
  p.Assinar = {&TConfigAssinar::Rps, &TConfigAssinar::CancelarNFSe};
  // The rate always written; the withheld ISS never right after ValorIss, but after ValorLiquidoNfse
  // when it has a value.
  p.Escrita = [](TOcorrenciasABRASFv1& o, TAjusteEscrita&, const TFiscalNFSeConfigParams&) {
    o.NrOcorrAliquota = 1;
    o.NrOcorrValorISSRetido_1 = -1;
    o.NrOcorrValorISSRetido_2 = 0;
  };

  TLigacao& L = p.Ligacao;
  L.Corpo = TFormaCorpo::DadosEscapados;
  L.TagDados = "tem:xmlEnvio";
  L.PrefixoNameSpace = "tem";
  L.NameSpace = kNameSpaceTempuri;
  L.LocalNameSpace = TLocalNameSpace::NoEnvelope;
  L.SeparadorAcao = "";  // the namespace ends with "/"
  L.Limpeza = kLimpezaBase;
  // The batch and the cancellation are the generation service's, the other operations the queries'.
  L.Operacoes = OperacoesDoModelo(OperacoesABRASFv1(), {"tem:{NOME}", "INFSEConsultas/{NOME}", {"outputXML", "{RAIZ}"}});
  for (TMetodo m : {tmRecepcionar, tmCancelarNFSe}) L.Operacao(m)->Acao = "INFSEGeracao/" + L.Operacao(m)->Elemento.substr(4);
  return p;
}

}  // namespace
}  // namespace nfse

NFSE_ADAPTADOR(GovBr, TFiscalNFSeProviderABRASFv1, PerfilGovBr)
