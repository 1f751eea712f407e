// Pronim: ABRASF 1.00, 2.02 and 2.03 over SOAP 1.1 with the version header as a real SOAP header
// ("tem:cabecalho"). The message goes into "tem:xmlEnvio" inside a "tem:" operation element, escaped in
// 1.00 and in CDATA in 2.0x. The platform takes the messages without the ABRASF layout namespace: it
// is validated and signed with it and sent without it (the removal happens whether validation ran,
// passed or failed; prefixed declarations stay).
#include "nfse/kit/declaracao.h"
#include "nfse/kit/predefinicoes.h"

namespace nfse {
namespace {

// Entities decoded once (the escaped reply in the ...Result element becomes XML), the first declaration
// dropped, blanks between tags removed; 2.0x cleans line breaks first.
const TLimpeza kLimpezaPronim{"BGXW", {}};
const TLimpeza kLimpezaPronim202{"BLGXW", {}};

TLigacao LigacaoPronim(TFormaCorpo corpo) {
  TLigacao L;
  L.Corpo = corpo;
  L.TagDados = "tem:xmlEnvio";
  L.PrefixoNameSpace = "tem";
  L.NameSpace = kNameSpaceTempuri;
  L.LocalNameSpace = TLocalNameSpace::NoEnvelope;
  L.SeparadorAcao = "";  // the namespace ends with "/"
  L.CabecalhoSoap = TCabecalhoSoap::Cabecalho;
  return L;
}

TPerfilABRASFv1 PerfilPronim() {
  TPerfilABRASFv1 p;
  // The published ABRASF 1.00 schema under the layout's default name (placed by the build).
  p.Assinar = kAssinarLote;
  p.Identificador = "id";
  p.UseCertificateHTTP = false;
  p.Cabecalho = TFormaCabecalho::Prefixado;  // versao and versaoDados "1.00"
  p.PrefixoCabecalho = "tem";
  // Every value of Valores always written (zero as 0.00); the withheld ISS after ValorLiquidoNfse.
  p.Escrita = [](TOcorrenciasABRASFv1& o, TAjusteEscrita&, const TFiscalNFSeConfigParams&) {
    o.NrOcorrOutrasRet = o.NrOcorrValorPis = o.NrOcorrValorCofins = o.NrOcorrValorInss = o.NrOcorrValorIr =
        o.NrOcorrValorCsll = o.NrOcorrValorIss = o.NrOcorrBaseCalc = o.NrOcorrAliquota = 1;
    o.NrOcorrValorISSRetido_1 = -1;
    o.NrOcorrValorISSRetido_2 = 0;
  };
  p.Edicoes = {{{}, TTipoEdicao::RemoverNameSpace, kNameSpaceABRASFv1, ""}};
  p.Ligacao = LigacaoPronim(TFormaCorpo::DadosEscapados);
  p.Ligacao.Limpeza = kLimpezaPronim;
  p.Ligacao.Operacoes = {
      {tmRecepcionar, "tem:RecepcionarLoteRps", "INFSEGeracao/RecepcionarLoteRps",
       {"RecepcionarLoteRpsResult", "EnviarLoteRpsResposta"}},
      {tmConsultarSituacao, "tem:ConsultarSituacaoLoteRps", "INFSEConsultas/ConsultarSituacaoLoteRps",
       {"ConsultarSituacaoLoteRpsResult", "ConsultarSituacaoLoteRpsResposta"}},
      {tmConsultarLote, "tem:ConsultarLoteRps", "INFSEConsultas/ConsultarLoteRps",
       {"ConsultarLoteRpsResult", "ConsultarLoteRpsResposta"}},
      {tmConsultarNFSePorRps, "tem:ConsultarNfsePorRps", "INFSEConsultas/ConsultarNfsePorRps",
       {"ConsultarNfsePorRpsResult", "ConsultarNfseRpsResposta"}},
      {tmConsultarNFSe, "tem:ConsultarNfse", "INFSEConsultas/ConsultarNfse", {"ConsultarNfseResult", "ConsultarNfseResposta"}},
      {tmCancelarNFSe, "tem:CancelarNfse", "INFSEGeracao/CancelarNfse", {"CancelarNfseResult", "CancelarNfseResposta"}},
  };
  return p;
}

TPerfilABRASFv2 PerfilPronim202() {
  TPerfilABRASFv2 p;
  p.Assinar = {&TConfigAssinar::LoteRps, &TConfigAssinar::RpsGerarNFSe, &TConfigAssinar::CancelarNFSe};
  p.VersaoDados = "2.02";
  p.VersaoAtrib = "202";
  // The platform publishes no schema of its own: the published ABRASF schema of its version (the build
  // places it in the platform's folder of the program).
  p.Xsd = "nfse_v2_02.xsd";
  p.Cabecalho = TFormaCabecalho::Prefixado;
  p.PrefixoCabecalho = "tem";
  // Whole amounts without decimals unless the municipality asks for them.
  p.Escrita = [](TOcorrenciasABRASFv2& o, TAjusteEscrita& a, const TFiscalNFSeConfigParams& params) {
    o.NrOcorrAliquota = 0;
    a.SuprimirDecimais = !params.TemParametro("NaoSuprimirDecimais");
  };
  // The rate for Simples Nacional optants; the retention responsible only for withheld ISS; the
  // taker's country only abroad.
  p.EscritaPorNota = [](TOcorrenciasABRASFv2& o, const TNFSe& n) {
    if (n.OptanteSimplesNacional == snSim) o.NrOcorrAliquota = 1;
    if (n.Servico.Valores.IssRetido != stRetencao) o.NrOcorrRespRetencao = -1;
    if (n.Tomador.Endereco.CodigoMunicipio != "9999999") o.NrOcorrCodigoPaisTomador = -1;
  };
  p.Edicoes = {{{}, TTipoEdicao::RemoverNameSpace, kNameSpaceABRASFv2, ""}};
  p.Ligacao = LigacaoPronim(TFormaCorpo::DadosCData);
  p.Ligacao.Limpeza = kLimpezaPronim202;
  p.Ligacao.Operacoes = {
      {tmRecepcionar, "tem:RecepcionarLoteRps", "INFSEGeracao/RecepcionarLoteRps",
       {"RecepcionarLoteRpsResult", "EnviarLoteRpsResposta"}},
      {tmRecepcionarSincrono, "tem:EnviarLoteRpsSincrono", "INFSEGeracao/EnviarLoteRpsSincrono",
       {"EnviarLoteRpsSincronoResult", "EnviarLoteRpsSincronoResposta"}},
      {tmGerar, "tem:GerarNfse", "INFSEGeracao/GerarNfse", {"GerarNfseResponseResult", "GerarNfseResposta"}},
      {tmConsultarLote, "tem:ConsultarLoteRps", "INFSEConsultas/ConsultarLoteRps",
       {"ConsultarLoteRpsResult", "ConsultarLoteRpsResposta"}},
      {tmConsultarNFSePorFaixa, "tem:ConsultarNfsePorFaixa", "INFSEConsultas/ConsultarNfsePorFaixa",
       {"ConsultarNfseResult", "ConsultarNfseFaixaResposta"}},
      {tmConsultarNFSePorRps, "tem:ConsultarNfsePorRps", "INFSEConsultas/ConsultarNfsePorRps",
       {"ConsultarNfsePorRpsResult", "ConsultarNfseRpsResposta"}},
      {tmConsultarNFSeServicoPrestado, "tem:ConsultarNfseServicoPrestado", "INFSEConsultas/ConsultarNfseServicoPrestado",
       {"ConsultarNfseServicoPrestadoResult", "ConsultarNfseServicoPrestadoResposta"}},
      {tmConsultarNFSeServicoTomado, "tem:ConsultarNfseServicoTomado", "INFSEConsultas/ConsultarNfseServicoTomado",
       {"ConsultarNfseServicoTomadoResult", "ConsultarNfseServicoTomadoResposta"}},
      {tmCancelarNFSe, "tem:CancelarNfse", "INFSEGeracao/CancelarNfse", {"CancelarNfseResult", "CancelarNfseResposta"}},
      {tmSubstituirNFSe, "tem:SubstituirNfse", "INFSEGeracao/SubstituirNfse",
       {"SubstituirNfseResult", "SubstituirNfseResposta"}},
  };
  return p;
}

TPerfilABRASFv2 PerfilPronim203() {
  TPerfilABRASFv2 p = PerfilPronim202();
  p.VersaoDados = "2.03";
  p.VersaoAtrib = "203";
  p.Xsd = "nfse_v2-03.xsd";
  return p;
}

}  // namespace
}  // namespace nfse

NFSE_ADAPTADOR(Pronim, TFiscalNFSeProviderABRASFv1, PerfilPronim)
NFSE_ADAPTADOR(Pronim202, TFiscalNFSeProviderABRASFv2, PerfilPronim202)
NFSE_ADAPTADOR(Pronim203, TFiscalNFSeProviderABRASFv2, PerfilPronim203)
