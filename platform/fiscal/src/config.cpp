#include "fiscal/config.h"

#include <pk/ini.h>

#include <filesystem>

#include "fiscal/dfe.h"
#include "fiscal/exception.h"
#include "fiscal/text.h"

namespace fiscal {

namespace fs = std::filesystem;

namespace {
TDFeSSL& sslOf(const TConfiguracoes* c) { return c->Owner()->SSL(); }
const std::string kDFe = "DFe";
}  // namespace

// ---- general ----

TSSLCryptLib TGeralConf::SSLCryptLib() const { return sslOf(owner_).SSLCryptLib; }
void TGeralConf::SetSSLCryptLib(TSSLCryptLib v) { sslOf(owner_).SSLCryptLib = v; }
TSSLHttpLib TGeralConf::SSLHttpLib() const { return sslOf(owner_).SSLHttpLib; }
void TGeralConf::SetSSLHttpLib(TSSLHttpLib v) { sslOf(owner_).SSLHttpLib = v; }
TSSLXmlSignLib TGeralConf::SSLXmlSignLib() const { return sslOf(owner_).SSLXmlSignLib; }
void TGeralConf::SetSSLXmlSignLib(TSSLXmlSignLib v) { sslOf(owner_).SSLXmlSignLib = v; }

void TGeralConf::Assign(const TGeralConf& o) {
  FormaEmissao = o.FormaEmissao;
  Salvar = o.Salvar;
  ExibirErroSchema = o.ExibirErroSchema;
  FormatoAlerta = o.FormatoAlerta;
  RetirarAcentos = o.RetirarAcentos;
  RetirarEspacos = o.RetirarEspacos;
  IdentarXML = o.IdentarXML;
  ValidarDigest = o.ValidarDigest;
  SetSSLCryptLib(o.SSLCryptLib());
  SetSSLHttpLib(o.SSLHttpLib());
  SetSSLXmlSignLib(o.SSLXmlSignLib());
}

void TGeralConf::GravarIni(pk::IniFile& ini) const {
  const std::string& s = owner_->SessaoIni;
  ini.writeInteger(s, "FormaEmissao", FormaEmissao);
  ini.writeBool(s, "SalvarGer", Salvar);
  ini.writeBool(s, "ExibirErroSchema", ExibirErroSchema);
  ini.writeString(s, "FormatoAlerta", FormatoAlerta);
  ini.writeBool(s, "RetirarAcentos", RetirarAcentos);
  ini.writeBool(s, "RetirarEspacos", RetirarEspacos);
  ini.writeBool(s, "IdentarXML", IdentarXML);
  ini.writeBool(s, "ValidarDigest", ValidarDigest);
  ini.writeInteger(kDFe, "SSLCryptLib", SSLCryptLib());
  ini.writeInteger(kDFe, "SSLHttpLib", SSLHttpLib());
  ini.writeInteger(kDFe, "SSLXmlSignLib", SSLXmlSignLib());
}

void TGeralConf::LerIni(const pk::IniFile& ini) {
  const std::string& s = owner_->SessaoIni;
  FormaEmissao = static_cast<TFiscalTipoEmissao>(ini.readInteger(s, "FormaEmissao", FormaEmissao));
  Salvar = ini.readBool(s, "SalvarGer", Salvar);
  ExibirErroSchema = ini.readBool(s, "ExibirErroSchema", ExibirErroSchema);
  FormatoAlerta = ini.readString(s, "FormatoAlerta", FormatoAlerta);
  RetirarAcentos = ini.readBool(s, "RetirarAcentos", RetirarAcentos);
  RetirarEspacos = ini.readBool(s, "RetirarEspacos", RetirarEspacos);
  IdentarXML = ini.readBool(s, "IdentarXML", IdentarXML);
  ValidarDigest = ini.readBool(s, "ValidarDigest", ValidarDigest);
  SetSSLCryptLib(static_cast<TSSLCryptLib>(ini.readInteger(kDFe, "SSLCryptLib", SSLCryptLib())));
  SetSSLHttpLib(static_cast<TSSLHttpLib>(ini.readInteger(kDFe, "SSLHttpLib", SSLHttpLib())));
  SetSSLXmlSignLib(static_cast<TSSLXmlSignLib>(ini.readInteger(kDFe, "SSLXmlSignLib", SSLXmlSignLib())));
}

// ---- web services ----

int TWebServicesConf::UFCodigo() const {
  static const std::pair<const char*, int> kUF[] = {
      {"RO", 11}, {"AC", 12}, {"AM", 13}, {"RR", 14}, {"PA", 15}, {"AP", 16}, {"TO", 17}, {"MA", 21}, {"PI", 22},
      {"CE", 23}, {"RN", 24}, {"PB", 25}, {"PE", 26}, {"AL", 27}, {"SE", 28}, {"BA", 29}, {"MG", 31}, {"ES", 32},
      {"RJ", 33}, {"SP", 35}, {"PR", 41}, {"SC", 42}, {"RS", 43}, {"MS", 50}, {"MT", 51}, {"GO", 52}, {"DF", 53}};
  for (auto& [uf, code] : kUF)
    if (pk::equalsNoCase(UF, uf)) return code;
  return 0;
}

void TWebServicesConf::Assign(const TWebServicesConf& o) {
  Ambiente = o.Ambiente; UF = o.UF; Tentativas = o.Tentativas; IntervaloTentativas = o.IntervaloTentativas;
  AguardarConsultaRet = o.AguardarConsultaRet; AjustaAguardaConsultaRet = o.AjustaAguardaConsultaRet;
  TimeOut = o.TimeOut; ProxyHost = o.ProxyHost; ProxyPort = o.ProxyPort; ProxyUser = o.ProxyUser;
  ProxyPass = o.ProxyPass; CAFile = o.CAFile; Salvar = o.Salvar; Visualizar = o.Visualizar;
  ResourceName = o.ResourceName; Params = o.Params; TimeZoneConf = o.TimeZoneConf;
}

void TWebServicesConf::GravarIni(pk::IniFile& ini) const {
  const std::string s = "WebService";
  ini.writeString(s, "UF", UF);
  ini.writeInteger(s, "Ambiente", Ambiente);
  ini.writeBool(s, "Visualizar", Visualizar);
  ini.writeBool(s, "SalvarSOAP", Salvar);
  ini.writeBool(s, "AjustarAut", AjustaAguardaConsultaRet);
  ini.writeInteger(s, "Aguardar", AguardarConsultaRet);
  ini.writeInteger(s, "Tentativas", Tentativas);
  ini.writeInteger(s, "Intervalo", IntervaloTentativas);
  ini.writeInteger(s, "TimeOut", TimeOut);
  ini.writeString(s, "CAFile", CAFile);
  ini.writeInteger(s, "TimeZoneModo", TimeZoneConf.ModoDeteccao);
  ini.writeString(s, "TimeZoneStr", TimeZoneConf.TimeZone);
  ini.writeString("Proxy", "Host", ProxyHost);
  ini.writeString("Proxy", "Porta", ProxyPort);
  ini.writeString("Proxy", "User", ProxyUser);
}

void TWebServicesConf::LerIni(const pk::IniFile& ini) {
  const std::string s = "WebService";
  UF = ini.readString(s, "UF", UF);
  Ambiente = static_cast<TFiscalTipoAmbiente>(ini.readInteger(s, "Ambiente", Ambiente));
  Visualizar = ini.readBool(s, "Visualizar", Visualizar);
  Salvar = ini.readBool(s, "SalvarSOAP", Salvar);
  AjustaAguardaConsultaRet = ini.readBool(s, "AjustarAut", AjustaAguardaConsultaRet);
  AguardarConsultaRet = static_cast<int>(ini.readInteger(s, "Aguardar", AguardarConsultaRet));
  Tentativas = static_cast<int>(ini.readInteger(s, "Tentativas", Tentativas));
  IntervaloTentativas = static_cast<int>(ini.readInteger(s, "Intervalo", IntervaloTentativas));
  TimeOut = static_cast<int>(ini.readInteger(s, "TimeOut", TimeOut));
  CAFile = ini.readString(s, "CAFile", CAFile);
  const long long modo = ini.readInteger(s, "TimeZoneModo", TimeZoneConf.ModoDeteccao);
  if (modo >= tzSistema && modo <= tzManual) TimeZoneConf.ModoDeteccao = static_cast<TTimeZoneModoDeteccao>(modo);
  TimeZoneConf.TimeZone = ini.readString(s, "TimeZoneStr", TimeZoneConf.TimeZone);
  ProxyHost = ini.readString("Proxy", "Host", ProxyHost);
  ProxyPort = ini.readString("Proxy", "Porta", ProxyPort);
  ProxyUser = ini.readString("Proxy", "User", ProxyUser);
}

// ---- certificates ----

std::string TCertificadosConf::ArquivoPFX() const { return sslOf(owner_).ArquivoPFX(); }
void TCertificadosConf::SetArquivoPFX(const std::string& v) { sslOf(owner_).SetArquivoPFX(v); }
std::string TCertificadosConf::DadosPFX() const { return sslOf(owner_).DadosPFX(); }
void TCertificadosConf::SetDadosPFX(const std::string& v) { sslOf(owner_).SetDadosPFX(v); }
void TCertificadosConf::SetSenha(const std::string& v) { senha_ = v; sslOf(owner_).SetSenha(v); }
std::string TCertificadosConf::NumeroSerie() const { return sslOf(owner_).NumeroSerie(); }
void TCertificadosConf::SetNumeroSerie(const std::string& v) { sslOf(owner_).SetNumeroSerie(v); }
bool TCertificadosConf::VerificarValidade() const { return sslOf(owner_).VerificarValidade; }
void TCertificadosConf::SetVerificarValidade(bool v) { sslOf(owner_).VerificarValidade = v; }

void TCertificadosConf::Assign(const TCertificadosConf& o) {
  SetArquivoPFX(o.ArquivoPFX());
  SetDadosPFX(o.DadosPFX());
  SetSenha(o.senha_);
  SetNumeroSerie(o.NumeroSerie());
  SetVerificarValidade(o.VerificarValidade());
}

void TCertificadosConf::GravarIni(pk::IniFile& ini) const {
  ini.writeString("Certificado", "ArquivoPFX", ArquivoPFX());
  ini.writeString("Certificado", "NumeroSerie", NumeroSerie());
  ini.writeBool("Certificado", "VerificarValidade", VerificarValidade());
}

void TCertificadosConf::LerIni(const pk::IniFile& ini) {
  SetArquivoPFX(ini.readString("Certificado", "ArquivoPFX", ArquivoPFX()));
  SetNumeroSerie(ini.readString("Certificado", "NumeroSerie", NumeroSerie()));
  SetVerificarValidade(ini.readBool("Certificado", "VerificarValidade", VerificarValidade()));
}

// ---- files ----

TArquivosConf::TArquivosConf(TConfiguracoes* owner) : TConfBase(owner) {
  PathSalvar = TFiscalDFe::ApplicationPath() + "Docs";
  PathSchemas = TFiscalDFe::ApplicationPath() + "Schemas";
}

std::string TArquivosConf::GetIniServicos() const {
  if (!IniServicos.empty()) return IniServicos;
  return TFiscalDFe::ApplicationPath() + owner_->WebServices().ResourceName + ".ini";
}

std::string TArquivosConf::GetPath(const std::string& base, const std::string& literal, const std::string& modelo,
                                   TDateTime data, const std::string& ie, const std::string& cnpj) const {
  std::string dir = base.empty() ? PathSalvar : base;
  if (dir.empty()) dir = TFiscalDFe::ApplicationPath();
  auto add = [&](const std::string& part) {
    if (part.empty()) return;
    if (dir.back() != '/') dir += '/';
    dir += part;
  };
  if (SepararPorCNPJ) {
    std::string d = OnlyNumber(cnpj);
    if (d.empty() && owner_->Owner()->SSL().CertificadoCarregado()) d = owner_->Owner()->SSL().CertCNPJ();
    add(d);
  }
  if (SepararPorIE) add(OnlyNumber(ie));
  if (SepararPorModelo) add(SafeFileName(modelo));
  TDateTime d = data > 0 ? data : Now();
  if (SepararPorAno) add(FormatDateTime("yyyy", d));
  if (SepararPorMes) add(FormatDateTime("mm", d));
  if (SepararPorDia) add(FormatDateTime("dd", d));
  if (AdicionarLiteral && !literal.empty()) {
    std::string trimmed = dir;
    while (!trimmed.empty() && trimmed.back() == '/') trimmed.pop_back();
    std::string lit = SafeFileName(literal);
    if (trimmed.size() < lit.size() || trimmed.compare(trimmed.size() - lit.size(), lit.size(), lit) != 0) add(lit);
  }
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (dir.back() != '/') dir += '/';
  return dir;
}

void TArquivosConf::Assign(const TArquivosConf& o) {
  PathSalvar = o.PathSalvar; PathSchemas = o.PathSchemas; IniServicos = o.IniServicos; Salvar = o.Salvar;
  AdicionarLiteral = o.AdicionarLiteral; SepararPorCNPJ = o.SepararPorCNPJ; SepararPorIE = o.SepararPorIE;
  SepararPorModelo = o.SepararPorModelo; SepararPorAno = o.SepararPorAno; SepararPorMes = o.SepararPorMes;
  SepararPorDia = o.SepararPorDia; DownloadPathDownload = o.DownloadPathDownload;
  DownloadSepararPorNome = o.DownloadSepararPorNome;
}

void TArquivosConf::GravarIni(pk::IniFile& ini) const {
  const std::string& s = owner_->SessaoIni;
  ini.writeString(s, "PathSalvar", PathSalvar);
  ini.writeString(s, "PathSchemas", PathSchemas);
  ini.writeString(s, "IniServicos", IniServicos);
  ini.writeBool(s, "SalvarArq", Salvar);
  ini.writeBool(s, "AdicionarLiteral", AdicionarLiteral);
  ini.writeBool(s, "SepararPorCNPJ", SepararPorCNPJ);
  ini.writeBool(s, "SepararPorIE", SepararPorIE);
  ini.writeBool(s, "SepararPorModelo", SepararPorModelo);
  ini.writeBool(s, "SepararPorAno", SepararPorAno);
  ini.writeBool(s, "SepararPorMes", SepararPorMes);
  ini.writeBool(s, "SepararPorDia", SepararPorDia);
  ini.writeString(s, "Download.PathDownload", DownloadPathDownload);
  ini.writeBool(s, "Download.SepararPorNome", DownloadSepararPorNome);
}

void TArquivosConf::LerIni(const pk::IniFile& ini) {
  const std::string& s = owner_->SessaoIni;
  PathSalvar = ini.readString(s, "PathSalvar", PathSalvar);
  PathSchemas = ini.readString(s, "PathSchemas", PathSchemas);
  IniServicos = ini.readString(s, "IniServicos", IniServicos);
  Salvar = ini.readBool(s, "SalvarArq", Salvar);
  AdicionarLiteral = ini.readBool(s, "AdicionarLiteral", AdicionarLiteral);
  SepararPorCNPJ = ini.readBool(s, "SepararPorCNPJ", SepararPorCNPJ);
  SepararPorIE = ini.readBool(s, "SepararPorIE", SepararPorIE);
  SepararPorModelo = ini.readBool(s, "SepararPorModelo", SepararPorModelo);
  SepararPorAno = ini.readBool(s, "SepararPorAno", SepararPorAno);
  SepararPorMes = ini.readBool(s, "SepararPorMes", SepararPorMes);
  SepararPorDia = ini.readBool(s, "SepararPorDia", SepararPorDia);
  DownloadPathDownload = ini.readString(s, "Download.PathDownload", DownloadPathDownload);
  DownloadSepararPorNome = ini.readBool(s, "Download.SepararPorNome", DownloadSepararPorNome);
}

// ---- root ----

TConfiguracoes::TConfiguracoes(TFiscalDFe* owner, std::unique_ptr<TGeralConf> geral,
                               std::unique_ptr<TArquivosConf> arquivos)
    : owner_(owner) {
  if (!owner) throw EFiscalDFeException("Owner de TConfiguracoes deve ser do tipo TFiscalDFe");
  geral_ = geral ? std::move(geral) : std::make_unique<TGeralConf>(this);
  webServices_ = std::make_unique<TWebServicesConf>(this);
  certificados_ = std::make_unique<TCertificadosConf>(this);
  arquivos_ = arquivos ? std::move(arquivos) : std::make_unique<TArquivosConf>(this);
  respTec_ = std::make_unique<TRespTecConf>(this);
}

TConfiguracoes::~TConfiguracoes() = default;

void TConfiguracoes::Assign(const TConfiguracoes& o) {
  geral_->Assign(*o.geral_);
  webServices_->Assign(*o.webServices_);
  certificados_->Assign(*o.certificados_);
  arquivos_->Assign(*o.arquivos_);
  respTec_->IdCSRT = o.respTec_->IdCSRT;
  respTec_->CSRT = o.respTec_->CSRT;
}

void TConfiguracoes::GravarIni(pk::IniFile& ini) const {
  geral_->GravarIni(ini);
  webServices_->GravarIni(ini);
  certificados_->GravarIni(ini);
  arquivos_->GravarIni(ini);
}

void TConfiguracoes::LerIni(const pk::IniFile& ini) {
  geral_->LerIni(ini);
  webServices_->LerIni(ini);
  certificados_->LerIni(ini);
  arquivos_->LerIni(ini);
}

}  // namespace fiscal
