#include "nfse/webservice.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <memory>
#include <set>
#include <vector>

#include "fiscal/codec.h"
#include "fiscal/datetime.h"
#include "fiscal/exception.h"
#include "fiscal/http.h"
#include "fiscal/json.h"
#include "fiscal/text.h"
#include "nfse/marcacao.h"
#include "pk/ascii.h"
#include "pk/codepage.h"
#include "pk/ini.h"

namespace nfse {

using fiscal::EFiscalDFeException;

namespace {

constexpr const char* kNaoImplementado = "Serviço não implementado para este provedor.";
constexpr const char* kDeclaracaoUtf8 = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

bool Contem(const std::string& s, std::string_view sub) { return s.find(sub) != std::string::npos; }


bool PareceXml(const std::string& s) { return Contem(s, "<") && Contem(s, ">"); }

// A body that is markup from its first character (after blanks or a UTF-8 mark): a JSON reply that
// quotes a tag in a message, or a PDF with its "<<" dictionaries, is not converted.
bool ComecaComMarcacao(const std::string& s) {
  size_t i = s.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\r' || s[i] == '\n')) ++i;
  return i < s.size() && s[i] == '<';
}

// "encoding" followed later by "utf-8" in the first 50 characters, lower-cased.
bool DeclaraUtf8(const std::string& s) {
  std::string ini = pk::lowerAscii(std::string_view(s).substr(0, 50));
  size_t e = ini.find("encoding");
  return e != std::string::npos && ini.find("utf-8", e) != std::string::npos;
}

// Encoding named by the text's XML declaration (lower case), empty when none.
std::string EncodingDeclarado(const std::string& s) {
  size_t ini = s.find("<?xml");
  if (ini == std::string::npos || ini > 16) return {};
  size_t fim = s.find("?>", ini);
  if (fim == std::string::npos) return {};
  std::string decl = pk::lowerAscii(std::string_view(s).substr(ini, fim - ini));
  size_t e = decl.find("encoding");
  if (e == std::string::npos) return {};
  size_t q = decl.find_first_of("\"'", e);
  if (q == std::string::npos) return {};
  size_t q2 = decl.find(decl[q], q + 1);
  if (q2 == std::string::npos) return {};
  return decl.substr(q + 1, q2 - q - 1);
}

std::string CharsetHttp(const std::string& contentType) {
  std::string ct = pk::lowerAscii(contentType);
  size_t p = ct.find("charset=");
  if (p == std::string::npos) return {};
  std::string v = ct.substr(p + 8);
  size_t fim = v.find(';');
  if (fim != std::string::npos) v.resize(fim);
  v = pk::trimBlanks(v);
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'')) v = v.substr(1, v.size() - 2);
  return v;
}

bool EhLatin(const std::string& enc) {
  return enc == "iso-8859-1" || enc == "iso8859-1" || enc == "latin1" || enc == "latin-1" ||
         enc == "windows-1252" || enc == "cp1252" || enc == "iso-8859-15";
}
bool EhUtf8(const std::string& enc) { return enc == "utf-8" || enc == "utf8"; }

bool SoAscii(const std::string& s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Case-insensitive first element named `nome` (local name), depth first.
fiscal::TFiscalXmlNode ProcurarSemCaixa(const fiscal::TFiscalXmlNode& no, const std::string& nome) {
  if (!no) return {};
  if (pk::equalsNoCase(no.LocalName(), nome)) return no;
  for (const auto& filho : no.Childs()) {
    auto achado = ProcurarSemCaixa(filho, nome);
    if (achado) return achado;
  }
  return {};
}

}  // namespace

namespace {

bool ParteDePalavra(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
         static_cast<unsigned char>(c) >= 0x80;
}

// Replaces the occurrences of `segredo` that stand on their own (a value, not part of a longer one).
void MascararValor(std::string& texto, const std::string& segredo) {
  if (segredo.empty()) return;
  const bool bordaIni = ParteDePalavra(segredo.front()), bordaFim = ParteDePalavra(segredo.back());
  size_t p = 0;
  while ((p = texto.find(segredo, p)) != std::string::npos) {
    const size_t fim = p + segredo.size();
    const bool isolado = (!bordaIni || p == 0 || !ParteDePalavra(texto[p - 1])) &&
                         (!bordaFim || fim == texto.size() || !ParteDePalavra(texto[fim]));
    if (isolado) {
      texto.replace(p, segredo.size(), "****");
      p += 4;
    } else {
      p = fim;
    }
  }
}

// XML text escaped as one writer or another does it: "&" and "<" always; ">" or not; '"' as an entity
// or not; "'" as "&#39;", "&apos;" or left.
std::string EscaparXml(const std::string& s, bool gt, bool aspas, const char* apostrofo) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += gt ? "&gt;" : ">"; break;
      case '"': out += aspas ? "&quot;" : "\""; break;
      case '\'': out += apostrofo ? apostrofo : "'"; break;
      default: out += c;
    }
  }
  return out;
}

// Every written form of one spelling of a secret: as it is; XML-escaped once or twice (a message
// escaped whole inside an envelope), in the spellings writers use; percent-encoded (upper and
// lower-case hexadecimal, a blank as "+" in forms); JSON-escaped; Base64.
std::set<std::string> FormasDeUmaGrafia(const std::string& s) {
  std::set<std::string> xml{s};
  for (bool gt : {true, false})
    for (bool aspas : {true, false})
      for (const char* apostrofo : {"&#39;", "&apos;", static_cast<const char*>(nullptr)})
        xml.insert(EscaparXml(s, gt, aspas, apostrofo));
  std::set<std::string> formas = xml;
  for (const std::string& x : xml) {
    formas.insert(fiscal::XmlEscape(x));
    formas.insert(EscaparXml(x, true, false, nullptr));
  }
  const std::string url = fiscal::EncodeUrlSegment(s);
  std::string minusculas = url;
  for (size_t i = 0; i + 2 < minusculas.size(); ++i)
    if (minusculas[i] == '%') {
      minusculas[i + 1] = static_cast<char>(std::tolower(static_cast<unsigned char>(minusculas[i + 1])));
      minusculas[i + 2] = static_cast<char>(std::tolower(static_cast<unsigned char>(minusculas[i + 2])));
    }
  for (std::string u : {url, minusculas}) {
    formas.insert(u);
    fiscal::ReplaceAll(u, "%20", "+");
    formas.insert(u);
  }
  for (bool ascii : {false, true}) {
    try {
      const std::string j = fiscal::json(s).dump(-1, ' ', ascii);
      formas.insert(j.substr(1, j.size() - 2));
    } catch (const fiscal::json::exception&) {
      // not valid UTF-8: no JSON text carries it
    }
  }
  formas.insert(fiscal::EncodeBase64(s));
  formas.erase(std::string());
  return formas;
}

