#include "nfse/tipos.h"

#include <unordered_map>

#include "pk/ini.h"

namespace nfse {
namespace {

const char* const kProvedorIdent[] = {
#define NFSE_PROVEDOR_NOME(nome) "pro" #nome,
    NFSE_PROVEDORES(NFSE_PROVEDOR_NOME)
#undef NFSE_PROVEDOR_NOME
};
static_assert(sizeof(kProvedorIdent) / sizeof(kProvedorIdent[0]) == kProvedorCount, "one name per platform");

// Upper-cased identifier -> value, built once; platform look-ups by name happen on every
// municipality change.
const std::unordered_map<std::string, TnfseProvedor>& identIndex() {
  static const auto index = [] {
    std::unordered_map<std::string, TnfseProvedor> m;
    for (int i = 0; i < kProvedorCount; ++i) m.emplace(pk::upperAscii(kProvedorIdent[i]), TnfseProvedor(i));
    return m;
  }();
  return index;
}

}  // namespace

std::string ProvedorToIdent(TnfseProvedor p) {
  if (p < 0 || p >= kProvedorCount) return {};
  return kProvedorIdent[p];
}

std::optional<TnfseProvedor> IdentToProvedor(std::string_view ident) {
  const auto& idx = identIndex();
  auto it = idx.find(pk::upperAscii(ident));
  if (it == idx.end()) return std::nullopt;
  return it->second;
}

std::string ProvedorToNome(TnfseProvedor p) {
  std::string s = ProvedorToIdent(p);
  return s.size() > 3 ? s.substr(3) : std::string();
}

}  // namespace nfse
