#pragma once
// GetParticipante: the registration data of a company (corporate and trade name, address, state)
// for a CNPJ, looked up by the outside program `partfetch` beside the executables.
//
// The two programs talk through section [CNPJ] of Config.ini in the program folder: this routine
// clears Usado before it starts partfetch, partfetch sets it and writes the keys CNPJ, Razao,
// Fantasia, Endereco, Numero, Complemento, CEP, Bairro, Cidade and Estado when it found data, so
// an answer left from an earlier call is never taken for a new one.
//
// With a CNPJ (exactly 14 characters) partfetch gets it as its argument and the routine waits for
// it to end. With an empty CNPJ the user types the number in partfetch: the routine waits until
// partfetch has released its lock "DRAV_PFETCH" or ended. While it waits, the application's main
// window is disabled and the application keeps processing its events.
#include <QString>

namespace shared {

// True when partfetch answered; the out texts are written only then. A CNPJ that is neither empty
// nor 14 characters long shows "Erro..." and answers false. Throws when partfetch cannot be
// started without a CNPJ or is not seen running within 10 seconds. `programFolder` empty: the
// folder of the running program.
bool GetParticipante(const QString& cnpj, QString& cnpjFound, QString& razao, QString& fantasia, QString& endereco,
                     QString& cep, QString& complemento, QString& bairro, QString& cidade, QString& estado,
                     QString& numero, const QString& programFolder = {});

}  // namespace shared