// Every written form a secret may take: those of the secret as given and trimmed of the blanks around
// it (platforms that trim what they write), each in UTF-8 and in the single-byte code page (bodies
// sent as 8-bit text).
std::set<std::string> FormasEscritas(const std::string& s) {
  std::set<std::string> grafias{s, pk::trimBlanks(s)};
  for (const std::string& g : std::set<std::string>(grafias)) {
    bool completo = false;
    const std::string byte = pk::codepage::utf8ToCp1252(g, &completo);
    if (completo) grafias.insert(byte);
  }
  std::set<std::string> formas;
  for (const std::string& g : grafias)
    if (!g.empty()) formas.merge(FormasDeUmaGrafia(g));
  return formas;
}

}  // namespace

std::string MascararSegredos(std::string texto, const std::vector<std::string>& segredos) {
  std::set<std::string> formas;
  for (const auto& s : segredos)
    if (!s.empty()) formas.merge(FormasEscritas(s));
  // The longest first: a form that holds another is masked whole.
  std::vector<std::string> ordem(formas.begin(), formas.end());
  std::stable_sort(ordem.begin(), ordem.end(), [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
  for (const auto& f : ordem) MascararValor(texto, f);
  return texto;
}

std::string NormalizarCodificacaoRetorno(const std::string& corpo, const std::string& contentType) {
  if (!ComecaComMarcacao(corpo)) return corpo;
  std::string declarado = EncodingDeclarado(corpo);
  bool converter;
  if (!declarado.empty()) {
    if (EhUtf8(declarado)) return corpo;  // already what we want
    if (!EhLatin(declarado)) return corpo;
    // Declared Latin-1: convert unless the bytes are in fact UTF-8 (mislabelled replies).
    converter = !(pk::codepage::isValidUtf8(corpo) && !SoAscii(corpo));
  } else {
    std::string charset = CharsetHttp(contentType);
    if (EhUtf8(charset))
      converter = false;
    else if (EhLatin(charset))
      converter = true;
    else
      converter = !pk::codepage::isValidUtf8(corpo);
  }
  std::string texto = fiscal::RemoveXmlDeclaration(corpo);
  if (converter) texto = pk::codepage::cp1252ToUtf8(texto);
  return kDeclaracaoUtf8 + texto;
}

// ------------------------------------------------------------------------------ values sent

namespace {

// The character at `i`: its code point and its length in bytes; length 0 where the bytes are no valid
// UTF-8 (a stray continuation byte, a cut or overlong sequence, a surrogate).
struct TCaractere {
  char32_t Codigo;
  size_t Tamanho;
};

TCaractere CaractereEm(std::string_view s, size_t i) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  if (b0 < 0x80) return {b0, 1};
  size_t n;
  char32_t cp, minimo;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    n = 2, cp = b0 & 0x1F, minimo = 0x80;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    n = 3, cp = b0 & 0x0F, minimo = 0x800;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    n = 4, cp = b0 & 0x07, minimo = 0x10000;
  } else {
    return {0, 0};
  }
  if (i + n > s.size()) return {0, 0};
  for (size_t k = 1; k < n; ++k) {
    const auto b = static_cast<unsigned char>(s[i + k]);
    if ((b & 0xC0) != 0x80) return {0, 0};
    cp = (cp << 6) | (b & 0x3F);
  }
  if (cp < minimo || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return {0, 0};
  return {cp, n};
}

// What is wrong with a character XML text may not hold (empty: nothing). Inside a message line breaks
// and tabs are text; in a credential they are not.
std::string ProblemaDoCaractere(char32_t cp, bool quebrasSaoTexto) {
  const bool quebra = cp == 0x09 || cp == 0x0A || cp == 0x0D;
  if ((cp < 0x20 && !(quebra && quebrasSaoTexto)) || (cp == 0x7F && !quebrasSaoTexto))
    return "contém um caractere de controle (código " + std::to_string(cp) + ")";
  if (cp == 0xFFFE || cp == 0xFFFF || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    char buf[24];
    std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(cp));
    return std::string("contém um caractere que o XML não admite (") + buf + ")";
  }
  return {};
}

std::string ProblemaDoByte(unsigned char b) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "0x%02X", b);
  return std::string("não é texto UTF-8 válido (byte ") + buf + ")";
}

// A character reference at `i` ("&#11;", "&#x0B;", or escaped once or more, "&amp;#11;" inside an
// embedded message, "&amp;amp;#11;" typed so and sent escaped): the code it names, and where the
// reference ends; nullopt when there is none. However deep, some reader takes it for the character.
std::optional<std::pair<char32_t, size_t>> ReferenciaEm(std::string_view s, size_t i) {
  size_t p = i + 1;
  while (s.compare(p, 4, "amp;") == 0) p += 4;
  if (p >= s.size() || s[p] != '#') return std::nullopt;
  ++p;
  const bool hexa = p < s.size() && (s[p] == 'x' || s[p] == 'X');
  if (hexa) ++p;
  const size_t inicio = p;
  std::uint64_t v = 0;
  for (; p < s.size(); ++p) {
    const auto c = static_cast<unsigned char>(s[p]);
    const int d = std::isdigit(c) ? c - '0' : hexa && std::isxdigit(c) ? std::tolower(c) - 'a' + 10 : -1;
    if (d < 0) break;
    // Leading zeros may be many; past the last code point the value stays out of range.
    v = std::min<std::uint64_t>(v * (hexa ? 16 : 10) + static_cast<std::uint64_t>(d), 0x110000);
  }
  if (p == inicio || p >= s.size() || s[p] != ';') return std::nullopt;
  return std::make_pair(static_cast<char32_t>(v), p + 1);
}

