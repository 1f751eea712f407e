#pragma once
// The platform adapter: the counted interface IFiscalNFSeProvider through which the component and the
// invoice list reach it, and the base TFiscalNFSeProvider that holds the adapter's five configuration
// records, fills their defaults, reads the municipality's endpoints and runs every operation through
// one fixed sequence of virtual steps (prepare, compose, sign, validate, send, read the reply). A
// platform adapter only overrides the steps that differ; nothing outside it tests the platform.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fiscal/config.h"
#include "nfse/config_provedor.h"
#include "nfse/nfse.h"
#include "nfse/tipos.h"
#include "nfse/transportes.h"
#include "nfse/webservice.h"

namespace nfse {

class TFiscalNFSe;
class TNotaFiscal;
struct TAntesDoRetorno;
class TNFSeWClass;
class TNFSeRClass;
class TConfiguracoesNFSe;
class TNFSeWebserviceResponse;
struct TNFSeEventoCollectionItem;
class TNFSeEmiteResponse;
class TNFSeConsultaSituacaoResponse;
class TNFSeConsultaLoteRpsResponse;
class TNFSeConsultaNFSeporRpsResponse;
class TNFSeConsultaNFSeResponse;
class TNFSeConsultaLinkNFSeResponse;
class TNFSeCancelaNFSeResponse;
class TNFSeSubstituiNFSeResponse;
class TNFSeGerarTokenResponse;
class TNFSeEnviarEventoResponse;
class TNFSeConsultarEventoResponse;
class TNFSeConsultarDFeResponse;
class TNFSeConsultarParamResponse;
class TNFSeConsultarSeqRpsResponse;
class TNFSeParamsResponse;

// The reference-counted interface. The operations without arguments work on the component's response
// objects, whose request fields the caller fills first.
class IFiscalNFSeProvider {
 public:
  virtual ~IFiscalNFSeProvider() = default;

  virtual bool GerarXml(TNFSe& aNFSe, std::string& aXml, std::string& aAlerts) = 0;
  virtual bool LerXML(const std::string& aXML, TNFSe& aNFSe, TtpXML& ATipo, std::string& aXmlTratado) = 0;
  virtual void GeraLote() = 0;
  virtual void Emite() = 0;
  virtual void ConsultaSituacao() = 0;
  virtual void ConsultaLoteRps() = 0;
  virtual void ConsultaNFSeporRps() = 0;
  virtual void ConsultaNFSe() = 0;
  virtual void ConsultaLinkNFSe() = 0;
  virtual void CancelaNFSe() = 0;
  virtual void SubstituiNFSe() = 0;
  virtual void GerarToken() = 0;
  virtual void EnviarEvento() = 0;
  virtual void ConsultarEvento() = 0;
  virtual void ConsultarDFe() = 0;
  virtual void ConsultarParam() = 0;
  virtual void ConsultarSeqRps() = 0;

  virtual TConfigGeral& ConfigGeral() = 0;
  virtual TConfigWebServices& ConfigWebServices() = 0;
  virtual TConfigMsgDados& ConfigMsgDados() = 0;
  virtual TConfigAssinar& ConfigAssinar() = 0;
  virtual TConfigSchemas& ConfigSchemas() = 0;
  virtual std::string GetSchemaPath() = 0;

