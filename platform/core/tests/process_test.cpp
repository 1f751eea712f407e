#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>

#include "pk/process.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

fs::path scratch(const std::string& name) {
  fs::path dir = fs::temp_directory_path() / ("pk_process_test_" + std::to_string(::getpid())) / name;
  fs::create_directories(dir);
  return dir;
}

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

// Polls of 5 ms while waiting for another process: up to 30 seconds on a busy machine.
constexpr int kPolls = 6000;

// What a program run apart from us writes to `p`, once it reads `expected` (the file exists before
// its text does) or after 30 seconds, however busy the machine is.
std::string waitForText(const fs::path& p, const std::string& expected) {
  std::string text;
  for (int i = 0; i < 3000 && (text = slurp(p)) != expected; ++i) std::this_thread::sleep_for(10ms);
  return text;
}

// Set by a death test's child to the detached program it started: keeps the child's exit going after
// its static objects are gone (functions of this kind run after every static destructor), as a program
// does while it shuts down, until that program has ended and been collected and the thread that
// collected it is gone (the process has its main thread only). A minute at most.
std::atomic<int> g_lingerFor{0};
__attribute__((destructor)) void lingerAtExit() {
  const int pid = g_lingerFor.load();
  if (pid <= 0) return;
  const auto deadline = std::chrono::steady_clock::now() + 60s;
  auto threads = [] {
    int n = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator("/proc/self/task")) ++n;
    return n;
  };
  while (std::chrono::steady_clock::now() < deadline && !(::kill(pid, 0) != 0 && errno == ESRCH && threads() == 1))
    std::this_thread::sleep_for(5ms);
}

}  // namespace

TEST(Process, ArgumentVectorExitCodeAndMissingProgram) {
  // the argument reaches the program as one word: nothing is read by a shell
  EXPECT_EQ(pk::os::runAndWait("/bin/sh", {"-c", "test \"$1\" = 'a b;$(c)'", "x", "a b;$(c)"}), 0);
  EXPECT_EQ(pk::os::runAndWait("sh", {"-c", "exit 3"}), 3);
  EXPECT_EQ(pk::os::runAndWait("/no/such/program"), -1);
  EXPECT_THROW(pk::os::startProcess("/no/such/program"), std::system_error);
  // a working folder of its own, or none that exists
  const std::string dir = fs::canonical(scratch("cwd")).string();
  EXPECT_EQ(pk::os::runAndWait("/bin/sh", {"-c", "test \"$(pwd -P)\" = \"$1\"", "x", dir}, dir), 0);
  EXPECT_THROW(pk::os::startProcess("/bin/true", {}, dir + "/none"), std::system_error);
}

TEST(Process, WaitTimesOutAndEndProcessEndsOurChild) {
  int pid = pk::os::startProcess("sleep", {"30"});
  EXPECT_TRUE(pk::os::startedByUs(pid));
  EXPECT_EQ(pk::os::waitProcess(pid, 30ms), std::nullopt);
  EXPECT_TRUE(pk::os::endProcess(pid));
  EXPECT_FALSE(pk::os::startedByUs(pid));
  EXPECT_FALSE(pk::os::endProcess(::getpid()));
}

// A program nobody waits for (the grid printer, the report runner) leaves no zombie behind while this
// program goes on, and can still be ended while it runs.
TEST(Process, DetachedProgramIsCollectedWhenItEnds) {
  auto state = [](int pid) {
    std::string stat;
    try {
      stat = slurp("/proc/" + std::to_string(pid) + "/stat");
    } catch (const std::ios_base::failure&) {
      // Collected between the file's opening and its reading: gone.
    }
    const size_t paren = stat.rfind(')');
    return paren == std::string::npos || paren + 2 >= stat.size() ? '-' : stat[paren + 2];  // '-': gone
  };
  const int quick = pk::os::startDetached("/bin/true");
  char s = 'R';
  for (int i = 0; i < kPolls && s != '-'; ++i) {
    std::this_thread::sleep_for(5ms);
    s = state(quick);
  }
  EXPECT_EQ(s, '-') << "still there in state " << s;
  EXPECT_FALSE(pk::os::startedByUs(quick));

  const int slow = pk::os::startDetached("sleep", {"30"});
  EXPECT_TRUE(pk::os::startedByUs(slow));
  EXPECT_TRUE(pk::os::endProcess(slow));
  for (int i = 0; i < kPolls && state(slow) != '-'; ++i) std::this_thread::sleep_for(5ms);
  EXPECT_EQ(state(slow), '-');
}

