#pragma once
// Shared by the grid and list-window benchmarks: a new database holding the client list table
// LIST_T (ID, NM_CLI, NR_CPF, VL_LIM, DT_CAD, TF_DEL) filled with `rows` rows, and the benchmark
// program's main on the offscreen platform. Indexes are left to each benchmark.
#include "pk/data/connection.h"

#include <QApplication>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace benchfix {

struct ListTable {
  QTemporaryDir dir;
  pk::data::ConnectionParams params;
  QSqlDatabase db;
  explicit ListTable(int rows, const QString& connection = QStringLiteral("bench")) {
    params.database = dir.filePath("BENCH.FDB");
    pk::data::createDatabase(params);
    db = pk::data::openConnection(params, connection);
    pk::data::exec(db, "CREATE TABLE LIST_T (ID INTEGER NOT NULL PRIMARY KEY, NM_CLI VARCHAR(60), "
                       "NR_CPF VARCHAR(14), VL_LIM DOUBLE PRECISION, DT_CAD DATE, TF_DEL CHAR(1))");
    db.transaction();
    QSqlQuery q(db);
    q.prepare("INSERT INTO LIST_T VALUES (?, ?, ?, ?, CURRENT_DATE, 'N')");
    for (int i = 1; i <= rows; ++i) {
      q.addBindValue(i);
      q.addBindValue(QStringLiteral("CLIENTE NUMERO %1").arg(i));
      q.addBindValue(QStringLiteral("%1").arg(i, 11, 10, QLatin1Char('0')));
      q.addBindValue(i * 0.25);
      q.exec();
    }
    db.commit();
  }
};

inline int RunBenchmarks(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

}  // namespace benchfix
