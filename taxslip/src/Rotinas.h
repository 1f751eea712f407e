#pragma once
// Small routines of the issuing program: folders by date, the error log, folder cleaning, the
// document key, the text of a reply's errors and alerts and the money rules of taxes and totals.
#include <QDateTime>
#include <QString>

#include "nfse/respostas.h"
#include "pk/money.h"

namespace taxslip {

// "2024/03/" for 5 March 2024; with `addDay` "2024/03/05/".
QString GetDatePath(bool addDay, const QDateTime& date);
// The folder with a trailing "/"; an empty text stays empty.
QString FixDir(const QString& path);

// Appends one error block to <programFolder>/erros.log (Windows-1252, CR LF):
//   ##### Modulo: "Emissão de NFSe" - dd/MM/yyyy hh:mm #####
//   (empty) / Mensagem:  / (empty) / the message / (empty)
// Throws std::runtime_error when the file cannot be written.
void AddErrorLog(const QString& programFolder, const QString& message, const QDateTime& now);

// Deletes every file of `dir` (subfolders stay; a file that cannot be deleted is skipped), then
// makes sure `dir` exists.
void LimparDirectory(const QString& dir);

// Key for cancellation and substitution: state code (2), issue date as YYMM, the CNPJ text as
// stored, "56", series (3), note number (9) and model (9), numbers zero-padded (a longer number
// cut to its first digits). Series and model must be decimal integers ("" counts as 0); anything
// else throws std::invalid_argument with the platform's conversion message.
QString ChaveDocumento(int codigoUF, const QDateTime& emissao, const QString& cnpj, const QString& serie,
                       int numero, const QString& modelo);

// One line per message: "Cód.": <code>; "Desc.:" <description>; "Correção:" <correction>.<CR LF>
QString LinhasMensagens(const nfse::TNFSeEventoCollection& lista);
// "# Erros: " + the errors' lines and "# Alertas: " + the alerts' lines (each part only when it
// has lines, each trimmed), one directly after the other; empty when there are none.
QString TextoErrosAlertas(const nfse::TNFSeEventoCollection& erros, const nfse::TNFSeEventoCollection& alertas);

// Money rules of the note: a tax is base x rate / 100 and an item total unit value x quantity,
// computed in floating point, taken to four decimals (ties to even) and rounded to two (half away
// from zero).
pk::Money Imposto(pk::Money base, double aliquota);
pk::Money TotalItem(double valorUnitario, double quantidade);

// A text cut to `tamanho` characters (0: unlimited).
QString Cortar(const QString& texto, int tamanho);

}  // namespace taxslip
