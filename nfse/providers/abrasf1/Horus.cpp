// Horus: ABRASF 1.00 messages in the ABRASF version 2 namespace (batch attribute "versao" 1.00) over
// SOAP 1.1. Each "ser:" operation element, named as the message's root, holds the message escaped in
// "xml"; the header text is not sent. The service namespace is the town's own host on the platform's
// domain: "http://" + alias + "." + domain + "/service?wsdl", declared on the envelope as "ser"; the
// action is it, "#" and the element's name. The alias is the municipality's Params "AliasCidade"
// ("teste" in homologation); the domain is the environment's configured service namespace
// (ProNameSpace / HomNameSpace of the parameter text). The reply stands escaped in "return".
#include "nfse/adaptador/declaracao.h"

namespace nfse {
namespace {

TPerfilABRASFv1 PerfilHorus() {
  TPerfilABRASFv1 p;
  p.NameSpaceDocumento = "http://www.abrasf.org.br/nfse.xsd";
  p.VersaoDados = "1.00";
  p.VersaoAtrib = "1.00";
  p.AtribVerLote = "versao";
  // ABRASF 1.00 messages in the version 2 namespace: no published schema describes them and the
  // platform's own is not shipped.
  p.Validar = false;

  TLigacao& L = p.Ligacao;
  L.Corpo = TFormaCorpo::DadosEscapados;
  L.TagDados = "xml";
  L.PrefixoNameSpace = "ser";
  L.NameSpace = "";  // made per call from the alias and the configured domain
  L.LocalNameSpace = TLocalNameSpace::NoEnvelope;
  L.SeparadorAcao = "#";
  // The Body's content, the reply escaped in "return" decoded once (an "&amp;" of the document stays
  // one level escaped, so a taker named "A & B" does not break the reply), blanks between the tags
  // and the declaration dropped.
  L.Limpeza = {"BGWX", {}};
  L.Operacoes = {
      {tmRecepcionar, "ser:EnviarLoteRpsEnvio", "EnviarLoteRpsEnvio", {"return", "EnviarLoteRpsResposta"}},
      {tmConsultarLote, "ser:ConsultarLoteRpsEnvio", "ConsultarLoteRpsEnvio", {"return", "ConsultarLoteRpsResposta"}},
      {tmConsultarSituacao, "ser:ConsultarSituacaoLoteRpsEnvio", "ConsultarSituacaoLoteRpsEnvio",
       {"return", "ConsultarSituacaoLoteRpsResposta"}},
      {tmConsultarNFSePorRps, "ser:ConsultarNfseRpsEnvio", "ConsultarNfseRpsEnvio", {"return", "ConsultarNfseRpsResposta"}},
      {tmConsultarNFSe, "ser:ConsultarNfseEnvio", "ConsultarNfseEnvio", {"return", "ConsultarNfseResposta"}},
      {tmCancelarNFSe, "ser:CancelarNfseEnvio", "CancelarNfseEnvio", {"return", "CancelarNfseResposta"}},
  };
  return p;
}

}  // namespace
}  // namespace nfse

NFSE_DECLARAR_ADAPTADOR(Horus, TFiscalNFSeProviderABRASFv1, PerfilHorus)

namespace nfse {

// The service namespace (and so the action) names the town's alias, which the municipality's Params
// give; it is made at each call, from the environment of that call.
class TProvedorHorus : public TFiscalNFSeProviderHorus {
 public:
  using TFiscalNFSeProviderHorus::TFiscalNFSeProviderHorus;

 protected:
  std::unique_ptr<TFiscalNFSeWebservice> InstanciarWebservice(TMetodo metodo) override {
    TContextoLigacao contexto = Contexto();
    const std::string alias =
        contexto.Homologacao ? std::string("teste") : FConfigGeral.Params.ValorParametro("AliasCidade");
    contexto.NameSpace = "http://" + alias + "." + contexto.NameSpace + "/service?wsdl";
    return CriarWebservice<TWebserviceDeclarado<TFiscalNFSeWebserviceSoap11>>(metodo, MimeType(), "POST",
                                                                               FPerfil.Ligacao, std::move(contexto));
  }
};

}  // namespace nfse

NFSE_REGISTRAR_PROVEDOR(Horus, nfse::TProvedorHorus)
