#pragma once
// How a test program ends. GoogleTest ends a run whose tests passed or were skipped with 0, so a
// skipped test (a server test with no server reachable) would read as passed. Run by CTest (which
// sets PK_TEST_SKIP_EXIT_CODE, the entries' SKIP_RETURN_CODE), a run that failed nothing and skipped
// at least one of its tests ends with that code instead: the entry then reads "Skipped", even where
// its other tests passed (not all it names ran). A failure always wins: the run ends with GoogleTest's
// own failing code. Run by hand, the program ends as GoogleTest ends it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstdio>
#include <exception>
#include <string>

namespace pk::testmain {

inline int finish(int result) {
  if (result != 0) return result;
  const char* code = std::getenv("PK_TEST_SKIP_EXIT_CODE");
  if (!code || !*code) return result;
  const ::testing::UnitTest& run = *::testing::UnitTest::GetInstance();
  if (run.skipped_test_count() == 0) return result;
  std::fprintf(stdout, "[  SKIPPED ] %d of %d tests of this run, none failed: the run reads as skipped\n",
               run.skipped_test_count(), run.test_to_run_count());
  std::fflush(stdout);
  return std::atoi(code);
}

// The message of what `call` throws (any std::exception), or "(no error)" when it returns.
template <class F>
std::string errorOf(F&& call) {
  try {
    call();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "(no error)";
}

}  // namespace pk::testmain
