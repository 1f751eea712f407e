#include "fixture.h"

#include <QSqlError>

#include "pk/data/connection.h"

namespace taxslip::test {

void BaseTaxslip::SetUp() {
  pk::db::TestDatabase::SetUp();
  dm = novoDM();
  dm->AbrirParametros(1);
}

void BaseTaxslip::TearDown() {
  dm.reset();
  pk::db::TestDatabase::TearDown();
}

std::unique_ptr<TDM1> BaseTaxslip::novoDM() { return std::make_unique<TDM1>(params()); }

void BaseTaxslip::exec(const QString& sql, const QVariantList& valores) {
  pk::data::exec(database(), sql, valores);
}

QVariant BaseTaxslip::valor(const QString& sql, const QVariantList& valores) {
  QSqlQuery q(database());
  q.prepare(sql);
  for (int i = 0; i < valores.size(); ++i) q.bindValue(i, valores[i]);
  if (!q.exec()) ADD_FAILURE() << q.lastError().text().toStdString();
  return q.next() ? q.value(0) : QVariant();
}

void BaseTaxslip::switches(std::initializer_list<std::pair<const char*, const char*>> valores, const QString& provedor) {
  for (const auto& [coluna, v] : valores)
    exec(QStringLiteral("UPDATE NFSE_PROVEDORES SET %1 = ? WHERE TP_PRO = ?").arg(QLatin1String(coluna)),
         {QString::fromUtf8(v), provedor});
  dm->AbrirParametros(1);
}

void BaseTaxslip::parametros(const QString& atribuicoes) {
  exec(QStringLiteral("UPDATE NFSE_PARAMETROS SET %1 WHERE CD_EMP = 1").arg(atribuicoes));
  dm->AbrirParametros(1);
}

void BaseTaxslip::ordem(int cdVnd, double S, double P, double T, double D, bool incluiTerceiros,
                        std::initializer_list<std::tuple<int, double, double>> itens, const QString& tipoPagamento) {
  exec("INSERT INTO VENDAS (CD_EMP, CD_VND, TP_VND, TP_SIT, CD_CLI, DT_VND, TP_PAG, NR_VLR_DSC, NR_VLR_TOT, "
       "TF_INC_VLR_TER_TOT) VALUES (1, ?, 'S', 'A', 1, CURRENT_TIMESTAMP, ?, ?, ?, ?)",
       {cdVnd, tipoPagamento, D, S + P + T + D, incluiTerceiros ? "S" : "N"});
  exec("INSERT INTO ORDENS_SERVICO (CD_EMP, CD_VND, TP_ORD, TP_SIT, DH_REC, DH_ENT, NR_VLR_TER, NR_VLR_PRD, NR_VLR_SRV) "
       "VALUES (1, ?, 'S', 'C', CURRENT_TIMESTAMP, '2024-03-05 10:30:00', ?, ?, ?)",
       {cdVnd, T, P, S});
  int idx = 0;
  for (const auto& [prd, qtd, uni] : itens)
    exec("INSERT INTO VENDAS_ITENS (CD_EMP, CD_VND, CD_IDX, CD_PRD, CD_EST, TP_UNI, NR_QTD, NR_VLR_UNI, NR_VLR_TOT) "
         "VALUES (1, ?, ?, ?, 1, 'SV', ?, ?, ?)",
         {cdVnd, ++idx, prd, qtd, uni, qtd * uni});
}

}  // namespace taxslip::test