// The local name of the element whose value holds position `pos`: the nearest start tag before it
// that is still open there, written as markup or escaped ("&lt;Nome&gt;", a message embedded as text).
std::string ElementoDaPosicao(std::string_view s, size_t pos) {
  int fechados = 0;
  size_t fim = pos;
  while (fim > 0) {
    const size_t a = s.rfind('<', fim - 1), b = s.rfind("&lt;", fim - 1);
    size_t tag;
    size_t nome;
    if (a == std::string_view::npos && b == std::string_view::npos) break;
    if (b == std::string_view::npos || (a != std::string_view::npos && a > b)) {
      tag = a, nome = a + 1;
    } else {
      tag = b, nome = b + 4;
    }
    fim = tag;
    if (nome >= s.size() || s[nome] == '?' || s[nome] == '!') continue;
    if (s[nome] == '/') {
      ++fechados;
      continue;
    }
    size_t n = nome;
    while (n < s.size() && !std::isspace(static_cast<unsigned char>(s[n])) && s[n] != '>' && s[n] != '/' &&
           s[n] != '&')
      ++n;
    std::string_view nomeTag = s.substr(nome, n - nome);
    if (const size_t dp = nomeTag.find(':'); dp != std::string_view::npos) nomeTag.remove_prefix(dp + 1);
    // The end of this start tag: past `pos`, the value is one of its attributes.
    const bool escapada = tag == b;
    const size_t fecha = escapada ? s.find("&gt;", nome) : s.find('>', nome);
    if (fecha == std::string_view::npos || fecha > pos) return std::string(nomeTag);
    const bool vazia = fecha > 0 && s[fecha - 1] == '/';
    if (vazia) continue;
    if (fechados > 0) {
      --fechados;
      continue;
    }
    return std::string(nomeTag);
  }
  return {};
}

[[noreturn]] void Recusar(const std::string& campo, const std::string& problema, const char* correcao) {
  throw ERequisicaoInvalida((campo.empty() ? std::string("A mensagem ") : "O valor de \"" + campo + "\" ") + problema +
                            " e não pode ser enviado. " + correcao);
}

constexpr const char* kCorrecaoMensagem = "Corrija-o e envie de novo.";

// Reads `s` as a platform reads it and refuses a byte that is no UTF-8, a character it may not hold
// (`mensagem`: as a message's value, else as a setting's) and, with `referencias`, a character
// reference that names one; `nome(i)` names the value that holds position i.
template <class Nome>
void ExigirTexto(std::string_view s, bool mensagem, bool referencias, const char* correcao, Nome nome) {
  for (size_t i = 0; i < s.size();) {
    // Printable ASCII other than a reference's '&' is text in every reading: on to the next.
    if (const auto b = static_cast<unsigned char>(s[i]); b >= 0x20 && b < 0x7F && b != '&') {
      ++i;
      continue;
    }
    const TCaractere c = CaractereEm(s, i);
    if (c.Tamanho == 0) Recusar(nome(i), ProblemaDoByte(static_cast<unsigned char>(s[i])), correcao);
    if (const std::string p = ProblemaDoCaractere(c.Codigo, mensagem); !p.empty()) Recusar(nome(i), p, correcao);
    if (referencias && c.Codigo == '&')
      if (const auto ref = ReferenciaEm(s, i)) {
        if (const std::string p = ProblemaDoCaractere(ref->first, mensagem); !p.empty()) Recusar(nome(i), p, correcao);
        i = ref->second;
        continue;
      }
    i += c.Tamanho;
  }
}

}  // namespace

void ExigirValorValido(const std::string& campo, std::string_view s) {
  ExigirTexto(s, true, true, kCorrecaoMensagem, [&](size_t) { return campo; });
}

namespace {

// The member whose value holds position `pos` of a JSON text: the last "name": before it.
std::string MembroDaPosicao(std::string_view s, size_t pos) {
  for (size_t p = s.rfind(':', pos); p != std::string_view::npos && p > 0; p = s.rfind(':', p - 1)) {
    size_t q = p;
    while (q > 0 && std::isspace(static_cast<unsigned char>(s[q - 1]))) --q;
    if (q == 0 || s[q - 1] != '"') continue;
    const size_t abre = s.rfind('"', q - 2);
    if (abre == std::string_view::npos) break;
    return std::string(s.substr(abre + 1, q - 2 - abre));
  }
  return {};
}

void ExigirValoresJson(const fiscal::json& v, const std::string& campo) {
  if (v.is_object()) {
    for (const auto& [nome, valor] : v.items()) ExigirValoresJson(valor, nome);
  } else if (v.is_array()) {
    for (const auto& valor : v) ExigirValoresJson(valor, campo);
  } else if (v.is_string()) {
    ExigirValorValido(campo, v.get_ref<const std::string&>());
  }
}

// A JSON message: every string value as the platform reads it, named by its member. Bytes that are
// no UTF-8 or a raw control character (the library would not read the text) are found in the text.
void ExigirJsonValido(std::string_view s) {
  ExigirTexto(s, true, false, kCorrecaoMensagem, [&](size_t i) { return MembroDaPosicao(s, i); });
  const fiscal::json j = fiscal::json::parse(s.begin(), s.end(), nullptr, false);
  if (!j.is_discarded()) ExigirValoresJson(j, "");
}

}  // namespace

