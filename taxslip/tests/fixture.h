#pragma once
// A seeded test database with the data module of the issuing program on it, and small helpers to
// set up orders, receivables, invoices and the provider's switches.
#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include <memory>

#include "DM1.h"
#include "pk/db/testdb.h"
#include "pk/money.h"

#include <ostream>

// Readable failures.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
namespace pk {
inline void PrintTo(const Money& m, std::ostream* os) { *os << m.toString(4); }
}  // namespace pk

namespace taxslip::test {

class BaseTaxslip : public pk::db::TestDatabase {
 protected:
  BaseTaxslip() : pk::db::TestDatabase(true) {}
  void SetUp() override;
  void TearDown() override;

  void exec(const QString& sql, const QVariantList& valores = {});
  QVariant valor(const QString& sql, const QVariantList& valores = {});
  // Sets switches of the demo provider row ("proPadraoNacional" unless another is given).
  void switches(std::initializer_list<std::pair<const char*, const char*>> valores,
                const QString& provedor = QStringLiteral("proPadraoNacional"));
  // Changes the company's NFS-e parameters ("COLUMN = value, ...") and opens them again.
  void parametros(const QString& atribuicoes);
  // A service order (sale CD_VND) of the demo company: services S, products P, third parties T,
  // sale discount D (negative) or surcharge, client 1, with the given service items
  // (product, quantity, unit value).
  void ordem(int cdVnd, double S, double P, double T, double D, bool incluiTerceiros,
             std::initializer_list<std::tuple<int, double, double>> itens, const QString& tipoPagamento = "V");

  std::unique_ptr<TDM1> novoDM();
  std::unique_ptr<TDM1> dm;
};

}  // namespace taxslip::test
