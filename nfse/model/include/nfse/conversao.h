#pragma once
// Shared converters between the coded texts of the documents and the enumerations.
// `…ToStr` gives the value's code (empty for a value without code). `StrTo…(ok, text)` matches the
// whole text without regard to ASCII case and without trimming; an unknown text gives the
// enumeration's first value with ok = false. Codes that differ per platform are not here: each
// adapter converts them itself.
#include <cstdint>
#include <string>
#include <string_view>

#include "nfse/tipos.h"

namespace nfse {

std::string StatusRPSToStr(TStatusRPS v);
TStatusRPS StrToStatusRPS(bool& ok, std::string_view s);
TStatusNFSe StrToStatusNFSe(bool& ok, std::string_view s);
std::string TipoEmissaoToStr(TTipoEmissao v);
std::string EmpreitadaGlobalToStr(TEmpreitadaGlobal v);
std::string VersaoNFSeToTexto(TVersaoNFSe v);
TVersaoNFSe TextoToVersaoNFSe(bool& ok, std::string_view s);
std::string FreteToStr(TnfseFrete v);
TnfseFrete StrToFrete(bool& ok, std::string_view s);
std::string CanhotoToStr(TnfseCanhoto v);
// IBGE code of a state abbreviation (exact upper case), 0 for anything else.
int CodigoUF(const std::string& uf);
std::string RegRecToStr(TRegRec v);
TRegRec StrToRegRec(bool& ok, std::string_view s);
std::string FrmRecToStr(TFrmRec v);
TFrmRec StrToFrmRec(bool& ok, std::string_view s);
std::string OperacaoToStr(TOperacao v);
TOperacao StrToOperacao(bool& ok, std::string_view s);
std::string UnidadeToStr(TUnidade v);
TUnidade StrToUnidade(bool& ok, std::string_view s);
std::string TipoConsultaToStr(TtpConsulta v);
TtpConsulta StrToTipoConsulta(bool& ok, std::string_view s);
TtpPeriodo StrTotpPeriodo(bool& ok, std::string_view s);
TtpRetorno StrTotpRetorno(bool& ok, std::string_view s);
std::string TipoLancamentoToStr(TTipoLancamento v);
TTipoLancamento StrToTipoLancamento(bool& ok, std::string_view s);
std::string tpEmitToStr(TtpEmit v);
TtpEmit StrTotpEmit(bool& ok, std::string_view s);
std::string OptanteSNToStr(TOptanteSN v);
TOptanteSN StrToOptanteSN(bool& ok, std::string_view s);
std::string RegimeApuracaoSNToStr(TRegimeApuracaoSN v);
TRegimeApuracaoSN StrToRegimeApuracaoSN(bool& ok, std::string_view s);
std::string cMotivoToStr(TcMotivo v);
TcMotivo StrTocMotivo(bool& ok, std::string_view s);
std::string mdPrestacaoToStr(TmdPrestacao v);
TmdPrestacao StrTomdPrestacao(bool& ok, std::string_view s);
std::string vincPrestToStr(TvincPrest v);
TvincPrest StrTovincPrest(bool& ok, std::string_view s);
std::string mecAFComexPToStr(TmecAFComexP v);
TmecAFComexP StrTomecAFComexP(bool& ok, std::string_view s);
std::string mecAFComexTToStr(TmecAFComexT v);
TmecAFComexT StrTomecAFComexT(bool& ok, std::string_view s);
std::string MovTempBensToStr(TMovTempBens v);
TMovTempBens StrToMovTempBens(bool& ok, std::string_view s);
std::string categToStr(Tcateg v);
Tcateg StrTocateg(bool& ok, std::string_view s);
std::string objetoToStr(Tobjeto v);
Tobjeto StrToobjeto(bool& ok, std::string_view s);
std::string categVeicToStr(TcategVeic v);
TcategVeic StrTocategVeic(bool& ok, std::string_view s);
std::string rodagemToStr(Trodagem v);
Trodagem StrTorodagem(bool& ok, std::string_view s);
std::string tpDedRedToStr(TtpDedRed v);
TtpDedRed StrTotpDedRed(bool& ok, std::string_view s);
std::string tribISSQNToStr(TtribISSQN v);
TtribISSQN StrTotribISSQN(bool& ok, std::string_view s);
std::string tpImunidadeToStr(TtpImunidade v);
TtpImunidade StrTotpImunidade(bool& ok, std::string_view s);
std::string tpRetISSQNToStr(TtpRetISSQN v);
TtpRetISSQN StrTotpRetISSQN(bool& ok, std::string_view s);
std::string tpBMToStr(TtpBM v);
TtpBM StrTotpBM(bool& ok, std::string_view s);
std::string tpSuspToStr(TtpSusp v);
TtpSusp StrTotpSusp(bool& ok, std::string_view s);
std::string CSTToStr(TCST v);
TCST StrToCST(bool& ok, std::string_view s);
std::string tpRetPisCofinsToStr(TtpRetPisCofins v);
TtpRetPisCofins StrTotpRetPisCofins(bool& ok, std::string_view s);
std::string indTotTribToStr(TindTotTrib v);
TindTotTrib StrToindTotTrib(bool& ok, std::string_view s);
TambGer StrToambGer(bool& ok, std::string_view s);
TtpEmis StrTotpEmis(bool& ok, std::string_view s);
TprocEmi StrToprocEmi(bool& ok, std::string_view s);
std::string tpEventoToStr(TtpEvento v);
TtpEvento StrTotpEvento(bool& ok, std::string_view s);
std::string tpEventoToDesc(TtpEvento v);
std::string ParamMunicToStr(TParamMunic v);
std::string NaoNIFToStr(TNaoNIF v);
TNaoNIF StrToNaoNIF(bool& ok, std::string_view s);
std::string NaturezaOperacaoToStr(TnfseNaturezaOperacao v);
TnfseNaturezaOperacao StrToNaturezaOperacao(bool& ok, std::string_view s);

// Platform by its name ("Betha"), without regard to case; proNenhum when unknown or empty.
TnfseProvedor ProvedorPorNome(std::string_view nome);

// Numeric country code <-> ISO 3166-1 letters: "ZZ" / 0 when unknown; letters compare exactly.
std::string CodigoPaisToSigla(std::int32_t codigo);
std::int32_t SiglaToCodigoPais(std::string_view sigla);

// Description of a service item from the optional file TabServicos.txt in the program folder:
// the first line holding the code, without that code, trimmed. Empty when there is none.
std::string DescricaoServicoTabela(std::string_view codigo);
// The same with the folder given (the program folder is found through /proc/self/exe).
std::string DescricaoServicoTabela(std::string_view codigo, const std::string& pasta);

// Folder of the running program, with a trailing '/'; the current folder when it cannot be found.
std::string PastaPrograma();

}  // namespace nfse
