// The start of each test program as CTest pays it before every test: an empty run
// (--gtest_filter=-*) and the listing (--gtest_list_tests), each a new process, under
// QT_QPA_PLATFORM=offscreen. Real time per start, and the CPU time of the started program
// ("cpu_s", user and system) as a counter: on a loaded machine the CPU time is the steadier figure.
//   build/test/bench/test_start_bench [--benchmark_filter=nfse_providers]
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

// Runs `program` with `arg`, its output thrown away; the CPU seconds it used, or a negative number
// when it did not end with 0.
double RunOnce(const std::string& program, const std::string& arg) {
  posix_spawn_file_actions_t io;
  posix_spawn_file_actions_init(&io);
  posix_spawn_file_actions_addopen(&io, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&io, 2, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv{const_cast<char*>(program.c_str()), const_cast<char*>(arg.c_str()), nullptr};
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, program.c_str(), &io, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&io);
  if (rc != 0) return -1;
  int status = 0;
  rusage use{};
  if (wait4(pid, &status, 0, &use) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  auto s = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
  return s(use.ru_utime) + s(use.ru_stime);
}

void Start(benchmark::State& state, const std::string& program, const std::string& arg) {
  double cpu = 0;
  for (auto _ : state) {
    const double c = RunOnce(program, arg);
    if (c < 0) {
      state.SkipWithError("the program failed");
      return;
    }
    cpu += c;
  }
  state.counters["cpu_s"] = benchmark::Counter(cpu, benchmark::Counter::kAvgIterations);
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  std::vector<std::string> programs;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(PK_TESTS_DIR, ec))
    if (e.is_regular_file() && access(e.path().c_str(), X_OK) == 0) programs.push_back(e.path().string());
  std::sort(programs.begin(), programs.end());
  for (const auto& p : programs) {
    const std::string name = std::filesystem::path(p).filename().string();
    benchmark::RegisterBenchmark(("TestStart/" + name + "/empty").c_str(), Start, p, std::string("--gtest_filter=-*"))
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("TestStart/" + name + "/list").c_str(), Start, p, std::string("--gtest_list_tests"))
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