  // Code converters: platforms with other codes override them.
  virtual std::string SituacaoLoteRpsToStr(TSituacaoLoteRps t) = 0;
  virtual TSituacaoLoteRps StrToSituacaoLoteRps(bool& ok, const std::string& s) = 0;
  virtual std::string SituacaoLoteRpsToDescr(TSituacaoLoteRps t) = 0;
  virtual std::string SimNaoToStr(TnfseSimNao t) = 0;
  virtual TnfseSimNao StrToSimNao(bool& ok, const std::string& s) = 0;
  virtual std::string SimNaoDescricao(TnfseSimNao t) = 0;
  virtual std::string RegimeEspecialTributacaoToStr(TnfseRegimeEspecialTributacao t) = 0;
  virtual TnfseRegimeEspecialTributacao StrToRegimeEspecialTributacao(bool& ok, const std::string& s) = 0;
  virtual std::string RegimeEspecialTributacaoDescricao(TnfseRegimeEspecialTributacao t) = 0;
  virtual std::string SituacaoTributariaToStr(TnfseSituacaoTributaria t) = 0;
  virtual TnfseSituacaoTributaria StrToSituacaoTributaria(bool& ok, const std::string& s) = 0;
  virtual std::string SituacaoTributariaDescricao(TnfseSituacaoTributaria t) = 0;
  virtual std::string ResponsavelRetencaoToStr(TnfseResponsavelRetencao t) = 0;
  virtual TnfseResponsavelRetencao StrToResponsavelRetencao(bool& ok, const std::string& s) = 0;
  virtual std::string ResponsavelRetencaoDescricao(TnfseResponsavelRetencao t) = 0;
  virtual std::string NaturezaOperacaoDescricao(TnfseNaturezaOperacao t) = 0;
  virtual std::string TipoPessoaToStr(TTipoPessoa t) = 0;
  virtual TTipoPessoa StrToTipoPessoa(bool& ok, const std::string& s) = 0;
  virtual std::string ExigibilidadeISSToStr(TnfseExigibilidadeISS t) = 0;
  virtual TnfseExigibilidadeISS StrToExigibilidadeISS(bool& ok, const std::string& s) = 0;
  virtual std::string ExigibilidadeISSDescricao(TnfseExigibilidadeISS t) = 0;
  virtual std::string TipoRPSToStr(TTipoRPS t) = 0;
  virtual TTipoRPS StrToTipoRPS(bool& ok, const std::string& s) = 0;
  virtual std::string SituacaoTribToStr(TSituacaoTrib t) = 0;
  virtual TSituacaoTrib StrToSituacaoTrib(bool& ok, const std::string& s) = 0;
  virtual std::string TributacaoToStr(TTributacao t) = 0;
  virtual TTributacao StrToTributacao(bool& ok, const std::string& s) = 0;
  virtual std::string TributacaoDescricao(TTributacao t) = 0;
  virtual std::string TipoDeducaoToStr(TTipoDeducao t) = 0;
  virtual TTipoDeducao StrToTipoDeducao(bool& ok, const std::string& s) = 0;
  virtual std::string TipoTributacaoRPSToStr(TTipoTributacaoRPS t) = 0;
  virtual TTipoTributacaoRPS StrToTipoTributacaoRPS(bool& ok, const std::string& s) = 0;
  virtual std::string CondicaoPagToStr(TnfseCondicaoPagamento t) = 0;
  virtual TnfseCondicaoPagamento StrToCondicaoPag(bool& ok, const std::string& s) = 0;
};

using IFiscalNFSeProviderPtr = std::shared_ptr<IFiscalNFSeProvider>;

// Text routines of the layouts, shared with the platform adapters.
// The text as UTF-8 with a UTF-8 declaration, unless its first 50 characters already declare UTF-8.
std::string ConverterParaUTF8Texto(const std::string& texto);
// CR LF and lone CR become LF; then, unless `substituto` is LF, every LF becomes `substituto`.
std::string TrocarQuebraLinhaTexto(const std::string& texto, const std::string& substituto);

// A table of codes: the code of a value is that of the first row holding it (empty when none); the
// value of a code is that of the last row whose code matches it: without regard to case, and a code
// of digits as the number it writes ("02" is "2"). A code no row names is no value of the table: it
// reads, with ok false, as the platform's own reading of such a code (ValorPadrao) or else as the
// table's value of none (Nenhum: an RPS of no type), never as another row's value; a table with no
// value of none gives its type's zero value, and its callers look at ok.
template <class E>
struct TTabelaCodigos {
  std::vector<std::pair<E, std::string>> Linhas;
  // The description column: the text a platform shows for a value (the provider's own text where
  // the column has no row for it).
  std::vector<std::pair<E, std::string>> Descricoes;
  // The fallbacks: the value a code of no row reads as, the value of none, and the code a value of
  // no row writes as (else none).
  std::optional<E> ValorPadrao;
  std::optional<E> Nenhum;
  std::optional<std::string> CodigoPadrao;