void ExigirSemControle(const std::string& campo, const std::string& valor) {
  ExigirTexto(valor, false, false, "Corrija-o na configuração da NFS-e.", [&](size_t) { return campo; });
}

void ExigirMensagemValida(const std::string& mensagem) {
  const std::string_view s = fiscal::WithoutUtf8Bom(mensagem);
  const size_t inicio = s.find_first_not_of(" \t\r\n");
  if (inicio == std::string_view::npos) return;
  if (s[inicio] == '{' || s[inicio] == '[') return ExigirJsonValido(s.substr(inicio));
  if (s[inicio] != '<') return;
  ExigirTexto(s, true, true, kCorrecaoMensagem, [&](size_t i) { return ElementoDaPosicao(s, i); });
}

// ---------------------------------------------------------------------------------------------

const char* TFiscalNFSeWebservice::NomeArqEnvio(TMetodo m) {
  switch (m) {
    case tmRecepcionar: return "env-lot";
    case tmConsultarSituacao: return "con-sit";
    case tmConsultarLote: return "con-lot";
    case tmConsultarNFSePorRps: return "con-nfse-rps";
    case tmConsultarNFSe: return "con-nfse";
    case tmConsultarNFSePorFaixa: return "con-nfse-fai";
    case tmConsultarNFSeServicoPrestado: return "con-nfse-ser-pres";
    case tmConsultarNFSeServicoTomado: return "con-nfse-ser-tom";
    case tmCancelarNFSe: return "ped-can";
    case tmGerar: return "ger-nfse";
    case tmRecepcionarSincrono: return "env-lot-sinc";
    case tmSubstituirNFSe: return "ped-sub";
    case tmAbrirSessao: return "abr-ses";
    case tmFecharSessao: return "fec-ses";
    case tmTeste: return "env-lot-teste";
    case tmGerarToken: return "ped-token";
    case tmEnviarEvento: return "env-eve";
    case tmConsultarEvento: return "con-eve";
    case tmConsultarDFe: return "con-dfe";
    case tmConsultarParam: return "con-param";
    case tmConsultarSeqRps: return "con-seqrps";
    case tmConsultarLinkNFSe: return "con-link";
    case tmConsultarNFSePorChave: return "con-nfse-chv";
    case tmGerarLote:
    case tmTodos: break;
  }
  return "";
}

const char* TFiscalNFSeWebservice::NomeArqRetorno(TMetodo m) {
  switch (m) {
    case tmRecepcionar: return "rec";
    case tmConsultarSituacao: return "sit";
    case tmConsultarLote: return "lista-nfse-con-lot";
    case tmConsultarNFSePorRps: return "comp-nfse";
    case tmConsultarNFSe: return "lista-nfse-con";
    case tmConsultarNFSePorFaixa: return "lista-nfse-fai";
    case tmConsultarNFSeServicoPrestado: return "lista-nfse-ser-pres";
    case tmConsultarNFSeServicoTomado: return "lista-nfse-ser-tom";
    case tmCancelarNFSe: return "can";
    case tmGerar: return "lista-nfse-ger";
    case tmRecepcionarSincrono: return "lista-nfse-sinc";
    case tmSubstituirNFSe: return "sub";
    case tmAbrirSessao: return "ret-abr";
    case tmFecharSessao: return "ret-fec";
    case tmTeste: return "rec-teste";
    case tmGerarToken: return "ret-token";
    case tmEnviarEvento: return "eve";
    case tmConsultarEvento: return "eve";
    case tmConsultarDFe: return "dfe";
    case tmConsultarParam: return "param";
    case tmConsultarSeqRps: return "seqrps";
    case tmConsultarLinkNFSe: return "link";
    case tmConsultarNFSePorChave: return "lista-nfse-chv";
    case tmGerarLote:
    case tmTodos: break;
  }
  return "";
}

TFiscalNFSeWebservice::TFiscalNFSeWebservice(fiscal::TFiscalDFe& owner, TMetodo metodo, std::string url,
                                             std::string method, TWebserviceOpcoes opcoes)
    : Method(std::move(method)),
      URL(std::move(url)),
      FPDFeOwner(&owner),
      FPArqEnv(NomeArqEnvio(metodo)),
      FPArqResp(NomeArqRetorno(metodo)),
      FPMetodo(metodo),
      FPOpcoes(std::move(opcoes)) {}

TFiscalNFSeWebservice::~TFiscalNFSeWebservice() = default;

std::string TFiscalNFSeWebservice::BaseURL() const {
  if (URL.empty()) return {};
  size_t esquema = URL.find("//");
  if (esquema == std::string::npos) return URL;
  size_t barra = URL.find('/', esquema + 2);
  if (barra == std::string::npos) return URL;
  return URL.substr(0, barra + 1);
}

std::string TFiscalNFSeWebservice::NaoImplementado() { throw EFiscalDFeException(kNaoImplementado); }

#define PK_NFSE_OPERACAO_BASE(Nome)                                                        \
  std::string TFiscalNFSeWebservice::Nome(const std::string&, const std::string&) {        \
    return NaoImplementado();                                                              \
  }
