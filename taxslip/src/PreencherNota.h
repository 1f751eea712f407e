#pragma once
// Filling the invoice of the NFS-e component from the note (copied into TDadosNota): identification,
// provider company, taker, taxation, deductions, instalments and values. Many fields are copied only
// when the note's provider takes them (its TF_* switch holds "S"); coded columns go through the
// code tables (Codigos.h).
#include <QString>

#include "DM1.h"

#include "nfse/nfse.h"

namespace nfse {
class TFiscalNFSe;
}

namespace taxslip {

inline constexpr const char* kVersaoAplicativo = "taxslip1.0";

// The note's RPS as its invoice carries it (number, series and, where the platform takes it, type):
// what a reply's NFS-e must name to be the note's.
nfse::TIdentificacaoRps IdentificacaoDoRps(const TDadosNota& d);

// Clears the component's list and appends one invoice filled from the note; returns it.
nfse::TNFSe& PreencherNota(nfse::TFiscalNFSe& comp, const TDadosNota& d);

}  // namespace taxslip
