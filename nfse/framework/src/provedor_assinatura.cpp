// The signing steps of the provider base, one per message, by the ConfigAssinar switches.
#include "nfse/provedor.h"

#include "fiscal/exception.h"
#include "fiscal/text.h"
#include "nfse/escritor_leitor.h"
#include "nfse/fiscal_nfse.h"
#include "nfse/respostas.h"
#include "pk/ini.h"
#include "provedor_interno.h"

namespace nfse {

using fiscal::EFiscalDFeException;

// ------------------------------------------------------------------------------ signing steps

void TFiscalNFSeProvider::AssinarMensagem(TNFSeWebserviceResponse& R, bool assinar, const std::string& docElement,
                                          const std::string& infElement) {
  if (!assinar) return;
  const std::string idAttr = FConfigAssinar.IncluirURI ? FConfigGeral.Identificador : "ID";
  try {
    R.ArquivoEnvio = Assinar(R.ArquivoEnvio, docElement, infElement, idAttr);
  } catch (const std::exception& E) {
    AdicionarErro(R, "X801", std::string("Erro ao Assinar: ") + E.what());
  }
}

void TFiscalNFSeProvider::AssinarMensagem(TNFSeWebserviceResponse& R, bool assinar, const TDocElement& elemento) {
  const std::string P = FConfigMsgDados.Prefixo.empty() ? "" : FConfigMsgDados.Prefixo + ":";
  AssinarMensagem(R, assinar, P + elemento.DocElemento, elemento.InfElemento);
}

std::string TFiscalNFSeProvider::Assinar(const std::string& xml, const std::string& docElement,
                                         const std::string& infElement, const std::string& idAttr) {
  return FAOwner->SSL().Assinar(xml, docElement, infElement, "", "", "", idAttr);
}

void TFiscalNFSeProvider::AssinarMsgEmissao(TNFSeEmiteResponse& R) {
  const auto& m = FConfigMsgDados;
  const std::string P = m.Prefixo.empty() ? "" : m.Prefixo + ":";
  switch (R.ModoEnvio) {
    case meLoteAssincrono:
    case meTeste:
      AssinarMensagem(R, FConfigAssinar.LoteRps, P + m.LoteRps.DocElemento, m.LoteRps.InfElemento);
      break;
    case meLoteSincrono:
      AssinarMensagem(R, FConfigAssinar.LoteRps, P + m.LoteRpsSincrono.DocElemento,
                      P + m.LoteRpsSincrono.InfElemento);
      break;
    default:
      AssinarMensagem(R, FConfigAssinar.LoteGerarNFSe, P + m.GerarNFSe.DocElemento,
                      (m.PrefixoTS.empty() ? "" : m.PrefixoTS + ":") + m.GerarNFSe.InfElemento);
      break;
  }
}

void TFiscalNFSeProvider::AssinarMsgConsultaSituacao(TNFSeConsultaSituacaoResponse& R) {
  AssinarMensagem(R, FConfigAssinar.ConsultarSituacao, FConfigMsgDados.ConsultarSituacao);
}
void TFiscalNFSeProvider::AssinarMsgConsultaLoteRps(TNFSeConsultaLoteRpsResponse& R) {
  AssinarMensagem(R, FConfigAssinar.ConsultarLote, FConfigMsgDados.ConsultarLote);
}
void TFiscalNFSeProvider::AssinarMsgConsultaNFSeporRps(TNFSeConsultaNFSeporRpsResponse& R) {
  AssinarMensagem(R, FConfigAssinar.ConsultarNFSeRps, FConfigMsgDados.ConsultarNFSeRps);
}
void TFiscalNFSeProvider::AssinarMsgConsultaNFSe(TNFSeConsultaNFSeResponse& R) {
  switch (R.InfConsultaNFSe->tpConsulta) {
    case tcPorFaixa:
    case tcPorPeriodo:
      AssinarMensagem(R, FConfigAssinar.ConsultarNFSePorFaixa, FConfigMsgDados.ConsultarNFSePorFaixa);
      break;
    case tcServicoPrestado:
      AssinarMensagem(R, FConfigAssinar.ConsultarNFSeServicoPrestado, FConfigMsgDados.ConsultarNFSeServicoPrestado);
      break;
    case tcServicoTomado:
      AssinarMensagem(R, FConfigAssinar.ConsultarNFSeServicoTomado, FConfigMsgDados.ConsultarNFSeServicoTomado);
      break;
    default:
      AssinarMensagem(R, FConfigAssinar.ConsultarNFSe, FConfigMsgDados.ConsultarNFSe);
      break;
  }
}
void TFiscalNFSeProvider::AssinarMsgConsultaLinkNFSe(TNFSeConsultaLinkNFSeResponse& R) {
  AssinarMensagem(R, FConfigAssinar.ConsultarLinkNFSe, FConfigMsgDados.ConsultarLinkNFSe);
}
void TFiscalNFSeProvider::AssinarMsgCancelamento(TNFSeCancelaNFSeResponse& R) {
  AssinarMensagem(R, FConfigAssinar.CancelarNFSe, FConfigMsgDados.CancelarNFSe);
}
void TFiscalNFSeProvider::AssinarMsgSubstituicao(TNFSeSubstituiNFSeResponse& R) {
  AssinarMensagem(R, FConfigAssinar.SubstituirNFSe, FConfigMsgDados.SubstituirNFSe);
}
void TFiscalNFSeProvider::AssinarMsgToken(TNFSeGerarTokenResponse& R) {
  AssinarMensagem(R, FConfigAssinar.GerarToken, FConfigMsgDados.GerarToken);
}
void TFiscalNFSeProvider::AssinarMsgEnvioEvento(TNFSeEnviarEventoResponse& R) {
  AssinarMensagem(R, FConfigAssinar.EnviarEvento, FConfigMsgDados.EnviarEvento);
}
void TFiscalNFSeProvider::AssinarMsgConsultaEvento(TNFSeConsultarEventoResponse& R) {
  AssinarMensagem(R, FConfigAssinar.ConsultarEvento, FConfigMsgDados.ConsultarEvento);
}
void TFiscalNFSeProvider::AssinarMsgConsultaDFe(TNFSeConsultarDFeResponse& R) {
  AssinarMensagem(R, FConfigAssinar.ConsultarDFe, FConfigMsgDados.ConsultarDFe);
}
void TFiscalNFSeProvider::AssinarMsgConsultaParam(TNFSeConsultarParamResponse& R) {
  AssinarMensagem(R, FConfigAssinar.ConsultarParam, FConfigMsgDados.ConsultarParam);
}
void TFiscalNFSeProvider::AssinarMsgConsultaSeqRps(TNFSeConsultarSeqRpsResponse& R) {
  AssinarMensagem(R, FConfigAssinar.ConsultarSeqRps, FConfigMsgDados.ConsultarSeqRps);
}

}  // namespace nfse
