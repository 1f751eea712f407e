#pragma once
// Base of the adapters whose platforms use XML or JSON layouts of their own (and of the national
// standard): the emission batch built by the common provider base (MontarLote), a generic
// substitution request builder, the NFS-e
// query split into five kinds, and stubs for every step a platform must supply itself. A step the
// platform does not offer stops the operation with "Serviço não implementado para este provedor.".
#include "nfse/provedor.h"

namespace nfse {

class TFiscalNFSeProviderProprio : public TFiscalNFSeProvider {
 public:
  using TFiscalNFSeProvider::TFiscalNFSeProvider;

  void AjustarPadroes() override;

 protected:
  void MontarEmissao(TNFSeEmiteResponse& R) override;
  void ComporMsgEmissao(TNFSeEmiteResponse&, TNFSeParamsResponse&) override {}
  void LerRetornoEmissao(TNFSeEmiteResponse&) override {}

  void MontarConsultaSituacao(TNFSeConsultaSituacaoResponse&) override { NaoImplementado(); }
  void ComporMsgConsultaSituacao(TNFSeConsultaSituacaoResponse&, TNFSeParamsResponse&) override {}
  void LerRetornoConsultaSituacao(TNFSeConsultaSituacaoResponse&) override {}

  void MontarConsultaLoteRps(TNFSeConsultaLoteRpsResponse&) override { NaoImplementado(); }
  void ComporMsgConsultaLoteRps(TNFSeConsultaLoteRpsResponse&, TNFSeParamsResponse&) override {}
  void LerRetornoConsultaLoteRps(TNFSeConsultaLoteRpsResponse&) override {}

  void MontarConsultaNFSeporRps(TNFSeConsultaNFSeporRpsResponse&) override { NaoImplementado(); }
  void ComporMsgConsultaNFSeporRps(TNFSeConsultaNFSeporRpsResponse&, TNFSeParamsResponse&) override {}
  void LerRetornoConsultaNFSeporRps(TNFSeConsultaNFSeporRpsResponse&) override {}

  // The dispatcher by query kind.
  void MontarConsultaNFSe(TNFSeConsultaNFSeResponse& R) override;
  void ComporMsgConsultaNFSe(TNFSeConsultaNFSeResponse&, TNFSeParamsResponse&) override {}
  void AssinarMsgConsultaNFSe(TNFSeConsultaNFSeResponse& R) override;
  void LerRetornoConsultaNFSe(TNFSeConsultaNFSeResponse& R) override;

  void MontarConsultaLinkNFSe(TNFSeConsultaLinkNFSeResponse&) override { NaoImplementado(); }
  void ComporMsgConsultaLinkNFSe(TNFSeConsultaLinkNFSeResponse&, TNFSeParamsResponse&) override {}
  void LerRetornoConsultaLinkNFSe(TNFSeConsultaLinkNFSeResponse&) override {}

  void MontarCancelamento(TNFSeCancelaNFSeResponse&) override { NaoImplementado(); }
  void ComporMsgCancelamento(TNFSeCancelaNFSeResponse&, TNFSeParamsResponse&) override {}
  void LerRetornoCancelamento(TNFSeCancelaNFSeResponse&) override {}

  void MontarSubstituicao(TNFSeSubstituiNFSeResponse& R) override;
  void ComporMsgSubstituicao(TNFSeSubstituiNFSeResponse&, TNFSeParamsResponse&) override { NaoImplementado(); }
  void LerRetornoSubstituicao(TNFSeSubstituiNFSeResponse&) override {}

  void MontarToken(TNFSeGerarTokenResponse&) override { NaoImplementado(); }
  void ComporMsgToken(TNFSeGerarTokenResponse&, TNFSeParamsResponse&) override { NaoImplementado(); }
  void LerRetornoToken(TNFSeGerarTokenResponse&) override {}

  void MontarEnvioEvento(TNFSeEnviarEventoResponse&) override { NaoImplementado(); }
  void ComporMsgEnvioEvento(TNFSeEnviarEventoResponse&, TNFSeParamsResponse&) override { NaoImplementado(); }
  void LerRetornoEnvioEvento(TNFSeEnviarEventoResponse&) override {}