  std::string ToStr(E v) const {
    for (const auto& [valor, codigo] : Linhas)
      if (valor == v) return codigo;
    return CodigoPadrao.value_or(std::string());
  }
  const std::string* Descricao(E v) const {
    for (const auto& [valor, texto] : Descricoes)
      if (valor == v) return &texto;
    return nullptr;
  }
  E StrTo(bool& ok, const std::string& s) const {
    ok = false;
    E r = ValorPadrao ? *ValorPadrao : Nenhum ? *Nenhum : E{};
    for (const auto& [valor, codigo] : Linhas)
      if (IguaisSemCaixa(codigo, s) || MesmoInteiro(codigo, s)) {
        r = valor;
        ok = true;
      }
    return r;
  }

 private:
  // Both texts whole numbers (a sign, then digits) of one value: leading zeros aside.
  static bool MesmoInteiro(const std::string& a, const std::string& b) {
    const auto normal = [](const std::string& t, std::string& n) {
      size_t i = t.empty() || (t[0] != '-' && t[0] != '+') ? 0 : 1;
      if (i == t.size()) return false;
      for (size_t j = i; j < t.size(); ++j)
        if (t[j] < '0' || t[j] > '9') return false;
      const size_t p = t.find_first_not_of('0', i);
      n = p == std::string::npos ? "0" : t.substr(p);
      if (n != "0" && t[0] == '-') n = "-" + n;
      return true;
    };
    std::string x, y;
    return normal(a, x) && normal(b, y) && x == y;
  }
  static bool IguaisSemCaixa(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
      char x = a[i], y = b[i];
      if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
      if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
      if (x != y) return false;
    }
    return true;
  }
};

// The codes of the adapter's documents. Defaults are the ABRASF codes; a platform with other codes
// replaces a table in its AjustarPadroes (data, no converter of its own).
struct TTabelasCodigos {
  TTabelaCodigos<TSituacaoLoteRps> SituacaoLoteRps;
  TTabelaCodigos<TnfseSimNao> SimNao;
  TTabelaCodigos<TnfseRegimeEspecialTributacao> RegimeEspecialTributacao;
  TTabelaCodigos<TnfseSituacaoTributaria> SituacaoTributaria;
  TTabelaCodigos<TnfseResponsavelRetencao> ResponsavelRetencao;
  TTabelaCodigos<TTipoPessoa> TipoPessoa;
  TTabelaCodigos<TnfseExigibilidadeISS> ExigibilidadeISS;
  TTabelaCodigos<TTipoRPS> TipoRPS;
  TTabelaCodigos<TSituacaoTrib> SituacaoTrib;
  TTabelaCodigos<TTributacao> Tributacao;
  TTabelaCodigos<TTipoDeducao> TipoDeducao;
  TTabelaCodigos<TTipoTributacaoRPS> TipoTributacaoRPS;
  TTabelaCodigos<TnfseCondicaoPagamento> CondicaoPag;
  // The ABRASF tables.
  static TTabelasCodigos Padrao();
};

class TFiscalNFSeProvider : public IFiscalNFSeProvider {
 public:
  // Raises "Componente FiscalNFSe não informado" for a null owner. Adapters have no constructor of
  // their own; the defaults run right after construction (see CriarProvedor).
  explicit TFiscalNFSeProvider(TFiscalNFSe* AOwner);
  ~TFiscalNFSeProvider() override;
  TFiscalNFSeProvider(const TFiscalNFSeProvider&) = delete;
  TFiscalNFSeProvider& operator=(const TFiscalNFSeProvider&) = delete;

