#include "nfse/chaves.h"

#include <optional>

#include "pk/ini.h"

namespace nfse {
namespace {

std::string anoMes(TDateTime dt) {
  auto p = fiscal::DecodeDateTime(dt);
  return PreencherZeros(p.year % 100, 2) + PreencherZeros(p.month, 2);
}

size_t findFrom(std::string_view hay, std::string_view needle, size_t from, bool noCase) {
  if (!noCase) return hay.find(needle, from);
  if (needle.size() > hay.size()) return std::string_view::npos;
  for (size_t i = from; i + needle.size() <= hay.size(); ++i)
    if (pk::equalsNoCase(hay.substr(i, needle.size()), needle)) return i;
  return std::string_view::npos;
}

// Steps shared by the plain and the prefixed search. nullopt when no end was found.
std::optional<std::string> extrair(std::string_view xml, std::string_view nome, bool incluir, bool prefixado) {
  const std::string abre = "<" + std::string(nome);
  size_t start = std::string_view::npos;
  for (size_t p = findFrom(xml, abre, 0, prefixado); p != std::string_view::npos;
       p = findFrom(xml, abre, p + 1, prefixado)) {
    if (!prefixado) {
      start = p;
      break;
    }
    // With a prefix the name must end right there.
    size_t after = p + abre.size();
    if (after < xml.size() && (xml[after] == ' ' || xml[after] == '>')) {
      start = p;
      break;
    }
  }
  if (start == std::string_view::npos) return std::nullopt;
  if (incluir) {
    size_t fim = findFrom(xml, "/" + std::string(nome), 0, prefixado);
    if (fim == std::string_view::npos) return std::nullopt;
    size_t end = fim + 1 + nome.size();  // the closing '>'
    if (end >= xml.size() || end < start) return std::string();
    return std::string(xml.substr(start, end + 1 - start));
  }
  size_t gt = xml.find('>', start);
  size_t fim = findFrom(xml, "/" + std::string(nome) + ">", 0, prefixado);
  if (fim == std::string_view::npos) return std::nullopt;
  if (gt == std::string_view::npos) return std::string();
  size_t begin = gt + 1;
  size_t stop = fim == 0 ? 0 : fim - 1;  // the '<' of the closing tag
  if (stop <= begin) return std::string();
  return std::string(xml.substr(begin, stop - begin));
}

}  // namespace

std::string PreencherZeros(std::int64_t numero, std::size_t largura) {
  std::string s = std::to_string(numero);
  if (s.size() >= largura) return s.substr(0, largura);
  return std::string(largura - s.size(), '0') + s;
}

std::string MontarChaveDocumento(std::int32_t AUF, TDateTime ADataEmissao, std::string_view ACNPJ,
                                 std::int32_t ASerie, std::int32_t ANumero, std::int32_t ACodigo,
                                 std::int32_t AModelo) {
  return PreencherZeros(AUF, 2) + anoMes(ADataEmissao) + std::string(ACNPJ) + PreencherZeros(AModelo, 2) +
         PreencherZeros(ASerie, 3) + PreencherZeros(ANumero, 9) + PreencherZeros(ACodigo, 9);
}

std::string MontarIdNFSeLongo(std::int32_t AUF, TDateTime ADataEmissao, std::string_view ACNPJ,
                              std::int32_t AModelo, std::int64_t ANumero) {
  return PreencherZeros(AUF, 2) + anoMes(ADataEmissao) + std::string(ACNPJ) + PreencherZeros(AModelo, 2) +
         PreencherZeros(ANumero, 15);
}

std::string ExtrairTagXml(std::string_view AXml, std::string_view ATag, bool AIncluirTag, bool ABuscarPrefixo) {
  if (ATag.empty()) return {};
  auto r = extrair(AXml, ATag, AIncluirTag, false);
  if (r) return *r;
  if (!ABuscarPrefixo) return {};
  size_t colon = AXml.find(":" + std::string(ATag));
  if (colon == std::string_view::npos || colon == 0) return {};
  size_t lt = AXml.rfind('<', colon - 1);
  size_t from = lt == std::string_view::npos ? 0 : lt + 1;
  std::string nome = std::string(AXml.substr(from, colon - from)) + ":" + std::string(ATag);
  return extrair(AXml, nome, AIncluirTag, true).value_or(std::string());
}

}  // namespace nfse
