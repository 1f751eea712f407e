// A program that makes a sanitizer finding and would then end with 1, as a program refusing its
// arguments does: "address" reads freed memory, "undefined" overflows a signed integer. Run by the
// test of the sanitized suite's exit code (sanitizer_exit_test.cpp), never by the suite.
#include <climits>
#include <cstring>

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "address") == 0) {
    int* volatile p = new int[4];
    delete[] p;
    volatile int v = p[1];
    (void)v;
  } else {
    volatile int n = INT_MAX;
    n = n + argc;
  }
  return 1;
}