  // Defaults of the adapter, ending with the municipality's endpoints. Adapters call the base first.
  virtual void AjustarPadroes();
  virtual void LerUrlsMunicipio();

  TConfigGeral& ConfigGeral() override { return FConfigGeral; }
  TConfigWebServices& ConfigWebServices() override { return FConfigWebServices; }
  TConfigMsgDados& ConfigMsgDados() override { return FConfigMsgDados; }
  TConfigAssinar& ConfigAssinar() override { return FConfigAssinar; }
  TConfigSchemas& ConfigSchemas() override { return FConfigSchemas; }
  std::string GetSchemaPath() override;

  TFiscalNFSe& FiscalNFSe() const { return *FAOwner; }
  const std::string& DefaultNameSpaceURI() const { return FDefaultNameSpaceURI; }

  // Response objects of the component.
  TNFSeEmiteResponse& GerarResponse() const;
  TNFSeEmiteResponse& EmiteResponse() const;
  TNFSeConsultaSituacaoResponse& ConsultaSituacaoResponse() const;
  TNFSeConsultaLoteRpsResponse& ConsultaLoteRpsResponse() const;
  TNFSeConsultaNFSeporRpsResponse& ConsultaNFSeporRpsResponse() const;
  TNFSeConsultaNFSeResponse& ConsultaNFSeResponse() const;
  TNFSeConsultaLinkNFSeResponse& ConsultaLinkNFSeResponse() const;
  TNFSeCancelaNFSeResponse& CancelaNFSeResponse() const;
  TNFSeSubstituiNFSeResponse& SubstituiNFSeResponse() const;
  TNFSeGerarTokenResponse& GerarTokenResponse() const;
  TNFSeEnviarEventoResponse& EnviarEventoResponse() const;
  TNFSeConsultarEventoResponse& ConsultarEventoResponse() const;
  TNFSeConsultarDFeResponse& ConsultarDFeResponse() const;
  TNFSeConsultarParamResponse& ConsultarParamResponse() const;
  TNFSeConsultarSeqRpsResponse& ConsultarSeqRpsResponse() const;

  // ---- the templates ----
  bool GerarXml(TNFSe& aNFSe, std::string& aXml, std::string& aAlerts) override;
  bool LerXML(const std::string& aXML, TNFSe& aNFSe, TtpXML& ATipo, std::string& aXmlTratado) override;
  void GeraLote() override;
  void Emite() override;
  void ConsultaSituacao() override;
  void ConsultaLoteRps() override;
  void ConsultaNFSeporRps() override;
  void ConsultaNFSe() override;
  void ConsultaLinkNFSe() override;
  void CancelaNFSe() override;
  void SubstituiNFSe() override;
  void GerarToken() override;
  void EnviarEvento() override;
  void ConsultarEvento() override;
  void ConsultarDFe() override;
  void ConsultarParam() override;
  void ConsultarSeqRps() override;

