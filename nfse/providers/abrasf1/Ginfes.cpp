// Ginfes: the ABRASF 1.00 documents in the platform's version 3 dialect. Every message is in a schema
// namespace of its own on the platform's schema base, the messages carry the prefix "ns3" and the RPS
// types "ns4" (every element of the RPS so named), the header is the platform's "ns2:cabecalho" of
// version 3. Over SOAP 1.1 without a SOAP action, each "ns1:<Op>V3" element declares the service
// namespace of the environment (the cancellation declares it on the envelope) and holds the header
// escaped in "arg0" and the message escaped in "arg1"; the reply stands escaped in "return". The
// platform's own cancellation message goes without prefixes and without an Id.
#include <cstdio>

#include "Ginfes.h"
#include "fiscal/text.h"
#include "nfse/kit/declaracao.h"
#include "nfse/kit/predefinicoes.h"

namespace nfse {

namespace ginfes {

std::vector<bool TConfigAssinar::*> AssinarV3() {
  return {&TConfigAssinar::LoteRps,          &TConfigAssinar::ConsultarSituacao, &TConfigAssinar::ConsultarLote,
          &TConfigAssinar::ConsultarNFSeRps, &TConfigAssinar::ConsultarNFSe,     &TConfigAssinar::CancelarNFSe};
}

std::vector<std::pair<std::string TConfigSchemas::*, std::string>> SchemasV3() {
  return {{&TConfigSchemas::Recepcionar, "servico_enviar_lote_rps_envio_v03.xsd"},
          {&TConfigSchemas::ConsultarSituacao, "servico_consultar_situacao_lote_rps_envio_v03.xsd"},
          {&TConfigSchemas::ConsultarLote, "servico_consultar_lote_rps_envio_v03.xsd"},
          {&TConfigSchemas::ConsultarNFSeRps, "servico_consultar_nfse_rps_envio_v03.xsd"},
          {&TConfigSchemas::ConsultarNFSe, "servico_consultar_nfse_envio_v03.xsd"}};
}

void MensagensV3(TConfigMsgDados& m) {
  const std::string base = kSchemas;
  m.Prefixo = "ns3";
  m.PrefixoTS = "ns4";
  m.DadosCabecalho = "<ns2:cabecalho versao=\"3\" xmlns:ns2=\"" + base +
                     "/cabecalho_v03.xsd\"><versaoDados>3</versaoDados></ns2:cabecalho>";
  m.XmlRps.xmlns = base + "/tipos_v03.xsd";
  m.LoteRps.xmlns = base + "/servico_enviar_lote_rps_envio_v03.xsd";
  m.ConsultarSituacao.xmlns = base + "/servico_consultar_situacao_lote_rps_envio_v03.xsd";
  m.ConsultarLote.xmlns = base + "/servico_consultar_lote_rps_envio_v03.xsd";
  m.ConsultarNFSeRps.xmlns = base + "/servico_consultar_nfse_rps_envio_v03.xsd";
  m.ConsultarNFSe.xmlns = base + "/servico_consultar_nfse_envio_v03.xsd";
}

}  // namespace ginfes

namespace {

TPerfilABRASFv1 PerfilGinfes() {
  TPerfilABRASFv1 p;
  p.QuebradeLinha = "\\n";
  p.Assinar = ginfes::AssinarV3();
  p.Xsd = "***";
  p.XsdOperacoes = ginfes::SchemasV3();
  p.XsdOperacoes.push_back({&TConfigSchemas::CancelarNFSe, "servico_cancelar_nfse_envio_v03.xsd"});
  p.Validar = false;
  // The rate as a fraction, written when filled; the ISS and the federal withholdings always written;
  // the RPS elements with the prefix ns4.
  p.Escrita = [](TOcorrenciasABRASFv1& o, TAjusteEscrita& a, const TFiscalNFSeConfigParams&) {
    o.NrOcorrAliquota = 0;
    o.NrOcorrValorPis = o.NrOcorrValorCofins = o.NrOcorrValorInss = o.NrOcorrValorIr = o.NrOcorrValorCsll =
        o.NrOcorrValorIss = 1;
    a.DivAliq100 = true;
    a.PrefixoPadrao = "ns4";
  };
  // A provider in the Simples Nacional always writes its rate.
  p.EscritaPorNota = &AliquotaDoSimples;
  p.Padroes = [](TPerfilABRASFv1::TProvedor& provedor) {
    auto& m = provedor.ConfigMsgDados();
    ginfes::MensagensV3(m);
    m.CancelarNFSe.xmlns = std::string(ginfes::kSchemas) + "/servico_cancelar_nfse_envio_v03.xsd";
  };

  TLigacao& L = p.Ligacao;
  L.Corpo = TFormaCorpo::ParEscapado;
  L.TagCabecalho = "arg0";
  L.TagDados = "arg1";
  L.PrefixoNameSpace = "ns1";
  L.NameSpace = "http://producao.ginfes.com.br";
  L.NameSpaceHomologacao = "http://homologacao.ginfes.com.br";
  L.LocalNameSpace = TLocalNameSpace::NoElemento;
  L.BaseAcao = TBaseAcao::Nenhuma;  // no SOAP action
  // The Body's content, line breaks and their codes dropped, the reply escaped in "return" decoded
  // once (an "&amp;" of the document stays one level escaped, so a taker named "A & B" does not break
  // the reply), the declaration dropped.
  L.Limpeza = {"BLGX", {}};
  L.Operacoes = OperacoesDoModelo(OperacoesABRASFv1(), {"ns1:{NOME}V3", "", {"return", "{RAIZ}"}});
  // The query by RPS answers with its own element or with the plain query's.
  L.Operacao(tmConsultarNFSePorRps)->Respostas.back() = "ConsultarNfseRpsResposta|ConsultarNfseResposta";
  L.Operacao(tmCancelarNFSe)->LocalNameSpace = TLocalNameSpace::NoEnvelope;
  return p;
}

}  // namespace
}  // namespace nfse

