// A grid over 100,000 rows: opening and first paint, and scrolling, without reading every row.
#include "vx/PkDataSet.h"
#include "vx/VXDBGrid.h"

#include "pk/data/connection.h"

#include <QApplication>
#include <QScrollBar>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int Rows = 100000;

struct Db {
  QTemporaryDir dir;
  pk::data::ConnectionParams params;
  QSqlDatabase db;
  Db() {
    params.database = dir.filePath("BENCH.FDB");
    pk::data::createDatabase(params);
    db = pk::data::openConnection(params, "bench");
    pk::data::exec(db, "CREATE TABLE LIST_T (ID INTEGER NOT NULL PRIMARY KEY, NM_CLI VARCHAR(60), "
                       "NR_CPF VARCHAR(14), VL DOUBLE PRECISION, DT DATE, TF_DEL CHAR(1))");
    db.transaction();
    QSqlQuery q(db);
    q.prepare("INSERT INTO LIST_T VALUES (?, ?, ?, ?, CURRENT_DATE, 'N')");
    for (int i = 1; i <= Rows; ++i) {
      q.addBindValue(i);
      q.addBindValue(QStringLiteral("CLIENTE NUMERO %1").arg(i));
      q.addBindValue(QStringLiteral("%1").arg(i, 11, 10, QLatin1Char('0')));
      q.addBindValue(i * 0.25);
      q.exec();
    }
    db.commit();
    pk::data::exec(db, "CREATE INDEX IX_LIST_T_NOME ON LIST_T (NM_CLI)");
  }
};

Db& database() {
  static Db d;
  return d;
}

struct Window {
  vx::TPkDataSet ds{database().db, "LIST_T", "SELECT * FROM LIST_T ORDER BY NM_CLI"};
  vx::TVXDBGrid grid;
  Window() {
    grid.resize(900, 600);
    grid.SetRowsHeight(24);
    ds.Open();
    grid.SetDataSet(&ds);
    grid.AddColumn("ID", "Código", 70);
    grid.AddColumn("NM_CLI", "Nome", 300);
    grid.AddColumn("NR_CPF", "CPF/CNPJ", 120);
    grid.AddColumn("VL", "Limite", 90);
    grid.AddColumn("DT", "Cadastro", 90);
  }
};

void BM_ListWindowFirstPaint(benchmark::State& state) {
  database();
  int fetched = 0;
  for (auto _ : state) {
    Window w;
    w.grid.show();
    w.grid.grab();  // a full paint of the visible rows
    fetched = w.grid.model()->rowCount();
  }
  state.counters["rows_fetched"] = fetched;
  state.counters["rows"] = Rows;
}
BENCHMARK(BM_ListWindowFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_ListWindowScroll20Pages(benchmark::State& state) {
  database();
  Window w;
  w.grid.show();
  w.grid.grab();
  for (auto _ : state) {
    for (int i = 0; i < 20; ++i) {
      w.grid.verticalScrollBar()->setValue(w.grid.verticalScrollBar()->value() + 24);
      w.grid.grab();
    }
    w.grid.verticalScrollBar()->setValue(0);
  }
  state.counters["rows_fetched"] = w.grid.model()->rowCount();
}
BENCHMARK(BM_ListWindowScroll20Pages)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
