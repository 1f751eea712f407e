// Start-up of the programs to their first window, each a new process, against the anchor of a bare
// Qt window started the same way in the same run:
//   Start/HostToLogin     PelrukOS to its log-in window
//   Start/TaxslipToWindow taxslip (order 1 of company 1) to its main window
// The anchor (bare_window) only shows a window of the log-in window's size.
// A probe loaded into each program (start_probe) notes the time of the first paint of the window and
// ends the program there. Run under a display (xvfb-run -a -s "-screen 0 1280x1024x24") so that no
// program sees a small screen; without one, the off-screen platform is used. The demo database is
// created in the program folder first when it is missing (as run.sh does).
#include <benchmark/benchmark.h>

#include "pk/process.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

const std::string kDist = PK_DIST_DIR;
const std::string kBenchDir = PK_BENCH_DIR;

long long monotonicNs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

bool prepared() {
  static const bool ok = [] {
    if (!std::getenv("DISPLAY")) setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("LD_PRELOAD", (kBenchDir + "/libstart_probe.so").c_str(), 1);
    if (!QFile::exists(QString::fromStdString(kDist + "/DATABASE.FDB"))) {
      const int pid = pk::os::startProcess(kDist + "/pkdbtool", {"demo", kDist});
      const auto code = pk::os::waitProcess(pid, std::chrono::minutes(5));
      if (!code || *code != 0) return false;
    }
    return true;
  }();
  return ok;
}

// One start: the time from starting the process to the first paint of `window` (empty: any window).
bool startOnce(const std::string& program, const std::vector<std::string>& args, const char* window,
               double& seconds) {
  static QTemporaryDir dir;
  const QString out = dir.filePath(QStringLiteral("probe"));
  QFile::remove(out);
  setenv("PK_START_PROBE_OUT", out.toLocal8Bit().constData(), 1);
  setenv("PK_START_PROBE_WINDOW", window, 1);
  const long long start = monotonicNs();
  const int pid = pk::os::startProcess(program, args);
  if (!pk::os::waitProcess(pid, std::chrono::seconds(60))) {
    pk::os::endProcess(pid, std::chrono::milliseconds(500));
    pk::os::waitProcess(pid, std::chrono::seconds(5));
    return false;
  }
  QFile f(out);
  if (!f.open(QIODevice::ReadOnly)) return false;
  const long long painted = f.readAll().trimmed().toLongLong();
  if (painted <= start) return false;
  seconds = double(painted - start) / 1e9;
  return true;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Each iteration starts the bare window and then the program, so that the anchor sees the same load;
// the counters give the medians of both and their ratio.
void Run(benchmark::State& state, const std::string& program, const std::vector<std::string>& args,
         const char* window) {
  if (!prepared()) {
    state.SkipWithError("the demo database could not be created");
    return;
  }
  std::vector<double> bare, own;
  for (auto _ : state) {
    double anchor = 0, seconds = 0;
    if (!startOnce(kBenchDir + "/bare_window", {}, "", anchor) || !startOnce(program, args, window, seconds)) {
      state.SkipWithError("the program did not show its window");
      return;
    }
    bare.push_back(anchor);
    own.push_back(seconds);
    state.SetIterationTime(seconds);
  }
  const double b = median(bare), o = median(own);
  state.counters["median_ms"] = o * 1e3;
  state.counters["bare_median_ms"] = b * 1e3;
  state.counters["x_bare"] = b > 0 ? o / b : 0;
}

void Host(benchmark::State& state) { Run(state, kDist + "/PelrukOS", {}, "FrmLogin"); }
void Taxslip(benchmark::State& state) {
  Run(state, kDist + "/taxslip", {"-TXS734", "O", "1", "1"}, "taxslip::TFrmPrincipal");
}

}  // namespace

BENCHMARK(Host)->Name("Start/HostToLogin")->UseManualTime()->Iterations(15)->Unit(benchmark::kMillisecond);
BENCHMARK(Taxslip)->Name("Start/TaxslipToWindow")->UseManualTime()->Iterations(15)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