NFSE_DECLARAR_ADAPTADOR(Ginfes, TFiscalNFSeProviderABRASFv1, PerfilGinfes)

namespace nfse {

// The platform's cancellation message: the older schema's request, without prefixes and without an
// Id, its request group in no namespace and its data in the types namespace, the cancellation code
// in four digits.
class TProvedorGinfes : public TFiscalNFSeProviderGinfes {
 public:
  using TFiscalNFSeProviderGinfes::TFiscalNFSeProviderGinfes;

  std::string AtributoIdCancelamento(const std::string&, const std::string&, const std::string&) override { return {}; }

 protected:
  // The checks and the scratch data of the layout, built without prefixes.
  void MontarCancelamento(TNFSeCancelaNFSeResponse& R) override {
    auto& m = FConfigMsgDados;
    struct TRestaurar {
      TConfigMsgDados& m;
      ~TRestaurar() {
        m.Prefixo = "ns3";
        m.PrefixoTS = "ns4";
      }
    } restaurar{m};
    m.Prefixo.clear();
    m.PrefixoTS.clear();
    TFiscalNFSeProviderGinfes::MontarCancelamento(R);
  }

  void ComporMsgCancelamento(TNFSeCancelaNFSeResponse& R, TNFSeParamsResponse& P) override {
    const auto& inf = *R.InfCancelamento;
    const auto& emit = FAOwner->Configuracoes().Geral().Emitente;
    const std::string base = ginfes::kSchemas;
    int codigo = 1;
    const std::string digitos = pk::trimBlanks(inf.CodCancelamento);
    if (!digitos.empty() && digitos.size() <= 9 && digitos.find_first_not_of("0123456789") == std::string::npos)
      codigo = std::stoi(digitos);
    char codigo4[8];
    std::snprintf(codigo4, sizeof codigo4, "%04d", codigo);
    R.ArquivoEnvio = "<CancelarNfseEnvio xmlns=\"" + base +
                     "/servico_cancelar_nfse_envio_v03.xsd\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
                     "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"><Pedido xmlns=\"\">"
                     "<InfPedidoCancelamento xmlns=\"" + base + "/tipos_v03.xsd\"><IdentificacaoNfse><Numero>" +
                     fiscal::XmlEscape(inf.NumeroNFSe) + "</Numero><Cnpj>" + fiscal::OnlyNumber(emit.CNPJ) + "</Cnpj>" +
                     MontarTagInscMunicipal(emit.InscMun, "") + "<CodigoMunicipio>" +
                     fiscal::XmlEscape(FConfigGeral.CodIBGE) + "</CodigoMunicipio></IdentificacaoNfse><CodigoCancelamento>" +
                     codigo4 + "</CodigoCancelamento>" + P.Motivo + "</InfPedidoCancelamento></Pedido></CancelarNfseEnvio>";
  }
};

}  // namespace nfse

NFSE_REGISTRAR_PROVEDOR(Ginfes, nfse::TProvedorGinfes)
