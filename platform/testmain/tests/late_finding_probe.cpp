// A test that passes and leaves a thread running past its end, which makes a finding while the program
// ends: a heap-use-after-free under the address sanitizer (in a build without it, a line as the
// undefined-behaviour sanitizer writes one). The finding is printed and the program still ends with 0,
// as when a program's exit outruns the sanitizer's halt: the entry reads "Passed" and only the test's
// output tells. Run by the suite's own check of its findings (testmain_test.cpp), never by the suite.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

namespace {

std::mutex m;
std::condition_variable cv;
bool ending = false;

// After the report is written, the program ends as its main would have: with 0.
void reported(const char*) {
  std::fflush(nullptr);
  _exit(0);
}

void late() {
  {
    std::unique_lock<std::mutex> lock(m);
    cv.wait(lock, [] { return ending; });
  }
#if defined(__SANITIZE_ADDRESS__)
  __asan_set_error_report_callback(reported);
  int* volatile p = new int[4];
  delete[] p;
  volatile int v = p[1];
  (void)v;
#else
  std::fprintf(stderr, "late_finding_probe.cpp:%d: runtime error: a finding after the test passed\n", __LINE__);
#endif
  reported(nullptr);
}

// The program's end: the thread is let go and given its time (a minute at most) to report.
void atEnd() {
  {
    std::lock_guard<std::mutex> lock(m);
    ending = true;
  }
  cv.notify_all();
  std::unique_lock<std::mutex> lock(m);
  cv.wait_for(lock, std::chrono::minutes(1), [] { return false; });
}

}  // namespace

TEST(LateFinding, PassesWithAThreadLeftRunning) {
  std::atexit(atEnd);
  std::thread(late).detach();
  SUCCEED();
}
