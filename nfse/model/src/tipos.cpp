#include "nfse/tipos.h"

#include <unordered_map>

#include "pk/ini.h"

namespace nfse {
namespace {

const char* const kProvedorIdent[] = {
    "proNenhum", "proPadraoNacional", "proAbaco", "proABase", "proActcon", "proAdm", "proADPM",
    "proAEG", "proAgili", "proAssessorPublico", "proAsten", "proBauhaus", "proBetha", "proBHISS",
    "proCenti", "proCIGA", "proCitta", "proConam", "proContass", "proCoplan", "proCTA",
    "proCTAConsult", "proDataSmart", "proDBSeller", "proDeISS", "proDesenvolve", "proDigifred",
    "proDSF", "proeGoverneISS", "proeISS", "proEL", "proEloTech", "proEquiplano", "proeReceita",
    "proEtherium", "proFacundo", "proFGMaiss", "profintelISS", "proFiorilli", "proFisco",
    "proFISSLex", "proFuturize", "proGeisWeb", "progeNFe", "proGestaoISS", "proGiap", "proGinfes",
    "proGiss", "proGovBR", "proGovDigital", "proGoverna", "proHorus", "proiiBrasil", "proInfisc",
    "proIntertec", "proIPM", "proIsaneto", "proISSBarueri", "proISSCamacari", "proISSCambe",
    "proISSCuritiba", "proISSDigital", "proISSDSF", "proISSe", "proISSFortaleza", "proISSGoiania",
    "proISSIntel", "proISSJoinville", "proISSLegal", "proISSLencois", "proISSNatal", "proISSNet",
    "proISSPortoVelho", "proISSRecife", "proISSRio", "proISSSalvador", "proISSSaoPaulo",
    "proISSSJP", "proISSVitoria", "proLexsom", "proLibre", "proLink3", "proMegaSoft",
    "proMetropolisWeb", "proMitra", "proModernizacaoPublica", "proNEAInformatica", "proNFSeBrasil",
    "proNotaInteligente", "proPrescon", "proPriMax", "proProdata", "proPRODAUB", "proPronim",
    "proPublica", "proPublicSoft", "proRLZ", "proSaatri", "proSafeWeb", "proSH3", "proSiam",
    "proSiapNet", "proSiappa", "proSiapSistemas", "proSiat", "proSigCorp", "proSigep", "proSigISS",
    "proSigISSWeb", "proSilTecnologia", "proSimple", "proSimplISS", "proSintese", "proSisPMJP",
    "proSistemas4R", "proSmarAPD", "proSoftPlan", "proSpeedGov", "proSSInformatica", "proSudoeste",
    "proSysISS", "proSystemPro", "proTcheInfo", "proTecnos", "proThema", "proTinus", "proTiplan",
    "proTributus", "proVersaTecnologia", "proVirtual", "proWebFisco", "proWebISS",
};
static_assert(sizeof(kProvedorIdent) / sizeof(kProvedorIdent[0]) == kProvedorCount, "one name per platform");

// Upper-cased identifier -> value, built once; platform look-ups by name happen on every
// municipality change.
const std::unordered_map<std::string, TnfseProvedor>& identIndex() {
  static const auto index = [] {
    std::unordered_map<std::string, TnfseProvedor> m;
    for (int i = 0; i < kProvedorCount; ++i) m.emplace(pk::upperAscii(kProvedorIdent[i]), TnfseProvedor(i));
    return m;
  }();
  return index;
}

}  // namespace

std::string ProvedorToIdent(TnfseProvedor p) {
  if (p < 0 || p >= kProvedorCount) return {};
  return kProvedorIdent[p];
}

std::optional<TnfseProvedor> IdentToProvedor(std::string_view ident) {
  const auto& idx = identIndex();
  auto it = idx.find(pk::upperAscii(ident));
  if (it == idx.end()) return std::nullopt;
  return it->second;
}

std::string ProvedorToNome(TnfseProvedor p) {
  std::string s = ProvedorToIdent(p);
  return s.size() > 3 ? s.substr(3) : std::string();
}

}  // namespace nfse
