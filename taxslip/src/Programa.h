#pragma once
// The program block of taxslip: one running copy (lock "PKNFSE"), the start switch that proves the
// system's own module started it (anything else ends silently: no window, no log), then the main
// window for the origin given on the command line:
//   taxslip -TXS734 <origin type: O, C, F, other = manual> <company code> <origin code>
// A failed start is appended to erros.log, shown in an "Erro" box and ends the program. The exit
// code is always 0: the caller learns the outcome from the database.
#include "FrmPrincipal.h"

namespace taxslip {

int RunTaxslip(int argc, char** argv, const TOpcoesPrograma& opcoes = {});

}  // namespace taxslip
