// Host start to the first window: registry, the nine module libraries and the main window shown
// (offscreen). The first run loads the libraries from disk; later runs find them loaded.
#include "pelrukos/host.h"

#include <QApplication>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {
QApplication* app() {
  static int argc = 1;
  static char arg0[] = "host_bench";
  static char* argv[] = {arg0, nullptr};
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  static QApplication* a = new QApplication(argc, argv);
  return a;
}

void StartToFirstWindow(benchmark::State& state) {
  app();
  for (auto _ : state) {
    pelrukos::StartOptions options;
    options.programFolder = QStringLiteral(PK_DIST_DIR);
    options.screenHeight = 768;
    auto reg = pelrukos::StartUp(options);
    QWidget* main = reg->GetMainModule()->deskframe();
    while (!main->isVisible()) QCoreApplication::processEvents();
    state.PauseTiming();
    for (QWidget* w : QApplication::topLevelWidgets()) w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    state.ResumeTiming();
  }
}
}  // namespace

BENCHMARK(StartToFirstWindow)->Name("HostStart/cold")->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(StartToFirstWindow)->Name("HostStart/warm")->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
