#pragma once
// The reader base of every document layout: TNFSeRClass fills one invoice (TNFSe) from a document a
// platform returned or the user loaded (an RPS or an NFS-e).
//
// Life of a reader: the provider makes it through its InstanciarLeitor, calls Configurar() (which
// runs ConfigurarLeitura once), sets Arquivo, Ambiente, Provedor and IniParams, calls LerXml and takes
// tpXML and the treated Arquivo. Readers find elements among the direct children of the element in
// hand by local name, in any namespace (fiscal::TFiscalXmlNode::FindAnyNs), and read values with
// ObterConteudo; a missing element is never an error.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fiscal/config.h"
#include "fiscal/xml.h"
#include "nfse/ini_params.h"
#include "nfse/nfse.h"
#include "nfse/tipos.h"
#include "pk/ini.h"

namespace nfse {

class IFiscalNFSeProvider;

// Other names some platforms give an address's street, municipality code and state (empty: none).
struct TNomesEndereco {
  std::string Endereco, CodigoMunicipio, Uf;
};

class TNFSeRClass : public fiscal::TFiscalXmlReader {
 public:
  TNFSeRClass(IFiscalNFSeProvider& AOwner, TNFSe& ANFSe);
  ~TNFSeRClass() override;
  TNFSeRClass(const TNFSeRClass&) = delete;
  TNFSeRClass& operator=(const TNFSeRClass&) = delete;

  // Runs ConfigurarLeitura once (the provider calls it right after creating the reader).
  void Configurar();

  // Reads Arquivo into NFSe and sets tpXML; the base raises "<class>.LerXml, não implementado".
  virtual bool LerXml();
  // Line-break text from the provider's QuebradeLinha; the provider's ImprimirLocalPrestServ is on
  // unless the municipality's Params holds "NaoImprimirLocalPrestServ".
  virtual void ConfigurarLeitura();
  // The text holds an end tag of InfNfse (in any case, under any prefix): an NFS-e. The layouts ask
  // it of the loaded document as TextoDoTipo() writes it (elements by their local names), so that a
  // reader's own test of its markers sees them whatever prefixes the platform's writer chose.
  virtual bool TemFimInfNfse(const std::string& texto);
  // Through the single-byte code page and back; decoded one level (DecodificarUmNivel, nfse/marcacao.h):
  // a document escaped in a text ("&lt;Nfse&gt;...") becomes markup, every other text keeps its
  // escapes, the named accented letters decoded; every "&" that starts no reference written "&amp;".
  virtual std::string NormatizarXml(const std::string& texto);
  // Arquivo treated by NormatizarXml and loaded into Document(). A document whose values carry
  // escaped markup characters ("x &lt; y") does not parse once they are decoded: it is then loaded
  // as it came (its stray ampersands escaped), so such documents, our own RPS among them, still read.
  // Raises "Arquivo xml vazio." for a text without an element, else the parser's error.
  void CarregarArquivo();

  // A node's trimmed content read by type (a null node reads as empty text, 0 or the zero date):
  // integers from the digits; decimals with "." or "," (earlier separators dropped: 1.234,56);
  // dates and date-times from year-month-day text with an optional time ("T" or a blank), any zone
  // or fraction dropped, "yyyymm" and "yyyymmdd" accepted, a "0000" year giving 0; tcBool true only
  // for "true" in any case.
  static fiscal::TFiscalConteudo ObterConteudo(const fiscal::TFiscalXmlNode& no, fiscal::TFiscalTipoCampo tipo);
  // Shortcut: the content of the direct child `nome` of `no` by type.
  static fiscal::TFiscalConteudo ObterFilho(const fiscal::TFiscalXmlNode& no, std::string_view nome,
                                            fiscal::TFiscalTipoCampo tipo = fiscal::tcStr);
  // The text of the direct child `nome` (trimmed; empty when absent).
  static std::string Texto(const fiscal::TFiscalXmlNode& no, std::string_view nome);