PK_NFSE_OPERACAO_BASE(Recepcionar)
PK_NFSE_OPERACAO_BASE(ConsultarLote)
PK_NFSE_OPERACAO_BASE(ConsultarSituacao)
PK_NFSE_OPERACAO_BASE(ConsultarNFSePorRps)
PK_NFSE_OPERACAO_BASE(ConsultarNFSe)
PK_NFSE_OPERACAO_BASE(ConsultarNFSePorChave)
PK_NFSE_OPERACAO_BASE(ConsultarNFSePorFaixa)
PK_NFSE_OPERACAO_BASE(ConsultarNFSeServicoPrestado)
PK_NFSE_OPERACAO_BASE(ConsultarNFSeServicoTomado)
PK_NFSE_OPERACAO_BASE(ConsultarLinkNFSe)
PK_NFSE_OPERACAO_BASE(Cancelar)
PK_NFSE_OPERACAO_BASE(GerarNFSe)
PK_NFSE_OPERACAO_BASE(RecepcionarSincrono)
PK_NFSE_OPERACAO_BASE(SubstituirNFSe)
PK_NFSE_OPERACAO_BASE(GerarToken)
PK_NFSE_OPERACAO_BASE(AbrirSessao)
PK_NFSE_OPERACAO_BASE(FecharSessao)
PK_NFSE_OPERACAO_BASE(TesteEnvio)
PK_NFSE_OPERACAO_BASE(EnviarEvento)
PK_NFSE_OPERACAO_BASE(ConsultarEvento)
PK_NFSE_OPERACAO_BASE(ConsultarDFe)
PK_NFSE_OPERACAO_BASE(ConsultarParam)
PK_NFSE_OPERACAO_BASE(ConsultarSeqRps)
#undef PK_NFSE_OPERACAO_BASE

void TFiscalNFSeWebservice::RegistrarLog(const std::string& Msg, bool /*Exibir*/) {
  // No message boxes in this layer: the owner's log handler is the only outlet, and it never sees a
  // secret (passwords, keys, tokens).
  if (!Msg.empty()) FPDFeOwner->GerarLog(MascararSegredos(Msg));
}

void TFiscalNFSeWebservice::DispararExcecao(const std::string& Msg, const std::exception* E) {
  if (E)
    FPDFeOwner->GerarException(Msg, *E);
  else
    FPDFeOwner->GerarException(Msg);
}

std::string TFiscalNFSeWebservice::ExtrairCorpoSoap(const std::string& aXML) {
  if (!PareceXml(aXML)) return aXML;
  try {
    fiscal::TFiscalXmlDocument doc;
    doc.LoadFromXml(aXML);
    auto body = ProcurarSemCaixa(doc.Root(), "Body");
    if (!body) return aXML;
    auto filhos = body.Childs();
    if (filhos.empty()) return body.InnerXml();
    // Each child on its own carries the namespace declarations in scope where it stood: a document
    // escaped or in CDATA in it, decoded in place by a clean-up step, uses the prefixes its reply declared
    // around it (on the envelope, say) as the child's own elements do.
    std::string out;
    for (const auto& f : filhos) out += f.OuterXmlInScope();
    return out;
  } catch (const fiscal::EFiscalDtdException&) {
    throw;  // refused, not merely malformed
  } catch (const EFiscalDFeException&) {
    // Not well-formed as a whole: cut the Body out as text.
    std::string corpo = fiscal::ExtractElement(aXML, "Body", true, false);
    return corpo.empty() ? aXML : corpo;
  }
}

std::string TFiscalNFSeWebservice::PrefixoNomeArquivo() const {
  if (Prefixo.empty()) return fiscal::FormatDateTime("yyyymmddhhnnss", fiscal::Now());
  std::string p;
  for (char c : Prefixo)
    if (c != ' ' && c != '(' && c != ')' && c != ',' && c != '-' && c != '.' && c != '/') p += c;
  // Prefixes come from replies and user data: keep the name a plain file name.
  return fiscal::SafeFileName(p);
}

std::string TFiscalNFSeWebservice::ExtensaoArq(TFormatoArq f) const {
  switch (f) {
    case tfaJson: return ".json";
    case tfaTxt: return ".txt";
    default: return ".xml";
  }
}

void TFiscalNFSeWebservice::AcrescentarSegredos(const std::vector<std::string>& segredos) {
  for (const auto& s : segredos)
    if (!s.empty() && std::find(FPOpcoes.Segredos.begin(), FPOpcoes.Segredos.end(), s) == FPOpcoes.Segredos.end())
      FPOpcoes.Segredos.push_back(s);
}

std::string TFiscalNFSeWebservice::MascararSegredos(std::string texto) const {
  return nfse::MascararSegredos(std::move(texto), FPOpcoes.Segredos);
}

bool TFiscalNFSeWebservice::GravarArquivoTexto(const std::string& AName, const std::string& AText,
                                               const std::string& APath) {
  std::string texto = AText;
  fiscal::ReplaceAll(texto, "<-><->", "");
  return FPDFeOwner->Gravar(AName, texto, APath);
}

void TFiscalNFSeWebservice::GravarTexto(const std::string& nome, const std::string& texto, TFormatoArq formato,
                                        bool manterDeclaracao) {
  std::string t = MascararSegredos(texto);
  if (formato == tfaXml) {
    if (!DeclaraUtf8(t)) t = fiscal::RemoveXmlDeclaration(t);
    fiscal::ReplaceAll(t, "<-><->", "");
    FPDFeOwner->Gravar(nome, fiscal::EnsureUtf8Declaration(t), Path);
  } else {
    if (!manterDeclaracao) t = fiscal::RemoveXmlDeclaration(t);
    GravarArquivoTexto(nome, t, Path);
  }
}

void TFiscalNFSeWebservice::GravarEnvio(const std::string& AEnvelope, const std::string& AMsg) {
  if (FPArqEnv.empty()) return;
  auto& cfg = FPDFeOwner->Configuracoes();
  std::string prefixo = PrefixoNomeArquivo();
  // Both request files follow the request format.
  if (cfg.Geral().Salvar)
    GravarTexto(prefixo + "-" + FPArqEnv + ExtensaoArq(FPOpcoes.FormatoArqEnvio), AMsg, FPOpcoes.FormatoArqEnvio,
                false);
  if (cfg.WebServices().Salvar)
    GravarTexto(prefixo + "-" + FPArqEnv + "-soap" + ExtensaoArq(FPOpcoes.FormatoArqEnvioSoap), AEnvelope,
                FPOpcoes.FormatoArqEnvio, false);
}

