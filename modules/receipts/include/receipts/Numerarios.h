#pragma once
// What the receipts and the service orders share about the tenders of a movement: the tables a
// receipt writes (and a reversal deletes) and the conversion of database money values to the
// exact money type.
#include "pk/data/connection.h"
#include "pk/money.h"

#include <QSqlDatabase>
#include <QStringList>
#include <QVariant>

namespace receipts {

// Money read from a data-set value (NUMERIC columns arrive as floating point with at most four
// decimals, so the nearest ten-thousandth is the stored value); null is 0.
inline pk::Money MoneyOf(const QVariant& v) {
  if (v.isNull() || !v.isValid()) return pk::Money();
  if (v.typeId() == QMetaType::QString) return pk::Money::parse(v.toString().toStdString()).value_or(pk::Money());
  return pk::Money::fromDouble(v.toDouble());
}
// The value a money amount is stored as in a data set (exact for every amount of four decimals).
inline QVariant MoneyVar(pk::Money m) { return m.toDouble(); }

// The tender tables of a movement. Re-processing a receipt and reversing a payment both clear all
// of them, so neither leaves rows the other would not.
inline const QStringList& TenderTables() {
  static const QStringList tables = {QStringLiteral("NUM_DINHEIRO"), QStringLiteral("NUM_CHEQUES"),
                                     QStringLiteral("NUM_CARTAO"),   QStringLiteral("NUM_OUTROS"),
                                     QStringLiteral("NUM_OUTROS_JUSTIFICATIVA"), QStringLiteral("NUM_PENDENTES")};
  return tables;
}

// Deletes every tender row of the movement, in the caller's transaction. Throws DataError.
inline void DeleteTenders(QSqlDatabase& db, int company, int movement, const QString& movementType) {
  for (const QString& t : TenderTables())
    pk::data::exec(db, QStringLiteral("DELETE FROM %1 WHERE CD_EMP = ? AND CD_MOV = ? AND TP_MOV = ?").arg(t),
                   {company, movement, movementType});
}

}  // namespace receipts
