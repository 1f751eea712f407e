#include "nfse/notas_fiscais.h"

#include <cctype>
#include <climits>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

#include "fiscal/datetime.h"
#include "fiscal/text.h"
#include "fiscal/xml.h"
#include "nfse/fiscal_nfse.h"
#include "nfse/respostas.h"
#include "pk/ascii.h"
#include "pk/codepage.h"
#include "pk/ini.h"
#include "pk/readfile.h"

namespace nfse {

namespace {

const std::string kUtf8Decl = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

bool DeclaraUtf8(const std::string& s) {
  std::string ini = pk::lowerAscii(std::string_view(s).substr(0, 50));
  size_t e = ini.find("encoding");
  return e != std::string::npos && ini.find("utf-8", e) != std::string::npos;
}

bool PareceXml(const std::string& s) {
  return s.find('<') != std::string::npos && s.find('>') != std::string::npos;
}

long long Inteiro(const std::string& s, long long minimo, long long maximo) {
  try {
    size_t pos = 0;
    long long v = std::stoll(s, &pos);
    return (pos == s.size() && v >= minimo && v <= maximo) ? v : 0;
  } catch (...) {
    return 0;
  }
}

std::string Preencher(const std::string& s, size_t largura) {
  if (s.size() >= largura) return s.substr(0, largura);
  return std::string(largura - s.size(), '0') + s;
}

int Comparar(long long a, long long b) { return a < b ? -1 : (a > b ? 1 : 0); }

int CompararRps(const TNotaFiscal& a, const TNotaFiscal& b) {
  return Comparar(Inteiro(a.NFSe().IdentificacaoRps.Numero, INT32_MIN, INT32_MAX),
                  Inteiro(b.NFSe().IdentificacaoRps.Numero, INT32_MIN, INT32_MAX));
}

int CompararNFSe(const TNotaFiscal& a, const TNotaFiscal& b) {
  return Comparar(Inteiro(a.NFSe().Numero, LLONG_MIN, LLONG_MAX), Inteiro(b.NFSe().Numero, LLONG_MIN, LLONG_MAX));
}

std::string ChaveCnpjSerieRps(const TNotaFiscal& n) {
  return Preencher(n.NFSe().Prestador.IdentificacaoPrestador.CpfCnpj, 14) +
         Preencher(n.NFSe().IdentificacaoRps.Serie, 5) + Preencher(n.NFSe().IdentificacaoRps.Numero, 15);
}

int CompararCnpjSerieRps(const TNotaFiscal& a, const TNotaFiscal& b) {
  int c = ChaveCnpjSerieRps(a).compare(ChaveCnpjSerieRps(b));
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// The root elements an NFS-e document has on the platforms (the batch loader cuts a text at them).
const char* const kRaizesNfse[] = {"CompNfse", "ComplNfse", "NFS-e", "Nfse", "nfse", "Nota", "NFe", "tbnfd",
                                   "nfs", "nfeRpsNotaFiscal", "notasFiscais", "notaFiscal", "NOTA",
                                   "NOTA_FISCAL", "tcCompNfse"};

// The outermost elements of a reply or list that are NFS-e documents (by the names above, or the
// national standard's NFSe), each as a document of its own; none when the text does not parse.
std::vector<std::string> NotasEmbrulhadas(const std::string& texto) {
  std::vector<std::string> pecas;
  fiscal::TFiscalXmlDocument doc;
  try {
    doc.LoadFromXml(texto);
  } catch (const std::exception&) {
    return pecas;
  }
  auto ehNota = [](const std::string& nome) {
    if (nome == "NFSe") return true;
    for (const char* r : kRaizesNfse)
      if (nome == r) return true;
    return false;
  };
  std::vector<fiscal::TFiscalXmlNode> pilha;
  const auto filhos = doc.Root().Childs();
  for (auto it = filhos.rbegin(); it != filhos.rend(); ++it) pilha.push_back(*it);
  while (!pilha.empty()) {
    fiscal::TFiscalXmlNode no = pilha.back();
    pilha.pop_back();
    if (ehNota(no.LocalName())) {
      pecas.push_back(no.OuterXml());
      continue;
    }
    const auto netos = no.Childs();
    for (auto it = netos.rbegin(); it != netos.rend(); ++it) pilha.push_back(*it);
  }
  return pecas;
}

std::string LerBytes(const std::string& caminho) {
  pk::FileBytes lido = pk::readRegularFile(caminho, TNotasFiscais::kMaxArquivoXmlBytes);
  if (lido.status == pk::FileBytes::Status::Missing) throw EFiscalNFSeException("Arquivo: " + caminho + " não encontrado.");
  if (!lido.read()) throw EFiscalNFSeException("Arquivo: " + caminho + " não pôde ser lido (" + lido.reason + ").");
  return std::move(lido.bytes);
}

}  // namespace

// ------------------------------------------------------------------------------ one entry

TNotaFiscal::TNotaFiscal(fiscal::TFiscalDFe* AOwner) : FFiscalNFSe(dynamic_cast<TFiscalNFSe*>(AOwner)) {
  if (!FFiscalNFSe) throw EFiscalNFSeException("AOwner deve ser do tipo TFiscalNFSe");
  FNFSe = std::make_unique<TNFSe>();
}

TNotaFiscal::~TNotaFiscal() = default;

IFiscalNFSeProvider& TNotaFiscal::ProviderDeNota() const {
  if (!FFiscalNFSe->Provider()) throw EFiscalNFSeException(kMsgNenhumProvedor);
  return *FFiscalNFSe->Provider();
}

std::string TNotaFiscal::XmlNfse() const {
  if (FXmlNfse.empty()) return {};
  return DeclaraUtf8(FXmlNfse) ? FXmlNfse : kUtf8Decl + FXmlNfse;
}

void TNotaFiscal::SetXmlNfse(const std::string& value) {
  LerXML(value);
  FXmlNfse = value;
}

bool TNotaFiscal::LerXML(const std::string& AXML) {
  auto& p = ProviderDeNota();
  TtpXML tipo = txmlRPS;
  std::string tratado;
  bool ok = p.LerXML(AXML, *FNFSe, tipo, tratado);
  if (tipo == txmlNFSe)
    FXmlNfse = tratado;
  else if (tipo == txmlEspelho)
    XmlEspelho = tratado;
  else
    XmlRps = tratado;
  return ok;
}

std::string TNotaFiscal::GerarXML() {
  auto& p = ProviderDeNota();
  if (!p.GerarXml(*FNFSe, XmlRps, FAlertas)) {
    // A document the writer could not write must not travel as if it had been.
    std::string msg = "Erro ao gerar o XML do RPS.";
    if (!FAlertas.empty()) msg += " " + FAlertas;
    throw EFiscalNFSeException(msg);
  }
  return XmlRps;
}

std::string TNotaFiscal::CalcularNomeArquivoCompleto(std::string NomeArquivo, std::string PathArquivo) {
  if (NomeArquivo.empty()) {
    std::string id = FFiscalNFSe->GetNumID(FNFSe.get());
    if (id.empty()) throw EFiscalNFSeException("ID Inválido. Impossível Salvar XML");
    NomeArquivo = fiscal::SafeFileName(id) + "-rps.xml";
  }
  if (PathArquivo.empty()) {
    auto& cfg = FFiscalNFSe->Configuracoes();
    fiscal::TDateTime data = cfg.Arquivos().EmissaoPathNFSe ? FNFSe->DataEmissaoRps : fiscal::Now();
    const auto& prest = FNFSe->Prestador.IdentificacaoPrestador;
    PathArquivo = cfg.Arquivos().GetPathRPS(data, prest.CpfCnpj, prest.InscricaoEstadual);
  } else {
    PathArquivo = pk::trimBlanks(PathArquivo);
  }
  if (!PathArquivo.empty() && PathArquivo.back() != '/') PathArquivo += '/';
  return PathArquivo + NomeArquivo;
}

bool TNotaFiscal::GravarXML(const std::string& NomeArquivo, const std::string& PathArquivo, TtpXML aTipo) {
  if (XmlRps.empty()) GerarXML();
  const bool isXml = PareceXml(XmlRps);
  auto conteudo = [&](const std::string& s) { return isXml ? fiscal::EnsureUtf8Declaration(s) : s; };
  if (aTipo == txmlNFSe) {
    if (NomeArquivo.empty()) {
      NomeArq = fiscal::SafeFileName(FFiscalNFSe->GetNumID(FNFSe.get())) + "-nfse.xml";
    } else {
      NomeArq = NomeArquivo;
      if (std::filesystem::path(NomeArq).extension().empty()) NomeArq += ".xml";
    }
    return FFiscalNFSe->GravarSemSegredos(NomeArq, conteudo(FXmlNfse), PathArquivo);
  }
  NomeArqRps = CalcularNomeArquivoCompleto(NomeArquivo, PathArquivo);
  return FFiscalNFSe->GravarSemSegredos(NomeArqRps, conteudo(XmlRps));
}

bool TNotaFiscal::GravarStream(std::ostream& AStream) {
  if (XmlRps.empty()) GerarXML();
  if (FXmlNfse.empty()) FXmlNfse = XmlRps;
  AStream << pk::codepage::utf8ToCp1252(MascararSegredos(XmlNfse(), FFiscalNFSe->Segredos()));
  return static_cast<bool>(AStream.flush());  // a failed write is no saved note
}

void TNotaFiscal::Imprimir() {
  auto* d = FFiscalNFSe->DANFSE();
  if (!d) throw EFiscalNFSeException("Componente DANFSE não associado.");
  auto& cfg = FFiscalNFSe->Configuracoes();
  d->Provedor = cfg.Geral().Provedor;
  d->Producao = cfg.WebServices().AmbienteCodigo() == 1 ? snSim : snNao;
  d->ImprimirDANFSe(FNFSe.get());
}

void TNotaFiscal::ImprimirPDF() {
  auto* d = FFiscalNFSe->DANFSE();
  if (!d) throw EFiscalNFSeException("Componente DANFSE não associado.");
  auto& cfg = FFiscalNFSe->Configuracoes();
  d->Provedor = cfg.Geral().Provedor;
  d->Producao = cfg.WebServices().AmbienteCodigo() == 1 ? snSim : snNao;
  d->ImprimirDANFSePDF(FNFSe.get());
}

// ------------------------------------------------------------------------------ the list

TNotasFiscais::TNotasFiscais(fiscal::TFiscalDFe* AOwner) : FFiscalNFSe(dynamic_cast<TFiscalNFSe*>(AOwner)) {
  if (!FFiscalNFSe) throw EFiscalNFSeException("AOwner deve ser do tipo TFiscalNFSe");
}

TConfiguracoesNFSe& TNotasFiscais::Configuracoes() const { return FFiscalNFSe->Configuracoes(); }

TNotaFiscal& TNotasFiscais::New() {
  TFiscalObjectList::Add(std::make_unique<TNotaFiscal>(FFiscalNFSe));
  return Last();
}

int TNotasFiscais::Add(std::unique_ptr<TNotaFiscal> nota) { return TFiscalObjectList::Add(std::move(nota)); }

void TNotasFiscais::Insert(int index, std::unique_ptr<TNotaFiscal> nota) {
  TFiscalObjectList::Insert(index, std::move(nota));
}

TNotaFiscal* TNotasFiscais::Procurar(TOrdem ordem, const TNotaFiscal& sonda) {
  if (Count() == 0) return nullptr;
  Comparer cmp = ordem == TOrdem::rps ? Comparer(CompararRps)
                 : ordem == TOrdem::nfse ? Comparer(CompararNFSe)
                                         : Comparer(CompararCnpjSerieRps);
  // Adding clears the list's sorted flag, so a stale order is never trusted.
  if (!(Sorted() && FOrdem == ordem)) {
    Sort(cmp);
    FOrdem = ordem;
  }
  int i = FindObject(sonda, cmp);
  return i >= 0 ? &(*this)[i] : nullptr;
}

TNotaFiscal* TNotasFiscais::FindByRps(const std::string& ANumRPS) {
  TNotaFiscal sonda(FFiscalNFSe);
  sonda.NFSe().IdentificacaoRps.Numero = ANumRPS;
  return Procurar(TOrdem::rps, sonda);
}

bool MesmoRps(const TIdentificacaoRps& a, const TIdentificacaoRps& b) {
  if (!NumeroPositivo(pk::trimBlanks(a.Numero)) || !MesmoNumero(a.Numero, b.Numero)) return false;
  auto serie = [](const std::string& s) {
    std::string r;
    for (const char c : s)
      if (!std::isspace(static_cast<unsigned char>(c))) r += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return r;
  };
  const std::string sa = serie(a.Serie), sb = serie(b.Serie);
  // (A series of digits is a number: "001" is series 1.)
  const bool numeros = sa.find_first_not_of("0123456789") == std::string::npos &&
                       sb.find_first_not_of("0123456789") == std::string::npos;
  if (!sa.empty() && !sb.empty() && (numeros ? !MesmoNumero(sa, sb) : sa != sb)) return false;
  return a.Tipo == trNone || b.Tipo == trNone || a.Tipo == b.Tipo;
}

bool MesmoPrestador(const TIdentificacao& nota, const std::string& cnpj, const std::string& inscricaoMunicipal) {
  const auto digitos = [](const std::string& s) {
    const std::string d = fiscal::OnlyNumber(s);
    const size_t p = d.find_first_not_of('0');
    return p == std::string::npos ? std::string() : d.substr(p);
  };
  const std::string na = digitos(nota.CpfCnpj), ca = digitos(cnpj);
  if (!na.empty() && !ca.empty() && na != ca) return false;
  // (A platform whose field is narrower than the registration keeps its first or its last digits.)
  const std::string ni = digitos(nota.InscricaoMunicipal), ci = digitos(inscricaoMunicipal);
  if (ni.empty() || ci.empty() || ni == ci) return true;
  const std::string& curta = ni.size() < ci.size() ? ni : ci;
  const std::string& longa = ni.size() < ci.size() ? ci : ni;
  return curta.size() >= 5 && (longa.compare(0, curta.size(), curta) == 0 ||
                               longa.compare(longa.size() - curta.size(), curta.size(), curta) == 0);
}

TNotaFiscal* TNotasFiscais::NFSeDoRps(const TIdentificacaoRps& rps) {
  for (auto& n : *this)
    if (n.Confirmada && NumeroNFSeUtil(n.NFSe().Numero) && MesmoRps(n.NFSe().IdentificacaoRps, rps)) return &n;
  return nullptr;
}

TNotaFiscal* TNotasFiscais::NFSeEmDuvidaDoRps(const TIdentificacaoRps& rps) {
  for (auto& n : *this)
    if (!n.Confirmada && NumeroNFSeUtil(n.NumeroEmDuvida) && MesmoRps(n.NFSe().IdentificacaoRps, rps)) return &n;
  return nullptr;
}

TNotaFiscal* TNotasFiscais::NFSeDeNumero(const std::string& numero) {
  if (!NumeroNFSeUtil(numero)) return nullptr;
  for (auto& n : *this)
    if (n.Confirmada && MesmoNumero(n.NFSe().Numero, numero)) return &n;
  return nullptr;
}

TNotaFiscal* TNotasFiscais::FindByNFSe(const std::string& ANumNFSe) {
  TNotaFiscal sonda(FFiscalNFSe);
  sonda.NFSe().Numero = ANumNFSe;
  return Procurar(TOrdem::nfse, sonda);
}

TNotaFiscal* TNotasFiscais::FindByCnpjCpfSerieRps(const std::string& CnpjCpf, const std::string& Serie,
                                                   const std::string& ANumRPS) {
  TNotaFiscal sonda(FFiscalNFSe);
  sonda.NFSe().Prestador.IdentificacaoPrestador.CpfCnpj = CnpjCpf;
  sonda.NFSe().IdentificacaoRps.Serie = Serie;
  sonda.NFSe().IdentificacaoRps.Numero = ANumRPS;
  return Procurar(TOrdem::cnpjSerieRps, sonda);
}

void TNotasFiscais::GerarNFSe() {
  for (auto& nota : *this) nota.GerarXML();
}

std::string TNotasFiscais::GerarIni() { return Count() == 0 ? std::string() : First().GerarNFSeIni(); }

bool TNotasFiscais::CarregarUma(const std::string& texto, bool AGerarNFSe, bool soNFSe) {
  auto& nota = New();
  bool ok;
  try {
    ok = nota.LerXML(texto);
  } catch (...) {
    Delete(Count() - 1);
    throw;
  }
  // An entry the reader could not fill is not kept: the caller learns of the failure.
  if (!ok || (soNFSe && nota.XmlNfse().empty())) {
    Delete(Count() - 1);
    return false;
  }
  if (AGerarNFSe) nota.GerarXML();
  return true;
}

bool TNotasFiscais::LoadFromString(const std::string& AXMLString, bool AGerarNFSe) {
  if (CarregarUma(AXMLString, AGerarNFSe, false)) return true;
  // A document the reader does not take may be a reply or a list that wraps invoices: each NFS-e in
  // it becomes an entry (an RPS inside a batch or a request is no invoice and is not taken). A
  // piece the reader cannot read is skipped.
  bool algum = false;
  for (const auto& peca : NotasEmbrulhadas(AXMLString)) {
    try {
      if (CarregarUma(peca, AGerarNFSe, true)) algum = true;
    } catch (const std::exception&) {
    }
  }
  return algum;
}

bool TNotasFiscais::LoadFromStream(std::istream& AStream, bool AGerarNFSe) {
  AStream.clear();
  AStream.seekg(0);
  std::string bytes((std::istreambuf_iterator<char>(AStream)), std::istreambuf_iterator<char>());
  return LoadFromString(pk::codepage::toUtf8(bytes), AGerarNFSe);
}

bool TNotasFiscais::LoadFromFile(const std::string& CaminhoArquivo, bool AGerarNFSe) {
  std::string texto = pk::codepage::toUtf8(LerBytes(CaminhoArquivo));
  const int antes = Count();
  if (!LoadFromString(texto, AGerarNFSe)) return false;
  const bool rps = CaminhoArquivo.find("-rps.xml") != std::string::npos;
  for (int i = antes; i < Count(); ++i) {
    if (rps)
      (*this)[i].NomeArqRps = CaminhoArquivo;
    else
      (*this)[i].NomeArq = CaminhoArquivo;
  }
  return true;
}

bool TNotasFiscais::LoadFromIni(const std::string& AIniString) {
  auto& nota = New();
  try {
    nota.LerArqIni(AIniString);
  } catch (...) {
    Delete(Count() - 1);
    throw;
  }
  return Count() > 0;
}

bool TNotasFiscais::LoadFromLoteNfse(const std::string& CaminhoArquivo) {
  std::error_code ec;
  const bool arquivo = !CaminhoArquivo.empty() && CaminhoArquivo.find('<') == std::string::npos &&
                       std::filesystem::is_regular_file(CaminhoArquivo, ec);
  std::string texto = pk::codepage::toUtf8(arquivo ? LerBytes(CaminhoArquivo) : CaminhoArquivo);
  for (const char* attr : {" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"",
                           " xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\""}) {
    const std::string a(attr);
    for (size_t p; (p = texto.find(a)) != std::string::npos;) texto.erase(p, a.size());
  }
  const auto& kRaizes = kRaizesNfse;
  for (const char* r : kRaizes) {
    size_t p = texto.find("<" + std::string(r) + ">");
    if (p != std::string::npos) {
      texto.erase(0, p);
      break;
    }
  }
  const int antes = Count();
  bool ok = false, achou = false;
  for (;;) {
    size_t fim = std::string::npos, largura = 0;
    for (const char* r : kRaizes) {
      const std::string fecha = "</" + std::string(r) + ">";
      size_t p = texto.find(fecha);
      if (p != std::string::npos) {
        fim = p;
        largura = fecha.size();
        break;
      }
    }
    if (fim == std::string::npos) break;
    achou = true;
    ok = LoadFromString(texto.substr(0, fim + largura), false);
    texto = pk::trimBlanks(std::string_view(texto).substr(fim + largura));
  }
  if (!achou) return false;
  if (ok) {
    const bool rps = CaminhoArquivo.find("-rps.xml") != std::string::npos;
    for (int i = antes; i < Count(); ++i) {
      auto& nota = (*this)[i];
      if (arquivo && rps)
        nota.NomeArqRps = CaminhoArquivo;
      else if (arquivo)
        nota.NomeArq = CaminhoArquivo;
      else
        nota.NomeArq = fiscal::SafeFileName(FFiscalNFSe->GetNumID(&nota.NFSe())) + "-nfse.xml";
    }
  }
  return ok;
}

bool TNotasFiscais::GravarXML(const std::string& PathNomeArquivo) {
  std::filesystem::path p(PathNomeArquivo);
  const std::string nome = p.filename().string();
  const std::string pasta = p.has_parent_path() ? p.parent_path().string() + "/" : std::string();
  for (auto& nota : *this)
    if (!nota.GravarXML(nome, pasta, txmlNFSe)) return false;
  return true;
}

void TNotasFiscais::Imprimir() {
  auto* d = FFiscalNFSe->DANFSE();
  if (!d) throw EFiscalNFSeException("Componente DANFSE não associado.");
  d->ImprimirDANFSe(nullptr);
}

void TNotasFiscais::ImprimirPDF() {
  auto* d = FFiscalNFSe->DANFSE();
  if (!d) throw EFiscalNFSeException("Componente DANFSE não associado.");
  d->ImprimirDANFSePDF(nullptr);
}

}  // namespace nfse
