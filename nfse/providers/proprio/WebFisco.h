#pragma once
// WebFisco (and Facundo, FGMaiss, PriMax): what other code (its tests) needs of the adapter.
#include <string>

#include "fiscal/datetime.h"

namespace nfse {
namespace webfisco {

// The municipality's Params keys of the test identification the platform gives the issuer in
// homologation (masked CNPJ), for an issuer in the Simples Nacional and for any other.
extern const char* const kParamCnpjTesteOptante;
extern const char* const kParamCnpjTesteNaoOptante;
const char* ParamCnpjTeste(bool optante);

// The date of a returned NFS-e: "nfedata" (year first, "-" or "/" between the parts) and "nfehora"
// ("hh:nn[:ss]"); 0 when the date cannot be read.
fiscal::TDateTime DataHora(const std::string& data, const std::string& hora);

// A cancellation reply's text is the cancelled NFS-e's address ("https", "http:" or "www." first)
// when the platform accepted it, its message otherwise.
bool LinkDeCancelamento(const std::string& texto);

}  // namespace webfisco
}  // namespace nfse
