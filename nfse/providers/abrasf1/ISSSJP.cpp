// ISSSJP: ABRASF 1.00 messages in the platform's own schema set (one namespace per message, the RPS
// types under the prefix "tipos"), over SOAP 1.1. The service namespace is declared on the envelope
// as "nfe" while the operation elements carry "nfse:", as the platform takes them; each holds the
// header text escaped in arg0 and the message escaped in arg1. The action is the bare operation name
// with "V3".
#include "nfse/kit/declaracao.h"
#include "nfse/kit/predefinicoes.h"

namespace nfse {

// Every element of the RPS carries the prefix "tipos" (the root declares it).
class TNFSeW_ISSSJP : public TNFSeW_ABRASFv1 {
 public:
  using TNFSeW_ABRASFv1::TNFSeW_ABRASFv1;

  void ConfigurarEscrita() override {
    TNFSeW_ABRASFv1::ConfigurarEscrita();
    PrefixoPadrao = "tipos";
  }
};

namespace {

// The platform's service namespace and the host of its schema namespaces.
constexpr const char* kNameSpaceServicoISSSJP = "http://nfe.sjp.pr.gov.br";
constexpr const char* kSchemasISSSJP = "http://nfe.sjp.pr.gov.br";

TPerfilABRASFv1 PerfilISSSJP() {
  TPerfilABRASFv1 p;
  p.Assinar = {&TConfigAssinar::LoteRps, &TConfigAssinar::ConsultarSituacao, &TConfigAssinar::ConsultarLote,
               &TConfigAssinar::ConsultarNFSeRps, &TConfigAssinar::ConsultarNFSe};
  // The platform's schemas; an operation without one is not offered (X001 at validation).
  p.Xsd = "***";
  p.XsdOperacoes = {{&TConfigSchemas::Recepcionar, "servico_enviar_lote_rps_envio_v03.xsd"},
                    {&TConfigSchemas::ConsultarSituacao, "servico_consultar_situacao_lote_rps_envio_v03.xsd"},
                    {&TConfigSchemas::ConsultarLote, "servico_consultar_lote_rps_envio_v03.xsd"},
                    {&TConfigSchemas::ConsultarNFSeRps, "servico_consultar_nfse_rps_envio_v03.xsd"},
                    {&TConfigSchemas::ConsultarNFSe, "servico_consultar_nfse_envio_v03.xsd"},
                    {&TConfigSchemas::CancelarNFSe, "servico_cancelar_nfse_envio_v03.xsd"}};
  p.Escrita = [](TOcorrenciasABRASFv1&, TAjusteEscrita& a, const TFiscalNFSeConfigParams&) { a.DivAliq100 = true; };
  p.Escritor = &TPerfilABRASFv1::CriarEscritor<TNFSeW_ISSSJP>;
  // Each message in its own namespace, the RPS types under "tipos"; the platform's version 3 header.
  p.Padroes = [](TPerfilABRASFv1::TProvedor& provedor) {
    auto& m = provedor.ConfigMsgDados();
    const std::string host = kSchemasISSSJP;
    m.PrefixoTS = "tipos";
    m.XmlRps.xmlns = host + "/tipos_v03.xsd";
    m.LoteRps.xmlns = host + "/servico_enviar_lote_rps_envio_v03.xsd";
    m.ConsultarSituacao.xmlns = host + "/servico_consultar_situacao_lote_rps_envio_v03.xsd";
    m.ConsultarLote.xmlns = host + "/servico_consultar_lote_rps_envio_v03.xsd";
    m.ConsultarNFSeRps.xmlns = host + "/servico_consultar_nfse_rps_envio_v03.xsd";
    m.ConsultarNFSe.xmlns = host + "/servico_consultar_nfse_envio_v03.xsd";
    m.CancelarNFSe.xmlns = host + "/servico_cancelar_nfse_envio_v03.xsd";
    m.DadosCabecalho = "<ns2:cabecalho versao=\"3\" xmlns:ns2=\"" + host +
                       "/cabecalho_v03.xsd\"><versaoDados>3</versaoDados></ns2:cabecalho>";
  };

  TLigacao& L = p.Ligacao;
  L.Corpo = TFormaCorpo::ParEscapado;
  L.TagCabecalho = "arg0";
  L.TagDados = "arg1";
  L.PrefixoNameSpace = "nfe";
  L.NameSpace = kNameSpaceServicoISSSJP;
  L.LocalNameSpace = TLocalNameSpace::NoEnvelope;
  L.BaseAcao = TBaseAcao::Nenhuma;  // the bare operation name
  // The Body's content, the escaped reply in "return" decoded once (an "&amp;" of the document stays
  // one level escaped, so a taker named "A & B" does not break the reply), its declaration and the
  // blanks between the tags removed.
  L.Limpeza = {"BGXW", {}};
  L.Operacoes = OperacoesDoModelo(OperacoesABRASFv1(), {"nfse:nfse_{NOME}V3", "{NOME}V3", {"return", "{RAIZ}"}});
  return p;
}

}  // namespace
}  // namespace nfse

NFSE_DECLARAR_ADAPTADOR(ISSSJP, TFiscalNFSeProviderABRASFv1, PerfilISSSJP)

namespace nfse {

// The platform's cancellation schema (an older one than its other messages) keeps Pedido out of any
// namespace: the layout's message, with a default namespace on the root, put Pedido into it and was
// refused. The root declares its namespace under a prefix instead; everything inside stays as built.
class TProvedorISSSJP : public TFiscalNFSeProviderISSSJP {
 public:
  using TFiscalNFSeProviderISSSJP::TFiscalNFSeProviderISSSJP;

 protected:
  void ComporMsgCancelamento(TNFSeCancelaNFSeResponse& R, TNFSeParamsResponse& P) override {
    TFiscalNFSeProviderISSSJP::ComporMsgCancelamento(R, P);
    const std::string inicio = "<CancelarNfseEnvio xmlns=\"", fim = "</CancelarNfseEnvio>";
    std::string& msg = R.ArquivoEnvio;
    if (msg.rfind(inicio, 0) != 0 || msg.size() < fim.size() || msg.compare(msg.size() - fim.size(), fim.size(), fim) != 0)
      return;
    msg.replace(msg.size() - fim.size(), fim.size(), "</ns1:CancelarNfseEnvio>");
    msg.replace(0, inicio.size(), "<ns1:CancelarNfseEnvio xmlns:ns1=\"");
  }
};

}  // namespace nfse

NFSE_REGISTRAR_PROVEDOR(ISSSJP, nfse::TProvedorISSSJP)
