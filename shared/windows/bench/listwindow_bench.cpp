// A list window over 100,000 and 1,000,000 rows: creation to first paint (which must not grow with
// the table), to the row count shown, and scrolling, without reading every row; and over 300,000
// rows the print command's hand-over, which reads them all, and the memory it leaves.
// The table has the index a name-ordered list needs, as the schema gives the list tables;
// BENCH_NO_INDEX=1 leaves it out: the server then sorts all rows before the first one arrives,
// which dominates the opening time. The tables are filled once per size (a minute or so for the
// larger one).
#include "shared/UViz_Master.h"

#include "list_table.h"
#include "vx/PkDataSet.h"
#include "vx/User.h"
#include "vx/resources.h"

#include "pk/process.h"

#include <QDir>
#include <QFile>
#include <QScrollBar>
#include <QTest>
#include <QThreadPool>

#include <map>

namespace {

struct Env : benchfix::ListTable {
  std::unique_ptr<vx::TModuleInterface> registry;
  vx::TModuleInstance* module = nullptr;
  explicit Env(int rows) : ListTable(rows, QStringLiteral("bench%1").arg(rows)) {
    if (!qEnvironmentVariableIsSet("BENCH_NO_INDEX")) pk::data::exec(db, "CREATE INDEX IX_LIST_T_NOME ON LIST_T (NM_CLI, ID)");
    const QString cwd = QDir::currentPath();
    registry = std::make_unique<vx::TModuleInterface>(dir.path());
    QDir::setCurrent(cwd);
    const QString dist = QCoreApplication::applicationDirPath() + "/../dist";
    registry->HImgDLL = vx::resources::LoadResourceLibraryFrom(dist, "picbank");
    registry->HIcoDLL = vx::resources::LoadResourceLibraryFrom(dist, "glyphbank");
    registry->RegisterExternalModule("clientes", "Clientes", "Cadastros", "clientes-externo", "");
    module = registry->ModuleByName("clientes");
    module->RegisterRights("Read;New;Edit;Delete;");
    auto user = std::make_unique<vx::TUser>(registry.get());
    user->SetSuperUser(true);
    registry->SetUser(std::move(user));
  }
};

// One table per size, filled once for the whole run.
Env& env(int rows) {
  static std::map<int, std::unique_ptr<Env>> tables;
  auto& e = tables[rows];
  if (!e) e = std::make_unique<Env>(rows);
  return *e;
}

class TFrmViz_Bench : public shared::TFrmViz_Master {
 public:
  explicit TFrmViz_Bench(Env& env)
      : TFrmViz_Master(nullptr, env.module, {}, shared::vtFilter, shared::ktFieldProviderFlag),
        ds(env.db, "LIST_T") {
    ds.Filtro({{}, {}, "", "", {}, {}, false, false});
    ds.Open();  // learns the fields; a list in filter mode opens with its first search
    ds.Close();
    ds.SetKeyFields({"ID"});
    ds.Tag = ds.FieldByName("NM_CLI");
    SetMainDS(&ds);
    DBGrd->AddColumn("ID", "Código", 70);
    DBGrd->AddColumn("NM_CLI", "Nome", 300);
    DBGrd->AddColumn("NR_CPF", "CPF/CNPJ", 120);
    DBGrd->AddColumn("VL_LIM", "Limite", 90);
    DBGrd->AddColumn("DT_CAD", "Cadastro", 90);
    resize(1000, 650);
  }
  vx::TPkDataSet ds;
};

void BM_ListWindowOpenToFirstPaint(benchmark::State& state) {
  Env& e = env(int(state.range(0)));
  int fetched = 0;
  for (auto _ : state) {
    auto* w = shared::CreateForm<TFrmViz_Bench>(e);
    w->Locate("");  // the list as it opens: every row, ordered by name
    w->grab();      // first full paint
    fetched = w->DBGrd->model()->rowCount();
    state.PauseTiming();
    delete w;
    QThreadPool::globalInstance()->waitForDone();  // the count it asked for, before the next round
    state.ResumeTiming();
  }
  state.counters["rows"] = double(state.range(0));
  state.counters["rows_fetched"] = fetched;
}
BENCHMARK(BM_ListWindowOpenToFirstPaint)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(5);

// Until the row count is shown: the first paint plus the server's count, made meanwhile.
void BM_ListWindowOpenToCountShown(benchmark::State& state) {
  Env& e = env(int(state.range(0)));
  QString shown;
  for (auto _ : state) {
    auto* w = shared::CreateForm<TFrmViz_Bench>(e);
    w->Locate("");
    w->grab();
    if (!QTest::qWaitFor([w] { return !w->LbRegCount->text().isEmpty(); }, 60000)) {
      state.SkipWithError("the row count was not shown within a minute");
      delete w;
      break;
    }
    shown = w->LbRegCount->text();
    state.PauseTiming();
    delete w;
    state.ResumeTiming();
  }
  state.SetLabel(shown.toStdString());
}
BENCHMARK(BM_ListWindowOpenToCountShown)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ListWindowScrollTenPages(benchmark::State& state) {
  Env& e = env(int(state.range(0)));
  auto* w = shared::CreateForm<TFrmViz_Bench>(e);
  w->Locate("");
  w->grab();
  QThreadPool::globalInstance()->waitForDone();
  for (auto _ : state) {
    QScrollBar* bar = w->DBGrd->verticalScrollBar();
    for (int i = 0; i < 10; ++i) {
      bar->setValue(bar->value() + bar->pageStep());
      w->DBGrd->viewport()->grab();
    }
    bar->setValue(0);
  }
  state.counters["rows_fetched"] = w->DBGrd->model()->rowCount();
  delete w;
}
BENCHMARK(BM_ListWindowScrollTenPages)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(5);

// Where the opening time goes: the server's sort for the first rows, and the row count (made by a
// worker since the first paint stopped waiting for it).
void BM_QueryFirstRowsOrderedByName(benchmark::State& state) {
  Env& e = env(int(state.range(0)));
  for (auto _ : state) {
    QSqlQuery q(e.db);
    // The statement the list's first search runs.
    q.prepare("SELECT * FROM LIST_T WHERE NM_CLI LIKE ? AND COALESCE(TF_DEL, 'N') = 'N' ORDER BY NM_CLI, ID");
    q.addBindValue(QStringLiteral("%"));
    q.exec();
    for (int i = 0; i < 256 && q.next(); ++i) benchmark::DoNotOptimize(q.value(0));
  }
}
BENCHMARK(BM_QueryFirstRowsOrderedByName)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_CountRows(benchmark::State& state) {
  Env& e = env(int(state.range(0)));
  for (auto _ : state) {
    QSqlQuery q(e.db);
    // The count the list's row label asks for while rows are still to be read.
    q.prepare("SELECT COUNT(*) FROM (SELECT * FROM LIST_T WHERE NM_CLI LIKE ? AND COALESCE(TF_DEL, 'N') = 'N')");
    q.addBindValue(QStringLiteral("%"));
    q.exec();
    q.next();
    benchmark::DoNotOptimize(q.value(0));
  }
}
BENCHMARK(BM_CountRows)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(5);

// What the program holds (resident memory, MiB).
double residentMiB() {
  QFile f(QStringLiteral("/proc/self/status"));
  if (!f.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : f.readAll().split('\n'))
    if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
  return 0;
}

// The print command's hand-over of the whole list: every row read (the list had shown its first
// ones), the grid printer's data written as the rows are read, then the list back to what it had
// read and the memory given back. Counters: the data's size, and the memory before the print and
// after it (they should be close: the print keeps nothing).
void BM_ListWindowPrintHandOver(benchmark::State& state) {
  Env& e = env(int(state.range(0)));
  auto* w = shared::CreateForm<TFrmViz_Bench>(e);
  w->Locate("");
  w->grab();
  QThreadPool::globalInstance()->waitForDone();
  pk::os::returnFreedMemory();
  const double before = residentMiB();
  double data = 0;
  for (auto _ : state) {
    shared::TPrintProgress progress(w);
    const shared::TGridPrintOut out = w->GridPrintOut(progress);
    data = double(out.Data.size()) / (1024.0 * 1024.0);
    state.PauseTiming();
    progress.Close();
    state.ResumeTiming();
  }
  pk::os::returnFreedMemory();
  state.counters["data_MiB"] = data;
  state.counters["rss_before_MiB"] = before;
  state.counters["rss_after_MiB"] = residentMiB();
  state.counters["rows_held_after"] = w->ds.DataSet().fetchedCount();
  delete w;
}
BENCHMARK(BM_ListWindowPrintHandOver)->Arg(300000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) { return benchfix::RunBenchmarks(argc, argv); }
