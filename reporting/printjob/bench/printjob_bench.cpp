// printjob end to end on a real database: 10,000, 100,000 and 1,000,000 sales rows in three groups
// to PDF, with the run's peak memory.
//
// Anchor: the same statement read to its end through a bare QSqlQuery on the same database in the
// same process, with its own time and peak (what the rows alone cost, without the report).
// Peak memory: the process's resident high-water mark (VmHWM), reset before each measured step
// (clear_refs), so each figure is the peak of that step (the process's libraries included).
#include <malloc.h>

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>

#include "../tests/fixture.h"
#include "pk/data/connection.h"
#include "runner.h"

namespace {
struct QuietUi : printjob::Ui {
  void error(const QString& m) override { fprintf(stderr, "%s\n", m.toUtf8().constData()); }
  void info(const QString&) override {}
  void warning(const QString&) override {}
  void openDocument(const QString&) override {}
  QString askSaveFile(const QString&, const QString&) override { return {}; }
  void print(pk::report::Report&) override {}
  void design(const QString&, pk::designer::DesignerData) override {}
};

const char* kSql = "SELECT V.CD_VND, V.NM_CLI, V.DT_VND, V.NR_VLR FROM VENDAS V WHERE V.CD_VND >= 100 ORDER BY V.NM_CLI, V.CD_VND";

// Starts a new peak: memory freed by the previous step goes back first.
void resetPeak() {
  malloc_trim(0);
  QFile f(QStringLiteral("/proc/self/clear_refs"));
  if (f.open(QIODevice::WriteOnly)) f.write("5");
}

double peakMiB() {
  QFile f(QStringLiteral("/proc/self/status"));
  if (!f.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : f.readAll().split('\n'))
    if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
  return 0;
}

// The anchor: every row of the statement read through a bare query. Returns seconds.
double readRowsBare(const QString& folder, qint64& rows) {
  double seconds = 0;
  {
    pk::data::ConnectionParams params;
    params.database = folder + QStringLiteral("/test.fdb");
    params.password = QStringLiteral("masterkey");
    QElapsedTimer t;
    t.start();
    QSqlDatabase db = pk::data::openConnection(params, QStringLiteral("bench-anchor"));
    {
      QSqlQuery q(db);
      q.setForwardOnly(true);
      q.exec(QString::fromLatin1(kSql));
      rows = 0;
      while (q.next()) {
        for (int i = 0; i < 4; ++i) {
          QVariant v = q.value(i);
          benchmark::DoNotOptimize(v);
        }
        ++rows;
      }
    }
    seconds = t.nsecsElapsed() / 1e9;
  }
  pk::data::closeConnection(QStringLiteral("bench-anchor"));
  return seconds;
}
}  // namespace

static void BM_Printjob(benchmark::State& state) {
  const int rows = int(state.range(0));
  printjob::testing::ProgramFolder folder(rows);
  if (!folder.ok()) {
    state.SkipWithError(folder.error().toUtf8().constData());
    return;
  }
  folder.writeDefinition("vendas", QString::fromLatin1(kSql));
  folder.write("Reports/vendas.fr3", printjob::testing::ProgramFolder::kSalesTemplate);
  QuietUi ui;
  QString pdf;
  double runPeak = 0, anchorPeak = 0, anchorSeconds = 0, runSeconds = 0;
  qint64 anchorRows = 0;
  int n = 0;
  for (auto _ : state) {
    state.PauseTiming();
    resetPeak();
    anchorSeconds += readRowsBare(folder.path(), anchorRows);
    anchorPeak = std::max(anchorPeak, peakMiB());
    resetPeak();
    state.ResumeTiming();
    QElapsedTimer t;
    t.start();
    printjob::Runner r(printjob::parseCommandLine({folder.reports() + "/vendas.zqd", "0", "bench"}), folder.path(), ui);
    r.run();
    runSeconds += t.nsecsElapsed() / 1e9;
    pdf = r.pdfPath();
    state.PauseTiming();
    runPeak = std::max(runPeak, peakMiB());
    ++n;
    state.ResumeTiming();
  }
  state.counters["peak_mib"] = runPeak;
  state.counters["anchor_peak_mib"] = anchorPeak;
  state.counters["anchor_ms"] = anchorSeconds * 1e3 / n;
  state.counters["x_anchor"] = anchorSeconds > 0 ? runSeconds / anchorSeconds : 0;
  state.counters["us_per_row"] = runSeconds * 1e6 / n / rows;
  state.counters["pdf_kb"] = QFileInfo(pdf).size() / 1024.0;
  if (anchorRows != rows) state.SkipWithError("the anchor did not read every row");
}
BENCHMARK(BM_Printjob)->Arg(10000)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Printjob)->Arg(100000)->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Printjob)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