  void MontarConsultaEvento(TNFSeConsultarEventoResponse&) override { NaoImplementado(); }
  void ComporMsgConsultaEvento(TNFSeConsultarEventoResponse&, TNFSeParamsResponse&) override { NaoImplementado(); }
  void LerRetornoConsultaEvento(TNFSeConsultarEventoResponse&) override {}

  void MontarConsultaDFe(TNFSeConsultarDFeResponse&) override { NaoImplementado(); }
  void ComporMsgConsultaDFe(TNFSeConsultarDFeResponse&, TNFSeParamsResponse&) override { NaoImplementado(); }
  void LerRetornoConsultaDFe(TNFSeConsultarDFeResponse&) override {}

  void MontarConsultaParam(TNFSeConsultarParamResponse&) override { NaoImplementado(); }
  void ComporMsgConsultaParam(TNFSeConsultarParamResponse&, TNFSeParamsResponse&) override { NaoImplementado(); }
  void LerRetornoConsultaParam(TNFSeConsultarParamResponse&) override {}

  void MontarConsultaSeqRps(TNFSeConsultarSeqRpsResponse&) override { NaoImplementado(); }
  void ComporMsgConsultaSeqRps(TNFSeConsultarSeqRpsResponse&, TNFSeParamsResponse&) override { NaoImplementado(); }
  void LerRetornoConsultaSeqRps(TNFSeConsultarSeqRpsResponse&) override {}

  // ---- the five query kinds ----
  virtual void MontarConsultaNFSePorChave(TNFSeConsultaNFSeResponse&) { NaoImplementado(); }
  virtual void ComporMsgConsultaNFSePorChave(TNFSeConsultaNFSeResponse&, TNFSeParamsResponse&) {}
  virtual void AssinarMsgConsultaNFSePorChave(TNFSeConsultaNFSeResponse& R);
  virtual void LerRetornoConsultaNFSePorChave(TNFSeConsultaNFSeResponse&) {}
  virtual void MontarConsultaNFSePorNumero(TNFSeConsultaNFSeResponse&) { NaoImplementado(); }
  virtual void ComporMsgConsultaNFSePorNumero(TNFSeConsultaNFSeResponse&, TNFSeParamsResponse&) {}
  virtual void LerRetornoConsultaNFSePorNumero(TNFSeConsultaNFSeResponse&) {}
  virtual void MontarConsultaNFSePorFaixa(TNFSeConsultaNFSeResponse&) { NaoImplementado(); }
  virtual void ComporMsgConsultaNFSePorFaixa(TNFSeConsultaNFSeResponse&, TNFSeParamsResponse&) {}
  virtual void LerRetornoConsultaNFSePorFaixa(TNFSeConsultaNFSeResponse&) {}
  virtual void MontarConsultaNFSeServicoPrestado(TNFSeConsultaNFSeResponse&) { NaoImplementado(); }
  virtual void ComporMsgConsultaNFSeServicoPrestado(TNFSeConsultaNFSeResponse&, TNFSeParamsResponse&) {}
  virtual void LerRetornoConsultaNFSeServicoPrestado(TNFSeConsultaNFSeResponse&) {}
  virtual void MontarConsultaNFSeServicoTomado(TNFSeConsultaNFSeResponse&) { NaoImplementado(); }
  virtual void ComporMsgConsultaNFSeServicoTomado(TNFSeConsultaNFSeResponse&, TNFSeParamsResponse&) {}
  virtual void LerRetornoConsultaNFSeServicoTomado(TNFSeConsultaNFSeResponse&) {}

  // Reads the platform's message list of a reply into a response; nothing here.
  virtual void LerListaMensagens(TNFSeWebserviceResponse&) {}

  // Status idle, then "Serviço não implementado para este provedor.".
  [[noreturn]] void NaoImplementado();

};

}  // namespace nfse
