// Giss: ABRASF 2.04 over SOAP 1.1 with the standard ABRASF operations and actions. Each message's root
// is in the platform's own namespace for that message, the header in its header namespace. The reply
// document comes under outputXML, with or without a "return" around it, as XML or escaped as text (the
// response walk reads either); the range query answers under its own root. The batch carries the
// provider group; the batch and the cancellation are signed, the single RPS not. The taker group is
// TomadorServico, the rate has two decimals, no country code is written.
#include "nfse/kit/declaracao.h"
#include "nfse/kit/predefinicoes.h"

namespace nfse {
namespace {

constexpr const char* kHostGiss = "http://www.giss.com.br/";

// The namespace of each message: the platform's schema of that message.
const std::pair<TDocElement TConfigMsgDados::*, const char*> kNameSpacesGiss[] = {
    {&TConfigMsgDados::LoteRps, "enviar-lote-rps-envio"},
    {&TConfigMsgDados::LoteRpsSincrono, "enviar-lote-rps-sincrono-envio"},
    {&TConfigMsgDados::GerarNFSe, "gerar-nfse-envio"},
    {&TConfigMsgDados::ConsultarLote, "consultar-lote-rps-envio"},
    {&TConfigMsgDados::ConsultarNFSeRps, "consultar-nfse-rps-envio"},
    {&TConfigMsgDados::ConsultarNFSePorFaixa, "consultar-nfse-faixa-envio"},
    {&TConfigMsgDados::ConsultarNFSeServicoPrestado, "consultar-nfse-servico-prestado-envio"},
    {&TConfigMsgDados::ConsultarNFSeServicoTomado, "consultar-nfse-servico-tomado-envio"},
    {&TConfigMsgDados::CancelarNFSe, "cancelar-nfse-envio"},
    {&TConfigMsgDados::SubstituirNFSe, "substituir-nfse-envio"},
};

std::string NameSpaceGiss(const std::string& esquema) { return kHostGiss + esquema + "-v2_04.xsd"; }

TPerfilABRASFv2 PerfilGiss204() {
  TPerfilABRASFv2 p = PerfilPublicado("2.04");
  p.Assinar = kAssinarLoteECancelamento;
  p.Escrita = [](TOcorrenciasABRASFv2& o, TAjusteEscrita& a, const TFiscalNFSeConfigParams&) {
    a.FormatoAliq = fiscal::tcDe2;
    o.NrOcorrCodigoPaisServico = -1;
    TomadorServico(o);
  };
  // The published schema checks each message as if in the ABRASF namespace.
  p.NameSpaceSchema = kNameSpaceABRASFv2;
  p.Padroes = [](TPerfilABRASFv2::TProvedor& provedor) {
    auto& m = provedor.ConfigMsgDados();
    for (const auto& [elemento, esquema] : kNameSpacesGiss) (m.*elemento).xmlns = NameSpaceGiss(esquema);
    m.DadosCabecalho = provedor.MontarCabecalho(NameSpaceGiss("cabecalho"));
  };
  p.Ligacao = LigacaoABRASF();
  p.Ligacao.Operacao(tmConsultarNFSePorFaixa)->Respostas.back() = "ConsultarNfsePorFaixaResposta";
  return p;
}

}  // namespace
}  // namespace nfse

NFSE_DECLARAR_ADAPTADOR(Giss204, TFiscalNFSeProviderABRASFv2, PerfilGiss204)

namespace nfse {

// The cancellation request a substitution embeds is built in the substitution's namespace, as every
// element of that message (built in the cancellation's, it would stand in another message's namespace).
class TProvedorGiss204 : public TFiscalNFSeProviderGiss204 {
 public:
  using TFiscalNFSeProviderGiss204::TFiscalNFSeProviderGiss204;

 protected:
  void MontarCancelamento(TNFSeCancelaNFSeResponse& R) override {
    if (&R == &CancelaNFSeResponse()) return TFiscalNFSeProviderGiss204::MontarCancelamento(R);
    auto& ns = FConfigMsgDados.CancelarNFSe.xmlns;
    struct TRestaurar {
      std::string& ns;
      std::string valor;
      ~TRestaurar() { ns = valor; }
    } restaurar{ns, ns};
    ns = FConfigMsgDados.SubstituirNFSe.xmlns;
    TFiscalNFSeProviderGiss204::MontarCancelamento(R);
  }
};

}  // namespace nfse

NFSE_REGISTRAR_PROVEDOR(Giss204, nfse::TProvedorGiss204)