  // Description of a service item: from the services text file when the provider's TabServicosExt
  // is set, else key "Descricao" of the section named by the code's digits in the service table.
  std::string ObterDescricaoServico(const std::string& codigo);
  // The digits as a number n (n < 100 becomes n * 100 + 1), written NN.NN: 14, 1401 and 14.01 give
  // 14.01; 7 gives 07.01; 140101 gives 14.01.
  static std::string NormatizarItemServico(const std::string& codigo);
  // A municipality code of digits only (blanks around allowed), else 0.
  static int CodigoInteiro(const std::string& s);
  // A date "dd/mm/yyyy" and its time "hh:mm:ss" given apart, as one date-time: a date that cannot be
  // read gives 0; a time shorter than "hh:mm:ss" is left out.
  static fiscal::TDateTime DataComHora(const std::string& data, const std::string& hora);
  // A rate below 1 is a fraction: multiplied by 100.
  static double NormatizarAliquota(double aliquota);
  void ObterMunicipioUF(int codigoIbge, std::string& uf, std::string& nome) const;
  // Service items written into the description (a JSON array of objects, or "[Descricao=...]" groups):
  // sets the provider's DetalharServico and appends the items to NFSe.Servico.ItemServico.
  void LerItensDiscriminacao(const std::string& texto);
  // Loads the service table (the file named by the provider's IniTabServicos when it exists, else
  // the built-in table); with `umaVez`, only when not loaded yet. A file that cannot be read or passes
  // kMaxTabServicosBytes is refused naming it.
  void PrepararTabServicos(bool umaVez);
  // A service table: the service list's few hundred items, many times over.
  static constexpr std::size_t kMaxTabServicosBytes = 4 * 1024 * 1024;
  // Completes an empty NFSe.Link: the first http(s) address in OutrasInformacoes, else the
  // municipality's link template.
  void LerCampoLink();
  // ---- what the ABRASF layouts read alike ----
  // The two kinds of document LerDocumento reads (nothing here).
  virtual bool LerXmlNfse(const fiscal::TFiscalXmlNode& raiz);
  virtual bool LerXmlRps(const fiscal::TFiscalXmlNode& raiz);
  // Dates of the document, each from the child of the element in hand: DataHora, DataEmissao,
  // DataEmissaoRps, Competencia (a date) and, for a cancellation, DataHora.
  virtual fiscal::TDateTime LerDataHoraCancelamento(const fiscal::TFiscalXmlNode& no);
  virtual fiscal::TDateTime LerDataHora(const fiscal::TFiscalXmlNode& no);
  virtual fiscal::TDateTime LerDataEmissao(const fiscal::TFiscalXmlNode& no);
  virtual fiscal::TDateTime LerDataEmissaoRps(const fiscal::TFiscalXmlNode& no);
  virtual fiscal::TDateTime LerCompetencia(const fiscal::TFiscalXmlNode& no);
  virtual void LerConstrucaoCivil(const fiscal::TFiscalXmlNode& no);
  // The RPS identification groups (Numero, Serie, Tipo).
  void LerIdentificacaoRps(const fiscal::TFiscalXmlNode& no);
  void LerRpsSubstituido(const fiscal::TFiscalXmlNode& no);

  // The service table's lines (setting it copies them; PrepararTabServicos then uses them). The
  // built-in table is parsed once per process and shared by every reader.
  const std::vector<std::string>& ParamsTab() const;
  void SetParamsTab(const std::vector<std::string>& linhas);

  IFiscalNFSeProvider& Owner() const { return *FpAOwner; }

  TNFSe* NFSe;
  TnfseProvedor Provedor = proNenhum;
  TtpXML tpXML = txmlRPS;
  fiscal::TFiscalTipoAmbiente Ambiente = fiscal::taHomologacao;
  const TIniParams* IniParams = nullptr;

 protected:
  std::string NomeClasse() const;

  // LerXml of the layouts that read an RPS or an NFS-e: Arquivo loaded (line-break text of the
  // provider, service table), tpXML by TemFimInfNfse, the invoice cleared (unless `limparNota` is
  // off: layouts whose document completes the invoice in hand), then LerXmlNfse or LerXmlRps on the
  // root. Raises "Arquivo xml não carregado." for no text.
  bool LerDocumento(bool limparNota = true);
  // The loaded document as TemFimInfNfse is asked with: every element and attribute by its local name.
  std::string TextoDoTipo();
  // The beginning of every LerXml: the provider's line-break text, Arquivo checked ("Arquivo xml não
  // carregado."), the service table and the document loaded. Returns the document's root.
  fiscal::TFiscalXmlNode AbrirDocumento();
  // LerXml of the layouts whose root tells the document's kind: `ehNfse(raiz)` decides, the invoice
  // is cleared first with `limparNota`, then LerXmlNfse or LerXmlRps reads the root.
  bool LerPelaRaiz(const std::function<bool(const fiscal::TFiscalXmlNode&)>& ehNfse, bool limparNota = false);