// The user may close the program while a program it started detached still runs (the grid printer): the
// watcher that collects that program when it ends must find its bookkeeping intact even during the exit.
TEST(ProcessDeathTest, DetachedProgramEndingDuringExitIsCollectedSafely) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        g_lingerFor = pk::os::startDetached("sleep", {"0.2"});
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(Process, FindsAndEndsByNameOnlyWhatWeStarted) {
  fs::path dir = scratch("find");
  fs::path sleeper = dir / "PkSleeper";
  fs::copy_file("/bin/sleep", sleeper, fs::copy_options::overwrite_existing);

  int pid = pk::os::startProcess(sleeper.string(), {"30"});  // returns once the program runs
  EXPECT_EQ(pk::os::findProcess("pksleeper"), pid);               // case ignored
  EXPECT_EQ(pk::os::findProcess("/elsewhere/PKSLEEPER"), pid);    // only the file name counts
  EXPECT_EQ(pk::os::findProcessByPath(sleeper.string()), pid);
  EXPECT_EQ(pk::os::findProcessByPath("/elsewhere/PkSleeper"), std::nullopt);
  EXPECT_EQ(pk::os::findProcess(""), std::nullopt);
  EXPECT_TRUE(pk::os::endProcess(pid));
  EXPECT_EQ(pk::os::findProcess("PkSleeper"), std::nullopt);

  // A copy started by someone else (here: a shell we ran, which left it behind) is not ours and
  // does not lie in our program folder: it is neither found by name nor ended.
  fs::path pidFile = dir / "pid";
  ASSERT_EQ(pk::os::runAndWait("/bin/sh", {"-c", "\"$0\" 30 >/dev/null 2>&1 & echo $! > \"$1\"", sleeper.string(),
                                           pidFile.string()}),
            0);
  int stranger = std::stoi(slurp(pidFile));
  for (int i = 0; i < kPolls && pk::os::findProcessByPath(sleeper.string()) != stranger; ++i)
    std::this_thread::sleep_for(5ms);  // until the shell's child has exec'd
  EXPECT_EQ(pk::os::findProcess("PkSleeper"), std::nullopt);
  EXPECT_EQ(pk::os::findProcessByPath(sleeper.string()), stranger);
  EXPECT_FALSE(pk::os::endProcess(stranger));
  EXPECT_EQ(::kill(stranger, 0), 0);
  ::kill(stranger, SIGKILL);
  fs::remove_all(dir);
}

TEST(Process, SingleInstanceLockIsRefusedToASecondCopy) {
  const std::string name = "PkTestMutex/../" + std::to_string(::getpid());
  EXPECT_EQ(fs::path(pk::os::SingleInstance::lockPath(name)).filename().string(),
            "PkTestMutex.." + std::to_string(::getpid()) + ".lock");
  {
    pk::os::SingleInstance first(name);
    ASSERT_TRUE(first.acquired());
    pk::os::SingleInstance second(name);
    EXPECT_FALSE(second.acquired());
    // another process is refused too
    EXPECT_EQ(pk::os::runAndWait("flock", {"-n", pk::os::SingleInstance::lockPath(name), "true"}), 1);
  }
  pk::os::SingleInstance again(name);
  EXPECT_TRUE(again.acquired());
}

