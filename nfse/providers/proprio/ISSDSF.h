#pragma once
// ISSDSF (and Siat, which speaks its documents): what other code (its tests) needs of the own layout.
#include <string>

#include "nfse/nfse.h"

namespace nfse {
namespace issdsf {

// The fixed-width text the platform recomputes from eleven fields of an RPS (94 characters with every
// code present); `tributacao` is the provider's taxation code of the invoice.
std::string TextoAssinatura(const TNFSe& nfse, const std::string& tributacao);
// The RPS's Assinatura: the SHA-1 of that text in the single-byte code page, 40 lower-case hex digits.
std::string Assinatura(const TNFSe& nfse, const std::string& tributacao);

// A decimal value as the platform's texts want it: two decimals, "." as separator, the first ".00"
// removed (1500 gives "1500", 1500.5 gives "1500.50").
std::string ValorTotal(double valor);

}  // namespace issdsf
}  // namespace nfse
