#pragma once
// The invoices of one operation of the component. Each entry owns one invoice and keeps its RPS, NFS-e
// and mirror texts with the names of their files; the list finds entries by RPS number, NFS-e number or
// issuer-series-number key and loads invoices from files, texts, streams, INI forms and NFS-e batches.
#include <cstddef>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "fiscal/dfe.h"
#include "fiscal/objectlist.h"
#include "nfse/nfse.h"
#include "nfse/tipos.h"

namespace nfse {

class TFiscalNFSe;
class TConfiguracoesNFSe;
class IFiscalNFSeProvider;

class TNotaFiscal {
 public:
  // Raises "AOwner deve ser do tipo TFiscalNFSe" when the owner is not the NFS-e component.
  explicit TNotaFiscal(fiscal::TFiscalDFe* AOwner);
  ~TNotaFiscal();
  TNotaFiscal(const TNotaFiscal&) = delete;
  TNotaFiscal& operator=(const TNotaFiscal&) = delete;

  TNFSe& NFSe() { return *FNFSe; }
  const TNFSe& NFSe() const { return *FNFSe; }
  TFiscalNFSe& FiscalNFSe() const { return *FFiscalNFSe; }
  const std::string& Alertas() const { return FAlertas; }

  std::string NomeArq;
  std::string NomeArqRps;
  bool Confirmada = false;
  // The usable NFS-e number a reply gave this invoice's RPS beside the platform's errors: the platform
  // may hold that NFS-e, or have refused the RPS; it neither confirms the invoice nor refuses its RPS
  // (empty: none such).
  std::string NumeroEmDuvida;
  // Its NFS-e file is written once the operation's confirmation rule has taken it.
  bool NFSeAGravar = false;
  std::string XmlRps;
  std::string XmlEspelho;

  // The NFS-e text, with a UTF-8 declaration in front unless it declares UTF-8.
  std::string XmlNfse() const;
  // Reads the text into the invoice, then keeps it as given.
  void SetXmlNfse(const std::string& value);
  // Only stores the text (what the providers do after reading it themselves).
  void SetXmlNfseTexto(const std::string& value) { FXmlNfse = value; }

  // Reads a document into the invoice through the provider; stores the treated text by its kind.
  bool LerXML(const std::string& AXML);
  // Builds the RPS document through the provider; raises when the writer fails.
  std::string GerarXML();
  bool GravarXML(const std::string& NomeArquivo = {}, const std::string& PathArquivo = {}, TtpXML aTipo = txmlNFSe);
  bool GravarStream(std::ostream& AStream);
  std::string CalcularNomeArquivoCompleto(std::string NomeArquivo = {}, std::string PathArquivo = {});
  void Imprimir();
  void ImprimirPDF();

  // The INI form of the invoice: the text itself or a file's name. A file that cannot be read or
  // passes kMaxArquivoIniBytes is refused naming it.
  bool LerArqIni(const std::string& AIniString);
  // One invoice's INI text: its sections and a thousand service items fit many times over.
  static constexpr std::size_t kMaxArquivoIniBytes = 4 * 1024 * 1024;
  std::string GerarNFSeIni();

 private:
  // The component's adapter; "Nenhum provedor selecionado" without one.
  IFiscalNFSeProvider& ProviderDeNota() const;
  TFiscalNFSe* FFiscalNFSe;
  std::unique_ptr<TNFSe> FNFSe;
  std::string FAlertas;
  std::string FXmlNfse;
};

// Whether two RPS identifications name one RPS: the number compared as a number (blanks, line breaks
// and leading zeros aside), the series and the type only where both name them (the series without
// regard to blanks or case, a series of digits as a number; trNone names no type).
bool MesmoRps(const TIdentificacaoRps& a, const TIdentificacaoRps& b);

// Whether an NFS-e's provider (`nota`) is the issuer of `cnpj` and `inscricaoMunicipal` where the NFS-e
// names one: its CNPJ (or CPF) and its municipal registration, each compared by its digits (leading
// zeros aside) where both sides have them, the registration also as a platform of a narrower field
// writes it (its first or last digits, five at least). An NFS-e of another provider is no note of the
// issuer's, whatever RPS it names.
bool MesmoPrestador(const TIdentificacao& nota, const std::string& cnpj, const std::string& inscricaoMunicipal);

class TNotasFiscais : public fiscal::TFiscalObjectList<TNotaFiscal> {
 public:
  explicit TNotasFiscais(fiscal::TFiscalDFe* AOwner);

