// The code converters of the provider base, on the adapter's code tables (data).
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

// ------------------------------------------------------------------------------ code converters

TTabelasCodigos TTabelasCodigos::Padrao() {
  TTabelasCodigos t;
  t.SituacaoLoteRps.Linhas = {{sLoteNaoRecibo, "1"}, {sLoteNaoProcessado, "2"}, {sLoteProcessadoErro, "3"}, {sLoteProcessadoSucesso, "4"}};
  t.SimNao.Linhas = {{snSim, "1"}, {snNao, "2"}, {snNao, ""}};
  t.RegimeEspecialTributacao.Linhas = {{retNenhum, ""}, {retMicroempresaMunicipal, "1"}, {retEstimativa, "2"}, {retSociedadeProfissionais, "3"}, {retCooperativa, "4"}, {retMicroempresarioIndividual, "5"}, {retMicroempresarioEmpresaPP, "6"}, {retLucroReal, "7"}, {retLucroPresumido, "8"}, {retSimplesNacional, "9"}, {retImune, "10"}, {retEmpresaIndividualRELI, "11"}, {retEmpresaPP, "12"}, {retMicroEmpresario, "13"}, {retOutros, "14"}};
  t.SituacaoTributaria.Linhas = {{stRetencao, "1"}, {stNormal, "2"}, {stSubstituicao, "3"}, {stNenhum, ""}};
  t.ResponsavelRetencao.Linhas = {{rtTomador, "1"}, {rtPrestador, ""}, {rtIntermediario, "2"}, {rtNenhum, ""}};
  t.TipoPessoa.Linhas = {{tpPFNaoIdentificada, "1"}, {tpPF, "2"}, {tpPJdoMunicipio, "3"}, {tpPJforaMunicipio, "4"}, {tpPJforaPais, "5"}};
  t.ExigibilidadeISS.Linhas = {{exiExigivel, "1"}, {exiNaoIncidencia, "2"}, {exiIsencao, "3"}, {exiExportacao, "4"}, {exiImunidade, "5"}, {exiSuspensaDecisaoJudicial, "6"}, {exiSuspensaProcessoAdministrativo, "7"}, {exiISSFixo, "8"}};
  t.TipoRPS.Linhas = {{trRPS, "1"}, {trNFConjugada, "2"}, {trCupom, "3"}, {trNone, "0"}};
  t.SituacaoTrib.Linhas = {{tsTributadaNoPrestador, "tp"}, {tsTibutadaNoTomador, "tt"}, {tsIsenta, "is"}, {tsImune, "im"}, {tsNaoTributada, "nt"}};
  t.Tributacao.Linhas = {{ttIsentaISS, "C"}, {ttNaoIncidencianoMunic, "E"}, {ttImune, "F"}, {ttExigibilidadeSusp, "K"}, {ttNaoTributavel, "N"}, {ttTributavel, "T"}, {ttTributavelFixo, "G"}, {ttTributavelSN, "H"}, {ttMEI, "M"}};
  t.TipoDeducao.Linhas = {{tdNenhum, "1"}, {tdMateriais, "2"}, {tdPercentual, "3"}, {tdValor, "4"}, {tdPercMateriais, "5"}, {tdVeiculacao, "6"}, {tdIntermediacao, "7"}};
  t.TipoTributacaoRPS.Linhas = {{ttTribnoMun, "T"}, {ttTribforaMun, "F"}, {ttTribnoMunIsento, "A"}, {ttTribforaMunIsento, "B"}, {ttTribnoMunImune, "M"}, {ttTribforaMunImune, "N"}, {ttTribnoMunSuspensa, "X"}, {ttTribforaMunSuspensa, "V"}, {ttExpServicos, "P"}};
  t.CondicaoPag.Linhas = {{cpAVista, "1"}, {cpNaApresentacao, "2"}, {cpAPrazo, "3"}, {cpCartaoDebito, "4"}, {cpCartaoCredito, "5"}};
  // What a code no row names reads as, where the type has a value of none.
  t.TipoRPS.Nenhum = trNone;
  t.SimNao.Nenhum = snNao;
  t.RegimeEspecialTributacao.Nenhum = retNenhum;
  t.SituacaoTributaria.Nenhum = stNenhum;
  t.ResponsavelRetencao.Nenhum = rtNenhum;
  t.TipoDeducao.Nenhum = tdNenhum;
  return t;
}


