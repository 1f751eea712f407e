// DSF: three classes over SOAP 1.1.
// 1.00: the ABRASF version 1 messages in the ABRASF version 2 document namespace; header and message
// in CDATA inside the generic "arg0" and "arg1" of operations named "...V3"; the platform reads the
// document namespace with a single slash after the scheme, so the message is sent so.
// 2.00: the message as it stands inside the "nfse:" operation element (no header, empty action);
// the first declaration of the document namespace goes before sending.
// 2.03: as 2.00, with more messages signed and no namespace on the messages.
#include "nfse/kit/declaracao.h"
#include "nfse/kit/predefinicoes.h"

namespace nfse {
namespace {

// The ABRASF version 2 document namespace as the platform's 1.00 service reads it.
constexpr const char* kNameSpaceDSFBarraUnica = "http:/www.abrasf.org.br/nfse.xsd";

TPerfilABRASFv1 PerfilDSF() {
  TPerfilABRASFv1 p;
  p.Assinar = kAssinarLoteECancelamento;
  p.NameSpaceDocumento = kNameSpaceABRASFv2;
  p.AtribVerLote = "versao";
  // The ABRASF version 1 messages in the version 2 namespace fit neither published schema, and the
  // platform's own is not shipped: they go unchecked.
  p.Validar = false;
  p.Escrita = [](TOcorrenciasABRASFv1& o, TAjusteEscrita&, const TFiscalNFSeConfigParams&) {
    o.NrOcorrAliquota = o.NrOcorrValorPis = o.NrOcorrValorCofins = o.NrOcorrValorInss = o.NrOcorrValorIr =
        o.NrOcorrValorCsll = o.NrOcorrValorIss = 1;
  };
  // The platform's fixed header (versions "3"), not the layout's.
  p.Padroes = [](TPerfilABRASFv1::TProvedor& prov) {
    prov.ConfigMsgDados().DadosCabecalho = std::string("<ns2:cabecalho versao=\"3\" xmlns:ns2=\"") +
                                           kNameSpaceDSFBarraUnica +
                                           "\"><versaoDados>3</versaoDados></ns2:cabecalho>";
  };
  // The signed message with the document namespace in the platform's form.
  p.Edicoes = {{{}, TTipoEdicao::Substituir, kNameSpaceABRASFv2, kNameSpaceDSFBarraUnica}};

  TLigacao& L = p.Ligacao;
  L.Corpo = TFormaCorpo::ParCData;
  L.TagCabecalho = "arg0";
  L.TagDados = "arg1";
  L.NameSpace = kNameSpaceABRASFv2;
  L.BaseAcao = TBaseAcao::Nenhuma;  // empty action
  L.Limpeza = kLimpezaPadrao;
  const struct {
    TMetodo metodo;
    const char* nome;
    const char* resposta;
  } ops[] = {
      {tmRecepcionar, "RecepcionarLoteRpsV3", "EnviarLoteRpsResposta"},
      {tmConsultarLote, "ConsultarLoteRpsV3", "ConsultarLoteRpsResposta"},
      {tmConsultarSituacao, "ConsultarSituacaoLoteRpsV3", "ConsultarSituacaoLoteRpsResposta"},
      {tmConsultarNFSePorRps, "ConsultarNfsePorRpsV3", "ConsultarNfseRpsResposta"},
      {tmConsultarNFSe, "ConsultarNfseV3", "ConsultarNfseResposta"},
      {tmCancelarNFSe, "CancelarNfseV3", "CancelarNfseResposta"},
  };
  for (const auto& o : ops) L.Operacoes.push_back({o.metodo, std::string("nfse:") + o.nome, "", {"return", o.resposta}});
  return p;
}

TPerfilABRASFv2 PerfilDSF200() {
  TPerfilABRASFv2 p;
  p.QuebradeLinha = "&#xD;&#xA;";
  p.Assinar = kAssinarRpsELote;
  // No schema of its own, none of ABRASF for 2.00: the 2.01 schema (placed by the build). It checks
  // the message as signed, before the namespace goes.
  p.Xsd = "nfse_v2_01.xsd";
  p.Escrita = [](TOcorrenciasABRASFv2&, TAjusteEscrita& a, const TFiscalNFSeConfigParams&) {
    a.FormatoAliq = fiscal::tcDe2;
    a.GerarNSRps = false;
  };
  // The platform takes the message without its first default-namespace declaration.
  p.Edicoes = {{{}, TTipoEdicao::SubstituirPrimeiro, std::string(" xmlns=\"") + kNameSpaceABRASFv2 + "\"", ""}};

  TLigacao& L = p.Ligacao;
  L.Corpo = TFormaCorpo::SimplesNoElemento;
  L.NameSpace = kNameSpaceServicoABRASF;
  L.BaseAcao = TBaseAcao::Nenhuma;  // empty action
  // Entities decoded.
  L.Limpeza = {"BD8", {}};
  L.Operacoes = OperacoesDoModelo(OperacoesABRASF("ConsultarNfseFaixa"), {"nfse:{NOME}", "", {"{RAIZ}"}});
  return p;
}

TPerfilABRASFv2 PerfilDSF203() {
  TPerfilABRASFv2 p = PerfilDSF200();
  p.Assinar.insert(p.Assinar.end(),
                   {&TConfigAssinar::ConsultarLote, &TConfigAssinar::ConsultarNFSeRps,
                    &TConfigAssinar::ConsultarNFSePorFaixa, &TConfigAssinar::ConsultarNFSeServicoPrestado,
                    &TConfigAssinar::ConsultarNFSeServicoTomado, &TConfigAssinar::CancelarNFSe,
                    &TConfigAssinar::RpsGerarNFSe, &TConfigAssinar::RpsSubstituirNFSe});
  p.VersaoDados = "2.03";
  p.VersaoAtrib = "2.03";
  p.NameSpaceDocumento = "";  // the messages carry no namespace
  // Messages without the document namespace fit no published schema: they go unchecked.
  p.Xsd.reset();
  p.Validar = false;
  return p;
}

}  // namespace
}  // namespace nfse

NFSE_ADAPTADOR(DSF, TFiscalNFSeProviderABRASFv1, PerfilDSF)
NFSE_ADAPTADOR(DSF200, TFiscalNFSeProviderABRASFv2, PerfilDSF200)
NFSE_ADAPTADOR(DSF203, TFiscalNFSeProviderABRASFv2, PerfilDSF203)
