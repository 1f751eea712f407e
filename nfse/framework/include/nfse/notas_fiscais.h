#pragma once
// The invoices of one operation of the component. Each entry owns one invoice and keeps its RPS, NFS-e
// and mirror texts with the names of their files; the list finds entries by RPS number, NFS-e number or
// issuer-series-number key and loads invoices from files, texts, streams, INI forms and NFS-e batches.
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

  // The INI form of the invoice.
  bool LerArqIni(const std::string& AIniString);
  std::string GerarNFSeIni();

 private:
  // The component's adapter; "Nenhum provedor selecionado" without one.
  IFiscalNFSeProvider& ProviderDeNota() const;
  TFiscalNFSe* FFiscalNFSe;
  std::unique_ptr<TNFSe> FNFSe;
  std::string FAlertas;
  std::string FXmlNfse;
};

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
  TNotaFiscal* FindByCnpjCpfSerieRps(const std::string& CnpjCpf, const std::string& Serie,
                                      const std::string& ANumRPS);

  void GerarNFSe();
  std::string GerarIni();
  bool LoadFromFile(const std::string& CaminhoArquivo, bool AGerarNFSe = false);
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
