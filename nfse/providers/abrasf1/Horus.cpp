// Horus: ABRASF 1.00 messages in the ABRASF version 2 namespace (batch attribute "versao" 1.00) over
// SOAP 1.1. Each "ser:" operation element, named as the message's root, holds the message escaped in
// "xml"; the header text is not sent. The service namespace is the town's own host on the platform's
// domain: "http://" + alias + "." + domain + "/service?wsdl", declared on the envelope as "ser"; the
// action is it, "#" and the element's name. The alias is the municipality's Params "AliasCidade"
// ("teste" in homologation); the domain is the environment's configured service namespace
// (ProNameSpace / HomNameSpace of the parameter text). The reply stands escaped in "return".
#include "nfse/kit/declaracao.h"
#include "nfse/kit/predefinicoes.h"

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
  // The service namespace (and so the action) names the town's alias, which the municipality's Params
  // give ("teste" in homologation), within the environment's configured domain.
  p.AjustarContexto = [](TContextoLigacao& c, const std::string&, const TFiscalNFSeConfigParams& params) {
    const std::string alias = c.Homologacao ? std::string("teste") : params.ValorParametro("AliasCidade");
    c.NameSpace = "http://" + alias + "." + c.NameSpace + "/service?wsdl";
  };
  L.LocalNameSpace = TLocalNameSpace::NoEnvelope;
  L.SeparadorAcao = "#";
  // The Body's content, the reply escaped in "return" decoded once (an "&amp;" of the document stays
  // one level escaped, so a taker named "A & B" does not break the reply), blanks between the tags
  // and the declaration dropped.
  L.Limpeza = {"BGWX", {}};
  L.Operacoes = OperacoesDoModelo(OperacoesABRASFv1(), {"ser:{ENVIO}", "{ENVIO}", {"return", "{RAIZ}"}});
  return p;
}

}  // namespace
}  // namespace nfse

NFSE_ADAPTADOR(Horus, TFiscalNFSeProviderABRASFv1, PerfilHorus)
