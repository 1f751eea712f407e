#pragma once
// What the layouts' reader and writer bases share inside their library.
#include <string>
#include <typeinfo>

#include "nfse/ini_params.h"

namespace nfse::detail {

// "nfse::TNFSeW_ABRASFv1" -> "TNFSeW_ABRASFv1" (for the "<class>.<operation>" messages).
std::string NomeSemNamespace(const std::type_info& t);
// UF and name of a municipality (keys "UF" and "Nome" of its section); empty without parameters.
void MunicipioUF(const TIniParams* params, int codigoIbge, std::string& uf, std::string& nome);

}  // namespace nfse::detail