namespace {


struct DescricaoNatureza {
  TnfseNaturezaOperacao v;
  const char* texto;
};
const DescricaoNatureza kNatureza[] = {
    {no1, "1 - Tributação no município"},
    {no2, "2 - Tributação fora do município"},
    {no3, "3 - Isenção"},
    {no4, "4 - Imune"},
    {no5, "5 - Exigibilidade susp. por decisão judicial"},
    {no6, "6 - Exigibilidade susp. por proced. adm."},
    {no51, "5.1 - Tributacao No Municipio com retenção de ISS"},
    {no52, "9 - Tributacao No Municipio Sem Retenção de ISS"},
    {no58, "5.8 - Não tributável"},
    {no59, "7 - Simples Nacional (Dentro Estado)"},
    {no61, "6.1 - Tributacao No Municipio Com Retenção de ISS"},
    {no62, "6.2 - Tributacao No Municipio Sem Retenção de ISS"},
    {no63, "6.3 - Tributação fora do municipio com retenção de ISS"},
    {no64, "6.4 - Tributacao fora do municipio sem retenção de ISS"},
    {no68, "6.8 - Não tributável"},
    {no69, "8 - Simples Nacional (Fora Estado)"},
    {no78, "7.8 - Não tributável"},
    {no79, "7.9 - Imposto recolhido pelo regime único de arrecadação"},
    {no101, "101 - ISS devido no município"},
    {no103, "103 - ISENTO"},
    {no106, "106 - ISS FIXO"},
    {no107, "107 - ISS devido para o Municipio (Simples Nacional)"},
    {no108, "108 - ISS devido para outro Muinicipio (Simples Nacional)"},
    {no110, "110 - ISS retido pelo tomador devido para outros municipios (Simples Nacional)"},
    {no111, "111 - ISS RECOLHIDO NO PROJETO"},
    {no112, "112 - ISS NÃO TRIBUTÁVEL"},
    {no113, "113 - Nota Eletronica Avulsa"},
    {no114, "104 - ISS devido para origem prestado outro Município"},
    {no115, "115 - ISS devido para municipio, prestado em outro municipio"},
    {no121, "121 - ISS Fixo (Sociedade de Profissionais)"},
    {no201, "201 - ISS retido pelo tomador ou intermediário do serviço"},
    {no301, "301 - Operação imune, isenta ou não tributada"},
    {no501, "501 - ISS devido no município (Simples Nacional)"},
    {no511, "511 - Prestação de serviço no município - iss mensal sem retenção na fonte"},
    {no512, "512 - Prestação de serviço no município - iss mensal com retenção na fonte"},
    {no515, "515 - Prestação de serviço iss distribuido por rateio com retenção na fonte"},
    {no521, "521 - Construção civil - no município - iss mensal sem retenção na fonte"},
    {no522, "522 - Construção civil - no município - iss mensal com retenção na fonte"},
    {no539, "539 - Prestacao de serviço - recolhimento antecipado"},
    {no541, "541 - MEI (Simples Nacional)"},
    {no549, "549 - Prestacao de serviço - isento ou imune - nao tributavel"},
    {no601, "601 - ISS retido pelo tomador ou intermediário do serviço (Simples Nacional)"},
    {no611, "611 - Prestação de serviço em outro município - iss mensal sem retenção na fonte"},
    {no612, "612 - Prestação de serviço em outro município - iss mensal com retenção na fonte"},
    {no613, "613 - Prestação de serviço em outro município - iss mensal devido no local da prestaçâo"},
    {no615,
     "615 - Prestação de serviço em outro município - devido em outro município - semretenção na fonte"},
    {no621, "621 - Construção civil - outro município - iss mensal sem retenção na fonte"},
    {no622, "622 - Construção civil - em outro município - iss mensal com retenção na fonte"},
    {no701, "701 - Operação imune, isenta ou não tributada (Simples Nacional)"},
    {no711, "711 - Prestação de serviço para o exterior - iss mensal sem retenção na fonte"},
    {no712, "712 - Prestação de serviço para o exterior - iss mensal com retenção na fonte"},
    {no901, "901 - ISS retido ou sujeito à substituição tributária devido no município"},
    {no902, "902 - ISS retido ou sujeito à substituição tributária devido para outro município"},
    {no911, "911 - Prestação de serviço não enquadrada nas situações anteriores - sem retenção"},
    {no912, "912 - Prestação de serviço não enquadrada nas situações anteriores - com retenção"},
    {no921, "921 - ISS a ser recolhido pelo prestador do serviço"},
    {no931, "931 - Serviço imune, isento ou não tributado"},
    {no951,
     "951 - ISS retido ou sujeito à substituição tributária no município (prestador optante pelo Simples Nacional)"},
    {no952,
     "952 - ISS retido ou sujeito à substituição tributária, devido para outro município (prestador optante pelo "
     "Simples"},
    {no971, "971 - ISS a ser recolhido pelo prestador do serviço (prestador optante pelo Simples Nacional)"},
    {no981, "981 - Serviço imune, isento ou não tributado (prestador optante pelo Simples Nacional)"},
    {no991, "991 - Nota Fiscal de Serviços Avulsa (ISS pago antecipadamente pelo prestador)"},
};

}  // namespace

