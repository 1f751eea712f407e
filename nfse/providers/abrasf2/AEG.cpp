// AEG: ABRASF 2.02 over SOAP 1.1 in the remote-procedure style: "urn:" operation elements declaring
// the platform's URN, the escaped message alone in nfseDadosMsg, the action that URN, "#" and the
// operation's name; replies under return / DocumentElement. No client certificate on the connection
// and nothing signed: every message ends, inside its root, with a method block carrying the issuer's
// access and authorisation keys (inserted after validation). Reply messages are Resultado elements.
#include "nfse/kit/declaracao.h"
#include "nfse/kit/predefinicoes.h"

namespace nfse {
namespace {

constexpr const char* kUrnAEG = "urn:uWSPortalInteg-IWSPortalInteg";

TPerfilABRASFv2 PerfilAEG202() {
  TPerfilABRASFv2 p = PerfilPublicado("2.02", TFormaCabecalho::Herdado);
  p.UseCertificateHTTP = false;
  p.Requer = {&TFiscalNFSeAutenticacao::RequerChaveAcesso, &TFiscalNFSeAutenticacao::RequerChaveAutorizacao};
  p.GerarNSLoteRps = true;
  p.Padroes = [](TPerfilABRASFv2::TProvedor& provedor) {
    provedor.ConfigGeral().Autenticacao.RequerCertificado = false;
  };

  // The method block closes the root of every ABRASF request (the range query's too, its content kept):
  // the keys (escaped as they go in), the version and the method's root name. The message is validated
  // before the method block goes in.
  for (TMetodo metodo : {tmRecepcionar, tmRecepcionarSincrono, tmGerar, tmConsultarLote, tmConsultarNFSePorRps,
                         tmConsultarNFSePorFaixa, tmConsultarNFSeServicoPrestado, tmConsultarNFSeServicoTomado,
                         tmCancelarNFSe, tmSubstituirNFSe}) {
    const std::string raiz = RaizEnvioABRASFv2(metodo);
    p.Edicoes.push_back({{metodo}, TTipoEdicao::InserirAntes, "</" + raiz + ">",
                         "<MetodoInfo><Seguranca><ChaveAcesso>{CHAVEACESSO}</ChaveAcesso><ChaveAutorizacao>"
                         "{CHAVEAUTORIZ}</ChaveAutorizacao></Seguranca><Versao><VersaoNumero>2.02"
                         "</VersaoNumero><VersaoMetodo>" +
                             raiz + "</VersaoMetodo></Versao></MetodoInfo>"});
  }

  TLigacao& L = p.Ligacao;
  L.Corpo = TFormaCorpo::DadosEscapados;
  L.PrefixoNameSpace = "urn";
  L.NameSpace = kUrnAEG;
  L.LocalNameSpace = TLocalNameSpace::NoElemento;
  L.SeparadorAcao = "#";
  const struct {
    TMetodo metodo;
    const char* nome;
  } ops[] = {
      {tmRecepcionar, "RecepcionarLoteRps"},
      {tmRecepcionarSincrono, "RecepcionarLoteRpsSincrono"},
      {tmGerar, "GerarNfse"},
      {tmConsultarLote, "ConsultarLoteRps"},
      {tmConsultarNFSePorRps, "ConsultarNfsePorRps"},
      {tmConsultarNFSePorFaixa, "ConsultarNfsePorFaixa"},
      {tmConsultarNFSeServicoPrestado, "ConsultarNfseServicoPrestado"},
      {tmConsultarNFSeServicoTomado, "ConsultarNfseServicoTomado"},
      {tmCancelarNFSe, "CancelarNfse"},
      {tmSubstituirNFSe, "SubstituirNfse"},
  };
  for (const auto& o : ops)
    L.Operacoes.push_back({o.metodo, std::string("urn:") + o.nome, o.nome, {"return", "DocumentElement"}});
  return p;
}

}  // namespace
}  // namespace nfse

NFSE_DECLARAR_ADAPTADOR(AEG202, TFiscalNFSeProviderABRASFv2, PerfilAEG202)

namespace nfse {

// The platform's replies carry their messages as Resultado elements (ResultadoCodigo,
// ResultadoErro), every one an error; the layout's list of errors naming an RPS is read beside them.
class TProvedorAEG202 : public TFiscalNFSeProviderAEG202 {
 public:
  using TFiscalNFSeProviderAEG202::TFiscalNFSeProviderAEG202;

 protected:
  void LerListaMensagens(const fiscal::TFiscalXmlNode& no, TNFSeWebserviceResponse& R, const std::string&,
                         const std::string&) override {
    for (const auto& resultado : no.FindAllAnyNs("Resultado"))
      AdicionarEvento(R, true, TNFSeRClass::Texto(resultado, "ResultadoCodigo"),
                      TNFSeRClass::Texto(resultado, "ResultadoErro"), "");
    LerMensagensDoLote(no, R);
  }
};

}  // namespace nfse

NFSE_REGISTRAR_PROVEDOR(AEG202, nfse::TProvedorAEG202)