  // Values rounded to four decimals, as the totals worked out from the others.
  static double Dinheiro(double v);
  // The document of a CpfCnpj element: its Cpf, else its Cnpj.
  static std::string LerCpfCnpj(const fiscal::TFiscalXmlNode& cpfCnpj);

  // Each group reader takes the element in hand and does nothing when its child is absent.
  // Telefone and Email of Contato.
  void LerContato(const fiscal::TFiscalXmlNode& no, TContato& contato);
  void LerOrgaoGerador(const fiscal::TFiscalXmlNode& no);
  // An address element (`e` itself): `outros` names elements some platforms use where the address,
  // the municipality code or the state is missing (empty: none); CodigoPais only `comPais`. The
  // municipality's name, and the state when missing, come from the municipality table.
  void LerEnderecoABRASF(const fiscal::TFiscalXmlNode& e, TEndereco& end, const TNomesEndereco& outros, bool comPais);
  // The address's municipality name from the municipality table by its CodigoMunicipio, and its
  // state when it has none.
  void CompletarMunicipio(TEndereco& end) const;
  // The provider's document (Cnpj, else CpfCnpj; made 14 digits long with `ajustar14`) and
  // InscricaoMunicipal, from IdentificacaoPrestador or else from the element itself (then, with
  // `razaoSocial`, also its RazaoSocial when none was read).
  void LerIdentificacaoPrestador(const fiscal::TFiscalXmlNode& prestador, bool ajustar14, bool razaoSocial);
  // CpfCnpj, InscricaoMunicipal and InscricaoEstadual of the taker's IdentificacaoTomador (absent: nothing).
  fiscal::TFiscalXmlNode LerDocumentosTomador(const fiscal::TFiscalXmlNode& tomador, bool ajustar14);
  // The cancellation request inside a confirmation: Pedido/InfPedidoCancelamento with its
  // IdentificacaoNfse (its CpfCnpj read where Cnpj is missing with `cpfCnpj`) and CodigoCancelamento.
  void LerPedidoCancelamento(const fiscal::TFiscalXmlNode& confirmacao, bool cpfCnpj);
  // InfConfirmacaoCancelamento: Sucesso and DataHora (the invoice cancelled with a date, else normal).
  void LerInfConfirmacaoCancelamento(const fiscal::TFiscalXmlNode& confirmacao);
  // NfseSubstituicao/SubstituicaoNfse/NfseSubstituidora.
  void LerNfseSubstituicao(const fiscal::TFiscalXmlNode& no);

  // Every occurrence of the line-break text, in any letter case, becomes CR LF.
  std::string RestaurarQuebras(const std::string& texto) const;
  IFiscalNFSeProvider* FpAOwner;
  std::string FpQuebradeLinha;

 private:
  std::vector<std::string> FParamsTab;
  std::unique_ptr<pk::IniFile> FIniPropria;  // a table of the caller's or of a file
  const pk::IniFile* FIniTab = nullptr;      // the one in use (own or the shared built-in one)
  bool FTabCarregada = false;
  bool FConfigurado = false;
};

// Shared by the ABRASF readers: the CPF or CNPJ of a `CpfCnpj` element, a value longer than 11
// characters made exactly 14 (zero-padded on the left or cut).
std::string LerCpfCnpjABRASF(const fiscal::TFiscalXmlNode& cpfCnpj);
std::string Ajustar14(const std::string& documento);
// Every "&amp;" as "&" (values some platforms escape twice).
std::string RestaurarEntidades(std::string texto);
// Every "&" that starts no entity or character reference written "&amp;" (a reply with a bare "&"
// in a value still parses; references are kept).
std::string EscaparEComercialSolto(const std::string& s);

}  // namespace nfse
