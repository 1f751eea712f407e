#pragma once
// ISSSaoPaulo: what other code (its tests) needs of the adapter.
#include <string>

#include "nfse/nfse.h"

namespace nfse {

class IFiscalNFSeProvider;

namespace isssaopaulo {

// The text each RPS carries signed (RSA with SHA-1) in its Assinatura element: registration, series,
// number, date, taxation, status, withholding, amounts in cents, service code and the taker's (and,
// when there is one, the intermediary's) document, in fixed widths. `provedor` gives the taxation code.
std::string TextoAssinaturaRps(IFiscalNFSeProvider& provedor, const TNFSe& nfse);
// The text a cancellation signs: the registration's digits in 8 and the NFS-e number's in 12 places.
std::string TextoAssinaturaCancelamento(const std::string& inscMun, const std::string& numeroNFSe);
// "0" for a rate not above 0, else the rate as a fraction with two to four decimals (5 gives 0.05).
std::string AliquotaFracao(double aliquota);

}  // namespace isssaopaulo
}  // namespace nfse
