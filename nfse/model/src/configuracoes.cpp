#include "nfse/configuracoes.h"

#include <filesystem>

#include "fiscal/exception.h"
#include "nfse/conversao.h"
#include "pk/ini.h"

namespace nfse {
namespace {

constexpr const char* kResource = "FiscalNFSeServicos";

const std::string& secao(const fiscal::TConfBase& c) { return c.Configuracoes()->SessaoIni; }

std::string comBarra(std::string p) {
  if (!p.empty() && p.back() != '/') p += '/';
  return p;
}

// The issuer's text keys, in the order they are saved; one list serves saving and loading.
struct CampoEmitente {
  const char* chave;
  bool segredo;  // saved only when credentials are to be kept
  std::string& (*campo)(TEmitenteConfNFSe&);
};
const CampoEmitente kCamposEmitente[] = {
    {"Emitente.CNPJ", false, [](TEmitenteConfNFSe& e) -> std::string& { return e.CNPJ; }},
    {"Emitente.InscMun", false, [](TEmitenteConfNFSe& e) -> std::string& { return e.InscMun; }},
    {"Emitente.RazSocial", false, [](TEmitenteConfNFSe& e) -> std::string& { return e.RazSocial; }},
    {"Emitente.WSUser", false, [](TEmitenteConfNFSe& e) -> std::string& { return e.WSUser; }},
    {"Emitente.WSSenha", true, [](TEmitenteConfNFSe& e) -> std::string& { return e.WSSenha; }},
    {"Emitente.WSFraseSecr", true, [](TEmitenteConfNFSe& e) -> std::string& { return e.WSFraseSecr; }},
    {"Emitente.WSChaveAcesso", true, [](TEmitenteConfNFSe& e) -> std::string& { return e.WSChaveAcesso; }},
    {"Emitente.WSChaveAutoriz", true, [](TEmitenteConfNFSe& e) -> std::string& { return e.WSChaveAutoriz; }},
    {"Emitente.Dados.NomeFantasia", false,
     [](TEmitenteConfNFSe& e) -> std::string& { return e.DadosEmitente.NomeFantasia; }},
    {"Emitente.Dados.InscricaoEstadual", false,
     [](TEmitenteConfNFSe& e) -> std::string& { return e.DadosEmitente.InscricaoEstadual; }},
    {"Emitente.Dados.Endereco", false, [](TEmitenteConfNFSe& e) -> std::string& { return e.DadosEmitente.Endereco; }},
    {"Emitente.Dados.Numero", false, [](TEmitenteConfNFSe& e) -> std::string& { return e.DadosEmitente.Numero; }},
    {"Emitente.Dados.CEP", false, [](TEmitenteConfNFSe& e) -> std::string& { return e.DadosEmitente.CEP; }},
    {"Emitente.Dados.Bairro", false, [](TEmitenteConfNFSe& e) -> std::string& { return e.DadosEmitente.Bairro; }},
    {"Emitente.Dados.Complemento", false,
     [](TEmitenteConfNFSe& e) -> std::string& { return e.DadosEmitente.Complemento; }},
    {"Emitente.Dados.Municipio", false,
     [](TEmitenteConfNFSe& e) -> std::string& { return e.DadosEmitente.Municipio; }},
    {"Emitente.Dados.UF", false, [](TEmitenteConfNFSe& e) -> std::string& { return e.DadosEmitente.UF; }},
    {"Emitente.Dados.CodigoMunicipio", false,
     [](TEmitenteConfNFSe& e) -> std::string& { return e.DadosEmitente.CodigoMunicipio; }},
    {"Emitente.Dados.Telefone", false, [](TEmitenteConfNFSe& e) -> std::string& { return e.DadosEmitente.Telefone; }},
    {"Emitente.Dados.Email", false, [](TEmitenteConfNFSe& e) -> std::string& { return e.DadosEmitente.Email; }},
};

}  // namespace

std::string MsgMunicipioNaoEncontrado(std::int32_t codigo) {
  return "Código do Município [" + std::to_string(codigo) + "] não Encontrado.";
}

std::string MsgMunicipioSemProvedor(std::int32_t codigo, const std::string& xMunicipio) {
  return "CodIBGE/Município: [" + std::to_string(codigo) + "/" + xMunicipio +
         "] não está associado a nenhum Provedor.";
}

// ------------------------------------------------------------------ TGeralConfNFSe

void TGeralConfNFSe::SetCodigoMunicipio(std::int32_t codigo) {
  codigoMunicipio_ = codigo;
  if (codigo != 0) LerParamsMunicipio();
}

void TGeralConfNFSe::LerParamsMunicipio() {
  auto* conf = static_cast<TConfiguracoesNFSe*>(Configuracoes());
  if (!conf || !conf->Owner()) return;
  INFSeComponente* comp = conf->Componente();
  if (!comp || !comp->EmDesign()) {
    if (comp) comp->LerCidades();
    else conf->Owner()->LerParamsIni();
  }

  // Parsing takes milliseconds, comparing microseconds: parse only a text whose content changed.
  const std::string& params = conf->WebServices().Params;
  if (!PIniParams.MesmoTexto(params)) PIniParams.Carregar(params);

  const std::string sec = std::to_string(codigoMunicipio_);
  xMunicipio = PIniParams.ReadString(sec, "Nome");
  xUF = PIniParams.ReadString(sec, "UF");
  xProvedor = PIniParams.ReadString(sec, "Provedor");
  bool ok = false;
  Versao = TextoToVersaoNFSe(ok, PIniParams.ReadString(sec, "Versao", "1.00"));

  // A failed change must not leave the adapter of the previous municipality working.
  auto falha = [&](const std::string& msg) {
    if (comp) comp->LiberarProvider();
    throw fiscal::EFiscalDFeException(msg);
  };

  if (!xMunicipio.empty() && xProvedor.empty() && LayoutNFSe == lnfsProvedor)
    falha(MsgMunicipioSemProvedor(codigoMunicipio_, xMunicipio));

  Provedor = ProvedorPorNome(xProvedor);
  if (LayoutNFSe == lnfsPadraoNacionalv1) {
    xProvedor = "PadraoNacional";
    Versao = ve100;
    Provedor = proPadraoNacional;
  }
  if (Provedor == proNenhum) falha(MsgMunicipioNaoEncontrado(codigoMunicipio_));

  if (comp) {
    comp->SetProvider();
    if (TConfigGeral* cg = comp->ConfigGeralProvider()) Layout = cg->Layout;
  }
}

void TGeralConfNFSe::Assign(const fiscal::TGeralConf& o) {
  TGeralConf::Assign(o);
  auto* g = dynamic_cast<const TGeralConfNFSe*>(&o);
  if (!g) return;
  Versao = g->Versao;
  xProvedor = g->xProvedor;
  xMunicipio = g->xMunicipio;
  xUF = g->xUF;
  CNPJPrefeitura = g->CNPJPrefeitura;
  ConsultaLoteAposEnvio = g->ConsultaLoteAposEnvio;
  ConsultaAposCancelar = g->ConsultaAposCancelar;
  MontarPathSchema = g->MontarPathSchema;
  Layout = g->Layout;
  LayoutNFSe = g->LayoutNFSe;
  Assinaturas = g->Assinaturas;
  Emitente.Assign(g->Emitente);
  SetCodigoMunicipio(g->CodigoMunicipio());
}

void TGeralConfNFSe::GravarIni(pk::IniFile& ini) const {
  TGeralConf::GravarIni(ini);
  const std::string& s = secao(*this);
  ini.writeInteger(s, "CodigoMunicipio", codigoMunicipio_);
  ini.writeString(s, "CNPJPrefeitura", CNPJPrefeitura);
  ini.writeBool(s, "ConsultaLoteAposEnvio", ConsultaLoteAposEnvio);
  ini.writeBool(s, "ConsultaAposCancelar", ConsultaAposCancelar);
  ini.writeBool(s, "MontarPathSchema", MontarPathSchema);
  ini.writeInteger(s, "LayoutNFSe", LayoutNFSe);
  ini.writeInteger(s, "Assinaturas", Assinaturas);
  auto& emitente = const_cast<TEmitenteConfNFSe&>(Emitente);  // the table's accessors only read here
  for (const auto& c : kCamposEmitente) {
    if (!c.segredo || GravarCredenciais) ini.writeString(s, c.chave, c.campo(emitente));
    else ini.deleteKey(s, c.chave);  // no secret left behind from an earlier save either
  }
}

void TGeralConfNFSe::LerIni(const pk::IniFile& ini) {
  TGeralConf::LerIni(ini);
  const std::string& s = secao(*this);
  CNPJPrefeitura = ini.readString(s, "CNPJPrefeitura", CNPJPrefeitura);
  ConsultaLoteAposEnvio = ini.readBool(s, "ConsultaLoteAposEnvio", ConsultaLoteAposEnvio);
  ConsultaAposCancelar = ini.readBool(s, "ConsultaAposCancelar", ConsultaAposCancelar);
  MontarPathSchema = ini.readBool(s, "MontarPathSchema", MontarPathSchema);
  long long layout = ini.readInteger(s, "LayoutNFSe", LayoutNFSe);
  if (layout >= lnfsProvedor && layout <= lnfsPadraoNacionalv1) LayoutNFSe = TLayoutNFSe(layout);
  long long ass = ini.readInteger(s, "Assinaturas", Assinaturas);
  if (ass >= taConfigProvedor && ass <= taNaoAssinar) Assinaturas = TAssinaturas(ass);
  for (const auto& c : kCamposEmitente) {
    std::string& campo = c.campo(Emitente);
    campo = ini.readString(s, c.chave, campo);
  }
  // Last, since it selects the adapter (and may fail).
  if (ini.valueExists(s, "CodigoMunicipio"))
    SetCodigoMunicipio(static_cast<std::int32_t>(ini.readInteger(s, "CodigoMunicipio", codigoMunicipio_)));
}

// ------------------------------------------------------------------ TArquivosConfNFSe

void TArquivosConfNFSe::SetTabServicosExt(bool v) {
  tabServicosExt_ = v;
  if (auto* conf = dynamic_cast<TConfiguracoesNFSe*>(Configuracoes()))
    if (INFSeComponente* comp = conf->Componente())
      if (TConfigGeral* cg = comp->ConfigGeralProvider()) cg->TabServicosExt = v;
}

std::string TArquivosConfNFSe::IniTabServicos() const {
  if (!iniTabServicos_.empty()) return iniTabServicos_;
  auto* conf = dynamic_cast<TConfiguracoesNFSe*>(Configuracoes());
  INFSeComponente* comp = conf ? conf->Componente() : nullptr;
  if (comp && comp->EmDesign()) return {};
  return comBarra(fiscal::TFiscalDFe::ApplicationPath()) + "TabServicos.ini";
}

std::string TArquivosConfNFSe::caminho(const std::string& proprio, const std::string& literal, const std::string& sub,
                                       fiscal::TDateTime data, const std::string& cnpj, const std::string& ie) const {
  if (!proprio.empty()) return GetPath(proprio, literal, "NFSe", data, ie, cnpj);
  std::string base = comBarra(GetPath(PathGer, "NFSe", "NFSe", data, ie, cnpj));
  if (sub.empty()) return base;
  std::string dir = base + sub + "/";
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  return dir;
}

std::string TArquivosConfNFSe::GetPathGer(fiscal::TDateTime d, const std::string& c, const std::string& ie) const {
  return caminho({}, "NFSe", {}, d, c, ie);
}
std::string TArquivosConfNFSe::GetPathRPS(fiscal::TDateTime d, const std::string& c, const std::string& ie) const {
  return caminho(PathRPS, "Recibos", "Recibos", d, c, ie);
}
std::string TArquivosConfNFSe::GetPathNFSe(fiscal::TDateTime d, const std::string& c, const std::string& ie) const {
  return caminho(PathNFSe, "Notas", "Notas", d, c, ie);
}
std::string TArquivosConfNFSe::GetPathCan(fiscal::TDateTime d, const std::string& c, const std::string& ie) const {
  return caminho(PathCan, "Can", "Can", d, c, ie);
}
// Events have no folder of their own: they follow the NFS-e folder.
std::string TArquivosConfNFSe::GetPathEvento(fiscal::TDateTime d, const std::string& c, const std::string& ie) const {
  return caminho(PathNFSe, "Eventos", "Eventos", d, c, ie);
}

void TArquivosConfNFSe::Assign(const fiscal::TArquivosConf& o) {
  TArquivosConf::Assign(o);
  auto* a = dynamic_cast<const TArquivosConfNFSe*>(&o);
  if (!a) return;
  EmissaoPathNFSe = a->EmissaoPathNFSe;
  PathGer = a->PathGer;
  PathRPS = a->PathRPS;
  PathNFSe = a->PathNFSe;
  PathCan = a->PathCan;
  NomeLongoNFSe = a->NomeLongoNFSe;
  iniTabServicos_ = a->iniTabServicos_;
  SetTabServicosExt(a->tabServicosExt_);
}

void TArquivosConfNFSe::GravarIni(pk::IniFile& ini) const {
  TArquivosConf::GravarIni(ini);
  const std::string& s = secao(*this);
  ini.writeBool(s, "EmissaoPathNFSe", EmissaoPathNFSe);
  ini.writeString(s, "PathGer", PathGer);
  ini.writeString(s, "PathRps", PathRPS);
  ini.writeString(s, "PathNFSe", PathNFSe);
  ini.writeString(s, "PathCan", PathCan);
  ini.writeBool(s, "NomeLongoNFSe", NomeLongoNFSe);
  ini.writeBool(s, "TabServicosExt", tabServicosExt_);
}

void TArquivosConfNFSe::LerIni(const pk::IniFile& ini) {
  TArquivosConf::LerIni(ini);
  const std::string& s = secao(*this);
  EmissaoPathNFSe = ini.readBool(s, "EmissaoPathNFSe", EmissaoPathNFSe);
  PathGer = ini.readString(s, "PathGer", PathGer);
  PathRPS = ini.readString(s, "PathRps", PathRPS);
  PathNFSe = ini.readString(s, "PathNFSe", PathNFSe);
  PathCan = ini.readString(s, "PathCan", PathCan);
  NomeLongoNFSe = ini.readBool(s, "NomeLongoNFSe", NomeLongoNFSe);
  SetTabServicosExt(ini.readBool(s, "TabServicosExt", tabServicosExt_));
}

// ------------------------------------------------------------------ TConfiguracoesNFSe

TConfiguracoesNFSe::TConfiguracoesNFSe(fiscal::TFiscalDFe* owner)
    : TConfiguracoes(owner, std::make_unique<TGeralConfNFSe>(this), std::make_unique<TArquivosConfNFSe>(this)) {
  RegistrarRecursosNFSe();
  SessaoIni = "NFSe";
  WebServices().ResourceName = kResource;
}

INFSeComponente* TConfiguracoesNFSe::Componente() const { return dynamic_cast<INFSeComponente*>(Owner()); }

// The general part goes last: its municipality code re-reads the parameters and re-creates the
// adapter, which must see the copied parameter text (or replacement file) and environment, not
// this configuration's old ones.
void TConfiguracoesNFSe::Assign(const fiscal::TConfiguracoes& o) {
  WebServices().Assign(o.WebServices());
  Certificados().Assign(o.Certificados());
  Arquivos().Assign(o.Arquivos());
  Geral().Assign(o.Geral());
}

void TConfiguracoesNFSe::GravarIniArquivo(const std::string& path, bool gravarCredenciais) {
  pk::IniFile ini(path);
  Geral().GravarCredenciais = gravarCredenciais;
  try {
    GravarIni(ini);
  } catch (...) {
    Geral().GravarCredenciais = false;
    throw;
  }
  Geral().GravarCredenciais = false;
  ini.save(0600);
}

void TConfiguracoesNFSe::LerIniArquivo(const std::string& path) {
  pk::IniFile ini(path);
  LerIni(ini);
}

}  // namespace nfse
