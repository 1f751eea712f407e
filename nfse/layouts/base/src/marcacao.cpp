// A text's markup looked at as text (see marcacao.h).
#include "nfse/marcacao.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "fiscal/text.h"

namespace nfse {

namespace {

bool NomeDeElemento(std::string_view n) {
  if (n.empty()) return false;
  for (size_t i = 0; i < n.size(); ++i) {
    const auto c = static_cast<unsigned char>(n[i]);
    const bool letra = std::isalpha(c) || c == '_' || c == ':' || c >= 0x80;
    if (!letra && (i == 0 || !(std::isdigit(c) || c == '.' || c == '-'))) return false;
  }
  return true;
}

// Whether `s` is markup and only markup: elements that close in order, with a declaration, comments,
// CDATA and blanks around them; so a text holding it is a document put there escaped, where a text
// holding "<" otherwise ("<90 dias>", "1 < 2") is a text.
bool SoMarcacao(std::string_view s) {
  std::vector<std::string_view> abertos;
  bool elemento = false;
  for (size_t i = 0; i < s.size();) {
    if (s[i] != '<') {
      size_t fim = s.find('<', i);
      if (fim == std::string_view::npos) fim = s.size();
      if (abertos.empty() && s.substr(i, fim - i).find_first_not_of(" \t\r\n") != std::string_view::npos) return false;
      i = fim;
      continue;
    }
    const size_t fim = FimDaMarcacao(s, i);
    if (s[fim - 1] != '>') return false;  // not closed
    const std::string_view m = s.substr(i, fim - i);
    i = fim;
    if (m[1] == '?' || m[1] == '!') continue;
    const bool fecha = m[1] == '/';
    const bool vazio = !fecha && m[m.size() - 2] == '/';
    std::string_view nome = m.substr(fecha ? 2 : 1);
    nome = nome.substr(0, nome.find_first_of(" \t\r\n/>"));
    if (!NomeDeElemento(nome)) return false;
    if (fecha) {
      if (abertos.empty() || abertos.back() != nome) return false;
      abertos.pop_back();
    } else {
      elemento = true;
      if (!vazio) abertos.push_back(nome);
    }
  }
  return elemento && abertos.empty();
}

// The text without the blanks, the byte-order mark (or its "?") and the blanks before its markup.
std::string_view SemMarca(std::string_view s) {
  constexpr std::string_view kBranco = " \t\r\n", kMarca = "\xEF\xBB\xBF";
  size_t i = s.find_first_not_of(kBranco);
  if (i == std::string_view::npos) return {};
  if (s.compare(i, kMarca.size(), kMarca) == 0)
    i += kMarca.size();
  else if (s[i] == '?' && s.find_first_not_of(kBranco, i + 1) != std::string_view::npos &&
           s[s.find_first_not_of(kBranco, i + 1)] == '<')
    ++i;
  i = s.find_first_not_of(kBranco, i);
  return i == std::string_view::npos ? std::string_view() : s.substr(i, s.find_last_not_of(kBranco) + 1 - i);
}

// The first level of a text (itself, decoded once, twice... up to kNiveisEscape levels) whose markup,
// past a byte-order mark or its "?", `e` takes: `e` is asked of that markup, and its answer given.
template <class E>
std::optional<std::string> PrimeiroNivel(std::string_view t, bool letras, E e) {
  std::string nivel;
  for (int i = 0;; ++i) {
    const std::string_view atual = i == 0 ? t : std::string_view(nivel);
    if (auto r = e(SemMarca(atual))) return r;
    if (i == kNiveisEscape || atual.find('&') == std::string_view::npos) return std::nullopt;
    std::string seguinte = fiscal::DecodeEntitiesOnce(atual, letras);
    if (seguinte == atual) return std::nullopt;
    nivel = std::move(seguinte);
  }
}

}  // namespace

std::optional<std::string> DocumentoDoTexto(std::string_view t, bool letras) {
  return PrimeiroNivel(t, letras, [](std::string_view d) -> std::optional<std::string> {
    if (d.find('<') == std::string_view::npos || !EhDocumento(d)) return std::nullopt;
    if (d.compare(0, 5, "<?xml") != 0) return std::string(d);
    // (The declaration goes with the blanks after it: what stands before the root is no text of the
    // document. A declaration before no document declares none.)
    const size_t raiz = d.find_first_not_of(" \t\r\n", FimDaMarcacao(d, 0));
    if (raiz == std::string_view::npos || !EhDocumento(d.substr(raiz))) return std::nullopt;
    return std::string(d.substr(raiz));
  });
}

bool ComecaComoMarcacao(std::string_view t) {
  return PrimeiroNivel(t, true, [](std::string_view d) {
           return !d.empty() && d[0] == '<' ? std::optional<std::string>(std::string()) : std::nullopt;
         }).has_value();
}

bool EhDocumento(std::string_view s) {
  if (SoMarcacao(s)) return true;
  size_t i = s.find_first_not_of(" \t\r\n");
  // A text that starts as a document does (its XML or document type declaration) is one, whatever
  // follows: its reader judges it (a document type declaration is refused there).
  if (i != std::string_view::npos && (s.compare(i, 5, "<?xml") == 0 || s.compare(i, 9, "<!DOCTYPE") == 0)) return true;
  while (i != std::string_view::npos && (s.compare(i, 2, "<?") == 0 || s.compare(i, 4, "<!--") == 0))
    i = s.find_first_not_of(" \t\r\n", FimDaMarcacao(s, i));
  if (i == std::string_view::npos || s[i] != '<') return false;
  std::string_view nome = s.substr(i + 1);
  nome = nome.substr(0, nome.find_first_of(" \t\r\n/>"));
  if (!NomeDeElemento(nome)) return false;
  const size_t fim = s.find_last_not_of(" \t\r\n");
  const std::string fecho = "</" + std::string(nome) + ">";
  return fim + 1 >= fecho.size() && s.compare(fim + 1 - fecho.size(), fecho.size(), fecho) == 0;
}

void PercorrerMarcacao(std::string_view t, const std::function<void(std::string_view, int)>& texto,
                       const std::function<size_t(size_t, int)>& marcacao) {
  int profundidade = 0;
  for (size_t i = 0; i < t.size();) {
    size_t abre = t.find('<', i);
    if (abre == std::string_view::npos) abre = t.size();
    if (abre > i) texto(t.substr(i, abre - i), profundidade);
    if (abre == t.size()) break;
    const size_t fim = marcacao(abre, profundidade);
    const std::string_view m = t.substr(abre, fim - abre);
    if (m.size() > 1 && m[1] == '/') profundidade = std::max(0, profundidade - 1);
    else if (m.size() > 2 && m[1] != '?' && m[1] != '!' && m[m.size() - 2] != '/') ++profundidade;
    i = fim;
  }
}

std::string DecodificarUmNivel(std::string_view t, bool letras, bool documentos) {
  if (t.find('<') == std::string_view::npos) {
    if (documentos)
      if (const auto documento = DocumentoDoTexto(t, letras)) return DecodificarUmNivel(*documento, letras, false);
    return fiscal::DecodeEntitiesOnce(t, letras);
  }
  std::string r;
  r.reserve(t.size());
  const auto texto = [&](std::string_view s, int profundidade) {
    if (s.find('&') == std::string_view::npos) return r.append(s), void();
    if (documentos)
      if (const auto documento = DocumentoDoTexto(s, letras))
        return r += DecodificarUmNivel(*documento, letras, false), void();
    // (Outside every element, JSON or a page around the markup, a text stays whole.)
    if (profundidade > 0) r += fiscal::WellFormedXmlText(s, letras);
    else r.append(s);
  };
  PercorrerMarcacao(t, texto, [&](size_t abre, int) {
    const size_t fim = FimDaMarcacao(t, abre);
    r.append(t.substr(abre, fim - abre));
    return fim;
  });
  return r;
}

size_t FimDaMarcacao(std::string_view s, size_t i) {
  auto ate = [&](const char* fim) {
    const size_t p = s.find(fim, i + 1);
    return p == std::string_view::npos ? s.size() : p + std::char_traits<char>::length(fim);
  };
  if (s.compare(i, 4, "<!--") == 0) return ate("-->");
  if (s.compare(i, 9, "<![CDATA[") == 0) return ate("]]>");
  if (s.compare(i, 2, "<?") == 0) return ate("?>");
  // (A document type declaration's internal subset, between "[" and "]", holds markup of its own.)
  char aspas = 0;
  int colchetes = 0;
  for (size_t j = i + 1; j < s.size(); ++j) {
    const char c = s[j];
    if (aspas) {
      if (c == aspas) aspas = 0;
    } else if (c == '"' || c == '\'') {
      aspas = c;
    } else if (c == '[' && s[i + 1] == '!') {
      ++colchetes;
    } else if (c == ']' && colchetes > 0) {
      --colchetes;
    } else if (c == '>' && colchetes == 0) {
      return j + 1;
    }
  }
  return s.size();
}
}  // namespace nfse