  // ---- code converters ----
  std::string SituacaoLoteRpsToStr(TSituacaoLoteRps t) override;
  TSituacaoLoteRps StrToSituacaoLoteRps(bool& ok, const std::string& s) override;
  std::string SituacaoLoteRpsToDescr(TSituacaoLoteRps t) override;
  // The description of a batch situation as the reply writes it; none for a code the table lacks (unless
  // the platform reads such a code as a situation of its own).
  std::string DescricaoSituacaoLote(const std::string& situacao);
  std::string SimNaoToStr(TnfseSimNao t) override;
  TnfseSimNao StrToSimNao(bool& ok, const std::string& s) override;
  std::string SimNaoDescricao(TnfseSimNao t) override;
  std::string RegimeEspecialTributacaoToStr(TnfseRegimeEspecialTributacao t) override;
  TnfseRegimeEspecialTributacao StrToRegimeEspecialTributacao(bool& ok, const std::string& s) override;
  std::string RegimeEspecialTributacaoDescricao(TnfseRegimeEspecialTributacao t) override;
  std::string SituacaoTributariaToStr(TnfseSituacaoTributaria t) override;
  TnfseSituacaoTributaria StrToSituacaoTributaria(bool& ok, const std::string& s) override;
  std::string SituacaoTributariaDescricao(TnfseSituacaoTributaria t) override;
  std::string ResponsavelRetencaoToStr(TnfseResponsavelRetencao t) override;
  TnfseResponsavelRetencao StrToResponsavelRetencao(bool& ok, const std::string& s) override;
  std::string ResponsavelRetencaoDescricao(TnfseResponsavelRetencao t) override;
  std::string NaturezaOperacaoDescricao(TnfseNaturezaOperacao t) override;
  std::string TipoPessoaToStr(TTipoPessoa t) override;
  TTipoPessoa StrToTipoPessoa(bool& ok, const std::string& s) override;
  std::string ExigibilidadeISSToStr(TnfseExigibilidadeISS t) override;
  TnfseExigibilidadeISS StrToExigibilidadeISS(bool& ok, const std::string& s) override;
  std::string ExigibilidadeISSDescricao(TnfseExigibilidadeISS t) override;
  std::string TipoRPSToStr(TTipoRPS t) override;
  TTipoRPS StrToTipoRPS(bool& ok, const std::string& s) override;
  std::string SituacaoTribToStr(TSituacaoTrib t) override;
  TSituacaoTrib StrToSituacaoTrib(bool& ok, const std::string& s) override;
  std::string TributacaoToStr(TTributacao t) override;
  TTributacao StrToTributacao(bool& ok, const std::string& s) override;
  std::string TributacaoDescricao(TTributacao t) override;
  std::string TipoDeducaoToStr(TTipoDeducao t) override;
  TTipoDeducao StrToTipoDeducao(bool& ok, const std::string& s) override;
  std::string TipoTributacaoRPSToStr(TTipoTributacaoRPS t) override;
  TTipoTributacaoRPS StrToTipoTributacaoRPS(bool& ok, const std::string& s) override;
  std::string CondicaoPagToStr(TnfseCondicaoPagamento t) override;
  TnfseCondicaoPagamento StrToCondicaoPag(bool& ok, const std::string& s) override;

