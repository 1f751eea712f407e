// SpeedGov: ABRASF 1.00 in the platform's own schema namespaces (one per message, all on its schema
// host): the messages carry the prefix "p", the RPS types "p1" (every element of the RPS so named),
// and the header is the platform's fixed "p:cabecalho". Over SOAP 1.1 with an empty SOAP action, each
// "nfse:" operation element holds the header and the message escaped in "header" / "parameters"; the
// ABRASF version 1 namespace is declared on the envelope as "nfse". The reply stands escaped in
// "return".
#include "nfse/kit/declaracao.h"
#include "nfse/kit/predefinicoes.h"

namespace nfse {
namespace {

constexpr const char* kHostSpeedGov = "http://ws.speedgov.com.br";

TPerfilABRASFv1 PerfilSpeedGov() {
  TPerfilABRASFv1 p;
  p.UseCertificateHTTP = false;
  // Every operation the platform has no schema for is not offered (X001 from the validation).
  p.Xsd = "***";
  p.XsdOperacoes = {{&TConfigSchemas::Recepcionar, "enviar_lote_rps_envio_v1.xsd"},
                    {&TConfigSchemas::ConsultarSituacao, "consultar_situacao_lote_rps_envio_v1.xsd"},
                    {&TConfigSchemas::ConsultarLote, "consultar_lote_rps_envio_v1.xsd"},
                    {&TConfigSchemas::ConsultarNFSeRps, "consultar_nfse_rps_envio_v1.xsd"},
                    {&TConfigSchemas::ConsultarNFSe, "consultar_nfse_envio_v1.xsd"},
                    {&TConfigSchemas::CancelarNFSe, "cancelar_nfse_envio_v1.xsd"}};
  p.Escrita = [](TOcorrenciasABRASFv1&, TAjusteEscrita& a, const TFiscalNFSeConfigParams&) { a.PrefixoPadrao = "p1"; };
  p.Padroes = [](TPerfilABRASFv1::TProvedor& provedor) {
    auto& m = provedor.ConfigMsgDados();
    const std::string host = kHostSpeedGov;
    m.Prefixo = "p";
    m.PrefixoTS = "p1";
    m.XmlRps.xmlns = host + "/tipos_v1.xsd";
    m.LoteRps.xmlns = host + "/enviar_lote_rps_envio_v1.xsd";
    m.ConsultarSituacao.xmlns = host + "/consultar_situacao_lote_rps_envio_v1.xsd";
    m.ConsultarLote.xmlns = host + "/consultar_lote_rps_envio_v1.xsd";
    m.ConsultarNFSeRps.xmlns = host + "/consultar_nfse_rps_envio_v1.xsd";
    m.ConsultarNFSe.xmlns = host + "/consultar_nfse_envio_v1.xsd";
    m.CancelarNFSe.xmlns = host + "/cancelar_nfse_envio_v1.xsd";
    m.DadosCabecalho = "<p:cabecalho versao=\"1\" xmlns:p=\"" + host +
                       "/cabecalho_v1.xsd\"><versaoDados>1</versaoDados></p:cabecalho>";
  };

  // The layout writes the cancellation's Pedido with the message prefix, but the platform's schema
  // declares it unqualified: so written, every cancellation would be refused by its validation.
  p.Edicoes = {{{tmCancelarNFSe}, TTipoEdicao::Substituir, "<p:Pedido>", "<Pedido>"},
               {{tmCancelarNFSe}, TTipoEdicao::Substituir, "</p:Pedido>", "</Pedido>"}};
  p.EditarAntesDeValidar = true;

  TLigacao& L = p.Ligacao;
  L.Corpo = TFormaCorpo::ParEscapado;
  L.TagCabecalho = "header";
  L.TagDados = "parameters";
  L.PrefixoNameSpace = "nfse";
  L.NameSpace = kNameSpaceABRASFv1;
  L.LocalNameSpace = TLocalNameSpace::NoEnvelope;
  L.BaseAcao = TBaseAcao::Nenhuma;  // empty SOAP action
  // The Body's content, the reply escaped in "return" decoded once (an "&amp;" of the document stays
  // one level escaped, so a taker named "A & B" does not break the reply), the declaration
  // dropped.
  L.Limpeza = {"BGX", {}};
  L.Operacoes = OperacoesDoModelo(
      LinhasAjustadas(OperacoesABRASFv1(), {{tmRecepcionar, "RecepcionarLoteRps", "RecepcionarLoteRpsResposta"}}),
      {"nfse:{NOME}", "", {"return", "{RAIZ}"}});
  return p;
}

}  // namespace
}  // namespace nfse

NFSE_ADAPTADOR(SpeedGov, TFiscalNFSeProviderABRASFv1, PerfilSpeedGov)
