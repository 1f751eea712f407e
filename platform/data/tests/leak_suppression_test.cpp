// The sanitized build's leak suppressions hide what the engine's client library keeps for the life
// of the process (its character-set converters) and nothing of ours: a block our code loses, even on
// a thread of that library, is still reported.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>

// (Only the sanitized build has something to check here: elsewhere the test is not registered.)
#ifdef PK_LEAK_PROBE
namespace {

struct ProbeRun {
  int code = -1;
  QString errors;
};

ProbeRun probe(const QStringList& args) {
  QProcess p;
  p.start(QStringLiteral(PK_LEAK_PROBE), args);
  ProbeRun r;
  if (!p.waitForFinished(240000)) return r;
  r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  r.errors = QString::fromLocal8Bit(p.readAllStandardError());
  return r;
}

}  // namespace

TEST(LeakSuppression, HidesTheClientLibrarysConvertersButNotOurLeaks) {
  QTemporaryDir clean, leaking;
  ASSERT_TRUE(clean.isValid() && leaking.isValid());
  const ProbeRun quiet = probe({clean.path()});
  EXPECT_EQ(quiet.code, 0) << quiet.errors.toStdString();
  EXPECT_FALSE(quiet.errors.contains(QLatin1String("LeakSanitizer"))) << quiet.errors.toStdString();
  const ProbeRun lost = probe({leaking.path(), QStringLiteral("leak")});
  EXPECT_NE(lost.code, 0);
  EXPECT_TRUE(lost.errors.contains(QLatin1String("LeakSanitizer: detected memory leaks"))) << lost.errors.toStdString();
  EXPECT_TRUE(lost.errors.contains(QLatin1String("onAnswer"))) << lost.errors.toStdString();
}
#endif
