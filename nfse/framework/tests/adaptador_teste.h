#pragma once
// A small own-layout adapter of our own for tests (library nfse_framework_testsupport), declared on the
// adapter kit like any platform: a plain XML layout in the namespace urn:teste, sent over SOAP 1.1 to
// the loopback stand-in (the binding: the message is the body, the action "urn:teste/<operation>",
// the result in "<operation>Response"/"return"). It offers emission
// (by batch, or in one step where a test sets it so), situation and batch queries, query by number,
// cancellation, substitution and events. The NFS-e in its replies is <Nfse> with <NumeroNfse>,
// <CodigoVerificacao>, <NumeroRps> and optionally <Link>, <Prestador> and <Cancelada>S</Cancelada>;
// errors come as <Erros><Erro><Codigo/><Mensagem/><Correcao/></Erro>...</Erros>.
#include <memory>
#include <string>

#include "nfse/kit/declaracao.h"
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

// The test platform's own messages and replies: the code an own layout needs beside its declaration.
class TProvedorTesteBase : public TFiscalNFSeProviderProprio {
 public:
  using TFiscalNFSeProviderProprio::TFiscalNFSeProviderProprio;

  // Made public for the tests of the routines.
  using TFiscalNFSeProvider::ValidarMensagem;
  TConfigAssinar& Assinatura() { return FConfigAssinar; }

 protected:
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

namespace nfse {
template <>
struct TLayoutDeclarado<nfsetest::TProvedorTesteBase> {
  using TOcorrencias = TSemOcorrencias;
};
}  // namespace nfse

namespace nfsetest {
// The test platform's profile: `detalhado` makes the RPS carry the provider, the taker's document, the
// values and the items; `tagResposta` replaces "<operation>Response" as the element of the result.
TPerfil<TProvedorTesteBase> PerfilTeste(bool detalhado = false, const std::string& tagResposta = {});

inline TPerfil<TProvedorTesteBase> PerfilTestePadrao() { return PerfilTeste(); }
}  // namespace nfsetest

// nfse::TFiscalNFSeProviderTeste, seen in nfsetest through its using-directive.
NFSE_DECLARAR_ADAPTADOR(Teste, nfsetest::TProvedorTesteBase, ::nfsetest::PerfilTestePadrao)
