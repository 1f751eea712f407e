// The suite's own bookkeeping: what CTest says of a program that skipped tests, the names of its
// entries, and that every test a program lists runs in exactly one entry.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>

namespace {

struct Outcome {
  int code = -1;
  QString out, err;
};

Outcome run(const QString& program, const QStringList& args, const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment()) {
  QProcess p;
  p.setProcessEnvironment(env);
  p.start(program, args);
  Outcome r;
  if (!p.waitForStarted(30000) || !p.waitForFinished(300000)) {
    p.kill();
    p.waitForFinished();
    r.out = program + QStringLiteral(" did not end: ") + p.errorString();
    return r;
  }
  // What the program says on standard error (a warning of the libraries) stays apart from its output.
  r.out = QString::fromUtf8(p.readAllStandardOutput());
  r.err = QString::fromUtf8(p.readAllStandardError());
  r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  return r;
}

// The full names ("Suite.Test", "Prefix/Suite.Test/Row") a program's --gtest_list_tests gives.
QStringList listedTests(const QString& program, QString* error) {
  const Outcome r = run(program, {QStringLiteral("--gtest_list_tests")});
  if (r.code != 0) {
    *error = QStringLiteral("%1 --gtest_list_tests failed (%2): %3").arg(program).arg(r.code).arg((r.out + r.err).left(2000));
    return {};
  }
  static const QRegularExpression suiteLine(QStringLiteral("^([^ #][^ ]*)\\.(  #.*)?$"));
  static const QRegularExpression testLine(QStringLiteral("^  ([^ ]+)( .*)?$"));
  QStringList names;
  QString suite;
  for (const QString& line : r.out.split(u'\n')) {
    if (const auto m = suiteLine.match(line); m.hasMatch()) {
      suite = m.captured(1);
    } else if (const auto t = testLine.match(line); t.hasMatch() && !suite.isEmpty()) {
      names << suite + u'.' + t.captured(1);
    }
  }
  return names;
}

// GoogleTest's own reading of a pattern: '*' any run of characters, '?' any one.
bool matchesPattern(QStringView pattern, QStringView name) {
  qsizetype p = 0, n = 0, star = -1, mark = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == u'?' || pattern[p] == name[n])) {
      ++p, ++n;
    } else if (p < pattern.size() && pattern[p] == u'*') {
      star = p++, mark = n;
    } else if (star >= 0) {
      p = star + 1, n = ++mark;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == u'*') ++p;
  return p == pattern.size();
}

// GoogleTest's reading of a --gtest_filter: positive patterns, then after '-' the negative ones, each
// list split at ':'; no positive pattern means every test.
bool matchesFilter(const QString& filter, const QString& name) {
  const qsizetype dash = filter.indexOf(u'-');
  const QString positive = dash < 0 ? filter : filter.left(dash);
  const QString negative = dash < 0 ? QString() : filter.mid(dash + 1);
  auto any = [&](const QString& list) {
    for (const QString& p : list.split(u':', Qt::SkipEmptyParts))
      if (matchesPattern(p, name)) return true;
    return false;
  };
  return (positive.isEmpty() || any(positive)) && !any(negative);
}

// The entries CTest would run in a build folder, as `ctest --show-only=json-v1` lists them. CTest is
// run in a folder of its own that reads the build folder's test files: run in the build folder itself it
// would start that folder's log of the run anew (Testing/Temporary/LastTest.log), and this check runs
// inside the suite whose log that is.
QJsonArray shownEntries(const QString& buildDir, QString* error) {
  QTemporaryDir dir;
  QFile top(dir.filePath(QStringLiteral("CTestTestfile.cmake")));
  if (!dir.isValid() || !top.open(QIODevice::WriteOnly)) {
    *error = QStringLiteral("no folder to list the entries in");
    return {};
  }
  top.write("subdirs([==[" + buildDir.toUtf8() + "]==])\n");
  top.close();
  const Outcome shown =
      run(QStringLiteral(PK_CTEST), {QStringLiteral("--test-dir"), dir.path(), QStringLiteral("--show-only=json-v1")});
  if (shown.code != 0) {
    *error = QStringLiteral("ctest --show-only failed (%1): %2").arg(shown.code).arg((shown.out + shown.err).left(4000));
    return {};
  }
  const QJsonArray tests = QJsonDocument::fromJson(shown.out.toUtf8()).object().value(QStringLiteral("tests")).toArray();
  if (tests.isEmpty()) *error = QStringLiteral("ctest listed no entry: ") + shown.out.left(4000);
  return tests;
}