void TFiscalNFSeWebservice::GravarRetornoSoap(const std::string& ARetorno) {
  if (FPArqResp.empty() || !FPDFeOwner->Configuracoes().WebServices().Salvar) return;
  GravarTexto(PrefixoNomeArquivo() + "-" + FPArqResp + "-soap" + ExtensaoArq(FPOpcoes.FormatoArqRetornoSoap),
              ARetorno, FPOpcoes.FormatoArqRetornoSoap, FPOpcoes.ConsultaPdf);
}

void TFiscalNFSeWebservice::GravarRetorno(const std::string& ARetorno) {
  if (FPArqResp.empty() || !FPDFeOwner->Configuracoes().Geral().Salvar) return;
  GravarTexto(PrefixoNomeArquivo() + "-" + FPArqResp + ExtensaoArq(FPOpcoes.FormatoArqRetorno), ARetorno,
              FPOpcoes.FormatoArqRetorno, Contem(ARetorno, "%PDF-"));
}

void TFiscalNFSeWebservice::IncluirCabecalhosHttp(fiscal::TFiscalHttpClient& http) {
  if (const auto valor = Autorizacao()) http.AddHeader("Authorization", *valor);
}

std::optional<std::string> TFiscalNFSeWebservice::Autorizacao() {
  if (FPOpcoes.UseAuthorizationHeader) return FPOpcoes.WSChaveAutoriz;
  return std::nullopt;
}

fiscal::TFiscalHttpClient& TFiscalNFSeWebservice::TomarHttpClient() {
  HttpClient = &FPDFeOwner->SSL().HttpClient();
  HttpClient->Clear();
  return *HttpClient;
}

std::string TFiscalNFSeWebservice::Requisitar(const std::string& ASoapAction, const std::string& AMsg,
                                              const TListaTextos& AResponseTags, const TListaTextos& ANameSpaces) {
  return RequisitarComCabecalho(ASoapAction, AMsg, "", AResponseTags, ANameSpaces);
}

std::string TFiscalNFSeWebservice::RequisitarComCabecalho(const std::string& ASoapAction, const std::string& AMsg,
                                                          const std::string& ASoapHeader,
                                                          const TListaTextos& AResponseTags,
                                                          const TListaTextos& ANameSpaces) {
  // Refused before anything is built, saved or sent: an ill-formed body reaches no platform.
  ExigirMensagemValida(AMsg);
  ExigirMensagemValida(ASoapHeader);
  MontarEnvelope(AMsg, ASoapAction, ASoapHeader, ANameSpaces);
  GravarEnvio(Envio, FPMsgOrig);
  ChecarValidadeCertificado();
  Transmitir(ASoapAction);
  GravarRetornoSoap(Retorno);

  HtmlRetorno.clear();
  size_t ini = Retorno.find("<codigo_html>");
  if (ini != std::string::npos) {
    size_t fim = Retorno.find("</codigo_html>", ini);
    HtmlRetorno = fim == std::string::npos ? Retorno.substr(ini)
                                           : Retorno.substr(ini, fim + std::string("</codigo_html>").size() - ini);
    fiscal::ReplaceAll(HtmlRetorno, "&lt;", "<");
    fiscal::ReplaceAll(HtmlRetorno, "&gt;", ">");
    fiscal::ReplaceAll(HtmlRetorno, "&quot;", "\"");
  }

  std::string resultado = ExtrairResposta(Retorno, AResponseTags);
  GravarRetorno(resultado);
  return resultado;
}

void TFiscalNFSeWebservice::ChecarValidadeCertificado() {
  auto& ssl = FPDFeOwner->SSL();
  ssl.UseCertificateHTTP = FPOpcoes.UseCertificateHTTP;
  if (!ssl.UseCertificateHTTP || !ssl.TemCertificadoConfigurado()) return;
  if (!FPDFeOwner->Configuracoes().Certificados().VerificarValidade()) return;
  fiscal::TDateTime venc = ssl.CertDataVenc();
  if (venc < fiscal::Now())
    throw EFiscalDFeException("Data de Validade do Certificado já expirou: " +
                              fiscal::FormatDateTime("dd/mm/yyyy", venc));
}

void TFiscalNFSeWebservice::Transmitir(const std::string& ASoapAction) {
  bool tentarNovamente;
  do {
    tentarNovamente = false;
    Retorno.clear();
    if (FPDFeOwner->OnAntesDeTransmitir) FPDFeOwner->OnAntesDeTransmitir(URL);
    int httpCode = 0, internalCode = 0;
    try {
      if (FPDFeOwner->OnTransmit) {
        FPDFeOwner->OnTransmit(Envio, URL, MimeType, ASoapAction, Retorno, httpCode, internalCode);
        if (internalCode != 0) throw EFiscalDFeException("Erro ao Transmitir");
        Retorno = std::string(fiscal::WithoutUtf8Bom(Retorno));
      } else {
        ExecutarHttp(httpCode, internalCode);
      }
      CodigoHttp = httpCode;
    } catch (const std::exception&) {
      if (!FPDFeOwner->OnTransmitError) throw;
      bool tratado = false;
      FPDFeOwner->OnTransmitError(httpCode, internalCode, URL, Envio, ASoapAction, tentarNovamente, tratado);
      if (!tentarNovamente && !tratado) throw;
    }
  } while (tentarNovamente);
}

void TFiscalNFSeWebservice::PrepararHttp() {
  auto& ssl = FPDFeOwner->SSL();
  auto& ws = FPDFeOwner->Configuracoes().WebServices();
  ssl.TimeOutMs = ws.TimeOut;
  ssl.ProxyHost = ws.ProxyHost;
  ssl.ProxyPort = ws.ProxyPort;
  ssl.ProxyUser = ws.ProxyUser;
  ssl.ProxyPass = ws.ProxyPass;
  if (!ws.CAFile.empty()) ssl.CAFile = ws.CAFile;
  ssl.PrepararHttp();
  auto& http = HttpClient ? *HttpClient : ssl.HttpClient();
  HttpClient = &http;
  http.URL = URL;
  http.Method = Method;
  http.MimeType = MimeType;
  IncluirCabecalhosHttp(http);
  if (pk::equalsNoCase(Method, "POST")) http.Body = FPCorpo8Bits ? pk::codepage::utf8ToCp1252(Envio) : Envio;
}

