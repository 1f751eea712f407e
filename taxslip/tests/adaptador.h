#pragma once
// A small own-layout platform for the issuing program's tests: SOAP 1.1 to the loopback stand-in,
// emission in one step (the reply carries the NFS-e) or by batch (the reply carries a protocol and
// a batch query brings the NFS-e), cancellation, substitution, query by number and events. Its RPS
// carries the values, the items and the web-service password, so tests can read what was sent.
#include <string>

#include "nfse/escritor_leitor.h"
#include "nfse/fiscal_nfse.h"
#include "nfse/provedor_proprio.h"

namespace taxslip::test {

inline constexpr const char* kNsTeste = "urn:taxslip";

class TFiscalNFSeProviderTaxslip : public nfse::TFiscalNFSeProviderProprio {
 public:
  using TFiscalNFSeProviderProprio::TFiscalNFSeProviderProprio;
  // How the next adapters send: in one step (default) or by batch.
  static inline bool PorLote = false;

  void AjustarPadroes() override;

 protected:
  std::unique_ptr<nfse::TNFSeWClass> InstanciarEscritor(nfse::TNFSe& n) override;
  std::unique_ptr<nfse::TNFSeRClass> InstanciarLeitor(nfse::TNFSe& n) override;
  std::unique_ptr<nfse::TFiscalNFSeWebservice> InstanciarWebservice(nfse::TMetodo metodo) override;

  void ComporMsgEmissao(nfse::TNFSeEmiteResponse& R, nfse::TNFSeParamsResponse& P) override;
  void LerRetornoEmissao(nfse::TNFSeEmiteResponse& R) override;
  void MontarConsultaSituacao(nfse::TNFSeConsultaSituacaoResponse& R) override;
  void LerRetornoConsultaSituacao(nfse::TNFSeConsultaSituacaoResponse& R) override;
  void MontarConsultaLoteRps(nfse::TNFSeConsultaLoteRpsResponse& R) override;
  void LerRetornoConsultaLoteRps(nfse::TNFSeConsultaLoteRpsResponse& R) override;
  void MontarCancelamento(nfse::TNFSeCancelaNFSeResponse& R) override;
  void LerRetornoCancelamento(nfse::TNFSeCancelaNFSeResponse& R) override;
  void ComporMsgSubstituicao(nfse::TNFSeSubstituiNFSeResponse& R, nfse::TNFSeParamsResponse& P) override;
  void LerRetornoSubstituicao(nfse::TNFSeSubstituiNFSeResponse& R) override;
  void MontarConsultaNFSePorNumero(nfse::TNFSeConsultaNFSeResponse& R) override;
  void LerRetornoConsultaNFSePorNumero(nfse::TNFSeConsultaNFSeResponse& R) override;
  void MontarEnvioEvento(nfse::TNFSeEnviarEventoResponse& R) override;
  void ComporMsgEnvioEvento(nfse::TNFSeEnviarEventoResponse&, nfse::TNFSeParamsResponse&) override {}
  void LerRetornoEnvioEvento(nfse::TNFSeEnviarEventoResponse& R) override;

 private:
  // Every <Erro> of the reply, with code, message and correction.
  void LerErros(nfse::TNFSeWebserviceResponse& R);
  // Reads each <Nfse> of the reply into the invoice of its RPS; returns the last number read.
  std::string LerNotas(nfse::TNFSeWebserviceResponse& R);
};

// A SOAP reply of the stand-in with `conteudo` as the operation's result.
std::string Soap(const std::string& conteudo);
// The NFS-e of RPS `rps` as the platform returns it.
std::string Nfse(const std::string& numero, const std::string& codigo, const std::string& rps,
                 const std::string& link = "https://nfse.example/nota?n=1");

}  // namespace taxslip::test