  TFiscalNFSe& FiscalNFSe() const { return *FFiscalNFSe; }
  TConfiguracoesNFSe& Configuracoes() const;

  std::string NumeroLote;
  bool Transacao = false;
  std::string XMLLoteOriginal;
  std::string XMLLoteAssinado;
  std::string Alertas;

  // A new entry for the component, appended.
  TNotaFiscal& New();
  int Add(std::unique_ptr<TNotaFiscal> nota);
  void Insert(int index, std::unique_ptr<TNotaFiscal> nota);

  TNotaFiscal* FindByRps(const std::string& ANumRPS);
  TNotaFiscal* FindByNFSe(const std::string& ANumNFSe);
  // The one rule for which NFS-e a reply gave to which RPS: the invoice of the list whose NFS-e the
  // operation confirmed for that RPS (see MesmoRps), else null. Every operation that attaches an
  // NFS-e has put it there already; callers ask here instead of deciding again.
  TNotaFiscal* NFSeDoRps(const TIdentificacaoRps& rps);
  // The invoice of that RPS to which the operation gave an NFS-e beside the platform's errors
  // (`NumeroEmDuvida`), else null: neither issued nor refused, the platform is asked for the RPS
  // before it goes again.
  TNotaFiscal* NFSeEmDuvidaDoRps(const TIdentificacaoRps& rps);
  // The invoice of the list whose NFS-e of that number the operation confirmed, else null (a query
  // of one number confirms only that number).
  TNotaFiscal* NFSeDeNumero(const std::string& numero);
  TNotaFiscal* FindByCnpjCpfSerieRps(const std::string& CnpjCpf, const std::string& Serie,
                                      const std::string& ANumRPS);

  void GerarNFSe();
  std::string GerarIni();
  // An invoice file (LoadFromFile, LoadFromLoteNfse) that cannot be read or passes kMaxArquivoXmlBytes
  // is refused naming it.
  bool LoadFromFile(const std::string& CaminhoArquivo, bool AGerarNFSe = false);
  // An invoice or list file: no larger than the largest platform reply the HTTP layer takes.
  static constexpr std::size_t kMaxArquivoXmlBytes = 64 * 1024 * 1024;
  bool LoadFromStream(std::istream& AStream, bool AGerarNFSe = false);
  // Appends an entry read from the text; false (and no entry) when the reader did not read it. A
  // reply or list the reader does not take as a whole gives an entry for each NFS-e it wraps.
  bool LoadFromString(const std::string& AXMLString, bool AGerarNFSe = false);
  bool LoadFromIni(const std::string& AIniString);
  bool LoadFromLoteNfse(const std::string& CaminhoArquivo);
  bool GravarXML(const std::string& PathNomeArquivo = {});
  void Imprimir();
  void ImprimirPDF();
  std::string GetNamePath() const { return "NotaFiscal"; }

 private:
  enum class TOrdem { nenhuma, rps, nfse, cnpjSerieRps };
  TOrdem FOrdem = TOrdem::nenhuma;
  TFiscalNFSe* FFiscalNFSe;
  TNotaFiscal* Procurar(TOrdem ordem, const TNotaFiscal& sonda);
  // One entry read from `texto` (with `soNFSe`, only when it is an NFS-e); none kept on failure.
  bool CarregarUma(const std::string& texto, bool AGerarNFSe, bool soNFSe);
};

}  // namespace nfse
