// Siam: the ABRASF version 2 messages in the platform's own document namespace, three services only
// (synchronous batch, batch query, cancellation), over SOAP 1.1 in the placeholder namespace of the
// platform's web-service framework: the escaped message in tem:param, the action that namespace
// followed by INfse/<element>, the reply under return / outputXML. No client certificate.
#include "nfse/kit/declaracao.h"

namespace nfse {
namespace {

TPerfilABRASFv2 PerfilSiam200() {
  TPerfilABRASFv2 p;
  p.UseCertificateHTTP = false;
  using S = TFiscalNFSeServicosDispobilizados;
  p.Servicos = {{&S::EnviarLoteAssincrono, false}, {&S::EnviarUnitario, false},
                {&S::ConsultarRps, false},         {&S::ConsultarFaixaNfse, false},
                {&S::ConsultarServicoPrestado, false}, {&S::ConsultarServicoTomado, false},
                {&S::SubstituirNfse, false}};
  // The platform's document namespace; a municipality's XMLNameSpace parameter names it where the
  // platform serves it from another host.
  p.NameSpaceDocumento = "http://www.siam.com.br/siam/nfse.xsd";
  p.NameSpaceDocumentoConfigurado = true;
  // The platform's own schema (the ABRASF one in its namespace) does not ship: the messages are not
  // validated before sending.
  p.Validar = false;

  TLigacao& L = p.Ligacao;
  L.Corpo = TFormaCorpo::DadosEscapados;
  L.TagDados = "tem:param";
  L.PrefixoNameSpace = "tem";
  L.NameSpace = kNameSpaceTempuri;
  L.SeparadorAcao = "";  // the namespace ends with "/"
  for (const auto& [metodo, elemento, raiz] : std::initializer_list<std::tuple<TMetodo, std::string, const char*>>{
           {tmRecepcionarSincrono, "EnviarLoteRpsSincronoEnvio", "EnviarLoteRpsSincronoResposta"},
           {tmConsultarLote, "ConsultarLoteRpsEnvio", "ConsultarLoteRpsResposta"},
           {tmCancelarNFSe, "CancelarNfseEnvio", "CancelarNfseResposta"}})
    L.Operacoes.push_back({metodo, "tem:" + elemento, "INfse/" + elemento, {"return", "outputXML", raiz}});
  return p;
}

}  // namespace
}  // namespace nfse

NFSE_ADAPTADOR(Siam200, TFiscalNFSeProviderABRASFv2, PerfilSiam200)
