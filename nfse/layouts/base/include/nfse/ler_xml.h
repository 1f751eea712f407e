#pragma once
// The reader base of every document layout: TNFSeRClass fills one invoice (TNFSe) from a document a
// platform returned or the user loaded (an RPS or an NFS-e).
//
// Life of a reader: the provider makes it through its InstanciarLeitor, calls Configurar() (which
// runs ConfigurarLeitura once), sets Arquivo, Ambiente, Provedor and IniParams, calls LerXml and takes
// tpXML and the treated Arquivo. Readers find elements among the direct children of the element in
// hand by local name, in any namespace (fiscal::TFiscalXmlNode::FindAnyNs), and read values with
// ObterConteudo; a missing element is never an error.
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
  // The text, with the usual element prefixes removed and lower-cased, holds "/infnfse>": an NFS-e.
  virtual bool TemFimInfNfse(const std::string& texto);
  // Through the single-byte code page and back; the XML entities and the named accented letters
  // decoded; every "&" that starts no reference written "&amp;". A reply carrying an escaped
  // document ("&lt;Nfse&gt;...") is then read as markup.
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
  // A rate below 1 is a fraction: multiplied by 100.
  static double NormatizarAliquota(double aliquota);
  void ObterMunicipioUF(int codigoIbge, std::string& uf, std::string& nome) const;
  // Service items written into the description (a JSON array of objects, or "[Descricao=...]" groups):
  // sets the provider's DetalharServico and appends the items to NFSe.Servico.ItemServico.
  void LerItensDiscriminacao(const std::string& texto);
  // Loads the service table (the file named by the provider's IniTabServicos when it exists, else
  // the built-in table); with `umaVez`, only when not loaded yet.
  void PrepararTabServicos(bool umaVez);
  // Completes an empty NFSe.Link: the first http(s) address in OutrasInformacoes, else the
  // municipality's link template.
  void LerCampoLink();
  // The RPS identification groups (Numero, Serie, Tipo) the ABRASF layouts read alike.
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

}  // namespace nfse