std::string TFiscalNFSeProvider::SituacaoLoteRpsToStr(TSituacaoLoteRps t) { return Codigos.SituacaoLoteRps.ToStr(t); }
TSituacaoLoteRps TFiscalNFSeProvider::StrToSituacaoLoteRps(bool& ok, const std::string& s) {
  return Codigos.SituacaoLoteRps.StrTo(ok, s);
}
std::string TFiscalNFSeProvider::SituacaoLoteRpsToDescr(TSituacaoLoteRps t) {
  if (const std::string* d = Codigos.SituacaoLoteRps.Descricao(t)) return *d;
  switch (t) {
    case sLoteNaoRecibo: return "Lote Não Recebido";
    case sLoteNaoProcessado: return "Lote Não Processado";
    case sLoteProcessadoErro: return "Lote Processado com Erro";
    case sLoteProcessadoSucesso: return "Lote Processado com Sucesso";
    default: return {};
  }
}
std::string TFiscalNFSeProvider::DescricaoSituacaoLote(const std::string& situacao) {
  bool ok = false;
  const TSituacaoLoteRps s = StrToSituacaoLoteRps(ok, situacao);
  // (A platform that reads a code of no row as a situation of its own describes that one.)
  return ok || Codigos.SituacaoLoteRps.ValorPadrao ? SituacaoLoteRpsToDescr(s) : std::string();
}
std::string TFiscalNFSeProvider::SimNaoToStr(TnfseSimNao t) { return Codigos.SimNao.ToStr(t); }
TnfseSimNao TFiscalNFSeProvider::StrToSimNao(bool& ok, const std::string& s) { return Codigos.SimNao.StrTo(ok, s); }
std::string TFiscalNFSeProvider::SimNaoDescricao(TnfseSimNao t) {
  if (const std::string* d = Codigos.SimNao.Descricao(t)) return *d;
  return t == snSim ? "Sim" : "Não";
}
std::string TFiscalNFSeProvider::RegimeEspecialTributacaoToStr(TnfseRegimeEspecialTributacao t) {
  return Codigos.RegimeEspecialTributacao.ToStr(t);
}
TnfseRegimeEspecialTributacao TFiscalNFSeProvider::StrToRegimeEspecialTributacao(bool& ok, const std::string& s) {
  return Codigos.RegimeEspecialTributacao.StrTo(ok, s);
}
std::string TFiscalNFSeProvider::RegimeEspecialTributacaoDescricao(TnfseRegimeEspecialTributacao t) {
  if (const std::string* d = Codigos.RegimeEspecialTributacao.Descricao(t)) return *d;
  static const char* const textos[] = {
      "1 - Microempresa municipal", "2 - Estimativa", "3 - Sociedade de profissionais", "4 - Cooperativa",
      "5 - Microempresário Individual (MEI)", "6 - Microempresário e Empresa de Pequeno Porte (ME EPP)",
      "7 - Lucro Real", "8 - Lucro Presumido", "9 - Simples Nacional", "10 - Imune",
      "11 - Empresa Individual de Resp. Limitada (EIRELI)", "12 - Empresa de Pequeno Porte (EPP)",
      "13 - Microempresário", "14 - Outros/Sem Vinculo"};
  if (t >= retMicroempresaMunicipal && t <= retOutros) return textos[t - retMicroempresaMunicipal];
  return {};
}
std::string TFiscalNFSeProvider::SituacaoTributariaToStr(TnfseSituacaoTributaria t) { return Codigos.SituacaoTributaria.ToStr(t); }
TnfseSituacaoTributaria TFiscalNFSeProvider::StrToSituacaoTributaria(bool& ok, const std::string& s) {
  return Codigos.SituacaoTributaria.StrTo(ok, s);
}
std::string TFiscalNFSeProvider::SituacaoTributariaDescricao(TnfseSituacaoTributaria t) {
  if (const std::string* d = Codigos.SituacaoTributaria.Descricao(t)) return *d;
  switch (t) {
    case stRetencao: return "1 - Sim";
    case stNormal: return "2 - Nao";
    case stSubstituicao: return "3 - Substituicao";
    default: return {};
  }
}
std::string TFiscalNFSeProvider::ResponsavelRetencaoToStr(TnfseResponsavelRetencao t) { return Codigos.ResponsavelRetencao.ToStr(t); }
TnfseResponsavelRetencao TFiscalNFSeProvider::StrToResponsavelRetencao(bool& ok, const std::string& s) {
  return Codigos.ResponsavelRetencao.StrTo(ok, s);
}
std::string TFiscalNFSeProvider::ResponsavelRetencaoDescricao(TnfseResponsavelRetencao t) {
  if (const std::string* d = Codigos.ResponsavelRetencao.Descricao(t)) return *d;
  switch (t) {
    case rtTomador: return "1 - Tomador";
    case rtPrestador: return "3 - Prestador";
    case rtIntermediario: return "2 - Intermediário";
    default: return {};
  }
}
std::string TFiscalNFSeProvider::NaturezaOperacaoDescricao(TnfseNaturezaOperacao t) {
  for (const auto& d : kNatureza)
    if (d.v == t) return d.texto;
  return {};
}
std::string TFiscalNFSeProvider::TipoPessoaToStr(TTipoPessoa t) { return Codigos.TipoPessoa.ToStr(t); }
TTipoPessoa TFiscalNFSeProvider::StrToTipoPessoa(bool& ok, const std::string& s) { return Codigos.TipoPessoa.StrTo(ok, s); }
std::string TFiscalNFSeProvider::ExigibilidadeISSToStr(TnfseExigibilidadeISS t) { return Codigos.ExigibilidadeISS.ToStr(t); }
TnfseExigibilidadeISS TFiscalNFSeProvider::StrToExigibilidadeISS(bool& ok, const std::string& s) {
  return Codigos.ExigibilidadeISS.StrTo(ok, s);
}
std::string TFiscalNFSeProvider::ExigibilidadeISSDescricao(TnfseExigibilidadeISS t) {
  if (const std::string* d = Codigos.ExigibilidadeISS.Descricao(t)) return *d;
  static const char* const textos[] = {"1 - Exigível", "2 - Não Incidência", "3 - Isenção", "4 - Exportação",
                                       "5 - Imunidade", "6 - Suspensa Decisao Judicial",
                                       "7 - Suspensa Processo Administrativo", "8 - ISS Fixo"};
  if (t >= exiExigivel && t <= exiISSFixo) return textos[t];
  return {};
}
std::string TFiscalNFSeProvider::TipoRPSToStr(TTipoRPS t) { return Codigos.TipoRPS.ToStr(t); }
TTipoRPS TFiscalNFSeProvider::StrToTipoRPS(bool& ok, const std::string& s) { return Codigos.TipoRPS.StrTo(ok, s); }
std::string TFiscalNFSeProvider::SituacaoTribToStr(TSituacaoTrib t) { return Codigos.SituacaoTrib.ToStr(t); }
TSituacaoTrib TFiscalNFSeProvider::StrToSituacaoTrib(bool& ok, const std::string& s) {
  return Codigos.SituacaoTrib.StrTo(ok, s);
}
std::string TFiscalNFSeProvider::TributacaoToStr(TTributacao t) { return Codigos.Tributacao.ToStr(t); }
TTributacao TFiscalNFSeProvider::StrToTributacao(bool& ok, const std::string& s) { return Codigos.Tributacao.StrTo(ok, s); }
std::string TFiscalNFSeProvider::TributacaoDescricao(TTributacao t) {
  if (const std::string* d = Codigos.Tributacao.Descricao(t)) return *d;
  static const char* const textos[] = {"C - Isenta de ISS", "E - Não Incidência no Município", "F - Imune",
                                       "K - Exigibilidade Susp.Dec.J/Proc.A", "N - Não Tributável", "T - Tributável",
                                       "G - Tributável Fixo", "H - Tributável S.N.",
                                       "M - Micro Empreendedor Individual(MEI)"};
  if (t >= ttIsentaISS && t <= ttMEI) return textos[t];
  return {};
}
std::string TFiscalNFSeProvider::TipoDeducaoToStr(TTipoDeducao t) { return Codigos.TipoDeducao.ToStr(t); }
TTipoDeducao TFiscalNFSeProvider::StrToTipoDeducao(bool& ok, const std::string& s) { return Codigos.TipoDeducao.StrTo(ok, s); }
std::string TFiscalNFSeProvider::TipoTributacaoRPSToStr(TTipoTributacaoRPS t) { return Codigos.TipoTributacaoRPS.ToStr(t); }
TTipoTributacaoRPS TFiscalNFSeProvider::StrToTipoTributacaoRPS(bool& ok, const std::string& s) {
  return Codigos.TipoTributacaoRPS.StrTo(ok, s);
}
std::string TFiscalNFSeProvider::CondicaoPagToStr(TnfseCondicaoPagamento t) { return Codigos.CondicaoPag.ToStr(t); }
TnfseCondicaoPagamento TFiscalNFSeProvider::StrToCondicaoPag(bool& ok, const std::string& s) {
  return Codigos.CondicaoPag.StrTo(ok, s);
}

}  // namespace nfse
