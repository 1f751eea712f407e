// The sanitized suite ends a program that makes a finding with the sanitizers' own exit code, so a test
// that expects a program to end with 1 (its arguments refused) sees a finding there as a failure.
#include <gtest/gtest.h>

#include <QProcess>

#ifdef PK_FINDING_PROBE
TEST(SanitizerExit, AFindingEndsTheProgramWithTheSanitizersOwnCode) {
  if (qEnvironmentVariableIsEmpty("ASAN_OPTIONS")) GTEST_SKIP() << "run outside CTest: no sanitizer settings";
  for (const char* kind : {"address", "undefined"}) {
    SCOPED_TRACE(kind);
    QProcess p;
    p.start(QStringLiteral(PK_FINDING_PROBE), {QString::fromLatin1(kind)});
    ASSERT_TRUE(p.waitForFinished(60000));
    const QString said = QString::fromUtf8(p.readAllStandardError());
    EXPECT_TRUE(said.contains(kind == std::string("address") ? "AddressSanitizer" : "runtime error:")) << said.toStdString();
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), PK_SANITIZER_EXIT_CODE) << said.toStdString();
  }
}
#endif
