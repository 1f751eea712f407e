#pragma once
// The writer base of every document layout: TNFSeWClass turns one invoice (TNFSe) into the document a
// platform expects (an RPS, a DPS, a platform's own request, or plain text in ConteudoTxt).
//
// Life of a writer: the provider makes it through its InstanciarEscritor, calls Configurar() (which
// runs ConfigurarEscrita once: the layout's format and occurrence settings), sets the public
// properties (environment, credentials, municipality, options), calls GerarXml and takes Document()
// or ConteudoTxt() and the alert lines. A writer never raises on data: a missing or out-of-range
// value becomes an alert line (see fiscal::TFiscalXmlWriter::AdicionarNo for the typed node rules)
// and the document is still produced.
//
// Settings a layout or platform changes: the format settings below (FormatoEmissao ... GerarNSRps),
// set by ConfigurarEscrita from the municipality's Params and then by the layout; an adapter that
// differs only in settings gives a TAjusteEscrita (below) instead of a writer class of its own.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "fiscal/config.h"
#include "fiscal/xml.h"
#include "nfse/ini_params.h"
#include "nfse/nfse.h"
#include "nfse/tipos.h"

namespace nfse {

class IFiscalNFSeProvider;
class TNFSeWClass;

using fiscal::TFiscalTipoCampo;

enum TFiscalTagAssinatura { taSempre, taNunca, taSomenteSeAssinada, taSomenteParaNaoAssinada };

// The options of the layout writers: the XML writer's (decimal character, accents, blanks, line-break
// text, alert format, ...) and six more that some layouts read.
class TXmlWriterOptions : public fiscal::TFiscalXmlWriterOptions {
 public:
  bool AjustarTagNro = true;
  bool NormatizarMunicipios = false;
  TFiscalTagAssinatura GerarTagAssinatura = taSempre;
  std::string PathArquivoMunicipios;
  bool ValidarInscricoes = false;
  bool ValidarListaServicos = false;
};

// Changes of the base format settings that an adapter gives as data; each set field replaces the
// value ConfigurarEscrita chose (Params keys included). Applied by the layouts at the end of their
// ConfigurarEscrita, before a platform writer's own code.
struct TAjusteEscrita {
  std::optional<TFiscalTipoCampo> FormatoEmissao;
  std::optional<TFiscalTipoCampo> FormatoCompetencia;
  std::optional<TFormatoItemListaServico> FormatoItemListaServico;
  std::optional<TFiscalTipoCampo> FormatoAliq;
  std::optional<bool> DivAliq100;
  std::optional<int> NrMinExigISS;
  std::optional<int> NrMaxExigISS;
  std::optional<int> NrOcorrItemListaServico;
  std::optional<bool> GerarIDRps;
  std::optional<bool> GerarNSRps;
  // The prefix every element of the RPS is named with (the root declares the RPS namespace with it).
  std::optional<std::string> PrefixoPadrao;
  // Options of the XML writer.
  std::optional<char> DecimalChar;
  std::optional<bool> SuprimirDecimais;
  void Aplicar(TNFSeWClass& w) const;
};

class TNFSeWClass : public fiscal::TFiscalXmlWriter {
 public:
  TNFSeWClass(IFiscalNFSeProvider& AOwner, TNFSe& ANFSe);
  ~TNFSeWClass() override;
  TNFSeWClass(const TNFSeWClass&) = delete;
  TNFSeWClass& operator=(const TNFSeWClass&) = delete;

  // Runs ConfigurarEscrita once (the provider calls it right after creating the writer; GerarXml of
  // the layouts calls it too, so a writer made directly is configured as well).
  void Configurar();

  // Builds the document of NFSe; the base raises "<class>.GerarXml, não implementado".
  virtual bool GerarXml();
  // The digits of NFSe.InfID.ID followed by ".xml".
  virtual std::string ObterNomeArquivo();
  // Format and occurrence settings; layouts call this first and then set their own.
  virtual void ConfigurarEscrita();
  // NFSe.InfID.ID := "Rps_" / "Dec_" + digits of the RPS number + the series as it is.
  virtual void DefinirIdRps();
  virtual void DefinirIdDeclaracao();
  // Cnpj (14 digits, required); CpfCnpj holding Cnpj (more than 11 digits) or Cpf.
  virtual fiscal::TFiscalXmlNode GerarElementoCnpj(const std::string& valor);
  virtual fiscal::TFiscalXmlNode GerarElementoCpfCnpj(const std::string& valor);
  // ---- groups the ABRASF layouts write alike ----
  using TNos = std::vector<fiscal::TFiscalXmlNode>;
  // RpsSubstituido (only with a number) and ConstrucaoCivil (only with a work code).
  virtual fiscal::TFiscalXmlNode GerarRpsSubstituido();
  virtual fiscal::TFiscalXmlNode GerarConstrucaoCivil();
  // The taker's groups; a layout writes them with its occurrences (none here).
  virtual fiscal::TFiscalXmlNode GerarIdentificacaoTomador();
  virtual fiscal::TFiscalXmlNode GerarEndereco();
  virtual fiscal::TFiscalXmlNode GerarContato();
  // EnderecoExterior: the country and the whole address of a taker abroad (nothing without a street).
  virtual fiscal::TFiscalXmlNode GerarGrupoEnderecoExterior();

  // The text of layouts that write plain text (lines joined by CR LF); empty for XML layouts.
  virtual std::string ConteudoTxt() const;
  std::vector<std::string>& LinhasTxt() { return FConteudoTxt; }

