#include "Codigos.h"

#include <QHash>

namespace taxslip {

using namespace nfse;

QStringList TMapaCodigos::Palavras() const {
  QStringList l;
  for (const auto& p : pares) l << p.second;
  return l;
}

QString TMapaCodigos::Palavra(const QString& codigo) const {
  QString r;
  for (const auto& p : pares)
    if (p.first == codigo) r = p.second;
  return r;
}

QString TMapaCodigos::Codigo(const QString& palavra) const {
  QString r;
  for (const auto& p : pares)
    if (p.second == palavra) r = p.first;
  return r;
}

namespace {

TMapaCodigos M(std::initializer_list<std::pair<const char*, const char*>> l) {
  TMapaCodigos m;
  for (const auto& [c, w] : l) m.pares.emplace_back(QString::fromUtf8(c), QString::fromUtf8(w));
  return m;
}

// The words are what the user reads: descriptions, never the model's identifiers. Where the
// invoice framework describes a value, its description is used without the platform code in front
// (that code is the ABRASF one, which other platforms do not share).
const TMapaCodigos kSimNao = M({{"S", "Sim"}, {"N", "Não"}});
const TMapaCodigos kSitNot = M({{"A", "Aberta"}, {"R", "Rejeitada"}, {"E", "Emitida"}, {"C", "Cancelada"},
                                {"S", "Substituída"}});
const TMapaCodigos kTpPag = M({{"V", "À VISTA"}, {"P", "À PRAZO"}});
const TMapaCodigos kTpRps = M({{"R", "RPS"}, {"N", "Nota Fiscal Conjugada"}, {"C", "Cupom"}, {"-", "Nenhum"}});
const TMapaCodigos kStsRps = M({{"N", "Normal"}, {"C", "Cancelado"}});
const TMapaCodigos kNif = M({{"I", "NIF não informado"}, {"D", "Dispensado do NIF"}, {"E", "Não exigência do NIF"}});
const TMapaCodigos kOsn = M({{"N", "Não optante"}, {"M", "Optante MEI"}, {"E", "Optante ME/EPP"}});
const TMapaCodigos kSitTba = M({{"R", "Retenção"}, {"N", "Normal"}, {"S", "Substituição"}, {"-", "Nenhuma"},
                                {"F", "Retido fora do município"}, {"D", "Devido fora do município, não retido"}});
const TMapaCodigos kSitTrb = M({{"P", "Tributada no prestador"}, {"T", "Tributada no tomador"}, {"S", "Isenta"},
                                {"M", "Imune"}, {"N", "Não tributada"}, {"F", "Fixo"}, {"O", "Outro município"}});
const TMapaCodigos kTrbIsq = M({{"O", "Operação tributável"}, {"I", "Imunidade"}, {"E", "Exportação de serviço"},
                                {"N", "Não incidência"}});
const TMapaCodigos kImn = M({{"-", "Nenhuma"}, {"I", "Imunidade"}, {"P", "Patrimônio, renda ou serviços"},
                             {"T", "Templos de qualquer culto"}, {"A", "Partidos, sindicatos e instituições"},
                             {"L", "Livros, jornais e periódicos"}, {"F", "Fonogramas e videofonogramas"}});
const TMapaCodigos kRetIsq = M({{"N", "Não retido"}, {"T", "Retido pelo tomador"}, {"I", "Retido pelo intermediário"}});
const TMapaCodigos kRspRet = M({{"T", "Tomador"}, {"P", "Prestador"}, {"I", "Intermediário"}, {"-", "Nenhum"}});
const TMapaCodigos kLnc = M({{"P", "Devido no município do prestador"}, {"T", "Devido no município do tomador"},
                             {"S", "Simples Nacional"}, {"I", "Isento ou imune"}, {"C", "Cancelado"}});
const TMapaCodigos kTrb = M({{"I", "Isenta de ISS"}, {"C", "Não incidência no município"}, {"U", "Imune"},
                             {"E", "Exigibilidade suspensa"}, {"N", "Não tributável"}, {"T", "Tributável"},
                             {"F", "Tributável fixo"}, {"S", "Tributável Simples Nacional"},
                             {"M", "Microempreendedor Individual (MEI)"}});
const TMapaCodigos kExg = M({{"E", "Exigível"}, {"N", "Não incidência"}, {"I", "Isenção"}, {"X", "Exportação"},
                             {"M", "Imunidade"}, {"J", "Suspensa por decisão judicial"},
                             {"P", "Suspensa por processo administrativo"}, {"F", "ISS fixo"}});
const TMapaCodigos kCndPag = M({{"V", "À vista"}, {"A", "Na apresentação"}, {"P", "A prazo"},
                                {"C", "Cartão de crédito"}, {"D", "Cartão de débito"}, {"B", "Depósito"},
                                {"Q", "Cheque"}, {"X", "PIX"}});
const TMapaCodigos kCst = M({{"0", "00 - Nenhum"},
                             {"1", "01 - Tributável com alíquota básica"},
                             {"2", "02 - Tributável com alíquota diferenciada"},
                             {"3", "03 - Tributável por unidade de medida"},
                             {"4", "04 - Monofásica, revenda a alíquota zero"},
                             {"5", "05 - Substituição tributária"},
                             {"6", "06 - Alíquota zero"},
                             {"7", "07 - Isenta da contribuição"},
                             {"8", "08 - Sem incidência da contribuição"},
                             {"9", "09 - Com suspensão da contribuição"}});
const TMapaCodigos kRetPisCof = M({{"R", "Retido"}, {"N", "Não retido"}, {"-", "Nenhum"}});
const TMapaCodigos kUniSrv = M({{"H", "Hora"}, {"Q", "Quantidade"}, {"2", "Metro quadrado"}, {"M", "Metro"},
                                {"5", "Unidade (migrada)"}, {"C", "Metro cúbico"}, {"K", "Quilo"}});
const TMapaCodigos kTpDed = M({{"-", "Nenhuma"}, {"M", "Materiais"}, {"S", "Subempreitada"}, {"V", "Valor"},
                               {"L", "Veiculação"}, {"T", "Percentual"}, {"R", "Percentual de materiais"},
                               {"I", "Intermediação"}, {"E", "Equipamento"}});
const TMapaCodigos kTpVlrDed = M({{"-", "Nenhum"}, {"P", "Percentual"}, {"V", "Valor"}});
const TMapaCodigos kRegEsp = M({{"-", "Nenhum"}, {"1", "Microempresa municipal"}, {"2", "Estimativa"},
                                {"3", "Sociedade de profissionais"}, {"4", "Cooperativa"},
                                {"5", "Microempresário Individual (MEI)"},
                                {"6", "Microempresário e Empresa de Pequeno Porte (ME EPP)"},
                                {"7", "Lucro Real"}, {"8", "Lucro Presumido"}, {"9", "Simples Nacional"},
                                {"A", "Imune"}, {"B", "Empresa Individual de Resp. Limitada (EIRELI)"},
                                {"C", "Empresa de Pequeno Porte (EPP)"}, {"D", "Microempresário"},
                                {"E", "Outros/Sem vínculo"}, {"F", "Movimento mensal"},
                                {"G", "ISSQN de autônomos"}, {"H", "ISSQN de sociedade"},
                                {"I", "Notário ou registrador"}, {"J", "Tributação por faturamento variável"},
                                {"K", "Fixo"}, {"L", "Isenção"}, {"M", "Exigibilidade suspensa judicialmente"},
                                {"N", "Exigibilidade suspensa administrativamente"}});

const QHash<QString, const TMapaCodigos*>& Colunas() {
  static const QHash<QString, const TMapaCodigos*> h = {
      {"NOTA.TF_ATU_TOM", &kSimNao}, {"NOTA.TF_DED", &kSimNao}, {"NOTA.TF_INC_CUL", &kSimNao},
      {"NOTA.TF_OSN", &kSimNao}, {"NOTA.TF_RET_COF", &kSimNao}, {"NOTA.TF_RET_CSL", &kSimNao},
      {"NOTA.TF_RET_INS", &kSimNao}, {"NOTA.TF_RET_IRF", &kSimNao}, {"NOTA.TF_RET_PIS", &kSimNao},
      {"NOTA.TF_TOM_EXT", &kSimNao}, {"NOTA.TF_TOT_TRB", &kSimNao}, {"NOTA.TF_TRA", &kSimNao},
      {"NOTA.TP_SIT_NOT", &kSitNot}, {"NOTA.TP_PAG", &kTpPag}, {"NOTA.TP_RPS", &kTpRps},
      {"NOTA.TP_RPS_SUB", &kTpRps}, {"NOTA.TP_STS_RPS", &kStsRps}, {"NOTA.TP_NIF_TOM", &kNif},
      {"NOTA.TP_OSN", &kOsn}, {"NOTA.TP_SIT_TBA", &kSitTba}, {"NOTA.TP_SIT_TRB", &kSitTrb},
      {"NOTA.TP_TRB_ISQ", &kTrbIsq}, {"NOTA.TP_IMN", &kImn}, {"NOTA.TP_RET_TRB_ISQ", &kRetIsq},
      {"NOTA.TP_RSP_RET", &kRspRet}, {"NOTA.TP_LNC", &kLnc}, {"NOTA.TP_TRB", &kTrb},
      {"NOTA.TP_EXG_ISS", &kExg}, {"NOTA.TP_CND_PAG", &kCndPag}, {"NOTA.TP_TRB_FED_CST", &kCst},
      {"NOTA.TP_TRB_FED_RET_PIS_COF", &kRetPisCof}, {"NOTA.TP_REG_ESP_TRB", &kRegEsp},
      {"ITENS.TF_TRB", &kSimNao}, {"ITENS.TF_TRB_MUN_PRE", &kSimNao}, {"ITENS.TP_UNI_SRV", &kUniSrv},
      {"DEDUCOES.TP_DED", &kTpDed}, {"DEDUCOES.TP_VLR_DED", &kTpVlrDed}};
  return h;
}

// Code -> ordinal of the model value, by the position of the code in `codigos`.
template <class E>
E PorPosicao(const QString& codigo, std::initializer_list<const char*> codigos, E padrao) {
  int i = 0;
  for (const char* c : codigos) {
    if (codigo == QLatin1String(c)) return static_cast<E>(i);
    ++i;
  }
  return padrao;
}

}  // namespace

const TMapaCodigos* MapaDaColuna(const QString& tabela, const QString& coluna) {
  return Colunas().value(tabela.toUpper() + QLatin1Char('.') + coluna.toUpper(), nullptr);
}

const TMapaCodigos& MapaSimNao() { return kSimNao; }

// The code lists below are in the order of each enumeration's values.
TTipoRPS Valor(const QString& c, TTipoRPS p) { return PorPosicao(c, {"R", "N", "C", "-"}, p); }
TOptanteSN Valor(const QString& c, TOptanteSN p) { return PorPosicao(c, {"N", "M", "E"}, p); }
TNaoNIF Valor(const QString& c, TNaoNIF p) { return PorPosicao(c, {"I", "D", "E"}, p); }
TnfseResponsavelRetencao Valor(const QString& c, TnfseResponsavelRetencao p) {
  return PorPosicao(c, {"T", "P", "I", "-"}, p);
}
TSituacaoTrib Valor(const QString& c, TSituacaoTrib p) { return PorPosicao(c, {"P", "T", "S", "M", "N", "F", "O"}, p); }
TStatusRPS Valor(const QString& c, TStatusRPS p) { return PorPosicao(c, {"N", "C"}, p); }
TTipoLancamento Valor(const QString& c, TTipoLancamento p) { return PorPosicao(c, {"P", "T", "S", "I", "C"}, p); }
TTributacao Valor(const QString& c, TTributacao p) {
  return PorPosicao(c, {"I", "C", "U", "E", "N", "T", "F", "S", "M"}, p);
}
TnfseExigibilidadeISS Valor(const QString& c, TnfseExigibilidadeISS p) {
  return PorPosicao(c, {"E", "N", "I", "X", "M", "J", "P", "F"}, p);
}
TTipoDeducao Valor(const QString& c, TTipoDeducao p) {
  return PorPosicao(c, {"-", "M", "S", "V", "L", "T", "R", "I", "E"}, p);
}
TDeducaoPor Valor(const QString& c, TDeducaoPor p) { return PorPosicao(c, {"-", "P", "V"}, p); }
TnfseCondicaoPagamento Valor(const QString& c, TnfseCondicaoPagamento p) {
  return PorPosicao(c, {"V", "A", "P", "C", "D", "B", "Q", "X"}, p);
}
TnfseSituacaoTributaria Valor(const QString& c, TnfseSituacaoTributaria p) {
  return PorPosicao(c, {"R", "N", "S", "-", "F", "D"}, p);
}
TtribISSQN Valor(const QString& c, TtribISSQN p) { return PorPosicao(c, {"O", "I", "E", "N"}, p); }
TtpImunidade Valor(const QString& c, TtpImunidade p) { return PorPosicao(c, {"-", "I", "P", "T", "A", "L", "F"}, p); }
TtpRetISSQN Valor(const QString& c, TtpRetISSQN p) { return PorPosicao(c, {"N", "T", "I"}, p); }
TtpRetPisCofins Valor(const QString& c, TtpRetPisCofins p) { return PorPosicao(c, {"R", "N", "-"}, p); }
TUnidade Valor(const QString& c, TUnidade p) { return PorPosicao(c, {"H", "Q", "2", "M", "5", "C", "K"}, p); }

TnfseRegimeEspecialTributacao RegimeEspecial(const QString& c, TnfseRegimeEspecialTributacao p) {
  if (c == QLatin1String("-")) return retNenhum;
  if (c.size() != 1) return p;
  const QChar ch = c[0];
  int ord = -1;
  if (ch >= QLatin1Char('1') && ch <= QLatin1Char('9')) ord = ch.unicode() - '0';
  else if (ch >= QLatin1Char('A') && ch <= QLatin1Char('N')) ord = 10 + (ch.unicode() - 'A');
  return ord < 0 ? p : static_cast<TnfseRegimeEspecialTributacao>(ord);
}

TCST CstFederal(const QString& c, TCST p) {
  if (c.size() == 1 && c[0] >= QLatin1Char('0') && c[0] <= QLatin1Char('9'))
    return static_cast<TCST>(c[0].unicode() - '0');
  return p;
}

TnfseSimNao SimNao(const QString& c, TnfseSimNao p) {
  if (c == QLatin1String("S")) return snSim;
  if (c == QLatin1String("N")) return snNao;
  return p;
}

}  // namespace taxslip
