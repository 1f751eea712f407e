// A grid over 100,000 rows: opening and first paint, and scrolling, without reading every row.
#include "list_table.h"
#include "vx/PkDataSet.h"
#include "vx/VXDBGrid.h"

#include <QScrollBar>

namespace {

constexpr int Rows = 100000;

struct Db : benchfix::ListTable {
  Db() : ListTable(Rows) { pk::data::exec(db, "CREATE INDEX IX_LIST_T_NOME ON LIST_T (NM_CLI)"); }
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
    grid.AddColumn("VL_LIM", "Limite", 90);
    grid.AddColumn("DT_CAD", "Cadastro", 90);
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

int main(int argc, char** argv) { return benchfix::RunBenchmarks(argc, argv); }
