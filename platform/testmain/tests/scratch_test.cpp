// The tests' scratch folder as CTest sets it up (the build's test-env.cmake, run here by CMake against
// a root of the test's own standing for the memory file system every user writes): it is the user's
// own, and its clean-up never reaches outside it.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// What a test leaves behind, made to look seven hours old (a link's own time, not its target's).
void makeOld(const QString& path) {
  const timespec old[2] = {{::time(nullptr) - 7 * 3600, 0}, {::time(nullptr) - 7 * 3600, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), old, AT_SYMLINK_NOFOLLOW), 0) << path.toStdString();
}

void writeFile(const QString& path, const QByteArray& bytes = "x") {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
  f.write(bytes);
}

class ScratchFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(root.isValid());
    // A root with the room the memory file system must have; elsewhere there is nothing to check.
    QProcess df;
    df.start(QStringLiteral("df"), {QStringLiteral("-Pk"), root.path()});
    ASSERT_TRUE(df.waitForFinished(60000));
    const QStringList line = QString::fromUtf8(df.readAllStandardOutput()).split(u'\n').value(1).split(u' ', Qt::SkipEmptyParts);
    if (line.value(3).toLongLong() <= 2097152) GTEST_SKIP() << "less than 2 GiB free in " << root.path().toStdString();
    ASSERT_EQ(::chmod(QFile::encodeName(root.path()).constData(), 01777), 0);  // as /dev/shm: anyone writes
    // The name anyone can compute: the build's path and the user.
    const QByteArray key = QCryptographicHash::hash(PK_BUILD_DIR, QCryptographicHash::Md5).toHex().left(12);
    name = root.path() + QStringLiteral("/pk-tests-%1-%2").arg(::getuid()).arg(QString::fromLatin1(key));
    // Outside the folder: what the clean-up must never reach.
    ASSERT_TRUE(QDir().mkpath(root.path() + "/victim/home"));
    writeFile(root.path() + "/victim/home/notes.txt");
    makeOld(root.path() + "/victim/home/notes.txt");
    makeOld(root.path() + "/victim/home");
    makeOld(root.path() + "/victim");
  }

  // The TMPDIR the suite's environment step gives, run from the root (where a relative name would land).
  QString scratch() {
    const QString script = root.path() + "/env.cmake";
    writeFile(script, "include([==[" PK_BUILD_DIR "/test-env.cmake]==])\nmessage(\"TMPDIR=$ENV{TMPDIR}\")\n");
    QProcess cmake;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("TMPDIR"));
    cmake.setProcessEnvironment(env);
    cmake.setWorkingDirectory(root.path());
    cmake.start(QStringLiteral(PK_CMAKE), {"-Dpk_scratch_root=" + root.path(), QStringLiteral("-P"), script});
    EXPECT_TRUE(cmake.waitForFinished(60000));
    const QString said = QString::fromUtf8(cmake.readAllStandardError()).trimmed();
    EXPECT_EQ(cmake.exitCode(), 0) << said.toStdString();
    return said.startsWith(u"TMPDIR=") ? said.mid(7) : QString();
  }

  // The folder given is the user's, right inside the root, and usable; others may only pass through it
  // (to the folder a server test opens to the database server's account).
  void expectPrivate(const QString& dir) {
    struct stat st {};
    ASSERT_EQ(::lstat(QFile::encodeName(dir).constData(), &st), 0) << dir.toStdString();
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_uid, ::getuid());
    EXPECT_EQ(st.st_mode & 0777, 0711u);
    EXPECT_EQ(QFileInfo(dir).path(), root.path());
    writeFile(dir + "/db.fdb");
    EXPECT_TRUE(QFile::exists(dir + "/db.fdb"));
  }

  void expectVictimWhole() {
    EXPECT_TRUE(QFile::exists(root.path() + "/victim/home/notes.txt"));
  }

  QTemporaryDir root;
  QString name;
};

// Nothing at the name: the folder is made private; what a run left there six hours ago goes, a name
// holding ";" and a link to a folder outside included (the link itself, not what it leads to), while
// what is newer stays.
TEST_F(ScratchFolder, ItsOwnFolderIsCleanedOfOldEntriesOnly) {
  const QString first = scratch();
  EXPECT_EQ(first, name);
  expectPrivate(first);
  ASSERT_TRUE(QDir().mkpath(first + "/x;victim/sub"));
  makeOld(first + "/x;victim/sub");
  makeOld(first + "/x;victim");
  ASSERT_TRUE(QFile::link(root.path() + "/victim", first + "/link"));
  makeOld(first + "/link");
  writeFile(first + "/recent.fdb");
  EXPECT_EQ(scratch(), name);
  EXPECT_FALSE(QFileInfo::exists(first + "/x;victim"));
  EXPECT_FALSE(QFileInfo(first + "/link").isSymLink());
  EXPECT_TRUE(QFile::exists(first + "/recent.fdb"));
  expectVictimWhole();
}