QProcessEnvironment skipCodeSet() {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("PK_TEST_SKIP_EXIT_CODE"), QString::number(PK_TEST_SKIP_EXIT_CODE));
  return env;
}

}  // namespace

TEST(TestFilters, ReadAsGoogleTestReadsThem) {
  EXPECT_TRUE(matchesFilter("A.*", "A.b"));
  EXPECT_FALSE(matchesFilter("A.*", "AB.b"));
  EXPECT_TRUE(matchesFilter("X.y:P/A.t/Betha_202", "P/A.t/Betha_202"));
  EXPECT_FALSE(matchesFilter("P/A.t/Betha_202", "P/A.t/Betha_2021"));
  EXPECT_TRUE(matchesFilter("-Plataformas/*", "A.b"));
  EXPECT_FALSE(matchesFilter("-Plataformas/*", "Plataformas/N.t/x"));
  EXPECT_TRUE(matchesFilter("A.?", "A.b"));
  EXPECT_FALSE(matchesFilter("A.?", "A.bc"));
}

// The program's end as CTest reads it: a run that skipped tests and failed none ends with the skip
// code, even where its other tests passed; a failure wins over a skip; run by hand, GoogleTest's own.
TEST(SkipCode, ARunThatSkippedReadsSkippedAndAFailureWins) {
  const QString probe = QStringLiteral(PK_SKIP_PROBE);
  auto code = [&](const char* filter, const QProcessEnvironment& env) {
    return run(probe, {QStringLiteral("--gtest_filter=") + QLatin1String(filter)}, env).code;
  };
  QProcessEnvironment byHand = QProcessEnvironment::systemEnvironment();
  byHand.remove(QStringLiteral("PK_TEST_SKIP_EXIT_CODE"));
  EXPECT_EQ(code("Probe.Passes", skipCodeSet()), 0);
  EXPECT_EQ(code("Probe.Passes:Probe.Skips", skipCodeSet()), PK_TEST_SKIP_EXIT_CODE);
  EXPECT_EQ(code("Probe.Skips", skipCodeSet()), PK_TEST_SKIP_EXIT_CODE);
  EXPECT_EQ(code("Probe.Skips:Probe.Fails", skipCodeSet()), 1);
  EXPECT_EQ(code("Probe.Passes:Probe.Skips", byHand), 0);
}

// CTest itself, over entries made by the suite's own scripts: two programs with a suite of the same
// name get an entry each; an entry with a skipped test reads "Skipped", one with a failure "Failed"
// whatever else it holds; a name taken twice is refused with a failing entry, never dropped.
TEST(CTestEntries, ProgramsNameTheirEntriesSkipsAndFailuresShow) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  QFile f(dir.filePath(QStringLiteral("CTestTestfile.cmake")));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  const QByteArray cmake = PK_CMAKE_DIR;
  QByteArray text;
  for (const char* program : {"one_tests", "other_tests"}) {
    text += "set(_pk_exe [==[" PK_SKIP_PROBE "]==])\nset(_pk_target " + QByteArray(program) +
            ")\nset(_pk_workdir [==[" + dir.path().toUtf8() + "]==])\nset(_pk_env \"PK_TEST_SKIP_EXIT_CODE=" +
            QByteArray::number(PK_TEST_SKIP_EXIT_CODE) + "\")\nset(_pk_timeout 60)\nset(_pk_skip_code " +
            QByteArray::number(PK_TEST_SKIP_EXIT_CODE) + ")\ninclude([==[" + cmake + "/TestEntry.cmake]==])\n";
    if (QByteArray(program) == "one_tests") {
      // The grouping as every program has it: here one suite, so one entry with all three tests.
      text += "set(_pk_filter \"Probe.Passes:Probe.Skips\")\ninclude([==[" + cmake + "/TestGroups.cmake]==])\n";
      text += "_pk_entry(\"Probe.Skips+Fails\" \"Probe.Skips:Probe.Fails\" 60)\n";
      text += "_pk_entry(\"Probe.Passes\" \"Probe.Passes\" 60)\n";
      text += "_pk_entry(\"Probe.Passes\" \"Probe.Passes\" 60)\n";  // taken
    } else {
      text += "set(_pk_filter \"Probe.Passes\")\ninclude([==[" + cmake + "/TestGroups.cmake]==])\n";
    }
  }
  f.write(text);
  f.close();
  const Outcome r = run(QStringLiteral(PK_CTEST), {QStringLiteral("--test-dir"), dir.path(), QStringLiteral("--no-tests=error")});
  auto status = [&](const QString& name) {
    const QRegularExpression line(QStringLiteral("Test +#\\d+: ") + QRegularExpression::escape(name) +
                                  QStringLiteral(" \\.*\\s*(\\S[^\\n]*?)\\s+[0-9.]+ sec"));
    const auto m = line.match(r.out);
    return m.hasMatch() ? m.captured(1).trimmed() : QStringLiteral("(no entry)");
  };
  EXPECT_EQ(status("one_tests:Probe.*"), "***Skipped") << r.out.toStdString();
  EXPECT_EQ(status("other_tests:Probe.*"), "Passed") << r.out.toStdString();
  EXPECT_EQ(status("one_tests:Probe.Skips+Fails"), "***Failed") << r.out.toStdString();
  EXPECT_EQ(status("one_tests:Probe.Passes"), "Passed") << r.out.toStdString();
  EXPECT_NE(status("one_tests:Probe.Passes (NAME_TAKEN)"), "(no entry)") << r.out.toStdString();
  EXPECT_NE(status("one_tests:Probe.Passes (NAME_TAKEN)"), "Passed") << r.out.toStdString();
  EXPECT_NE(r.code, 0) << r.out.toStdString();
}