// Without a runtime folder, a name another user holds in the shared temporary folder (a folder of
// theirs, a link) does not deny the programs their private folder: one under the user's home takes
// its place, the same for every program of the user; when that cannot be had either, the message
// names the folder and the cause.
TEST(Process, PrivateFolderPassesOverWhatOthersPlanted) {
  struct Env {
    const char* name;
    std::string before;
    bool had;
    explicit Env(const char* n) : name(n), had(std::getenv(n) != nullptr) {
      if (had) before = std::getenv(n);
    }
    ~Env() {
      if (had) ::setenv(name, before.c_str(), 1);
      else ::unsetenv(name);
    }
  } xdg("XDG_RUNTIME_DIR"), tmp("TMPDIR"), home("HOME");
  const fs::path dir = scratch("planted");
  const fs::path temp = dir / "tmp", casa = dir / "home";
  fs::create_directories(temp);
  fs::create_directories(casa);
  ::unsetenv("XDG_RUNTIME_DIR");
  ::setenv("TMPDIR", temp.c_str(), 1);
  ::setenv("HOME", casa.c_str(), 1);
  const std::string uid = std::to_string(::getuid());

  // Nothing planted: the shared folder, made private.
  EXPECT_EQ(pk::os::privateFolder("pk-teste"), (temp / ("pk-teste-" + uid)).string());
  EXPECT_EQ(fs::status(temp / ("pk-teste-" + uid)).permissions() & fs::perms::all, fs::perms::owner_all);

  // A link planted in its place, and (where this user may hand a folder to another) another user's folder.
  fs::create_directory_symlink(dir, temp / ("pelruk-" + uid));
  EXPECT_EQ(pk::os::privateFolder("pelruk"), (casa / ".cache" / "pelruk").string());
  EXPECT_EQ(pk::os::SingleInstance::lockPath("PKNFSE"), (casa / ".cache" / "pelruk" / "PKNFSE.lock").string());
  {
    pk::os::SingleInstance first("PKNFSE");
    EXPECT_TRUE(first.acquired()) << first.problem();
    pk::os::SingleInstance second("PKNFSE");
    EXPECT_FALSE(second.acquired());
    EXPECT_EQ(second.problem(), "");
  }
  if (::geteuid() == 0) {
    fs::create_directory(temp / ("pk-firebird-" + uid));
    ASSERT_EQ(::chown((temp / ("pk-firebird-" + uid)).c_str(), 65534, 65534), 0);
    EXPECT_EQ(pk::os::privateFolder("pk-firebird"), (casa / ".cache" / "pk-firebird").string());
  }

  // Nowhere to go: refused, naming the folder and the cause.
  fs::create_directory_symlink(dir, temp / ("pk-nada-" + uid));
  fs::create_directory_symlink(dir, casa / ".cache" / "pk-nada");
  try {
    pk::os::privateFolder("pk-nada");
    ADD_FAILURE() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()), "A pasta \"" + (temp / ("pk-nada-" + uid)).string() +
                                         "\" é um atalho (link), não uma pasta e nem a pasta \"" +
                                         (casa / ".cache" / "pk-nada").string() +
                                         "\" pôde ser usada (é um atalho (link), não uma pasta). Peça ao administrador "
                                         "do computador que a remova.");
  }
  // The one-copy lock then says so, instead of taking it for another copy that runs.
  const fs::path casa2 = dir / "home2";
  fs::create_directories(casa2 / ".cache");
  fs::create_directory_symlink(dir, casa2 / ".cache" / "pelruk");
  ::setenv("HOME", casa2.c_str(), 1);
  pk::os::SingleInstance semPasta("PKNFSE");
  EXPECT_FALSE(semPasta.acquired());
  EXPECT_EQ(semPasta.problem().rfind("A pasta \"" + (temp / ("pelruk-" + uid)).string() + "\" é um atalho", 0), 0u)
      << semPasta.problem();
}

TEST(Process, OpenDocumentOnlyForWebLinksAndExistingFiles) {
  fs::path dir = scratch("open");
  fs::path opener = dir / "opener";
  fs::path out = dir / "out";
  {
    std::ofstream s(opener);
    s << "#!/bin/sh\nprintf '%s' \"$1\" > \"" << out.string() << "\"\n";
  }
  fs::permissions(opener, fs::perms::owner_all);
  pk::os::setDocumentOpener(opener.string());

  for (const char* refused : {"", "javascript:alert(1)", "file:///etc/passwd", "/no/such/file.pdf", "-h",
                              "https://a b", "https://x\n--y", "ftp://host/file"})
    EXPECT_FALSE(pk::os::openDocument(refused)) << refused;
  EXPECT_FALSE(pk::os::openDocument(dir.string()));  // a folder is not a document

  ASSERT_TRUE(pk::os::openDocument("HTTPS://example.com/nota?id=1&x=2"));
  EXPECT_EQ(waitForText(out, "HTTPS://example.com/nota?id=1&x=2"), "HTTPS://example.com/nota?id=1&x=2");
  fs::remove(out);

  fs::path doc = dir / "report.pdf";
  std::ofstream(doc) << "%PDF";
  ASSERT_TRUE(pk::os::openDocument(doc.string()));
  EXPECT_EQ(waitForText(out, doc.string()), doc.string());
  pk::os::setDocumentOpener("xdg-open");
  fs::remove_all(dir);
}