// Something planted at the name by someone else (a link to another folder, a folder open to everyone
// holding an old entry named with ";", the user's own folder left open to others, a file) is never
// used nor cleaned: a fresh private folder is made instead, and nothing planted or outside changes.
TEST_F(ScratchFolder, WhatStandsAtItsNameIsNeverTakenNorCleaned) {
  const QString elsewhere = root.path() + "/elsewhere";
  const struct {
    const char* what;
    std::function<void()> plant;
    QString survivor;
  } cases[] = {
      {"a link to a folder", [&] {
         ASSERT_TRUE(QDir().mkpath(elsewhere));
         writeFile(elsewhere + "/old.txt");
         makeOld(elsewhere + "/old.txt");
         ASSERT_TRUE(QFile::link(elsewhere, name));
       }, elsewhere + "/old.txt"},
      {"a folder open to everyone, another user's where the test may give it away", [&] {
         ASSERT_TRUE(QDir().mkpath(name + "/x;victim"));
         makeOld(name + "/x;victim");
         ASSERT_EQ(::chmod(QFile::encodeName(name).constData(), 0777), 0);
         if (::getuid() == 0) ASSERT_EQ(::chown(QFile::encodeName(name).constData(), 65534, 65534), 0);
       }, name + "/x;victim"},
      {"the user's own folder open to the group", [&] {
         ASSERT_TRUE(QDir().mkpath(name + "/old"));
         makeOld(name + "/old");
         ASSERT_EQ(::chmod(QFile::encodeName(name).constData(), 0770), 0);
       }, name + "/old"},
      {"a file", [&] { writeFile(name); }, name},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.plant();
    const QString dir = scratch();
    EXPECT_NE(dir, name);
    expectPrivate(dir);
    EXPECT_TRUE(QFileInfo::exists(c.survivor));
    expectVictimWhole();
    // Taken away again for the next case.
    QFile::remove(name);
    QDir(name).removeRecursively();
    QDir(elsewhere).removeRecursively();
    QDir(dir).removeRecursively();
  }
}

// A fresh folder made because the name was taken is one run's alone: six hours after anything last
// came or went in it, a later run removes it whole (its entries and what lies in them, a link's target
// never), where a newer one stays. What stands at such a name and is not the user's private folder (a
// link to a folder, a folder open to others, another user's folder) stays as it is, and so does what it
// holds.
TEST_F(ScratchFolder, AFreshFolderOfARunBeforeGoesOnceItIsSixHoursOld) {
  writeFile(name);  // the name taken: each run makes a fresh folder
  const QString old = scratch();
  ASSERT_NE(old, name);
  expectPrivate(old);
  ASSERT_TRUE(QDir().mkpath(old + "/run/sub"));
  writeFile(old + "/run/sub/db.fdb");
  ASSERT_TRUE(QFile::link(root.path() + "/victim", old + "/run/link"));
  for (const QString& p : {old + "/run/sub/db.fdb", old + "/run/sub", old + "/run/link", old + "/run", old + "/db.fdb", old})
    makeOld(p);

  const QString prefix = root.path() + QStringLiteral("/pk-tests-%1-").arg(::getuid());
  const QString recent = prefix + "recentrun0", link = prefix + "linkedaway", open = prefix + "opentoall0",
                others = prefix + "othersown0";
  ASSERT_TRUE(QDir().mkpath(recent));
  ASSERT_EQ(::chmod(QFile::encodeName(recent).constData(), 0711), 0);
  writeFile(recent + "/db.fdb");
  ASSERT_TRUE(QFile::link(root.path() + "/victim", link));
  for (const QString& planted : {open, others}) {
    ASSERT_TRUE(QDir().mkpath(planted + "/old"));
    makeOld(planted + "/old");
  }
  ASSERT_EQ(::chmod(QFile::encodeName(open).constData(), 0777), 0);
  ASSERT_EQ(::chmod(QFile::encodeName(others).constData(), 0711), 0);
  // Only a test run as root can give a folder away; otherwise it is the user's own and may go.
  if (::getuid() == 0) {
    ASSERT_EQ(::chown(QFile::encodeName(others).constData(), 65534, 65534), 0);
  }
  for (const QString& planted : {link, open, others}) makeOld(planted);

  const QString current = scratch();
  EXPECT_NE(current, old);
  expectPrivate(current);
  EXPECT_FALSE(QFileInfo::exists(old)) << old.toStdString();
  EXPECT_TRUE(QFileInfo::exists(recent + "/db.fdb"));
  EXPECT_TRUE(QFileInfo(link).isSymLink());
  EXPECT_TRUE(QFileInfo::exists(open + "/old"));
  if (::getuid() == 0) {
    EXPECT_TRUE(QFileInfo::exists(others + "/old"));
  }
  expectVictimWhole();
}

}  // namespace