  std::unique_ptr<fiscal::TFiscalXmlWriterOptions> CriarOpcoes() override;
  TXmlWriterOptions& Opcoes() { return static_cast<TXmlWriterOptions&>(fiscal::TFiscalXmlWriter::Opcoes()); }

  // Service item code: MascararItemServico writes codes of up to 5 characters, and the national tax
  // code of six digits, as NN.NN (1.05 and 105 give 01.05, 7 gives 00.07, 10101 gives 10.10, 140101
  // gives 14.01); FormatarItemServico applies a format.
  static std::string MascararItemServico(const std::string& codigo);
  static std::string FormatarItemServico(const std::string& codigo, TFormatoItemListaServico formato);
  // A rate below 1 (0 included) is taken as a fraction and multiplied by 100; then divided by 100
  // when `dividir` (5 and 0.05 both give 5, or 0.05 with `dividir`).
  static double NormatizarAliquota(double aliquota, bool dividir);
  // UF and name of a municipality (keys "UF" and "Nome" of its section in IniParams); empty when absent.
  void ObterMunicipioUF(int codigoIbge, std::string& uf, std::string& nome) const;

  IFiscalNFSeProvider& Owner() const { return *FpAOwner; }

  // ---- what the provider sets before GerarXml ----
  TNFSe* NFSe;
  TVersaoNFSe VersaoNFSe = ve100;
  fiscal::TFiscalTipoAmbiente Ambiente = fiscal::taHomologacao;
  int CodMunEmit = 0;
  std::string Usuario, Senha, ChaveAcesso, ChaveAutoriz, FraseSecreta;
  std::string CNPJPrefeitura;
  TnfseProvedor Provedor = proNenhum;
  const TIniParams* IniParams = nullptr;

  // ---- format settings (ConfigurarEscrita) ----
  TFiscalTipoCampo FormatoEmissao = fiscal::tcDatHor;
  TFiscalTipoCampo FormatoCompetencia = fiscal::tcDatHor;
  TFormatoItemListaServico FormatoItemListaServico = filsComFormatacao;
  TFiscalTipoCampo FormatoAliq = fiscal::tcDe4;
  bool DivAliq100 = false;
  int NrMinExigISS = 1;
  int NrMaxExigISS = 1;
  int NrOcorrItemListaServico = 1;
  bool GerarIDRps = false;
  bool GerarNSRps = true;

 protected:
  // "<class name without namespace>" for messages.
  std::string NomeClasse() const;

  // Starts a new document: the provider's line-break text for the texts, no alerts, an empty document.
  void IniciarDocumento();
  // Starts the document of an RPS: configured, alerts cleared, the root `Rps` in the RPS namespace
  // (only the declaration when element names carry a default prefix; none without `comNameSpace`).
  fiscal::TFiscalXmlNode IniciarRps(bool comNameSpace);
  // A group of an RPS identification with its Numero and Serie (the caller appends Tipo); `sufixo`
  // ends the descriptions of the alerts (" Substituido").
  fiscal::TFiscalXmlNode GerarNumeroSerieRps(const std::string& grupo, const TIdentificacaoRps& rps, int ocorrSerie,
                                             const std::string& sufixo);
  // Tipo of an RPS identification.
  fiscal::TFiscalXmlNode GerarTipoRps(TTipoRPS tipo, int ocorrencia, const std::string& sufixo);

  // The taker as the ABRASF layouts write it: nothing when the taker has no document, name, street,
  // phone or e-mail; the identification (only in the country unless `IdentificarExterior`), NifTomador
  // of a taker abroad, RazaoSocial, the address (EnderecoExterior abroad with `EnderecoExterior`), the
  // contact and, by their occurrences, InscricaoEstadual, AtualizaTomador and TomadorExterior.
  struct TOpcoesTomador {
    std::string Tag = "Tomador";
    bool IdentificarExterior = false;
    bool NifTomador = false;
    bool EnderecoExterior = false;
    int NrOcorrInscEst = -1;
    int NrOcorrAtualizaTomador = -1;
    int NrOcorrTomadorExterior = -1;
  };
  fiscal::TFiscalXmlNode GerarGrupoTomador(const TOpcoesTomador& o);
  // IdentificacaoTomador: CpfCnpj when there is a document, InscricaoMunicipal and InscricaoEstadual.
  fiscal::TFiscalXmlNode GerarGrupoIdentificacaoTomador(int ocorrInscMun, int ocorrInscEst);
  // The taker's Endereco (a complement alone is no address); `municipioPais` gives the elements that
  // stand between Bairro and Cep.
  struct TOcorrenciasEndereco {
    int Endereco = 0;
    int TipoLogradouro = -1;
    int Logradouro = -1;
    int Complemento = 0;
    int Cep = 0;
  };
  fiscal::TFiscalXmlNode GerarGrupoEndereco(const TOcorrenciasEndereco& o, const std::function<TNos()>& municipioPais);
  // CodigoMunicipio, Uf and CodigoPais of the taker's address (CodigoPais only for a municipality abroad,
  // 9999999, or when it is always written; else a null node).
  TNos GerarMunicipioPaisTomador(int ocorrUf, int ocorrPais, const std::string& idPais);
  // The taker's Contato (only with a phone or an e-mail).
  fiscal::TFiscalXmlNode GerarGrupoContato(int ocorrTelefone, int ocorrDdd, int ocorrTipoTelefone, int ocorrEmail);

  IFiscalNFSeProvider* FpAOwner;

 private:
  std::vector<std::string> FConteudoTxt;
  bool FConfigurado = false;
};

}  // namespace nfse