  // ---- message, signing and file routines (adapters call them) ----
  std::string MontarTagCpfCnpj(const std::string& doc, const std::string& pfx) const;
  std::string MontarTagInscMunicipal(const std::string& im, const std::string& pfx) const;
  std::string ObterUrlServico(TMetodo metodo) const;
  std::string MontarCabecalho(std::string ns) const;
  virtual void ValidarMensagem(TNFSeWebserviceResponse& R, TMetodo metodo);
  // One rule for every platform, after its reader: an emission read as a success must bring a usable
  // NFS-e number (digits, above 0), or, for a batch (a reception), a protocol; otherwise an error says
  // what the reply lacked and the emission fails (a test send issues nothing and is left to its reader).
  // A platform whose emission reply confirms by its situation alone (no number, no
  // protocol: its reader decides) overrides it.
  virtual void ConfirmarEmissao(TNFSeEmiteResponse& R);
  // After the reader of every operation that attaches an NFS-e (emission, batch query, queries by RPS
  // and by number, cancellation): no invoice confirmed without a usable number or for another RPS
  // than the ones sent or asked for, no query confirmed by an unusable number, no cancellation
  // confirmed by a reply that names other notes than the one asked for.
  void ConfirmarNotas(TNFSeWebserviceResponse& R, TMetodo metodo, const TAntesDoRetorno& antes);
  void AnexarAosRps(TNFSeWebserviceResponse& R, const TAntesDoRetorno& antes, const std::vector<std::string>& substituidas);
  // The batch query itself, and the NFS-e of the access keys a batch query gave without their numbers.
  void ConsultaDoLote();
  void NFSeDasChaves();
  // The RPS as the platform's messages carry it, which its replies name: the invoice's own, unless the
  // platform sends every RPS in a series of its own or writes the series otherwise (then its override).
  virtual TIdentificacaoRps RpsComoEnviado(const TIdentificacaoRps& rps) const { return rps; }
  // Whether the platform's cancellation reply names the note it cancelled (a reply that names none
  // then confirms nothing); false for a platform whose reply never names one.
  virtual bool CancelamentoNomeiaNota() const { return true; }
  TAntesDoRetorno AntesDoRetorno(const TNFSeWebserviceResponse& R, TMetodo metodo) const;
  virtual std::string AjustarTagRps(const std::string& rps);
  virtual std::string AtributoIdLote(const std::string& lote);
  virtual std::string AtributoIdCancelamento(const std::string& cnpj, const std::string& im,
                                             const std::string& numNFSe);
  void AtribuirXsd(const std::string& nome);
  void AtribuirNameSpace(const std::string& ns);
  // Puts a returned NFS-e document into the invoice a reader found for it, else into a new entry of the
  // list. While a reply is read, it goes into that invoice only when it is the invoice's (NFSeDaNota).
  TNotaFiscal* AnexarXmlNfse(TNotaFiscal* nota, const std::string& xml);
  // Whether the document, read as `lida`, names the invoice's RPS as the invoice has it (number, and series
  // and type where both name them) and gives it no second NFS-e beside one it took from this reply.
  bool NFSeDaNota(const TNotaFiscal& nota, const TNFSe& lida) const;
  // The document a reader hands as a note, read into `n` as the layout reads it; false when the reader
  // takes it and it reads as no note (neither an NFS-e number nor an RPS number). One that cannot be
  // read at all raises.
  bool LerComoNFSe(const std::string& xml, TNFSe& n);
  void GravarXmlRps(TNotaFiscal& nota);
  void GravarXmlNfse(TNotaFiscal& nota);
  // The NFS-e files a reply's reader asked to save, written once the confirmation rule took them.
  void GravarNFSeConfirmadas(bool sucesso);
  void EscreverXmlNfse(TNotaFiscal& nota);
  bool FLendoRetorno = false;
  // The note documents of the reply being read that could not be read as notes (LerComoNFSe).
  int FNotasIlegiveis = 0;
  void GravarPdfNfse(const std::string& nome, const std::string& bytes);
  void GravarXmlEvento(const std::string& nome, const std::string& bytes);

  // Signs `xml` through the component's signing layer (exceptions pass through).
  std::string Assinar(const std::string& xml, const std::string& docElement, const std::string& infElement,
                      const std::string& idAttr);
  // Adds a coded event to a list of errors or alerts.
  static void AdicionarEvento(TNFSeWebserviceResponse& R, bool erro, const std::string& codigo,
                              const std::string& descricao, const std::string& correcao = {});
  static void AdicionarErro(TNFSeWebserviceResponse& R, const std::string& codigo, const std::string& descricao) {
    AdicionarEvento(R, true, codigo, descricao);
  }
  // A cancellation reply's messages that are the platform's own success form (`doSucesso`), read as
  // alerts: moved into the cancellation's message, where they are no alert beside the success.
  static void MensagemDoCancelamento(TNFSeCancelaNFSeResponse& R,
                                     const std::function<bool(const TNFSeEventoCollectionItem&)>& doSucesso);
  // What a web-service client of this adapter reads of the settings (formats, credentials, secrets).
  TWebserviceOpcoes OpcoesWebservice() const;

  // The codes the converters use (see TTabelasCodigos).
  TTabelasCodigos Codigos = TTabelasCodigos::Padrao();

