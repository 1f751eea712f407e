// ISSe: ABRASF 2.01 over SOAP 1.1. The municipality's configured SOAP action text serves as the
// service namespace (declared as "ws" on the envelope) and as the action's beginning (followed by "#"
// and the operation's name); the escaped message goes alone in an "xml" element. The RPS always
// carries the federal withholdings, the ISS value and the rate; the service item as bare digits.
#include "nfse/kit/declaracao.h"
#include "nfse/kit/predefinicoes.h"

namespace nfse {
namespace {

// The platform names its service namespace by the configured action text itself, not by the
// configured namespace: the envelope declares "ws" with that text.
class TWebserviceISSe201 : public TWebserviceDeclarado<TFiscalNFSeWebserviceSoap11> {
 public:
  using TWebserviceDeclarado::TWebserviceDeclarado;

 protected:
  TListaTextos NameSpacesEnvelope(const TOperacaoWs&) override {
    if (FContexto.AcaoConfigurada.empty()) return {};
    return {"xmlns:ws=\"" + fiscal::XmlEscape(FContexto.AcaoConfigurada) + "\""};
  }
};

TPerfilABRASFv2 PerfilISSe201() {
  TPerfilABRASFv2 p = PerfilPublicado("2.01", TFormaCabecalho::Herdado);
  p.QuebradeLinha = "\\s\\n";
  p.ConsultaPorFaixaPreencherNumNfseFinal = true;
  p.Assinar = {&TConfigAssinar::LoteRps, &TConfigAssinar::CancelarNFSe, &TConfigAssinar::RpsGerarNFSe};
  p.Escrita = [](TOcorrenciasABRASFv2& o, TAjusteEscrita& a, const TFiscalNFSeConfigParams&) {
    RetencoesSempre(o);
    o.NrOcorrAliquota = 1;
    a.FormatoItemListaServico = filsSemFormatacao;
  };
  p.Cliente = &TPerfilABRASFv2::CriarCliente<TWebserviceISSe201>;

  TLigacao& L = p.Ligacao;
  L.Corpo = TFormaCorpo::DadosEscapados;
  L.TagDados = "xml";
  L.PrefixoNameSpace = "ws";
  L.BaseAcao = TBaseAcao::AcaoConfigurada;
  L.SeparadorAcao = "#";
  L.Limpeza = {"BDXWL", {}};
  // Operation elements named as their actions; the asynchronous batch is answered under the
  // synchronous batch's root.
  L.Operacoes = OperacoesDoModelo(
      LinhasAjustadas(OperacoesABRASF("ConsultarNfseFaixa"),
                      {{tmRecepcionar, "EnviarLoteRps", "EnviarLoteRpsSincronoResposta"},
                       {tmRecepcionarSincrono, "EnviarLoteRpsSincrono", "EnviarLoteRpsSincronoResposta"},
                       {tmConsultarNFSePorRps, "ConsultarNfseRps", "ConsultarNfseRpsResposta"}}),
      {"ws:{NOME}", "{NOME}", {"return", "{RAIZ}"}});
  return p;
}

}  // namespace
}  // namespace nfse

NFSE_ADAPTADOR(ISSe201, TFiscalNFSeProviderABRASFv2, PerfilISSe201)
