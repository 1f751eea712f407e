#pragma once
// Creating the note of an origin (service order "O", receivable "C", received invoice "F", anything
// else a manual note): the service value, discount, competence date, taker and description come
// from the origin; the company's NFS-e defaults are copied in as the provider's switches allow; the
// services go into the note's own values or into its items. Nothing is stored: the note stays in
// insert state with its details cached until it is saved.
#include <QString>

#include <stdexcept>

namespace taxslip {

class TDM1;

// A refusal while creating the note, with the text the user sees.
class ENotaError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Creates the note in the data module's data sets and returns its code (CD_NOT). Needs the
// parameters, provider and issuer open (TDM1::AbrirParametros). Throws ENotaError (texts of the
// origin checks), or the database's error. `aviso`, when given, gets what the user must be told of
// the note made before it is saved or emitted (its description shorter than the origin's), or is
// left empty.
int LancarNota(TDM1& dm, const QString& tipoOrigem, int codEmpresa, int codOrigem, QString* aviso = nullptr);

// A number as the descriptions write it: decimal comma, no grouping, no trailing zeros ("120,5").
QString TextoNumero(double valor);
// An amount of money as the descriptions write it: the Brazilian form, two decimals ("1.234,50"),
// up to four when the value has them ("0,3333").
QString TextoDinheiro(double valor);

}  // namespace taxslip
