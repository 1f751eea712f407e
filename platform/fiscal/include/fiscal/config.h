#pragma once
// Settings of a fiscal-document component. The parts are owned by TConfiguracoes; subsystems
// derive their own (e.g. the NFS-e general and file parts) and hand them to the constructor.
// Persisted in one INI section (SessaoIni) plus the back ends in section "DFe".
#include <memory>
#include <string>

#include "fiscal/datetime.h"
#include "fiscal/ssl.h"

namespace pk { class IniFile; }

namespace fiscal {

class TFiscalDFe;
class TConfiguracoes;

enum TFiscalTipoAmbiente { taProducao, taHomologacao };
enum TFiscalTipoEmissao { teNormal, teContingencia };

class TConfBase {
 public:
  explicit TConfBase(TConfiguracoes* owner) : owner_(owner) {}
  virtual ~TConfBase() = default;
  TConfiguracoes* Configuracoes() const { return owner_; }
  virtual void GravarIni(pk::IniFile& ini) const {}
  virtual void LerIni(const pk::IniFile& ini) {}

 protected:
  TConfiguracoes* owner_;
};

class TGeralConf : public TConfBase {
 public:
  using TConfBase::TConfBase;
  TFiscalTipoEmissao FormaEmissao = teNormal;
  bool Salvar = true;  // save the documents and messages of each exchange
  bool ExibirErroSchema = true;
  std::string FormatoAlerta = "TAG:%TAGNIVEL% ID:%ID%/%TAG%(%DESCRICAO%) - %MSG%.";
  bool RetirarAcentos = true;
  bool RetirarEspacos = true;
  bool IdentarXML = false;
  bool ValidarDigest = true;
  // Back ends live in the component's SSL layer; these forward to it.
  TSSLCryptLib SSLCryptLib() const;
  void SetSSLCryptLib(TSSLCryptLib v);
  TSSLHttpLib SSLHttpLib() const;
  void SetSSLHttpLib(TSSLHttpLib v);
  TSSLXmlSignLib SSLXmlSignLib() const;
  void SetSSLXmlSignLib(TSSLXmlSignLib v);
  virtual void Assign(const TGeralConf& o);
  void GravarIni(pk::IniFile& ini) const override;
  void LerIni(const pk::IniFile& ini) override;
};

class TWebServicesConf : public TConfBase {
 public:
  using TConfBase::TConfBase;
  TFiscalTipoAmbiente Ambiente = taHomologacao;
  int AmbienteCodigo() const { return Ambiente == taProducao ? 1 : 2; }  // 1 production, 2 homologation
  std::string UF = "SP";
  int UFCodigo() const;  // IBGE state code of UF (0 when unknown)
  int Tentativas = 5;
  int IntervaloTentativas = 1000;  // ms
  int AguardarConsultaRet = 0;     // ms
  bool AjustaAguardaConsultaRet = false;
  int TimeOut = 5000;              // ms, whole HTTP exchange
  std::string ProxyHost, ProxyPort, ProxyUser, ProxyPass;
  std::string CAFile;              // trusted CA bundle for HTTPS (empty = the system's)
  TTimeZoneConf TimeZoneConf;      // offset of the date-times written into documents
  bool Salvar = false;             // save SOAP envelopes and raw replies
  bool Visualizar = false;
  // Name of the built-in parameter text and the loaded text itself (see TFiscalDFe::LerParamsIni).
  std::string ResourceName;
  std::string Params;
  virtual void Assign(const TWebServicesConf& o);
  void GravarIni(pk::IniFile& ini) const override;  // never writes ProxyPass
  void LerIni(const pk::IniFile& ini) override;
};

class TCertificadosConf : public TConfBase {
 public:
  using TConfBase::TConfBase;
  // These forward to the component's SSL layer (which loads the certificate).
  std::string ArquivoPFX() const;
  void SetArquivoPFX(const std::string& v);
  std::string DadosPFX() const;
  void SetDadosPFX(const std::string& v);
  void SetSenha(const std::string& v);  // write-only: the password is never read back or saved
  std::string NumeroSerie() const;
  void SetNumeroSerie(const std::string& v);
  bool VerificarValidade() const;
  void SetVerificarValidade(bool v);
  virtual void Assign(const TCertificadosConf& o);
  void GravarIni(pk::IniFile& ini) const override;  // never writes the password nor the PFX bytes
  void LerIni(const pk::IniFile& ini) override;
 private:
  std::string senha_;
  friend class TCertificadosConfAccess;
};

class TArquivosConf : public TConfBase {
 public:
  explicit TArquivosConf(TConfiguracoes* owner);
  std::string PathSalvar;   // default <program folder>/Docs
  std::string PathSchemas;  // default <program folder>/Schemas
  std::string IniServicos;  // default <program folder>/<ResourceName>.ini (when read empty)
  bool Salvar = false;      // save the generated documents
  bool AdicionarLiteral = false;
  bool SepararPorCNPJ = false;
  bool SepararPorIE = false;
  bool SepararPorModelo = false;
  bool SepararPorAno = false;
  bool SepararPorMes = false;
  bool SepararPorDia = false;
  std::string DownloadPathDownload;
  bool DownloadSepararPorNome = false;
  std::string GetIniServicos() const;
  // Base folder (PathSalvar when empty), then by the separation settings: CNPJ digits, IE digits,
  // model name, year/month/day of `data` (today when 0), the literal when AdicionarLiteral and the
  // path does not end with it. Creates the folder and returns it with a trailing "/".
  // Parts taken from outside data keep only [0-9A-Za-z._-].
  std::string GetPath(const std::string& base, const std::string& literal, const std::string& modelo,
                      TDateTime data = 0, const std::string& ie = {}, const std::string& cnpj = {}) const;
  virtual void Assign(const TArquivosConf& o);
  void GravarIni(pk::IniFile& ini) const override;
  void LerIni(const pk::IniFile& ini) override;
};

class TRespTecConf : public TConfBase {
 public:
  using TConfBase::TConfBase;
  int IdCSRT = 0;
  std::string CSRT;
};

class TConfiguracoes {
 public:
  // `geral` and `arquivos` let a subsystem supply its own derived parts (null = the plain ones).
  // Throws "Owner de TConfiguracoes deve ser do tipo TFiscalDFe" for a null owner.
  TConfiguracoes(TFiscalDFe* owner, std::unique_ptr<TGeralConf> geral = nullptr,
                 std::unique_ptr<TArquivosConf> arquivos = nullptr);
  virtual ~TConfiguracoes();
  TFiscalDFe* Owner() const { return owner_; }
  std::string SessaoIni = "DFe";

  TGeralConf& Geral() const { return *geral_; }
  TWebServicesConf& WebServices() const { return *webServices_; }
  TCertificadosConf& Certificados() const { return *certificados_; }
  TArquivosConf& Arquivos() const { return *arquivos_; }
  TRespTecConf& RespTec() const { return *respTec_; }

  virtual void Assign(const TConfiguracoes& o);
  // Writes or reads every part (base keys first). Reading keeps current values for missing keys.
  virtual void GravarIni(pk::IniFile& ini) const;
  virtual void LerIni(const pk::IniFile& ini);

 private:
  TFiscalDFe* owner_;
  std::unique_ptr<TGeralConf> geral_;
  std::unique_ptr<TWebServicesConf> webServices_;
  std::unique_ptr<TCertificadosConf> certificados_;
  std::unique_ptr<TArquivosConf> arquivos_;
  std::unique_ptr<TRespTecConf> respTec_;
};

}  // namespace fiscal
