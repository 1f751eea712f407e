#include "nfse/config_provedor.h"

namespace nfse {
namespace {

std::string lower(std::string_view s) { return pk::lowerAscii(s); }

// Position of the entry's separator; npos for an entry without one.
size_t separador(const std::string& e) { return e.find('='); }

const std::string* entrada(const std::vector<std::string>& entradas, std::string_view nome) {
  std::string n = pk::trimBlanks(nome);
  for (const auto& e : entradas) {
    size_t eq = separador(e);
    if (eq != std::string::npos && pk::equalsNoCase(std::string_view(e).substr(0, eq), n)) return &e;
  }
  return nullptr;
}

// Field of each operation key, in the order the keys are read.
struct Op {
  const char* nome;
  std::string TWebserviceInfo::*campo;
};
const Op kOps[] = {
    {"ConsultarSituacao", &TWebserviceInfo::ConsultarSituacao},
    {"ConsultarLote", &TWebserviceInfo::ConsultarLote},
    {"ConsultarNFSeRps", &TWebserviceInfo::ConsultarNFSeRps},
    {"ConsultarNFSe", &TWebserviceInfo::ConsultarNFSe},
    {"ConsultarLinkNFSe", &TWebserviceInfo::ConsultarLinkNFSe},
    {"CancelarNFSe", &TWebserviceInfo::CancelarNFSe},
    {"GerarNFSe", &TWebserviceInfo::GerarNFSe},
    {"RecepcionarSincrono", &TWebserviceInfo::RecepcionarSincrono},
    {"SubstituirNFSe", &TWebserviceInfo::SubstituirNFSe},
    {"AbrirSessao", &TWebserviceInfo::AbrirSessao},
    {"FecharSessao", &TWebserviceInfo::FecharSessao},
    {"GerarToken", &TWebserviceInfo::GerarToken},
    {"EnviarEvento", &TWebserviceInfo::EnviarEvento},
    {"ConsultarEvento", &TWebserviceInfo::ConsultarEvento},
    {"ConsultarDFe", &TWebserviceInfo::ConsultarDFe},
    {"ConsultarParam", &TWebserviceInfo::ConsultarParam},
    {"ConsultarNFSePorChave", &TWebserviceInfo::ConsultarNFSePorChave},
    {"ConsultarNFSePorFaixa", &TWebserviceInfo::ConsultarNFSePorFaixa},
    {"ConsultarNFSeServicoPrestado", &TWebserviceInfo::ConsultarNFSeServicoPrestado},
    {"ConsultarNFSeServicoTomado", &TWebserviceInfo::ConsultarNFSeServicoTomado},
    {"TesteEnvio", &TWebserviceInfo::TesteEnvio},
    {"ConsultarSeqRps", &TWebserviceInfo::ConsultarSeqRps},
};

void loadUrls(const TIniParams& ini, std::string_view secao, const std::string& prefixo, TWebserviceInfo& info) {
  const pk::IniFile* s = ini.Secao(secao);
  if (!s) {
    // Nothing to read: every operation takes the (empty) Recepcionar default.
    info.Recepcionar.clear();
    for (const auto& op : kOps) info.*op.campo = info.Recepcionar;
    return;
  }
  info.Recepcionar = s->readString(secao, prefixo + "Recepcionar");
  for (const auto& op : kOps) info.*op.campo = s->readString(secao, prefixo + op.nome, info.Recepcionar);
}

// The platform section's addresses in `info`, where the municipality gave no Recepcionar: an operation
// the municipality gives an address for keeps it (a platform that tests through one operation on its
// production address gives only that one), the others take the platform's.
void completarUrls(const TIniParams& ini, std::string_view plataforma, const std::string& prefixo,
                   TWebserviceInfo& info) {
  const TWebserviceInfo municipio = info;
  loadUrls(ini, plataforma, prefixo, info);
  for (const auto& op : kOps)
    if (!(municipio.*op.campo).empty()) info.*op.campo = municipio.*op.campo;
}

}  // namespace

void TFiscalNFSeConfigParams::SetAsString(std::string_view texto) {
  if (texto == asString_) return;
  asString_ = pk::trimBlanks(texto);
  std::string t = asString_;
  for (auto& c : t)
    if (c == ':') c = '=';
  if (t.empty()) return;
  size_t pos = 0;
  while (true) {
    size_t bar = t.find('|', pos);
    entradas_.push_back(t.substr(pos, bar == std::string::npos ? std::string::npos : bar - pos));
    if (bar == std::string::npos) break;
    pos = bar + 1;
  }
}

bool TFiscalNFSeConfigParams::TemParametro(std::string_view AParam) const {
  return entrada(entradas_, AParam) != nullptr;
}

std::string TFiscalNFSeConfigParams::ValorParametro(std::string_view AParam) const {
  const std::string* e = entrada(entradas_, AParam);
  return e ? e->substr(separador(*e) + 1) : std::string();
}

bool TFiscalNFSeConfigParams::ParamTemValor(std::string_view AParam, std::string_view AValor) const {
  return lower(ValorParametro(AParam)).find(lower(AValor)) != std::string::npos;
}

void TConfigWebServices::LoadUrlProducao(const TIniParams& ini, std::string_view secao) {
  loadUrls(ini, secao, "Pro", Producao);
}
void TConfigWebServices::LoadUrlHomologacao(const TIniParams& ini, std::string_view secao) {
  loadUrls(ini, secao, "Hom", Homologacao);
}
void TConfigWebServices::LoadLinkUrlProducao(const TIniParams& ini, std::string_view secao) {
  Producao.LinkURL = ini.ReadString(secao, "ProLinkURL");
}
void TConfigWebServices::LoadLinkUrlHomologacao(const TIniParams& ini, std::string_view secao) {
  Homologacao.LinkURL = ini.ReadString(secao, "HomLinkURL");
}
void TConfigWebServices::LoadNameSpaceProducao(const TIniParams& ini, std::string_view secao) {
  Producao.NameSpace = ini.ReadString(secao, "ProNameSpace");
}
void TConfigWebServices::LoadNameSpaceHomologacao(const TIniParams& ini, std::string_view secao) {
  Homologacao.NameSpace = ini.ReadString(secao, "HomNameSpace");
}
void TConfigWebServices::LoadXMLNameSpaceProducao(const TIniParams& ini, std::string_view secao) {
  Producao.XMLNameSpace = ini.ReadString(secao, "ProXMLNameSpace");
}
void TConfigWebServices::LoadXMLNameSpaceHomologacao(const TIniParams& ini, std::string_view secao) {
  Homologacao.XMLNameSpace = ini.ReadString(secao, "HomXMLNameSpace");
}
void TConfigWebServices::LoadSoapActionProducao(const TIniParams& ini, std::string_view secao) {
  Producao.SoapAction = ini.ReadString(secao, "ProSoapAction");
}
void TConfigWebServices::LoadSoapActionHomologacao(const TIniParams& ini, std::string_view secao) {
  Homologacao.SoapAction = ini.ReadString(secao, "HomSoapAction");
}

void TConfigGeral::LoadParams(const TIniParams& ini, std::string_view secao) {
  Params.SetAsString(ini.ReadString(secao, "Params"));
}

std::vector<TDocElement*> TConfigMsgDados::Elementos() {
  return {&XmlRps, &LoteRps, &LoteRpsSincrono, &ConsultarSituacao, &ConsultarLote, &ConsultarNFSeRps,
          &ConsultarNFSe, &ConsultarNFSePorChave, &ConsultarNFSePorFaixa, &ConsultarNFSeServicoPrestado,
          &ConsultarNFSeServicoTomado, &ConsultarLinkNFSe, &CancelarNFSe, &GerarNFSe, &SubstituirNFSe,
          &AbrirSessao, &FecharSessao, &GerarToken, &EnviarEvento, &ConsultarEvento, &ConsultarDFe,
          &ConsultarParam, &ConsultarSeqRps};
}

std::vector<std::string*> TConfigSchemas::Nomes() {
  return {&Recepcionar, &ConsultarSituacao, &ConsultarLote, &ConsultarNFSeRps, &ConsultarNFSe,
          &ConsultarNFSePorChave, &ConsultarNFSePorFaixa, &ConsultarNFSeServicoPrestado,
          &ConsultarNFSeServicoTomado, &CancelarNFSe, &GerarNFSe, &RecepcionarSincrono, &SubstituirNFSe,
          &AbrirSessao, &FecharSessao, &Teste, &GerarToken, &EnviarEvento, &ConsultarEvento, &ConsultarDFe,
          &ConsultarParam, &ConsultarSeqRps, &ConsultarLinkNFSe};
}

void CarregarConfigWebServices(const TIniParams& ini, std::string_view S, std::string_view P,
                               TnfseProvedor provedor, TConfigWebServices& ws, TConfigGeral& geral) {
  ws.LoadUrlProducao(ini, S);
  ws.LoadUrlHomologacao(ini, S);
  ws.LoadLinkUrlProducao(ini, S);
  ws.LoadLinkUrlHomologacao(ini, S);
  ws.LoadXMLNameSpaceProducao(ini, S);
  ws.LoadXMLNameSpaceHomologacao(ini, S);
  ws.LoadNameSpaceProducao(ini, S);
  ws.LoadNameSpaceHomologacao(ini, S);
  ws.LoadSoapActionProducao(ini, S);
  ws.LoadSoapActionHomologacao(ini, S);
  geral.LoadParams(ini, S);

  const bool nacional = provedor == proPadraoNacional;
  if (nacional) {
    ws.LoadUrlProducao(ini, P);
    ws.LoadUrlHomologacao(ini, P);
  } else {
    if (ws.Producao.Recepcionar.empty()) completarUrls(ini, P, "Pro", ws.Producao);
    if (ws.Homologacao.Recepcionar.empty()) completarUrls(ini, P, "Hom", ws.Homologacao);
  }
  if (ws.Producao.LinkURL.empty() || nacional) ws.LoadLinkUrlProducao(ini, P);
  if (ws.Homologacao.LinkURL.empty() || nacional) ws.LoadLinkUrlHomologacao(ini, P);
  if (ws.Producao.XMLNameSpace.empty()) ws.LoadXMLNameSpaceProducao(ini, P);
  if (ws.Homologacao.XMLNameSpace.empty()) ws.LoadXMLNameSpaceHomologacao(ini, P);
  if (ws.Producao.NameSpace.empty()) ws.LoadNameSpaceProducao(ini, P);
  if (ws.Homologacao.NameSpace.empty()) ws.LoadNameSpaceHomologacao(ini, P);
  if (ws.Producao.SoapAction.empty()) ws.LoadSoapActionProducao(ini, P);
  if (ws.Homologacao.SoapAction.empty()) ws.LoadSoapActionHomologacao(ini, P);
  if (geral.Params.AsString().empty()) geral.LoadParams(ini, P);
}

}  // namespace nfse