 protected:
  // ---- steps every adapter (or its layout base) supplies ----
  virtual std::unique_ptr<TNFSeWClass> InstanciarEscritor(TNFSe& nfse) = 0;
  virtual std::unique_ptr<TNFSeRClass> InstanciarLeitor(TNFSe& nfse) = 0;
  // A client for the method on the platform's transport, made with CriarWebservice.
  virtual std::unique_ptr<TFiscalNFSeWebservice> InstanciarWebservice(TMetodo metodo) = 0;
  // The URL of the method for the environment the operation runs in, or the missing-URL exception.
  std::string ChecarUrlServico(TMetodo metodo) const;
  // The one way to make a client: transport T for the method, with the method's URL (or the
  // missing-URL exception) and this adapter's options: formats, credentials and the secrets every
  // saved file masks. Extra arguments go to T's constructor after the options.
  template <class T, class... Extra>
  std::unique_ptr<T> CriarWebservice(TMetodo metodo, std::string mimeType = "text/xml",
                                     std::string httpMethod = "POST", Extra&&... extra) {
    return std::make_unique<T>(FiscalNFSe(), metodo, ChecarUrlServico(metodo), std::move(httpMethod),
                               std::move(mimeType), OpcoesWebservice(), std::forward<Extra>(extra)...);
  }

  // ---- batch building, shared by every layout ----
  // Every note's values as its writer puts them in its document (ExigirMensagemValida), before an
  // emission or substitution builds, signs or saves anything: false, with the error naming the field.
  bool ValoresDasNotasAceitos(TNFSeWebserviceResponse& R);
  // The mode an emission asked in meAutomatico goes in: the platform's, or the unit emission for one
  // RPS where the platform's batches take at least two and it offers that emission.
  TmodoEnvio ModoAutomatico() const;
  // The count checks of an emission or substitution: X002 (none), X003 (more than MaxRps), X005
  // (fewer than MinRps; not in unit mode unless `minimoEmUnitario`). True when none failed.
  bool ChecarQuantidadeRps(TNFSeEmiteResponse& R, bool minimoEmUnitario = false);
  // Namespace declarations (NS, each " xmlns[:p]=\"uri\"") and prefixes ("p:" or empty) of a message
  // element E: E's namespace under Prefixo (or as default), then the RPS namespace under PrefixoTS
  // (or as default) when it differs from `nsReferencia` and a prefix is in use.
  void MontarNameSpaces(const TDocElement& E, const std::string& nsReferencia, std::string& NS, std::string& Pf,
                        std::string& PfTS) const;
  // One entry's RPS for a message: written by the layout's writer, declared UTF-8, without line
  // breaks, signed when `assinar` (X801 in R and false when that fails), saved, and returned in
  // `texto` without its declaration and with its root tag made `Rps` (PfTS prefix).
  bool PrepararRps(TNotaFiscal& nota, bool assinar, const std::string& PfTS, TNFSeWebserviceResponse& R,
                   std::string& texto);
  // The message element of an emission mode (LoteRpsSincrono, GerarNFSe or LoteRps) and whether its
  // RPS are signed (ConfigAssinar.Rps in the batch and test modes, RpsGerarNFSe in the unit mode).
  const TDocElement& ElementoEmissao(TmodoEnvio modo) const;
  bool AssinarRpsEmissao(TmodoEnvio modo) const;
  // The whole batch of the component's list for R's mode into `params`: Xml (the RPS one after the
  // other), TagEnvio, Prefixo, Prefixo2, NameSpace, NameSpace2 (when GerarNSLoteRps), IdAttr
  // (AtributoIdLote) and Versao (AtribVerLote). The counts are the caller's (ChecarQuantidadeRps).
  // False, with the error in R, when an RPS could not be prepared.
  bool MontarLote(TNFSeEmiteResponse& R, TNFSeParamsResponse& params);
  // Text routines of the batch building (an adapter may replace them).
  virtual std::string ConverterParaUTF8(const std::string& texto) { return ConverterParaUTF8Texto(texto); }
  virtual std::string TrocarQuebraLinha(const std::string& texto, const std::string& substituto) {
    return TrocarQuebraLinhaTexto(texto, substituto);
  }

#define PK_NFSE_GRUPO(Op, Resp)                                              \
  virtual void Montar##Op(Resp& R) = 0;                                      \
  virtual void ComporMsg##Op(Resp& R, TNFSeParamsResponse& Params) = 0;      \
  virtual void AssinarMsg##Op(Resp& R);                                      \
  virtual void LerRetorno##Op(Resp& R) = 0;
  PK_NFSE_GRUPO(Emissao, TNFSeEmiteResponse)
  PK_NFSE_GRUPO(ConsultaSituacao, TNFSeConsultaSituacaoResponse)
  PK_NFSE_GRUPO(ConsultaLoteRps, TNFSeConsultaLoteRpsResponse)
  PK_NFSE_GRUPO(ConsultaNFSeporRps, TNFSeConsultaNFSeporRpsResponse)
  PK_NFSE_GRUPO(ConsultaNFSe, TNFSeConsultaNFSeResponse)
  PK_NFSE_GRUPO(ConsultaLinkNFSe, TNFSeConsultaLinkNFSeResponse)
  PK_NFSE_GRUPO(Cancelamento, TNFSeCancelaNFSeResponse)
  PK_NFSE_GRUPO(Substituicao, TNFSeSubstituiNFSeResponse)
  PK_NFSE_GRUPO(Token, TNFSeGerarTokenResponse)
  PK_NFSE_GRUPO(EnvioEvento, TNFSeEnviarEventoResponse)
  PK_NFSE_GRUPO(ConsultaEvento, TNFSeConsultarEventoResponse)
  PK_NFSE_GRUPO(ConsultaDFe, TNFSeConsultarDFeResponse)
  PK_NFSE_GRUPO(ConsultaParam, TNFSeConsultarParamResponse)
  PK_NFSE_GRUPO(ConsultaSeqRps, TNFSeConsultarSeqRpsResponse)
#undef PK_NFSE_GRUPO