// A failure names the address without its query: the query may carry a key or a token.
void TFiscalNFSeWebservice::ExecutarHttp(int& HttpResultCode, int& InternalErrorCode) {
  PrepararHttp();
  auto& http = *HttpClient;
  try {
    try {
      http.Execute();
    } catch (...) {
      HttpResultCode = http.ResultCode;
      InternalErrorCode = http.InternalErrorCode;
      throw;
    }
    HttpResultCode = http.ResultCode;
    InternalErrorCode = http.InternalErrorCode;
    Retorno = std::string(fiscal::WithoutUtf8Bom(http.ResponseBody));
    if (Retorno.empty()) throw EFiscalDFeException("WebService retornou um XML vazio.");
    Retorno = NormalizarCodificacaoRetorno(Retorno, http.ResponseHeader("Content-Type"));
    if (PareceXml(Retorno)) LevantarExcecaoHttp();
  } catch (const std::exception& e) {
    // (A transport failure is the client's last error and the exception alike: its reason goes once.)
    const std::string descricao = pk::trimBlanks(http.LastErrorDesc), motivo = pk::trimBlanks(e.what());
    const bool repetido = !descricao.empty() && motivo.find(descricao) != std::string::npos;
    throw EFiscalDFeException("Erro Interno: " + std::to_string(InternalErrorCode) + "\r\nErro HTTP: " +
                              std::to_string(HttpResultCode) + "\r\nURL: " + fiscal::AddressWithoutQuery(URL) + "\r\n" +
                              (repetido ? std::string() : http.LastErrorDesc + "\r\n") + e.what());
  }
}

void TFiscalNFSeWebservice::LevantarExcecaoHttp() {
  int codigo = HttpClient ? HttpClient->ResultCode : 0;
  if (!DeclaraUtf8(Retorno) || codigo == 200 || codigo == 201 || codigo == 202) return;
  // A web server's error page (a proxy or gateway answering for the platform) is no platform reply:
  // read as one it would end in "no NFS-e returned" or in nothing at all.
  const std::string minusculo = pk::lowerAscii(Retorno);
  if (const size_t html = minusculo.find("<html"); html != std::string::npos) {
    std::string titulo = fiscal::ExtractElement(Retorno, "title", true);
    if (titulo.empty()) titulo = fiscal::ExtractElement(Retorno, "h1", true);
    throw EFiscalDFeException("O servidor respondeu com uma página de erro (HTTP " + std::to_string(codigo) + ")" +
                              (titulo.empty() ? std::string(".") : ": " + pk::trimBlanks(titulo)));
  }
  fiscal::TFiscalXmlDocument doc;
  doc.LoadFromXml(Retorno);
  VerificarFalhaSoap(doc);
}

void TFiscalNFSeWebservice::VerificarFalhaSoap(const fiscal::TFiscalXmlDocument& ADocument) {
  auto raiz = ADocument.Root();
  if (!raiz) return;
  fiscal::TFiscalXmlNode falha = raiz.LocalName() == FPFaultNode ? raiz : raiz.FindAnyNs(FPFaultNode);
  if (!falha) return;
  auto texto = [&](const std::string& nome) {
    auto n = falha.FindAnyNs(nome);
    return n ? pk::trimBlanks(n.Content()) : std::string();
  };
  std::string codigo = texto(FPFaultCodeNode), msg = texto(FPFaultMsgNode);
  if (!codigo.empty() || !msg.empty())
    throw EFiscalDFeException((codigo.empty() ? "999" : codigo) + " - " +
                              (msg.empty() ? "Erro Desconhecido." : msg));
  throw EFiscalDFeException(texto("Code") + " - " + texto("Reason") + " - " + texto("Detail"));
}

std::string TFiscalNFSeWebservice::TratarXmlRetornado(const std::string& aXML) { return ExtrairCorpoSoap(aXML); }

namespace {

// A response tag may give further spellings of its element after "|" (a platform that sends it
// misspelt in some replies and right in others): the first one present is taken.
std::vector<std::string> Grafias(const std::string& tag) {
  std::vector<std::string> r;
  for (size_t ini = 0;;) {
    const size_t fim = tag.find('|', ini);
    r.push_back(tag.substr(ini, fim == std::string::npos ? std::string::npos : fim - ini));
    if (fim == std::string::npos) return r;
    ini = fim + 1;
  }
}

bool NomeDaTag(const fiscal::TFiscalXmlNode& no, const std::string& tag) {
  for (const auto& g : Grafias(tag))
    if (no.LocalName() == g) return true;
  return false;
}

fiscal::TFiscalXmlNode FilhoDaTag(const fiscal::TFiscalXmlNode& no, const std::string& tag) {
  for (const auto& g : Grafias(tag))
    if (auto f = no.FindAnyNs(g)) return f;
  return {};
}

fiscal::TFiscalXmlNode DescendenteDaTag(const fiscal::TFiscalXmlNode& no, const std::string& tag) {
  for (const auto& g : Grafias(tag))
    if (auto f = no.FindDescendantAnyNs(g)) return f;
  return {};
}

}  // namespace

