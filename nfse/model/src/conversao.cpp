#include "nfse/conversao.h"

#include <array>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "pk/codepage.h"
#include "pk/ini.h"

namespace nfse {
namespace {

template <class E>
struct Row {
  E value;
  const char* code;
};

template <class E, std::size_t N>
std::string toStr(const Row<E> (&t)[N], E v) {
  for (const auto& r : t)
    if (r.value == v) return r.code;
  return {};
}

template <class E, std::size_t N>
E strTo(const Row<E> (&t)[N], bool& ok, std::string_view s) {
  for (const auto& r : t)
    if (pk::equalsNoCase(r.code, s)) {
      ok = true;
      return r.value;
    }
  ok = false;
  return t[0].value;
}

template <class E, int N>
struct SeqTable {
  std::array<std::string, N> codes;
  SeqTable(int first, int width) {
    for (int i = 0; i < N; ++i) {
      std::string c = std::to_string(first + i);
      while (int(c.size()) < width) c.insert(c.begin(), '0');
      codes[i] = c;
    }
  }
  std::string toStr(E v) const { return int(v) >= 0 && int(v) < N ? codes[v] : std::string(); }
  E strTo(bool& ok, std::string_view s) const {
    for (int i = 0; i < N; ++i)
      if (codes[i] == s) {
        ok = true;
        return E(i);
      }
    ok = false;
    return E(0);
  }
};

const Row<TStatusRPS> kStatusRPS[] = {{srNormal, "1"}, {srCancelado, "2"}};
const Row<TStatusNFSe> kStatusNFSe[] = {{snNormal, "1"}, {snCancelado, "2"}, {snSubstituido, "3"}};
const Row<TTipoEmissao> kTipoEmissao[] = {{teNormalNFSe, "N"}, {teContigenciaNFSe, "C"}};
const Row<TEmpreitadaGlobal> kEmpreitada[] = {{EgConstrucaoCivil, "1"}, {EgOutros, "2"}};
const Row<TVersaoNFSe> kVersao[] = {{ve100, "1.00"}, {ve101, "1.01"}, {ve102, "1.02"},
                                    {ve103, "1.03"}, {ve200, "2.00"}, {ve201, "2.01"},
                                    {ve202, "2.02"}, {ve203, "2.03"}, {ve204, "2.04"}};
const Row<TnfseFrete> kFrete[] = {{tfPrestador, "0"}, {tfTomador, "1"}};
const Row<TnfseCanhoto> kCanhoto[] = {{tcNenhum, "0"}, {tcCabecalho, "1"}, {tcRodape, "2"}};
const Row<TRegRec> kRegRec[] = {{regNenhum, ""},         {regMovimento, "00"},    {regCancelado, "02"},
                                {regIsento, "03"},       {regImune, "04"},        {regNaoIncidencia, "07"},
                                {regEstimativa, "08"},   {regSocLiberal, "09"},   {regSimplesNacional, "11"},
                                {regMEI, "12"}};
const Row<TFrmRec> kFrmRec[] = {{frmNenhum, ""},           {frmNormal, "00"},
                                {frmRetidoNaFonte, "01"},  {frmSimplesNacional, "03"},
                                {frmFixoAnual, "04"},      {frmSemRecolhimento, "05"},
                                {frmDevidoOutroMunicipio, "06"}, {frmFixoMensal, "07"}};
const Row<TOperacao> kOperacao[] = {{toSemDeducao, "A"}, {toComDeducaoMateriais, "B"},
                                    {toImuneIsenta, "C"}, {toDevolucaoSimplesRemessa, "D"},
                                    {toIntermediacao, "J"}};
const Row<TUnidade> kUnidade[] = {{tuHora, "1"},  {tuQtde, "2"},          {tuMetroQuadrado, "3"},
                                  {tuMetro, "4"}, {tuUnidadeMigrada5, "5"}, {tuMetroCubico, "6"},
                                  {tuQuilo, "7"}};
const Row<TtpConsulta> kTipoConsulta[] = {{tcPorNumero, "1"},       {tcPorFaixa, "2"},
                                          {tcPorPeriodo, "3"},      {tcServicoPrestado, "4"},
                                          {tcServicoTomado, "5"},   {tcPorCodigoVerificacao, "6"},
                                          {tcPorChave, "7"}};
const Row<TtpPeriodo> kPeriodo[] = {{tpEmissao, "1"}, {tpCompetencia, "2"}};
const Row<TtpRetorno> kRetorno[] = {{trXml, "XML"}, {trPDF, "PDF"}};
const Row<TTipoLancamento> kLancamento[] = {{tlDevidoNoMunicPrestador, "N"}, {tlDevidoNoMunicTomador, "T"},
                                            {tlSimplesNacional, "P"},        {tlIsentoImune, "R"},
                                            {tlCancelado, "C"}};
const Row<TtpEmit> kEmit[] = {{tePrestador, "1"}, {teTomador, "2"}, {teIntermediario, "3"}};
const Row<TOptanteSN> kOptanteSN[] = {{osnNaoOptante, "1"}, {osnOptanteMEI, "2"}, {osnOptanteMEEPP, "3"}};
const Row<TRegimeApuracaoSN> kRegimeApuracao[] = {{raFederaisMunicipalpeloSN, "1"},
                                                  {raFederaisSN, "2"},
                                                  {raFederaisMunicipalforaSN, "3"}};
const Row<TcMotivo> kMotivo[] = {{cmDesenquadramento, "01"}, {cmEnquadramento, "02"}, {cmInclusao, "03"},
                                 {cmExclusao, "04"},         {cmRejeicao, "05"},      {cmOutros, "99"}};
const Row<Trodagem> kRodagem[] = {{trSimples, "1"}, {trDupla, "2"}};
const Row<TtpDedRed> kDedRed[] = {{drAlimentacao, "1"},        {drMateriais, "2"},
                                  {drProducaoExt, "3"},        {drReembolso, "4"},
                                  {drRepasseConsorciado, "5"}, {drRepassePlanoSaude, "6"},
                                  {drServicos, "7"},           {drSubEmpreitada, "8"},
                                  {drOutrasDeducoes, "99"}};
const Row<TtpImunidade> kImunidade[] = {{timNenhum, ""},         {timImunidade, "0"},
                                        {timPatrimonio, "1"},    {timTemplos, "2"},
                                        {timPatrimonioPartidos, "3"}, {timLivros, "4"},
                                        {timFonogramas, "5"}};
const Row<TtpSusp> kSusp[] = {{tsNenhum, ""}, {tsDecisaoJudicial, "1"}, {tsProcessoAdm, "2"}};
const Row<TtpRetPisCofins> kRetPisCofins[] = {{trpcRetido, "1"}, {trpcNaoRetido, "2"}, {trpcNenhum, ""}};
const Row<TindTotTrib> kIndTotTrib[] = {{indNao, "0"}, {indSim, "1"}};
const Row<TambGer> kAmbGer[] = {{agPrefeitura, "1"}, {agSistemaNacional, "2"}};
const Row<TtpEmis> kTpEmis[] = {{tePadraoNacional, "1"}, {teProprio, "2"}};
const Row<TprocEmi> kProcEmi[] = {{peWebService, "1"}, {peWebFisco, "2"}, {peAppFisco, "3"}};
const Row<TtpEvento> kEvento[] = {
    {teCancelamento, "e101101"},           {teCancelamentoSubstituicao, "e105102"},
    {teAnaliseParaCancelamento, "e101103"}, {teCancelamentoDeferido, "e105104"},
    {teCancelamentoIndeferido, "e105105"}, {teConfirmacaoPrestador, "e202201"},
    {teConfirmacaoTomador, "e203202"},     {teConfirmacaoIntermediario, "e204203"},
    {teConfirmacaoTacita, "e205204"},      {teRejeicaoPrestador, "e202205"},
    {teRejeicaoTomador, "e203206"},        {teRejeicaoIntermediario, "e204207"},
    {teAnulacaoRejeicao, "e205208"},       {teCancelamentoPorOficio, "e305101"},
    {teBloqueioPorOficio, "e305102"},      {teDesbloqueioPorOficio, "e305103"}};
const Row<TtpEvento> kEventoDesc[] = {
    {teCancelamento, "Cancelamento de NFS-e"},
    {teCancelamentoSubstituicao, "Cancelamento de NFS-e por Substituicao"},
    {teAnaliseParaCancelamento, "Solicitacao de Analise Fiscal para Cancelamento de NFS-e"},
    {teCancelamentoDeferido, "Cancelamento de NFS-e Deferido por Análise Fiscal"},
    {teCancelamentoIndeferido, "Cancelamento de NFS-e Indeferido por Análise Fiscal"},
    {teConfirmacaoPrestador, "Confirmação do Prestador"},
    {teConfirmacaoTomador, "Confirmação do Tomador"},
    {teConfirmacaoIntermediario, "Confirmação do Intermediário"},
    {teConfirmacaoTacita, "Confirmação Tácita"},
    {teRejeicaoPrestador, "Rejeição do Prestador"},
    {teRejeicaoTomador, "Rejeição do Tomador"},
    {teRejeicaoIntermediario, "Rejeição do Intermediário"},
    {teAnulacaoRejeicao, "Anulação da Rejeição"},
    {teCancelamentoPorOficio, "Cancelamento de NFS-e por Ofício"},
    {teBloqueioPorOficio, "Bloqueio de NFS-e por Ofício"},
    {teDesbloqueioPorOficio, "Desbloqueio de NFS-e por Ofício"}};
const Row<TParamMunic> kParamMunic[] = {{pmAliquota, "Aliquota"},   {pmHistoricoAliquota, "HistoricoAliquota"},
                                        {pmConvenio, "Convenio"},   {pmRegimesEspeciais, "RegimesEspeciais"},
                                        {pmRetencoes, "Retencoes"}, {pmBeneficios, "Beneficios"}};
const Row<TNaoNIF> kNaoNIF[] = {{tnnNaoInformado, "0"}, {tnnDispensado, "1"}, {tnnNaoExigencia, "2"}};

// Codes "first".."first+N-1", zero-padded to `width`, in value order.
template <class E, int N>
const SeqTable<E, N>& seq(int first, int width) {
  static const SeqTable<E, N> t(first, width);
  return t;
}
const auto& kMdPrestacao() { return seq<TmdPrestacao, 5>(0, 1); }
const auto& kVincPrest() { return seq<TvincPrest, 7>(0, 1); }
const auto& kMecP() { return seq<TmecAFComexP, 9>(0, 2); }
const auto& kMecT() { return seq<TmecAFComexT, 27>(0, 2); }
const auto& kMovTemp() { return seq<TMovTempBens, 4>(0, 1); }
const auto& kCateg() { return seq<Tcateg, 5>(1, 1); }
const auto& kObjeto() { return seq<Tobjeto, 6>(1, 1); }
const auto& kCategVeic() { return seq<TcategVeic, 11>(0, 2); }
const auto& kTribISSQN() { return seq<TtribISSQN, 4>(1, 1); }
const auto& kRetISSQN() { return seq<TtpRetISSQN, 3>(1, 1); }
const auto& kTpBM() { return seq<TtpBM, 3>(1, 1); }
const auto& kCST() { return seq<TCST, 10>(0, 2); }

// Numeric code of each nature of the operation, in value order (noNenhum has none).
constexpr int kNatureza[] = {
    0,   1,   2,   3,   4,   5,   6,   7,   8,   9,   10,  11,  12,  13,  14,  15,  17,  18,  50,  51,  52,
    53,  54,  55,  56,  57,  58,  59,  60,  61,  62,  63,  64,  65,  66,  67,  68,  69,  70,  71,  72,  78,
    79,  81,  91,  101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112, 113, 114, 115, 116, 117, 118,
    121, 200, 201, 300, 301, 400, 501, 511, 512, 515, 521, 522, 539, 541, 549, 551, 601, 611, 612, 613, 615,
    616, 621, 622, 701, 711, 712, 901, 902, 911, 912, 921, 931, 951, 952, 971, 981, 991};
static_assert(std::size(kNatureza) == noNenhum, "one code per nature of the operation");

struct Pais {
  std::int32_t codigo;
  const char* sigla;
};
const Pais kPaises[] = {
    {132, "AF"}, {175, "AL"}, {200, "CW"}, {230, "DE"}, {310, "BF"}, {370, "AD"}, {400, "AO"}, {418, "AI"},
    {420, "AQ"}, {434, "AG"}, {531, "SA"}, {590, "DZ"}, {639, "AR"}, {647, "AM"}, {655, "AW"}, {698, "AU"},
    {728, "AT"}, {736, "AZ"}, {779, "BS"}, {809, "BH"}, {817, "BD"}, {833, "BB"}, {850, "BY"}, {876, "BE"},
    {884, "BZ"}, {906, "BM"}, {930, "MM"}, {973, "BO"}, {990, "BQ"}, {981, "BA"}, {1015, "BW"}, {1023, "BV"},
    {1058, "BR"}, {1082, "BN"}, {1112, "BG"}, {1155, "BI"}, {1198, "BT"}, {1279, "CV"}, {1376, "KY"}, {1414, "KH"},
    {1457, "CM"}, {1490, "CA"}, {1538, "KZ"}, {1546, "QA"}, {1589, "CL"}, {1600, "CN"}, {1619, "TW"}, {1635, "CY"},
    {1651, "CC"}, {1694, "CO"}, {1732, "KM"}, {1775, "CG"}, {1830, "CK"}, {1872, "KP"}, {1902, "KR"}, {1937, "CI"},
    {1953, "HR"}, {1961, "CR"}, {1988, "KW"}, {1996, "CU"}, {2291, "BJ"}, {2321, "DK"}, {2356, "DM"}, {2399, "EC"},
    {2402, "EG"}, {2437, "ER"}, {2445, "AE"}, {2453, "ES"}, {2461, "SI"}, {2470, "SK"}, {2496, "US"}, {2518, "EE"},
    {2534, "ET"}, {2550, "FK"}, {2593, "FO"}, {2674, "PH"}, {2712, "FI"}, {2755, "FR"}, {2810, "GA"}, {2852, "GM"},
    {2895, "GH"}, {2917, "GE"}, {2925, "GS"}, {2933, "GI"}, {2976, "GD"}, {3018, "GR"}, {3050, "GL"}, {3093, "GP"},
    {3131, "GU"}, {3174, "GT"}, {3212, "GG"}, {3255, "GF"}, {3298, "GN"}, {3310, "GQ"}, {3344, "GW"}, {3379, "GY"},
    {3417, "HT"}, {3433, "HM"}, {3450, "HN"}, {3514, "HK"}, {3557, "HU"}, {3573, "YE"}, {3595, "IM"}, {3611, "IN"},
    {3654, "ID"}, {3697, "IQ"}, {3727, "IR"}, {3751, "IE"}, {3794, "IS"}, {3832, "IL"}, {3867, "IT"}, {3913, "JM"},
    {3930, "JE"}, {3999, "JP"}, {4030, "JO"}, {4111, "KI"}, {4200, "LA"}, {4260, "LS"}, {4278, "LV"}, {4316, "LB"},
    {4340, "LR"}, {4383, "LY"}, {4405, "LI"}, {4421, "LT"}, {4456, "LU"}, {4472, "MO"}, {4499, "MK"}, {4502, "MG"},
    {4553, "MY"}, {4588, "MW"}, {4618, "MV"}, {4642, "ML"}, {4677, "MT"}, {4723, "MP"}, {4740, "MA"}, {4766, "MH"},
    {4774, "MQ"}, {4855, "MU"}, {4880, "MR"}, {4898, "YT"}, {4936, "MX"}, {4944, "MD"}, {4952, "MC"}, {4979, "MN"},
    {4985, "ME"}, {4995, "FM"}, {5010, "MS"}, {5053, "MZ"}, {5070, "NA"}, {5088, "NR"}, {5118, "CX"}, {5177, "NP"},
    {5215, "NI"}, {5258, "NE"}, {5282, "NG"}, {5312, "NU"}, {5355, "NF"}, {5380, "NO"}, {5428, "NC"}, {5452, "PG"},
    {5487, "NZ"}, {5517, "VU"}, {5568, "OM"}, {5665, "UM"}, {5738, "NL"}, {5754, "PW"}, {5762, "PK"}, {5780, "PS"},
    {5800, "PA"}, {5860, "PY"}, {5894, "PE"}, {5932, "PN"}, {5991, "PF"}, {6033, "PL"}, {6076, "PT"}, {6114, "PR"},
    {6238, "KE"}, {6254, "KG"}, {6289, "GB"}, {6408, "CF"}, {6475, "DO"}, {6602, "RE"}, {6653, "ZW"}, {6700, "RO"},
    {6750, "RW"}, {6769, "RU"}, {6777, "SB"}, {6858, "EH"}, {6874, "SV"}, {6904, "WS"}, {6912, "AS"}, {6939, "BL"},
    {6955, "KN"}, {6980, "SX"}, {6971, "SM"}, {6998, "MF"}, {7005, "PM"}, {7056, "VC"}, {7102, "SH"}, {7153, "LC"},
    {7200, "ST"}, {7285, "SN"}, {7315, "SC"}, {7358, "SL"}, {7370, "RS"}, {7412, "SG"}, {7447, "SY"}, {7480, "SO"},
    {7501, "LK"}, {7544, "SZ"}, {7552, "SJ"}, {7560, "ZA"}, {7595, "SD"}, {7600, "SS"}, {7641, "SE"}, {7676, "CH"},
    {7706, "SR"}, {7722, "TJ"}, {7765, "TH"}, {7803, "TZ"}, {7811, "TF"}, {7820, "IO"}, {7838, "DJ"}, {7889, "TD"},
    {7919, "CZ"}, {7951, "TL"}, {8001, "TG"}, {8052, "TK"}, {8109, "TO"}, {8150, "TT"}, {8206, "TN"}, {8230, "TC"},
    {8249, "TM"}, {8273, "TR"}, {8281, "TV"}, {8311, "UA"}, {8338, "UG"}, {8451, "UY"}, {8478, "UZ"}, {8486, "VA"},
    {8508, "VE"}, {8583, "VN"}, {8630, "VG"}, {8664, "VI"}, {8753, "WF"}, {8702, "FJ"}, {8885, "CD"}, {8907, "ZM"},
};
static_assert(std::size(kPaises) == 248, "country table");

}  // namespace

std::string StatusRPSToStr(TStatusRPS v) { return toStr(kStatusRPS, v); }
TStatusRPS StrToStatusRPS(bool& ok, std::string_view s) { return strTo(kStatusRPS, ok, s); }
TStatusNFSe StrToStatusNFSe(bool& ok, std::string_view s) { return strTo(kStatusNFSe, ok, s); }
std::string TipoEmissaoToStr(TTipoEmissao v) { return toStr(kTipoEmissao, v); }
std::string EmpreitadaGlobalToStr(TEmpreitadaGlobal v) { return toStr(kEmpreitada, v); }
std::string VersaoNFSeToTexto(TVersaoNFSe v) { return toStr(kVersao, v); }
TVersaoNFSe TextoToVersaoNFSe(bool& ok, std::string_view s) { return strTo(kVersao, ok, s); }
std::string FreteToStr(TnfseFrete v) { return toStr(kFrete, v); }
TnfseFrete StrToFrete(bool& ok, std::string_view s) { return strTo(kFrete, ok, s); }
std::string CanhotoToStr(TnfseCanhoto v) { return toStr(kCanhoto, v); }
std::string RegRecToStr(TRegRec v) { return toStr(kRegRec, v); }
TRegRec StrToRegRec(bool& ok, std::string_view s) { return strTo(kRegRec, ok, s); }
std::string FrmRecToStr(TFrmRec v) { return toStr(kFrmRec, v); }
TFrmRec StrToFrmRec(bool& ok, std::string_view s) { return strTo(kFrmRec, ok, s); }
std::string OperacaoToStr(TOperacao v) { return toStr(kOperacao, v); }
TOperacao StrToOperacao(bool& ok, std::string_view s) { return strTo(kOperacao, ok, s); }
std::string UnidadeToStr(TUnidade v) { return toStr(kUnidade, v); }
TUnidade StrToUnidade(bool& ok, std::string_view s) { return strTo(kUnidade, ok, s); }
std::string TipoConsultaToStr(TtpConsulta v) { return toStr(kTipoConsulta, v); }
TtpConsulta StrToTipoConsulta(bool& ok, std::string_view s) { return strTo(kTipoConsulta, ok, s); }
TtpPeriodo StrTotpPeriodo(bool& ok, std::string_view s) { return strTo(kPeriodo, ok, s); }
TtpRetorno StrTotpRetorno(bool& ok, std::string_view s) { return strTo(kRetorno, ok, s); }
std::string TipoLancamentoToStr(TTipoLancamento v) { return toStr(kLancamento, v); }
TTipoLancamento StrToTipoLancamento(bool& ok, std::string_view s) { return strTo(kLancamento, ok, s); }
std::string tpEmitToStr(TtpEmit v) { return toStr(kEmit, v); }
TtpEmit StrTotpEmit(bool& ok, std::string_view s) { return strTo(kEmit, ok, s); }
std::string OptanteSNToStr(TOptanteSN v) { return toStr(kOptanteSN, v); }
TOptanteSN StrToOptanteSN(bool& ok, std::string_view s) { return strTo(kOptanteSN, ok, s); }
std::string RegimeApuracaoSNToStr(TRegimeApuracaoSN v) { return toStr(kRegimeApuracao, v); }
TRegimeApuracaoSN StrToRegimeApuracaoSN(bool& ok, std::string_view s) { return strTo(kRegimeApuracao, ok, s); }
std::string cMotivoToStr(TcMotivo v) { return toStr(kMotivo, v); }
TcMotivo StrTocMotivo(bool& ok, std::string_view s) { return strTo(kMotivo, ok, s); }
std::string mdPrestacaoToStr(TmdPrestacao v) { return kMdPrestacao().toStr(v); }
TmdPrestacao StrTomdPrestacao(bool& ok, std::string_view s) { return kMdPrestacao().strTo(ok, s); }
std::string vincPrestToStr(TvincPrest v) { return kVincPrest().toStr(v); }
TvincPrest StrTovincPrest(bool& ok, std::string_view s) { return kVincPrest().strTo(ok, s); }
std::string mecAFComexPToStr(TmecAFComexP v) { return kMecP().toStr(v); }
TmecAFComexP StrTomecAFComexP(bool& ok, std::string_view s) { return kMecP().strTo(ok, s); }
std::string mecAFComexTToStr(TmecAFComexT v) { return kMecT().toStr(v); }
TmecAFComexT StrTomecAFComexT(bool& ok, std::string_view s) { return kMecT().strTo(ok, s); }
std::string MovTempBensToStr(TMovTempBens v) { return kMovTemp().toStr(v); }
TMovTempBens StrToMovTempBens(bool& ok, std::string_view s) { return kMovTemp().strTo(ok, s); }
std::string categToStr(Tcateg v) { return kCateg().toStr(v); }
Tcateg StrTocateg(bool& ok, std::string_view s) { return kCateg().strTo(ok, s); }
std::string objetoToStr(Tobjeto v) { return kObjeto().toStr(v); }
Tobjeto StrToobjeto(bool& ok, std::string_view s) { return kObjeto().strTo(ok, s); }
std::string categVeicToStr(TcategVeic v) { return kCategVeic().toStr(v); }
TcategVeic StrTocategVeic(bool& ok, std::string_view s) { return kCategVeic().strTo(ok, s); }
std::string rodagemToStr(Trodagem v) { return toStr(kRodagem, v); }
Trodagem StrTorodagem(bool& ok, std::string_view s) { return strTo(kRodagem, ok, s); }
std::string tpDedRedToStr(TtpDedRed v) { return toStr(kDedRed, v); }
TtpDedRed StrTotpDedRed(bool& ok, std::string_view s) { return strTo(kDedRed, ok, s); }
std::string tribISSQNToStr(TtribISSQN v) { return kTribISSQN().toStr(v); }
TtribISSQN StrTotribISSQN(bool& ok, std::string_view s) { return kTribISSQN().strTo(ok, s); }
std::string tpImunidadeToStr(TtpImunidade v) { return toStr(kImunidade, v); }
TtpImunidade StrTotpImunidade(bool& ok, std::string_view s) { return strTo(kImunidade, ok, s); }
std::string tpRetISSQNToStr(TtpRetISSQN v) { return kRetISSQN().toStr(v); }
TtpRetISSQN StrTotpRetISSQN(bool& ok, std::string_view s) { return kRetISSQN().strTo(ok, s); }
std::string tpBMToStr(TtpBM v) { return kTpBM().toStr(v); }
TtpBM StrTotpBM(bool& ok, std::string_view s) { return kTpBM().strTo(ok, s); }
std::string tpSuspToStr(TtpSusp v) { return toStr(kSusp, v); }
TtpSusp StrTotpSusp(bool& ok, std::string_view s) { return strTo(kSusp, ok, s); }
std::string CSTToStr(TCST v) { return kCST().toStr(v); }
TCST StrToCST(bool& ok, std::string_view s) { return kCST().strTo(ok, s); }
std::string tpRetPisCofinsToStr(TtpRetPisCofins v) { return toStr(kRetPisCofins, v); }
TtpRetPisCofins StrTotpRetPisCofins(bool& ok, std::string_view s) { return strTo(kRetPisCofins, ok, s); }
std::string indTotTribToStr(TindTotTrib v) { return toStr(kIndTotTrib, v); }
TindTotTrib StrToindTotTrib(bool& ok, std::string_view s) { return strTo(kIndTotTrib, ok, s); }
TambGer StrToambGer(bool& ok, std::string_view s) { return strTo(kAmbGer, ok, s); }
TtpEmis StrTotpEmis(bool& ok, std::string_view s) { return strTo(kTpEmis, ok, s); }
TprocEmi StrToprocEmi(bool& ok, std::string_view s) { return strTo(kProcEmi, ok, s); }
std::string tpEventoToStr(TtpEvento v) { return toStr(kEvento, v); }
TtpEvento StrTotpEvento(bool& ok, std::string_view s) { return strTo(kEvento, ok, s); }
std::string tpEventoToDesc(TtpEvento v) { return toStr(kEventoDesc, v); }
std::string ParamMunicToStr(TParamMunic v) { return toStr(kParamMunic, v); }
std::string NaoNIFToStr(TNaoNIF v) { return toStr(kNaoNIF, v); }
TNaoNIF StrToNaoNIF(bool& ok, std::string_view s) { return strTo(kNaoNIF, ok, s); }

std::string NaturezaOperacaoToStr(TnfseNaturezaOperacao v) {
  if (v < 0 || v >= noNenhum) return {};
  return std::to_string(kNatureza[v]);
}

TnfseNaturezaOperacao StrToNaturezaOperacao(bool& ok, std::string_view s) {
  for (int i = 0; i < noNenhum; ++i)
    if (std::to_string(kNatureza[i]) == s) {
      ok = true;
      return TnfseNaturezaOperacao(i);
    }
  ok = false;
  return no0;
}

TnfseProvedor ProvedorPorNome(std::string_view nome) {
  if (nome.empty()) return proNenhum;
  return IdentToProvedor("pro" + std::string(nome)).value_or(proNenhum);
}

std::string CodigoPaisToSigla(std::int32_t codigo) {
  for (const auto& p : kPaises)
    if (p.codigo == codigo) return p.sigla;
  return "ZZ";
}

std::int32_t SiglaToCodigoPais(std::string_view sigla) {
  for (const auto& p : kPaises)
    if (sigla == p.sigla) return p.codigo;
  return 0;
}

std::string PastaPrograma() {
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  std::string dir = ec ? std::filesystem::current_path(ec).string() : exe.parent_path().string();
  if (dir.empty() || dir.back() != '/') dir += '/';
  return dir;
}

std::string DescricaoServicoTabela(std::string_view codigo) {
  return DescricaoServicoTabela(codigo, PastaPrograma());
}

std::string DescricaoServicoTabela(std::string_view codigo, const std::string& pasta) {
  if (codigo.empty()) return {};
  std::ifstream in(std::filesystem::path(pasta) / "TabServicos.txt", std::ios::binary);
  if (!in) return {};
  std::string line;
  while (std::getline(in, line)) {
    auto pos = line.find(codigo);
    if (pos == std::string::npos) continue;
    line.erase(pos, codigo.size());
    std::string r = pk::trimBlanks(line);
    if (!pk::codepage::isValidUtf8(r)) r = pk::codepage::cp1252ToUtf8(r);
    if (!r.empty()) return r;
  }
  return {};
}

int CodigoUF(const std::string& uf) {
  static const std::pair<const char*, int> kUFs[] = {
      {"AC", 12}, {"AL", 27}, {"AP", 16}, {"AM", 13}, {"BA", 29}, {"CE", 23}, {"DF", 53}, {"ES", 32}, {"GO", 52},
      {"MA", 21}, {"MT", 51}, {"MS", 50}, {"MG", 31}, {"PA", 15}, {"PB", 25}, {"PR", 41}, {"PE", 26}, {"PI", 22},
      {"RJ", 33}, {"RN", 24}, {"RS", 43}, {"RO", 11}, {"RR", 14}, {"SC", 42}, {"SP", 35}, {"SE", 28}, {"TO", 17}};
  for (const auto& [sigla, codigo] : kUFs)
    if (uf == sigla) return codigo;
  return 0;
}


}  // namespace nfse