// Listing a build folder's entries reads its test files and writes nothing there: the log of the run
// that is going on in it (the suite's own, with every test's output) stays whole.
TEST(CTestEntries, ListingThemLeavesTheRunsLogAlone) {
  QTemporaryDir build;
  ASSERT_TRUE(build.isValid());
  ASSERT_TRUE(QDir(build.path()).mkpath(QStringLiteral("Testing/Temporary")));
  QFile tests(build.filePath(QStringLiteral("CTestTestfile.cmake")));
  ASSERT_TRUE(tests.open(QIODevice::WriteOnly));
  tests.write("add_test([==[probe:Probe.Passes]==] [==[" PK_SKIP_PROBE "]==] --gtest_filter=Probe.Passes)\n");
  tests.close();
  const QString logPath = build.filePath(QStringLiteral("Testing/Temporary/LastTest.log"));
  const QByteArray log = "Start testing\n1/1 Testing: earlier:Entry\n[ RUN      ] Earlier.Test\nits whole output\n";
  QFile f(logPath);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(log);
  f.close();

  QString error;
  const QJsonArray shown = shownEntries(build.path(), &error);
  ASSERT_TRUE(error.isEmpty()) << error.toStdString();
  ASSERT_EQ(shown.size(), 1);
  EXPECT_EQ(shown[0].toObject().value(QStringLiteral("name")).toString(), QStringLiteral("probe:Probe.Passes"));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(QString::fromUtf8(f.readAll()), QString::fromUtf8(log));
  EXPECT_EQ(QDir(build.filePath(QStringLiteral("Testing/Temporary"))).entryList(QDir::Files), QStringList{"LastTest.log"});
}

// The check of a run's findings (scripts/test-findings.sh, as the README runs it over the sanitized
// suite) over a build folder whose CTest entries `entries` gives: what it printed, and the entries it
// named as holding a finding.
namespace {
struct Findings {
  Outcome run;
  std::string named;  // one a line
};
Findings findingsOf(const QByteArray& entries) {
  Findings f;
  QTemporaryDir build;
  if (!build.isValid()) return f;
  QFile tests(build.filePath(QStringLiteral("CTestTestfile.cmake")));
  if (!tests.open(QIODevice::WriteOnly)) return f;
  tests.write(entries);
  tests.close();
  f.run = run(QStringLiteral("bash"), {QStringLiteral(PK_SOURCE_DIR "/scripts/test-findings.sh"), build.path(),
                                        QStringLiteral("-j"), QStringLiteral("2")});
  if (const qsizetype named = f.run.out.indexOf(QStringLiteral("findings in the output of:")); named >= 0)
    f.named = f.run.out.mid(named).split(u'\n', Qt::SkipEmptyParts).mid(1).join(u'\n').toStdString();
  return f;
}
}  // namespace

// It reads every test's whole output: a finding that a thread prints while its program ends, after
// the test passed and its entry read "Passed", is found and named, in a run of several entries; an
// entry without one is not named.
TEST(RunFindings, AFindingPrintedAfterATestPassedIsFound) {
  const Findings f = findingsOf("add_test([==[probe:Probe.Passes]==] [==[" PK_SKIP_PROBE "]==] --gtest_filter=Probe.Passes)\n"
                                "add_test([==[late:LateFinding.*]==] [==[" PK_LATE_FINDING_PROBE "]==])\n"
                                "add_test([==[probe:Probe.Passes.again]==] [==[" PK_SKIP_PROBE "]==] --gtest_filter=Probe.Passes)\n");
  const std::string said = (f.run.out + f.run.err).toStdString();
  // Every entry passed: CTest alone sees nothing wrong.
  EXPECT_TRUE(f.run.out.contains(QStringLiteral("100% tests passed"))) << said;
  EXPECT_NE(f.run.code, 0) << said;
  EXPECT_EQ(f.named, "  late:LateFinding.*") << said;
}

