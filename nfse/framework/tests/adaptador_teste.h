#pragma once
// A small own-layout adapter of our own for tests (library nfse_framework_testsupport): a plain XML
// layout in the namespace urn:teste, sent over SOAP 1.1 to the loopback stand-in. It offers emission
// (by batch, or in one step where a test sets it so), situation and batch queries, query by number,
// cancellation, substitution and events. The NFS-e in its replies is <Nfse> with <NumeroNfse>,
// <CodigoVerificacao>, <NumeroRps> and optionally <Link>, <Prestador> and <Cancelada>S</Cancelada>;
// errors come as <Erros><Erro><Codigo/><Mensagem/><Correcao/></Erro>...</Erros>.
#include <memory>
#include <string>

#include "nfse/escritor_leitor.h"
#include "nfse/fiscal_nfse.h"
#include "nfse/provedor_proprio.h"
#include "nfse/respostas.h"
#include "nfse/transportes.h"

namespace nfsetest {

using namespace nfse;

inline constexpr const char* kNsTeste = "urn:teste";

// <Rps><InfRps Id="R<n>"><Numero/><Serie/><Tomador/>, the details when asked for, and the
// web-service password as the layouts that carry it in the document do.
class TEscritorTeste : public TNFSeWClass {
 public:
  TEscritorTeste(IFiscalNFSeProvider& p, TNFSe& n, bool detalhado = false) : TNFSeWClass(p, n), FDetalhado(detalhado) {}
  bool GerarXml() override;

 private:
  bool FDetalhado;
};

class TLeitorTeste : public TNFSeRClass {
 public:
  using TNFSeRClass::TNFSeRClass;
  bool LerXml() override;
};

class TWebserviceTeste : public TFiscalNFSeWebserviceSoap11 {
 public:
  using TFiscalNFSeWebserviceSoap11::TFiscalNFSeWebserviceSoap11;
  // The element of the SOAP body that holds the result; empty: "<operation>Response".
  std::string TagResposta;

  std::string Recepcionar(const std::string&, const std::string& m) override { return Pedir("Recepcionar", m); }
  std::string GerarNFSe(const std::string&, const std::string& m) override { return Pedir("Gerar", m); }
  std::string ConsultarSituacao(const std::string&, const std::string& m) override {
    return Pedir("ConsultarSituacao", m);
  }
  std::string ConsultarLote(const std::string&, const std::string& m) override { return Pedir("ConsultarLote", m); }
  std::string ConsultarNFSe(const std::string&, const std::string& m) override { return Pedir("ConsultarNFSe", m); }
  std::string Cancelar(const std::string&, const std::string& m) override { return Pedir("Cancelar", m); }
  std::string SubstituirNFSe(const std::string&, const std::string& m) override { return Pedir("Substituir", m); }
  std::string EnviarEvento(const std::string&, const std::string& m) override { return Pedir("Evento", m); }

 private:
  std::string Pedir(const std::string& op, const std::string& m);
};

class TFiscalNFSeProviderTeste : public TFiscalNFSeProviderProprio {
 public:
  using TFiscalNFSeProviderProprio::TFiscalNFSeProviderProprio;

  void AjustarPadroes() override;

  // Made public for the tests of the routines.
  using TFiscalNFSeProvider::ValidarMensagem;
  TConfigAssinar& Assinatura() { return FConfigAssinar; }

 protected:
  // What a derived test adapter may change in AjustarPadroes.
  bool FRpsDetalhado = false;  // the RPS carries provider, taker's document, values and items
  std::string FTagResposta;    // see TWebserviceTeste::TagResposta

  std::unique_ptr<TNFSeWClass> InstanciarEscritor(TNFSe& n) override;
  std::unique_ptr<TNFSeRClass> InstanciarLeitor(TNFSe& n) override;
  std::unique_ptr<TFiscalNFSeWebservice> InstanciarWebservice(TMetodo metodo) override;

  void ComporMsgEmissao(TNFSeEmiteResponse& R, TNFSeParamsResponse& P) override;
  void LerRetornoEmissao(TNFSeEmiteResponse& R) override;
  void MontarConsultaSituacao(TNFSeConsultaSituacaoResponse& R) override;
  void LerRetornoConsultaSituacao(TNFSeConsultaSituacaoResponse& R) override;
  void MontarConsultaLoteRps(TNFSeConsultaLoteRpsResponse& R) override;
  void LerRetornoConsultaLoteRps(TNFSeConsultaLoteRpsResponse& R) override;
  void MontarCancelamento(TNFSeCancelaNFSeResponse& R) override;
  void LerRetornoCancelamento(TNFSeCancelaNFSeResponse& R) override;
  void ComporMsgSubstituicao(TNFSeSubstituiNFSeResponse& R, TNFSeParamsResponse& P) override;
  void LerRetornoSubstituicao(TNFSeSubstituiNFSeResponse& R) override;
  void MontarConsultaNFSePorNumero(TNFSeConsultaNFSeResponse& R) override;
  void LerRetornoConsultaNFSePorNumero(TNFSeConsultaNFSeResponse& R) override;
  void MontarEnvioEvento(TNFSeEnviarEventoResponse& R) override;
  void ComporMsgEnvioEvento(TNFSeEnviarEventoResponse&, TNFSeParamsResponse&) override {}
  void LerRetornoEnvioEvento(TNFSeEnviarEventoResponse& R) override;

 private:
  // Every <Erro> of the reply, with code, message and correction.
  void LerErros(TNFSeWebserviceResponse& R);
  // Reads each <Nfse> of the reply into the invoice of its RPS (saving it); returns the last number read.
  std::string LerNotas(TNFSeWebserviceResponse& R);
};

}  // namespace nfsetest
