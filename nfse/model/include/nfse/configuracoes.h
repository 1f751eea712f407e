#pragma once
// The NFS-e configuration: which municipality the issuer is in (and so which platform adapter and
// layout version serve it), the issuer's identification and web-service credentials and the
// folders for documents. Persisted in the INI section "NFSe". Writing a non-zero municipality code
// reads the municipality parameter text and makes the component re-create its adapter.
#include <cstdint>
#include <memory>
#include <string>

#include "fiscal/config.h"
#include "fiscal/dfe.h"
#include "nfse/config_provedor.h"
#include "nfse/ini_params.h"
#include "nfse/tipos.h"

namespace nfse {

// What the configuration needs of its NFS-e component (the component implements it).
class INFSeComponente {
 public:
  virtual ~INFSeComponente() = default;
  // Loads the parameter text into WebServices.Params unless already loaded.
  virtual void LerCidades() = 0;
  // (Re)creates the adapter for Geral.Provedor / Geral.Versao.
  virtual void SetProvider() = 0;
  // Drops the adapter, so that no operation runs with one of another municipality.
  virtual void LiberarProvider() = 0;
  // The current adapter's general configuration, or nullptr without adapter.
  virtual TConfigGeral* ConfigGeralProvider() = 0;
  virtual bool EmDesign() const { return false; }
};

class TDadosEmitente {
 public:
  std::string NomeFantasia, InscricaoEstadual, Endereco, Numero, CEP, Bairro, Complemento, Municipio, UF,
      CodigoMunicipio, Telefone, Email;
  void Assign(const TDadosEmitente& o) { *this = o; }
};

class TEmitenteConfNFSe {
 public:
  std::string CNPJ, InscMun, RazSocial;
  std::string WSUser;
  // Secrets: written to an INI only when asked for (TGeralConfNFSe::GravarCredenciais).
  std::string WSSenha, WSFraseSecr, WSChaveAcesso, WSChaveAutoriz;
  TDadosEmitente DadosEmitente;
  void Assign(const TEmitenteConfNFSe& o) { *this = o; }
};

struct TAutenticacao {
  bool RequerCertificado = false;
  bool RequerLogin = false;
  bool RequerChaveAcesso = false;
  bool RequerChaveAutorizacao = false;
  bool RequerFraseSecreta = false;
};
using TServicosDispobilizados = TFiscalNFSeServicosDispobilizados;

class TConfiguracoesNFSe;

class TGeralConfNFSe : public fiscal::TGeralConf {
 public:
  explicit TGeralConfNFSe(fiscal::TConfiguracoes* owner) : TGeralConf(owner) {}

  TIniParams PIniParams;

  std::int32_t CodigoMunicipio() const { return codigoMunicipio_; }
  // Stores the code; a non-zero code runs LerParamsMunicipio (which may throw).
  void SetCodigoMunicipio(std::int32_t codigo);
  void LerParamsMunicipio();

  TnfseProvedor Provedor = proNenhum;
  TVersaoNFSe Versao = ve100;
  std::string xProvedor;
  std::string xMunicipio;
  std::string xUF;
  std::string CNPJPrefeitura;
  bool ConsultaLoteAposEnvio = true;
  bool ConsultaAposCancelar = true;
  TEmitenteConfNFSe Emitente;
  bool MontarPathSchema = true;
  TLayout Layout = loABRASF;
  TLayoutNFSe LayoutNFSe = lnfsProvedor;
  TAssinaturas Assinaturas = taConfigProvedor;
  TAutenticacao Autenticacao;
  TServicosDispobilizados ServicosDisponibilizados;
  // When false (the default) GravarIni leaves the web-service secrets out of the INI.
  bool GravarCredenciais = false;

  void Assign(const fiscal::TGeralConf& o) override;
  void GravarIni(pk::IniFile& ini) const override;
  void LerIni(const pk::IniFile& ini) override;

 private:
  std::int32_t codigoMunicipio_ = 0;
};

class TArquivosConfNFSe : public fiscal::TArquivosConf {
 public:
  explicit TArquivosConfNFSe(fiscal::TConfiguracoes* owner) : TArquivosConf(owner) {}

  bool EmissaoPathNFSe = false;
  std::string PathGer, PathRPS, PathNFSe, PathCan;
  bool NomeLongoNFSe = false;

  bool TabServicosExt() const { return tabServicosExt_; }
  // Stores the value and hands it to the current adapter.
  void SetTabServicosExt(bool v);
  // The file of the service-item table; <program folder>/TabServicos.ini when not set.
  std::string IniTabServicos() const;
  void SetIniTabServicos(const std::string& v) { iniTabServicos_ = v; }

  // Folders of generated files, RPS, NFS-e, cancellations and events; they exist on return.
  std::string GetPathGer(fiscal::TDateTime data = 0, const std::string& cnpj = {}, const std::string& ie = {}) const;
  std::string GetPathRPS(fiscal::TDateTime data = 0, const std::string& cnpj = {}, const std::string& ie = {}) const;
  std::string GetPathNFSe(fiscal::TDateTime data = 0, const std::string& cnpj = {}, const std::string& ie = {}) const;
  std::string GetPathCan(fiscal::TDateTime data = 0, const std::string& cnpj = {}, const std::string& ie = {}) const;
  std::string GetPathEvento(fiscal::TDateTime data = 0, const std::string& cnpj = {}, const std::string& ie = {}) const;

  void Assign(const fiscal::TArquivosConf& o) override;
  void GravarIni(pk::IniFile& ini) const override;
  void LerIni(const pk::IniFile& ini) override;

 private:
  bool tabServicosExt_ = false;
  std::string iniTabServicos_;
  std::string caminho(const std::string& proprio, const std::string& literal, const std::string& sub,
                      fiscal::TDateTime data, const std::string& cnpj, const std::string& ie) const;
};

class TConfiguracoesNFSe : public fiscal::TConfiguracoes {
 public:
  explicit TConfiguracoesNFSe(fiscal::TFiscalDFe* owner);

  TGeralConfNFSe& Geral() const { return static_cast<TGeralConfNFSe&>(TConfiguracoes::Geral()); }
  TArquivosConfNFSe& Arquivos() const { return static_cast<TArquivosConfNFSe&>(TConfiguracoes::Arquivos()); }

  // The owner as NFS-e component (nullptr when the owner is not one).
  INFSeComponente* Componente() const;

  void Assign(const fiscal::TConfiguracoes& o) override;
  // Writes every part into the file `path` (section "NFSe"), rewriting it atomically with mode
  // 0600: it may carry the web-service secrets and the database settings of other sections.
  void GravarIniArquivo(const std::string& path, bool gravarCredenciais = false);
  void LerIniArquivo(const std::string& path);
};

// Texts of the municipality errors.
std::string MsgMunicipioNaoEncontrado(std::int32_t codigo);
std::string MsgMunicipioSemProvedor(std::int32_t codigo, const std::string& xMunicipio);

}  // namespace nfse
