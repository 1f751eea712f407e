#include "comum.h"

#include <cxxabi.h>

#include <cstdlib>

namespace nfse::detail {

std::string NomeSemNamespace(const std::type_info& t) {
  int status = 0;
  char* d = abi::__cxa_demangle(t.name(), nullptr, nullptr, &status);
  std::string nome = (status == 0 && d) ? d : t.name();
  std::free(d);
  size_t p = nome.rfind("::");
  return p == std::string::npos ? nome : nome.substr(p + 2);
}

void MunicipioUF(const TIniParams* params, int codigoIbge, std::string& uf, std::string& nome) {
  uf.clear();
  nome.clear();
  if (!params) return;
  const std::string secao = std::to_string(codigoIbge);
  uf = params->ReadString(secao, "UF");
  nome = params->ReadString(secao, "Nome");
}

}  // namespace nfse::detail