  // Signs R.ArquivoEnvio when `assinar`, with the element's names; a failure becomes "X801".
  void AssinarMensagem(TNFSeWebserviceResponse& R, bool assinar, const TDocElement& elemento);
  void AssinarMensagem(TNFSeWebserviceResponse& R, bool assinar, const std::string& docElement,
                       const std::string& infElement);
  void SetStatus(TStatusFiscalNFSe s);
  TConfiguracoesNFSe& Configuracoes() const;
  // Environment code of the component: 1 production, 2 homologation.
  int AmbienteCodigo() const;

  TConfigGeral FConfigGeral;
  TConfigWebServices FConfigWebServices;
  TConfigMsgDados FConfigMsgDados;
  TConfigAssinar FConfigAssinar;
  TConfigSchemas FConfigSchemas;
  std::string FDefaultNameSpaceURI;
  TFiscalNFSe* FAOwner;  // plain reference: the adapter never keeps the component alive
  std::string PrefixoTS;

 private:
  // The send/read part shared by the templates (steps 6 to 8 of the common template).
  template <class Resp, class Chamada, class Ler>
  void EnviarEReceber(Resp& R, TMetodo metodo, const std::string& prefixo, const std::string& path,
                      bool anunciarEnvio, Chamada chamada, Ler ler);
};

// Creates an adapter of class T for the component and runs its defaults (what the manager calls).
template <class T>
IFiscalNFSeProviderPtr CriarProvedor(TFiscalNFSe* owner) {
  auto p = std::make_shared<T>(owner);
  p->AjustarPadroes();
  return p;
}


}  // namespace nfse
