// File routines of the provider base: attaching a returned NFS-e and saving RPS, NFS-e, PDF and event
// files (with every secret masked).
#include "nfse/provedor.h"

#include "fiscal/exception.h"
#include "fiscal/text.h"
#include "nfse/escritor_leitor.h"
#include "nfse/fiscal_nfse.h"
#include "nfse/respostas.h"
#include "pk/ascii.h"
#include "pk/ini.h"
#include "pk/readfile.h"
#include "pk/writefile.h"
#include "provedor_interno.h"


namespace nfse {

using fiscal::EFiscalDFeException;

namespace {

// Name of a saved file in another format: every ".xml" takes the format's extension.
std::string NomePorFormato(std::string nome, TFormatoArq f) {
  if (f == tfaJson) fiscal::ReplaceAll(nome, ".xml", ".json");
  if (f == tfaTxt) fiscal::ReplaceAll(nome, ".xml", ".txt");
  return nome;
}

void GravarBytes(const std::string& arquivo, const std::string& bytes) {
  if (const int erro = pk::replaceFile(arquivo, bytes))
    throw EFiscalDFeException("Erro ao salvar o arquivo: " + arquivo + " (" + pk::fileErrorText(erro) + ")");
}

}  // namespace

// ------------------------------------------------------------------------------ file routines

// While a reply is read, an NFS-e goes into the invoice a reader found for it only when it names that
// invoice's RPS as it stands (its series and type too, where both name them) and gives it no second note:
// an NFS-e of another series or type of the same RPS number, or a second NFS-e of the RPS (one of them
// cancelled or substituted), goes into an entry of its own, and the confirmation rule says which NFS-e is
// which RPS's.
bool TFiscalNFSeProvider::NFSeDaNota(const TNotaFiscal& nota, const TNFSe& n) const {
  const TIdentificacaoRps enviado = RpsComoEnviado(nota.NFSe().IdentificacaoRps);
  if (!pk::trimBlanks(n.IdentificacaoRps.Numero).empty() && !MesmoRps(enviado, n.IdentificacaoRps)) return false;
  return !(nota.Confirmada && NumeroNFSeUtil(nota.NFSe().Numero) && NumeroNFSeUtil(n.Numero) &&
           !MesmoNumero(nota.NFSe().Numero, n.Numero));
}

bool TFiscalNFSeProvider::LerComoNFSe(const std::string& xml, TNFSe& n) {
  TtpXML tipo = txmlRPS;
  std::string tratado;
  // (A document the reader does not take at all may wrap notes: the list looks for them in it.)
  if (!LerXML(xml, n, tipo, tratado)) return true;
  return !pk::trimBlanks(n.Numero).empty() || !pk::trimBlanks(n.IdentificacaoRps.Numero).empty();
}

TNotaFiscal* TFiscalNFSeProvider::AnexarXmlNfse(TNotaFiscal* nota, const std::string& xml) {
  if (FLendoRetorno) {
    TNotaFiscal sonda(FAOwner);
    // What the document does not name stays as the invoice was sent.
    if (nota) sonda.NFSe().IdentificacaoRps = RpsComoEnviado(nota->NFSe().IdentificacaoRps);
    const bool legivel = LerComoNFSe(xml, sonda.NFSe());
    // A document handed for the list to place that reads as no note (neither an NFS-e number nor an RPS:
    // a form its layout's reader did not take for a note) proves nothing, whose RPS least of all: it goes
    // nowhere, and the confirmation rule refuses the reply that gave it alone. (One that cannot be read
    // at all fails the reply's reading; one for an invoice the reader found by what the reply says of
    // it is that invoice's, unless it names another RPS or note.)
    if (!nota && !legivel) {
      ++FNotasIlegiveis;
      return nullptr;
    }
    if (nota && !NFSeDaNota(*nota, sonda.NFSe())) nota = nullptr;
  }
  if (nota) {
    // The invoice takes the returned document: read into it, and kept as its NFS-e text. While a reply is
    // read, it stays the RPS it was (the document named it, maybe written otherwise).
    const TIdentificacaoRps rps = nota->NFSe().IdentificacaoRps;
    nota->SetXmlNfse(xml);
    if (FLendoRetorno && !pk::trimBlanks(rps.Numero).empty()) nota->NFSe().IdentificacaoRps = rps;
    return nota;
  }
  auto& lista = FAOwner->NotasFiscais();
  const int antes = lista.Count();
  lista.LoadFromString(xml, false);
  if (lista.Count() == antes) return nullptr;
  // The new entry keeps the document as returned, not the reader's treated copy.
  if (lista.Count() == antes + 1 && !lista.Last().XmlNfse().empty()) lista.Last().SetXmlNfseTexto(xml);
  return &lista.Last();
}

void TFiscalNFSeProvider::GravarXmlRps(TNotaFiscal& nota) {
  auto& cfg = Configuracoes();
  if (!cfg.Arquivos().Salvar) return;
  if (nota.NomeArqRps.empty()) nota.NomeArqRps = nota.CalcularNomeArquivoCompleto("", "");
  const TFormatoArq f = FConfigGeral.FormatoArqRecibo;
  if (f == tfaXml) {
    FAOwner->GravarSemSegredos(nota.NomeArqRps, fiscal::EnsureUtf8Declaration(nota.XmlRps));
  } else {
    nota.NomeArqRps = NomePorFormato(nota.NomeArqRps, f);
    nota.XmlRps = fiscal::RemoveXmlDeclaration(nota.XmlRps);
    FAOwner->GravarSemSegredos(nota.NomeArqRps, nota.XmlRps);
  }
}

void TFiscalNFSeProvider::GravarXmlNfse(TNotaFiscal& nota) {
  nota.NomeArq = FAOwner->ArquivoNFSe(&nota.NFSe());
  nota.Confirmada = true;
  // While a reply is read, the file waits for the confirmation rule: only an NFS-e taken is saved.
  // (Its name carries the format asked for now: a reader may ask for another format for one file.)
  if (FLendoRetorno) {
    nota.NomeArq = NomePorFormato(nota.NomeArq, FConfigGeral.FormatoArqNota);
    nota.NFSeAGravar = true;
    return;
  }
  EscreverXmlNfse(nota);
}

void TFiscalNFSeProvider::GravarNFSeConfirmadas(bool sucesso) {
  for (auto& nota : FAOwner->NotasFiscais()) {
    if (!nota.NFSeAGravar) continue;
    nota.NFSeAGravar = false;
    if (sucesso && nota.Confirmada && NumeroNFSeUtil(nota.NFSe().Numero)) EscreverXmlNfse(nota);
  }
}

void TFiscalNFSeProvider::EscreverXmlNfse(TNotaFiscal& nota) {
  auto& cfg = Configuracoes();
  if (!cfg.Arquivos().Salvar) return;
  const auto termina = [&](const char* fim) { return nota.NomeArq.ends_with(fim); };
  const TFormatoArq f = termina(".txt") ? tfaTxt : termina(".json") ? tfaJson : FConfigGeral.FormatoArqNota;
  if (f == tfaXml) {
    FAOwner->GravarSemSegredos(nota.NomeArq, fiscal::EnsureUtf8Declaration(nota.XmlNfse()));
  } else {
    nota.NomeArq = NomePorFormato(nota.NomeArq, f);
    std::string texto = fiscal::RemoveXmlDeclaration(nota.XmlNfse());
    nota.SetXmlNfseTexto(texto);
    FAOwner->GravarSemSegredos(nota.NomeArq, texto);
  }
}

void TFiscalNFSeProvider::GravarPdfNfse(const std::string& nome, const std::string& bytes) {
  auto& cfg = Configuracoes();
  const auto& emit = cfg.Geral().Emitente;
  GravarBytes(interno::ComBarra(cfg.Arquivos().GetPathNFSe(0, emit.CNPJ, emit.DadosEmitente.InscricaoEstadual)) +
                  fiscal::SafeFileName(nome) + "-nfse.pdf",
              bytes);
}

void TFiscalNFSeProvider::GravarXmlEvento(const std::string& nome, const std::string& bytes) {
  auto& cfg = Configuracoes();
  if (!cfg.Arquivos().Salvar) return;
  const auto& emit = cfg.Geral().Emitente;
  const TFormatoArq f = FConfigGeral.FormatoArqEvento;
  std::string arquivo = NomePorFormato(
      interno::ComBarra(cfg.Arquivos().GetPathEvento(0, emit.CNPJ, emit.DadosEmitente.InscricaoEstadual)) +
          fiscal::SafeFileName(nome) + ".xml",
      f);
  GravarBytes(arquivo, MascararSegredos(f == tfaXml ? bytes : fiscal::RemoveXmlDeclaration(bytes), FAOwner->Segredos()));
}

}  // namespace nfse
