// Three tests to run under CTest: one passes, one is skipped, one fails.
#include <gtest/gtest.h>

TEST(Probe, Passes) { SUCCEED(); }
TEST(Probe, Skips) { GTEST_SKIP() << "nothing to check here"; }
TEST(Probe, Fails) { ADD_FAILURE() << "failing on purpose"; }
