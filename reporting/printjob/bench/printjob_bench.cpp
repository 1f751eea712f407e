// printjob end to end on a real database: 10,000 sales rows in three groups to PDF.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFileInfo>

#include "../tests/fixture.h"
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
}  // namespace

static void BM_PrintjobTenThousandRows(benchmark::State& state) {
  printjob::testing::ProgramFolder folder(10000);
  if (!folder.ok()) {
    state.SkipWithError(folder.error().toUtf8().constData());
    return;
  }
  folder.writeDefinition("vendas", "SELECT V.CD_VND, V.NM_CLI, V.DT_VND, V.NR_VLR FROM VENDAS V WHERE V.CD_VND >= 100 ORDER BY V.NM_CLI, V.CD_VND");
  folder.write("Reports/vendas.fr3", printjob::testing::ProgramFolder::kSalesTemplate);
  QuietUi ui;
  QString pdf;
  for (auto _ : state) {
    printjob::Runner r(printjob::parseCommandLine({folder.reports() + "/vendas.zqd", "0", "bench"}), folder.path(), ui);
    r.run();
    pdf = r.pdfPath();
  }
  state.counters["pdf_kb"] = QFileInfo(pdf).size() / 1024.0;
}
BENCHMARK(BM_PrintjobTenThousandRows)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
