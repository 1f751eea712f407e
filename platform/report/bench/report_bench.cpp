// A 10,000-row report in three groups, laid out and written to PDF.
#include <benchmark/benchmark.h>

#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>

#include "pk/report/report.h"

using namespace pk::report;

static const char* kTemplate = R"(<Report title="Bench"><Page fontSize="8">
  <ReportTitle height="10"><Memo width="190" height="8" fontSize="14" bold="1">Vendas</Memo></ReportTitle>
  <PageHeader height="6"><Memo width="100" height="5" bold="1" frame="bottom">Produto</Memo><Memo x="100" width="90" height="5" bold="1" align="right" frame="bottom">Valor</Memo></PageHeader>
  <GroupHeader height="6" condition='V."GRUPO"'><Memo width="190" height="6" bold="1">Grupo [V."GRUPO"]</Memo></GroupHeader>
  <MasterData dataset="V" height="4.5"><Memo width="20" height="4.5">[V."ID"]</Memo><Memo x="20" width="80" height="4.5">[V."PRODUTO"]</Memo><Memo x="100" width="90" height="4.5" align="right" format="#,##0.00">[V."VALOR"]</Memo></MasterData>
  <GroupFooter height="6"><Memo width="190" height="6" align="right" format="#,##0.00">Total: [SUM(V."VALOR")]</Memo></GroupFooter>
  <PageFooter height="5"><Memo width="190" height="5" align="center">Página [Page] de [TotalPages]</Memo></PageFooter>
  <ReportSummary height="6"><Memo width="190" height="6" align="right" format="#,##0.00">Total geral: [SUM(V."VALOR")]</Memo></ReportSummary>
</Page></Report>)";

static void BM_TenThousandRowsToPdf(benchmark::State& state) {
  MemoryTable t;
  t.addField({"GRUPO", {}, FieldKind::Integer});
  t.addField({"ID", {}, FieldKind::Integer});
  t.addField({"PRODUTO", {}, FieldKind::Text});
  t.addField({"VALOR", {}, FieldKind::Float});
  for (int i = 0; i < 10000; ++i) t.appendRow({i * 3 / 10000, i + 1, QStringLiteral("Produto número %1").arg(i), i * 1.37});
  QTemporaryDir dir;
  QString path = dir.filePath("bench.pdf");
  for (auto _ : state) {
    Report r;
    r.loadFromString(QString::fromUtf8(kTemplate));
    r.addDataSource("V", &t);
    r.prepare();
    r.exportPdf(path);
    state.counters["pages"] = r.pageCount();
  }
  state.counters["pdf_kb"] = QFileInfo(path).size() / 1024.0;
}
BENCHMARK(BM_TenThousandRowsToPdf)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
