#pragma once
// Infisc: what other code (its tests) needs of the adapter's own layout.
#include <string>
#include <vector>

#include "nfse/nfse.h"

namespace nfse {
namespace infisc {

// The IBGE code of a state's two-letter abbreviation (exact match), -1 for any other text.
int SiglaUFToCodigo(const std::string& uf);
// `s` zero-filled on the left to `largura`, or its first `largura` characters when longer.
std::string PreencherEsquerda(const std::string& s, size_t largura);
// The 39-character reference of an invoice: state code, provider's CNPJ (14), model, series (3),
// number (9) and the invoice code (9).
std::string ReferenciaNF(const TNFSe& n);
// The additional information cut into consecutive pieces of 250 characters.
std::vector<std::string> PedacosInfAdic(const std::string& texto);

}  // namespace infisc
}  // namespace nfse
