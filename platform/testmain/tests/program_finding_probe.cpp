// A test that runs a program through the test kit and expects it to end with 1, where the program ends
// as a sanitizer's finding ends one: with 86, the finding's report on its standard error (a shell
// stands in for it, so any build has it). The test fails, and its output must hold the report. Run by
// the suite's own check of its findings (testmain_test.cpp), never by the suite.
#include "pk/qttest.h"

TEST(ProgramFinding, AProgramEndsWithAFinding) {
  // Apart from the comparison, whose own text the failure prints as well.
  const QString report = QStringLiteral("echo 'program.cpp:7:3: runtime error: a finding in the program' >&2; exit 86");
  QString err;
  EXPECT_EQ(pk::qttest::runProgram(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), report}, &err), 1);
}