std::string TFiscalNFSeWebservice::ExtrairResposta(const std::string& aXML, const TListaTextos& AResponseTags) {
  std::string texto = TratarXmlRetornado(aXML);
  if (texto.empty()) return {};
  if (!PareceXml(texto)) return texto;
  if (AResponseTags.empty()) {
    // No tags to walk: the reply goes back whole, but a SOAP fault is still a failure.
    fiscal::TFiscalXmlDocument doc;
    bool lido = false;
    try {
      doc.LoadFromXml(texto);
      lido = true;
    } catch (const fiscal::EFiscalDtdException&) {
      throw;
    } catch (const EFiscalDFeException&) {
    }
    if (lido) VerificarFalhaSoap(doc);
    return texto;
  }

  fiscal::TFiscalXmlDocument doc;
  try {
    doc.LoadFromXml(texto);
  } catch (const fiscal::EFiscalDtdException&) {
    throw;
  } catch (const EFiscalDFeException& e) {
    throw ERetornoIlegivel(e.what());
  }
  VerificarFalhaSoap(doc);
  auto raiz = doc.Root();
  // A result element may hold the next step's document as text (escaped or in CDATA, however many
  // times: DocumentoDoTexto) where the platform also sends it as XML: the walk goes on in that
  // document, read on its own.
  std::vector<std::unique_ptr<fiscal::TFiscalXmlDocument>> embutidos;
  auto seguir = [&](fiscal::TFiscalXmlNode no) {
    for (size_t i = 1; no && i < AResponseTags.size(); ++i) {
      fiscal::TFiscalXmlNode filho = FilhoDaTag(no, AResponseTags[i]);
      const std::string conteudo = !filho && no.Childs().empty() ? no.Content() : std::string();
      const auto documento = DocumentoDoTexto(conteudo, true);
      if (documento || ComecaComMarcacao(conteudo)) {
        auto d = std::make_unique<fiscal::TFiscalXmlDocument>();
        try {
          d->LoadFromXml(documento ? *documento : conteudo, no);
        } catch (const fiscal::EFiscalDtdException&) {
          throw;
        } catch (const EFiscalDFeException& e) {
          throw ERetornoIlegivel(e.what());
        }
        const auto r = d->Root();
        filho = NomeDaTag(r, AResponseTags[i]) ? r : FilhoDaTag(r, AResponseTags[i]);
        embutidos.push_back(std::move(d));
      }
      no = filho;
    }
    return no;
  };
  fiscal::TFiscalXmlNode no;
  if (raiz && raiz.LocalName() != "a") {
    // The first tag may name the root itself or one of its children.
    no = seguir(NomeDaTag(raiz, AResponseTags.front()) ? raiz : FilhoDaTag(raiz, AResponseTags.front()));
    if (!no) no = FilhoDaTag(raiz, AResponseTags.front());
    // Deeper, under a wrapper the platform puts around it (its operation's result element).
    if (!no) no = seguir(DescendenteDaTag(raiz, AResponseTags.front()));
  }
  if (!no) no = raiz;
  if (!no) return {};
  // Content wanted: the text of an element that holds only text (a document escaped or in CDATA
  // inside it); an element holding elements goes whole, as its text alone would lose the markup.
  if (FUseOuterXml || !no.Childs().empty()) return no.OuterXml();
  std::string conteudo = no.Content();
  // The document the text holds (DocumentoDoTexto: escaped once more, after a byte-order mark, with a
  // declaration of its own), as the reply's characters. One that uses prefixes the reply declared
  // around it (on the envelope, say) goes with them declared, as read where it stood.
  if (auto documento = DocumentoDoTexto(conteudo, true)) conteudo = std::move(*documento);
  if (ComecaComMarcacao(conteudo)) {
    fiscal::TFiscalXmlDocument d;
    try {
      if (d.LoadFromXml(conteudo, no)) conteudo = d.Xml(conteudo.compare(0, 5, "<?xml") == 0);
    } catch (const EFiscalDFeException&) {
      // not a document on its own: its reader says what it makes of the text
    }
  }
  return conteudo;
}

// ------------------------------------------------------------------------------ routes

std::string PreencherCaminho(const std::string& modelo, const TValoresRota& valores) {
  std::string caminho;
  size_t ini = 0;
  for (size_t a; (a = modelo.find('{', ini)) != std::string::npos;) {
    const size_t f = modelo.find('}', a);
    if (f == std::string::npos) break;
    caminho += modelo.substr(ini, a - ini);
    const std::string nome = modelo.substr(a + 1, f - a - 1);
    const auto it = std::find_if(valores.begin(), valores.end(), [&](const auto& v) { return v.first == nome; });
    if (it == valores.end()) throw EFiscalDFeException("Rota da operação: valor de {" + nome + "} não informado.");
    caminho += fiscal::EncodeUrlSegment(it->second);
    ini = f + 1;
  }
  return caminho + modelo.substr(ini);
}

std::string JuntarConsulta(const std::string& url, const std::string& consulta) {
  std::string r = url;
  size_t ini = 0;
  while (ini <= consulta.size()) {
    size_t fim = consulta.find('&', ini);
    if (fim == std::string::npos) fim = consulta.size();
    const std::string parametro = consulta.substr(ini, fim - ini);
    ini = fim + 1;
    if (parametro.empty()) continue;
    const size_t q = r.find('?');
    if (q == std::string::npos) {
      r += "?" + parametro;
      continue;
    }
    if (("&" + r.substr(q + 1) + "&").find("&" + parametro + "&") != std::string::npos) continue;
    r += (r.back() == '?' || r.back() == '&' ? "" : "&") + parametro;
  }
  return r;
}

void AplicarRota(TFiscalNFSeWebservice& w, const TRota& rota, const TValoresRota& valores) {
  if (const auto& [de, para] = rota.TrocaEndereco; !de.empty())
    if (const size_t p = w.URL.find(de); p != std::string::npos) w.URL.replace(p, de.size(), para);
  if (!rota.Caminho.empty()) w.URL += PreencherCaminho(rota.Caminho, valores);
  if (!rota.Consulta.empty()) w.URL = JuntarConsulta(w.URL, PreencherCaminho(rota.Consulta, valores));
  if (!rota.MetodoHttp.empty()) w.Method = rota.MetodoHttp;
  if (!rota.ContentType.empty()) w.MimeType = rota.ContentType;
}

}  // namespace nfse