// A test that expected a program to end otherwise fails showing what the program wrote: where that is
// a finding's report (the program ended with the sanitizers' code), the entry is named with the findings.
TEST(RunFindings, AProgramATestRanEndedByAFindingIsFound) {
  const Findings f = findingsOf("add_test([==[probe:Probe.Passes]==] [==[" PK_SKIP_PROBE "]==] --gtest_filter=Probe.Passes)\n"
                                "add_test([==[program:ProgramFinding.*]==] [==[" PK_PROGRAM_FINDING_PROBE "]==])\n");
  const std::string said = (f.run.out + f.run.err).toStdString();
  EXPECT_NE(f.run.code, 0) << said;
  EXPECT_EQ(f.named, "  program:ProgramFinding.*") << said;
}

// The suite as CTest runs it: every test each program lists runs in exactly one entry (a test in none
// would never run, one in two twice), every entry is named after its program, and each reads a run
// that skipped tests as skipped.
TEST(CTestEntries, EveryListedTestRunsInExactlyOneEntry) {
  QFile list(QStringLiteral(PK_TEST_PROGRAMS_FILE));
  ASSERT_TRUE(list.open(QIODevice::ReadOnly)) << PK_TEST_PROGRAMS_FILE;
  QStringList programs = QString::fromUtf8(list.readAll()).split(u'\n', Qt::SkipEmptyParts);
  programs << QStringLiteral(PK_SELF);
  ASSERT_GT(programs.size(), 10);

  QString error;
  const QJsonArray tests = shownEntries(QStringLiteral(PK_BUILD_DIR), &error);
  ASSERT_TRUE(error.isEmpty()) << error.toStdString();

  struct Entry {
    QString name, filter;
  };
  QHash<QString, QList<Entry>> entriesOf;  // program -> its entries
  QHash<QString, int> names;
  QStringList problems;
  for (const QJsonValue& v : tests) {
    const QJsonObject t = v.toObject();
    const QString name = t.value(QStringLiteral("name")).toString();
    if (++names[name] == 2) problems << QStringLiteral("two entries are named \"%1\"").arg(name);
    const QJsonArray command = t.value(QStringLiteral("command")).toArray();
    if (command.isEmpty() || !programs.contains(command[0].toString())) continue;
    const QString program = command[0].toString();
    QString filter;
    for (const QJsonValue& a : command)
      if (a.toString().startsWith(QStringLiteral("--gtest_filter="))) filter = a.toString().mid(15);
    entriesOf[program] << Entry{name, filter};
    const QString target = QFileInfo(program).fileName();
    if (!name.startsWith(target + u':')) problems << QStringLiteral("entry \"%1\" is not named after %2").arg(name, target);
    QString skipCode;
    for (const QJsonValue& p : t.value(QStringLiteral("properties")).toArray())
      if (p.toObject().value(QStringLiteral("name")).toString() == u"SKIP_RETURN_CODE")
        skipCode = p.toObject().value(QStringLiteral("value")).toVariant().toString();
    if (skipCode != QString::number(PK_TEST_SKIP_EXIT_CODE))
      problems << QStringLiteral("entry \"%1\" does not read a skipped run as skipped").arg(name);
  }

  int listed = 0;
  for (const QString& program : programs) {
    QString error;
    const QStringList all = listedTests(program, &error);
    if (!error.isEmpty()) {
      problems << error;
      continue;
    }
    listed += int(all.size());
    const QList<Entry> entries = entriesOf.value(program);
    for (const QString& test : all) {
      QStringList in;
      for (const Entry& e : entries)
        if (matchesFilter(e.filter, test)) in << e.name;
      if (in.size() != 1)
        problems << QStringLiteral("%1: %2 runs in %3 entries%4")
                        .arg(QFileInfo(program).fileName(), test)
                        .arg(in.size())
                        .arg(in.isEmpty() ? QString() : QStringLiteral(" (") + in.join(QStringLiteral(", ")) + u')');
    }
  }
  EXPECT_GT(listed, 1000);
  EXPECT_TRUE(problems.isEmpty()) << problems.mid(0, 50).join(u'\n').toStdString() << "\n(" << problems.size()
                                  << " in all)";
}
