// Sintese: ABRASF 2.04 over SOAP 1.1, the escaped pair inside "nfse:" operation elements named after
// the messages (EnviarLoteRpsEnvio and so on), the prefix declared on the envelope for the ABRASF
// service namespace; the SOAP action is the platform's own (the municipality's SoapAction) followed by
// the operation's path.
#include "nfse/kit/declaracao.h"
#include "nfse/kit/predefinicoes.h"

namespace nfse {
namespace {

TPerfilABRASFv2 PerfilSintese204() {
  TPerfilABRASFv2 p = PerfilPublicado("2.04");
  p.Assinar = kAssinarEmissoes;
  p.AtribVerLote = "versao";
  // That schema requires the range's end: a query of one number names it as both ends.
  p.ConsultaPorFaixaPreencherNumNfseFinal = true;
  p.Escrita = [](TOcorrenciasABRASFv2& o, TAjusteEscrita&, const TFiscalNFSeConfigParams&) {
    TomadorServico(o);
  };

  TLigacao& L = p.Ligacao;
  L.NameSpace = kNameSpaceServicoABRASF;
  L.BaseAcao = TBaseAcao::AcaoConfigurada;
  // operation, element, action path, reply root
  const struct {
    TMetodo metodo;
    const char *elemento, *acao, *raiz;
  } operacoes[] = {
      {tmRecepcionar, "EnviarLoteRpsEnvio", "RecepcionarLoteRps", "EnviarLoteRpsResposta"},
      {tmRecepcionarSincrono, "EnviarLoteRpsSincronoEnvio", "RecepcionarLoteRpsSincrono", "EnviarLoteRpsSincronoResposta"},
      {tmGerar, "GerarNfseEnvio", "GerarNfse", "GerarNfseResposta"},
      {tmConsultarLote, "ConsultarLoteRpsEnvio", "ConsultarLoteRps", "ConsultarLoteRpsResposta"},
      {tmConsultarNFSePorFaixa, "ConsultarNfseFaixaEnvio", "ConsultarNfseFaixa", "ConsultarNfseFaixaResposta"},
      {tmConsultarNFSePorRps, "ConsultarNfseRpsEnvio", "ConsultarNfseRps", "ConsultarNfseRpsResposta"},
      {tmConsultarNFSeServicoPrestado, "ConsultarNfseServicoPrestadoEnvio", "ConsultarNfseServicoPrestado",
       "ConsultarNfseServicoPrestadoResposta"},
      {tmConsultarNFSeServicoTomado, "ConsultarNfseServicoTomadoEnvio", "ConsultarNfseServicoTomado",
       "ConsultarNfseServicoTomadoResposta"},
      {tmCancelarNFSe, "CancelarNfseEnvio", "CancelarNfse", "CancelarNfseResposta"},
      {tmSubstituirNFSe, "SubstituirNfseEnvio", "SubstituirNfse", "SubstituirNfseResposta"},
  };
  for (const auto& o : operacoes)
    L.Operacoes.push_back({o.metodo, std::string("nfse:") + o.elemento, o.acao, {"outputXML", o.raiz}});
  L.Limpeza = kLimpezaPadrao;
  return p;
}

}  // namespace
}  // namespace nfse

NFSE_ADAPTADOR(Sintese204, TFiscalNFSeProviderABRASFv2, PerfilSintese204)
