#include "nfse/gerenciador_provedor.h"

#include <map>

#include "nfse/fiscal_nfse.h"

namespace nfse {

namespace {

std::map<std::string, TCriadorProvedor>& Classes() {
  static std::map<std::string, TCriadorProvedor> classes;
  return classes;
}

std::vector<std::string>& Recusadas() {
  static std::vector<std::string> recusadas;
  return recusadas;
}

}  // namespace

const std::vector<TFiscalNFSeProviderManager::TLinha>& TFiscalNFSeProviderManager::Tabela() {
  // Providers with one class whatever the version, then the version-dependent ones.
  static const std::vector<TLinha> tabela = {
    {proPadraoNacional, true, ve100, "PadraoNacional"},
    {proABase, true, ve100, "ABase201"},
    {proAdm, true, ve100, "Adm201"},
    {proADPM, true, ve100, "ADPM203"},
    {proAEG, true, ve100, "AEG202"},
    {proAgili, true, ve100, "Agili"},
    {proAssessorPublico, true, ve100, "AssessorPublico"},
    {proAsten, true, ve100, "Asten202"},
    {proBauhaus, true, ve100, "Bauhaus"},
    {proBHISS, true, ve100, "BHISS"},
    {proCenti, true, ve100, "Centi202"},
    {proCIGA, true, ve100, "CIGA"},
    {proCitta, true, ve100, "Citta203"},
    {proConam, true, ve100, "Conam"},
    {proContass, true, ve100, "Contass"},
    {proCoplan, true, ve100, "Coplan201"},
    {proCTA, true, ve100, "CTA200"},
    {proCTAConsult, true, ve100, "CTAConsult"},
    {proDataSmart, true, ve100, "DataSmart202"},
    {proDeISS, true, ve100, "DeISS203"},
    {proDesenvolve, true, ve100, "Desenvolve203"},
    {proDigifred, true, ve100, "Digifred200"},
    {proeGoverneISS, true, ve100, "eGoverneISS"},
    {proeISS, true, ve100, "eISS"},
    {proEloTech, true, ve100, "EloTech203"},
    {proEquiplano, true, ve100, "Equiplano"},
    {proeReceita, true, ve100, "eReceita202"},
    {proFacundo, true, ve100, "Facundo"},
    {proFGMaiss, true, ve100, "FGMaiss"},
    {proFiorilli, true, ve100, "Fiorilli200"},
    {proFisco, true, ve100, "Fisco203"},
    {proFISSLex, true, ve100, "FISSLex"},
    {proFuturize, true, ve100, "Futurize202"},
    {proGeisWeb, true, ve100, "GeisWeb"},
    {progeNFe, true, ve100, "geNFe"},
    {proGestaoISS, true, ve100, "GestaoISS202"},
    {proGiap, true, ve100, "Giap"},
    {proGinfes, true, ve100, "Ginfes"},
    {proGiss, true, ve100, "Giss204"},
    {proGovBR, true, ve100, "GovBr"},
    {proGoverna, true, ve100, "Governa"},
    {proHorus, true, ve100, "Horus"},
    {proiiBrasil, true, ve100, "iiBrasil204"},
    {proIntertec, true, ve100, "Intertec"},
    {proIsaneto, true, ve100, "Isaneto203"},
    {proISSBarueri, true, ve100, "ISSBarueri"},
    {proISSCamacari, true, ve100, "ISSCamacari201"},
    {proISSCambe, true, ve100, "ISSCambe"},
    {proISSCuritiba, true, ve100, "ISSCuritiba"},
    {proISSDigital, true, ve100, "ISSDigital200"},
    {proISSDSF, true, ve100, "ISSDSF"},
    {proISSe, true, ve100, "ISSe201"},
    {proISSFortaleza, true, ve100, "ISSFortaleza"},
    {proISSGoiania, true, ve100, "ISSGoiania200"},
    {proISSIntel, true, ve100, "ISSIntel"},
    {proISSJoinville, true, ve100, "ISSJoinville204"},
    {proISSLegal, true, ve100, "ISSLegal203"},
    {proISSLencois, true, ve100, "ISSLencois"},
    {proISSNatal, true, ve100, "ISSNatal"},
    {proISSPortoVelho, true, ve100, "ISSPortoVelho200"},
    {proISSRecife, true, ve100, "ISSRecife"},
    {proISSRio, true, ve100, "ISSRio"},
    {proISSSalvador, true, ve100, "ISSSalvador"},
    {proISSSaoPaulo, true, ve100, "ISSSaoPaulo"},
    {proISSSJP, true, ve100, "ISSSJP"},
    {proISSVitoria, true, ve100, "ISSVitoria200"},
    {proLexsom, true, ve100, "Lexsom"},
    {proLibre, true, ve100, "Libre204"},
    {proLink3, true, ve100, "Link3200"},
    {proMegaSoft, true, ve100, "MegaSoft200"},
    {proMetropolisWeb, true, ve100, "MetropolisWeb"},
    {proMitra, true, ve100, "Mitra200"},
    {proModernizacaoPublica, true, ve100, "ModernizacaoPublica202"},
    {proNEAInformatica, true, ve100, "NEAInformatica200"},
    {proNFSeBrasil, true, ve100, "NFSeBrasil"},
    {proNotaInteligente, true, ve100, "NotaInteligente200"},
    {proPrescon, true, ve100, "Prescon"},
    {proPriMax, true, ve100, "PriMax"},
    {proProdata, true, ve100, "Prodata201"},
    {proPRODAUB, true, ve100, "PRODAUB204"},
    {proPublica, true, ve100, "Publica"},
    {proPublicSoft, true, ve100, "PublicSoft203"},
    {proSafeWeb, true, ve100, "SafeWeb200"},
    {proSH3, true, ve100, "SH3200"},
    {proSiam, true, ve100, "Siam200"},
    {proSiapNet, true, ve100, "SiapNet200"},
    {proSiappa, true, ve100, "Siappa"},
    {proSiapSistemas, true, ve100, "SiapSistemas203"},
    {proSiat, true, ve100, "Siat"},
    {proSigep, true, ve100, "Sigep200"},
    {proSigISSWeb, true, ve100, "SigISSWeb"},
    {proSimple, true, ve100, "Simple"},
    {proSintese, true, ve100, "Sintese204"},
    {proSisPMJP, true, ve100, "SisPMJP202"},
    {proSistemas4R, true, ve100, "4R200"},
    {proSoftPlan, true, ve100, "SoftPlan"},
    {proSpeedGov, true, ve100, "SpeedGov"},
    {proSSInformatica, true, ve100, "SSInformatica203"},
    {proSudoeste, true, ve100, "Sudoeste202"},
    {proSysISS, true, ve100, "SysISS202"},
    {proSystemPro, true, ve100, "SystemPro201"},
    {proTcheInfo, true, ve100, "TcheInfo204"},
    {proTecnos, true, ve100, "Tecnos201"},
    {proThema, true, ve100, "Thema"},
    {proTributus, true, ve100, "Tributus204"},
    {proVirtual, true, ve100, "Virtual202"},
    {proWebFisco, true, ve100, "WebFisco"},
    {proAbaco, false, ve100, "Abaco"},
    {proAbaco, false, ve101, "Abaco101"},
    {proAbaco, false, ve204, "Abaco204"},
    {proActcon, false, ve201, "Actcon201"},
    {proActcon, false, ve202, "Actcon202"},
    {proBetha, false, ve100, "Betha"},
    {proBetha, false, ve202, "Betha202"},
    {proDBSeller, false, ve100, "DBSeller"},
    {proDBSeller, false, ve204, "DBSeller204"},
    {proDSF, false, ve100, "DSF"},
    {proDSF, false, ve200, "DSF200"},
    {proDSF, false, ve203, "DSF203"},
    {proEL, false, ve100, "EL"},
    {proEL, false, ve204, "EL204"},
    {proEtherium, false, ve203, "Etherium203"},
    {proEtherium, false, ve204, "Etherium204"},
    {profintelISS, false, ve200, "fintelISS200"},
    {profintelISS, false, ve202, "fintelISS202"},
    {proGovDigital, false, ve200, "GovDigital200"},
    {proGovDigital, false, ve201, "GovDigital201"},
    {proInfisc, false, ve100, "Infisc"},
    {proInfisc, false, ve101, "Infisc101"},
    {proInfisc, false, ve201, "Infisc201"},
    {proInfisc, false, ve203, "Infisc203"},
    {proIPM, false, ve100, "IPM"},
    {proIPM, false, ve101, "IPM101"},
    {proIPM, false, ve204, "IPM204"},
    {proISSNet, false, ve100, "ISSNet"},
    {proISSNet, false, ve204, "ISSNet204"},
    {proPronim, false, ve100, "Pronim"},
    {proPronim, false, ve202, "Pronim202"},
    {proPronim, false, ve203, "Pronim203"},
    {proRLZ, false, ve100, "RLZ"},
    {proRLZ, false, ve203, "RLZ203"},
    {proSaatri, false, ve201, "Saatri201"},
    {proSaatri, false, ve203, "Saatri203"},
    {proSigCorp, false, ve203, "SigCorp203"},
    {proSigCorp, false, ve204, "SigCorp204"},
    {proSigISS, false, ve100, "SigISS"},
    {proSigISS, false, ve103, "SigISS103"},
    {proSilTecnologia, false, ve100, "SilTecnologia"},
    {proSilTecnologia, false, ve203, "SilTecnologia203"},
    {proSimplISS, false, ve100, "SimplISS"},
    {proSimplISS, false, ve203, "SimplISS203"},
    {proSmarAPD, false, ve100, "SmarAPD"},
    {proSmarAPD, false, ve203, "SmarAPD203"},
    {proSmarAPD, false, ve204, "SmarAPD204"},
    {proTinus, false, ve100, "Tinus"},
    {proTinus, false, ve101, "Tinus"},
    {proTinus, false, ve102, "Tinus102"},
    {proTiplan, false, ve100, "Tiplan"},
    {proTiplan, false, ve203, "Tiplan203"},
    {proVersaTecnologia, false, ve200, "VersaTecnologia200"},
    {proVersaTecnologia, false, ve201, "VersaTecnologia201"},
    {proVersaTecnologia, false, ve202, "VersaTecnologia202"},
    {proWebISS, false, ve100, "WebISS"},
    {proWebISS, false, ve202, "WebISS202"},
  };
  return tabela;
}

std::string TFiscalNFSeProviderManager::NomeClasse(TnfseProvedor provedor, TVersaoNFSe versao) {
  for (const auto& l : Tabela())
    if (l.Provedor == provedor && (l.QualquerVersao || l.Versao == versao)) return l.Classe;
  return {};
}

bool TFiscalNFSeProviderManager::ClasseDaTabela(const std::string& nome) {
  for (const auto& l : Tabela())
    if (nome == l.Classe) return true;
  return false;
}

bool TFiscalNFSeProviderManager::RegistrarClasse(const std::string& nome, TCriadorProvedor criador) {
  if (!ClasseDaTabela(nome)) {
    Recusadas().push_back(nome);
    return false;
  }
  Classes()[nome] = criador;
  return true;
}

std::vector<std::string> TFiscalNFSeProviderManager::ClassesRegistradas() {
  std::vector<std::string> nomes;
  for (const auto& [nome, criador] : Classes()) nomes.push_back(nome);
  return nomes;
}

std::vector<std::string> TFiscalNFSeProviderManager::ClassesRecusadas() { return Recusadas(); }

void TFiscalNFSeProviderManager::RemoverClasse(const std::string& nome) { Classes().erase(nome); }

bool TFiscalNFSeProviderManager::ClasseRegistrada(const std::string& nome) { return Classes().count(nome) > 0; }

IFiscalNFSeProviderPtr TFiscalNFSeProviderManager::GetProvider(TFiscalNFSe& FiscalNFSe, TnfseProvedor provedor,
                                                               TVersaoNFSe versao) {
  const std::string nome = NomeClasse(provedor, versao);
  if (nome.empty()) return nullptr;
  auto it = Classes().find(nome);
  if (it == Classes().end()) return nullptr;  // adapter not built into this program
  return it->second(&FiscalNFSe);
}

IFiscalNFSeProviderPtr TFiscalNFSeProviderManager::GetProvider(TFiscalNFSe& FiscalNFSe) {
  const auto& geral = FiscalNFSe.Configuracoes().Geral();
  return GetProvider(FiscalNFSe, geral.Provedor, geral.Versao);
}

}  // namespace nfse
