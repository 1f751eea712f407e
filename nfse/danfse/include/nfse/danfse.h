#pragma once
// The DANFSe: the printed form of a service invoice, laid out by the report engine from a template
// (Reports/DANFSEPadrao.fr3 beside the program, or the template's text itself). The printer fills ten
// data sets from one invoice and previews it, prints it or writes it as PDF; without an invoice it
// works on every invoice of the linked component's list. Printing reads the invoice and never
// changes it.
#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>

#include "nfse/fiscal_nfse.h"
#include "nfse/nfse.h"
#include "nfse/tipos.h"

class QIODevice;

namespace pk::report {
class Report;
}

namespace nfse {

class EFiscalNFSeDANFSeFR : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

inline constexpr const char* kMsgCaminhoNaoAssinalado = "Caminho do arquivo de impressão do DANFSe não assinalado.";
inline constexpr const char* kMsgFiscalNFSeNaoAssinalada = "Propriedade FiscalNFSe não assinalada.";
// "Caminho do arquivo de impressão do DANFSe "<path>" inválido."
std::string MsgCaminhoInvalido(const std::string& caminho);

// A logo's file: far larger than any logo a page prints. A logo file that is there and cannot be read
// (no regular file, past this bound) stops the print-out naming it.
inline constexpr std::size_t kMaxLogoBytes = 16 * 1024 * 1024;

// Provider data for the print-out (the report uses its logo).
struct TPrestadorConfig {
  std::string RazaoSocial, NomeFantasia, InscricaoMunicipal, InscricaoEstadual, CNPJ, Endereco, Complemento,
      Municipio, Fone, EMail, Logo, Numero, CEP, Bairro, CodigoMunicipio;
};

struct TTomadorConfig {
  std::string InscricaoEstadual, InscricaoMunicipal, Fone, Endereco, Complemento, Email;
};

struct TCasasDecimaisConfig {
  int Aliquota = 2;
};

class TFiscalNFSeDANFSeFR : public TFiscalNFSeDANFSeClass {
 public:
  TFiscalNFSeDANFSeFR();
  ~TFiscalNFSeDANFSeFR() override;

  // ---- output
  std::string Impressora;      // printer name; empty: the system's default
  std::string NomeDocumento;   // PDF file name; empty: "<invoice id>-nfse.pdf"
  int NumCopias = 1;
  bool MostraPreview = true;   // ImprimirDANFSe shows the PDF instead of printing
  bool MostraSetup = false;    // the print dialog before printing
  bool MostraStatus = true;
  std::string PathPDF;
  bool UsaSeparadorPathPDF = false;
  bool IncorporarFontesPdf = false;
  bool IncorporarBackgroundPdf = false;
  double MargemInferior = 8, MargemSuperior = 8, MargemEsquerda = 6, MargemDireita = 5.1;  // millimetres

  // ---- what is printed
  std::string Logo;  // city hall logo: a file, or the picture's bytes themselves
  std::string Sistema;
  std::string Usuario, Site, Email;
  bool ExpandeLogoMarca = false;
  TCasasDecimaisConfig CasasDecimais;
  TPrestadorConfig Prestador;  // its Logo is the company's logo
  TTomadorConfig Tomador;
  std::string OutrasInformacaoesImp;
  std::string Prefeitura;
  std::string Atividade;
  bool Cancelada = false;
  bool ImprimeCanhoto = false;
  TTipoDANFSE TipoDANFSE = tpPadrao;
  int TamanhoFonte = 6;
  bool FormatarNumeroDocumentoNFSe = true;
  std::string FastFile;  // template file (".fr3") or the template's text
  int EspessuraBorda = 1;

  // Links the component both ways (the previous one is let go); nullptr unlinks.
  void SetFiscalNFSe(TFiscalNFSe* componente);

  // A preview of its own is not offered: "VisualizarDANFSe" is raised (ImprimirDANFSe previews).
  void VisualizarDANFSe(TNFSe* nfse);
  // Shows the PDF (MostraPreview) or prints. nullptr: every invoice of the list, one after the other.
  void ImprimirDANFSe(TNFSe* nfse) override;
  // One PDF file per invoice into PathPDF, each holding that invoice only; ArquivoPDF is the last one.
  void ImprimirDANFSePDF(TNFSe* nfse) override;
  // The PDF written to `destino` (nullptr invoice: every invoice of the list, in one document).
  void ImprimirDANFSePDF(QIODevice* destino, TNFSe* nfse);

  // The report prepared for every invoice of the list, or nullptr (no template, nothing prepared).
  pk::report::Report* PreparedReport();
  // PathPDF, under the issuer's own folder when UsaSeparadorPathPDF.
  std::string PathPDFCompleto();

  struct Impl;  // the report, its data sets and the state of the before-print rules

 private:
  std::unique_ptr<Impl> d;
};

// The document formats of the print-out (exposed for the tests).
namespace danfse {
// By the number of digits: up to 11 a CPF (999.999.999-99), more a CNPJ (99.999.999/9999-99);
// empty when there are no digits.
std::string FormatarCpfCnpj(const std::string& documento);
std::string FormatarCNPJ(const std::string& documento);
// The state's registration mask for the digits; "ISENTO" and registrations the state's mask does not
// fit are kept as given.
std::string FormatarIE(const std::string& ie, const std::string& uf);
std::string FormatarCEP(const std::string& cep);
std::string FormatarFone(const std::string& fone);
// Document numbers: 15 digits as "9999.99999999999" (left-padded with zeros, or cut to 15).
std::string FormatarNumeroDocumento(const std::string& numero);
}  // namespace danfse

}  // namespace nfse
