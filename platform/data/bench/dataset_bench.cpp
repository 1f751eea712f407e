// Opening a large list and showing its first rows; applying many cached inserts at once.
#include "pk/data/dataset.h"
#include "pk/db/admin.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>

namespace {

struct Db {
  QTemporaryDir dir;
  QSqlDatabase db;
  Db() {
    pk::data::ConnectionParams p;
    p.database = dir.filePath(QStringLiteral("BENCH.FDB"));
    pk::db::buildDatabase(p, false);
    db = pk::data::openConnection(p, QStringLiteral("bench"));
    pk::data::exec(db, "CREATE TABLE LISTA (ID INTEGER NOT NULL PRIMARY KEY, NM VARCHAR(60), VL NUMERIC(18,4), "
                       "DT DATE, TF CHAR(1))");
    pk::data::exec(db, "CREATE TABLE DESTINO (ID INTEGER NOT NULL PRIMARY KEY, NM VARCHAR(60), VL NUMERIC(18,4), "
                       "DT DATE, TF CHAR(1))");
    pk::data::exec(db, "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 100000) DO BEGIN "
                       "INSERT INTO LISTA VALUES (:I, 'Cliente número ' || :I, :I * 1.25, DATEADD(MOD(:I, 3650) DAY TO DATE '2015-01-01'), "
                       "IIF(MOD(:I, 2) = 0, 'S', 'N')); I = I + 1; END END");
  }
  static Db& get() {
    static Db d;
    return d;
  }
};

void BM_OpenListAndShowFirst100(benchmark::State& state) {
  Db& d = Db::get();
  for (auto _ : state) {
    pk::data::DataSet ds(d.db, "LISTA");
    ds.setSql("SELECT * FROM LISTA ORDER BY ID");
    ds.open();
    for (int r = 0; r < 100; ++r)
      for (int c = 0; c < ds.fieldCount(); ++c) benchmark::DoNotOptimize(ds.displayTextAt(r, c));
    if (ds.fetchedCount() >= 100000) state.SkipWithError("every row was read");
  }
}
BENCHMARK(BM_OpenListAndShowFirst100)->Unit(benchmark::kMillisecond);

void BM_Apply1000CachedInserts(benchmark::State& state) {
  Db& d = Db::get();
  for (auto _ : state) {
    state.PauseTiming();
    pk::data::exec(d.db, "DELETE FROM DESTINO");
    state.ResumeTiming();
    pk::data::DataSet ds(d.db, "DESTINO");
    ds.setSql("SELECT * FROM DESTINO WHERE 1 = 0");
    ds.open();
    for (int i = 1; i <= 1000; ++i) {
      ds.append();
      ds.setValue("ID", i);
      ds.setValue("NM", QStringLiteral("Item %1 ação").arg(i));
      ds.setValue("VL", i * 0.5);
      ds.setValue("DT", QDate(2024, 1, 1).addDays(i));
      ds.setValue("TF", "S");
      ds.post();
    }
    ds.applyUpdates();
  }
}
BENCHMARK(BM_Apply1000CachedInserts)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
