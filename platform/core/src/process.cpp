#include "pk/process.h"

#include <fcntl.h>
#include <malloc.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <filesystem>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>

#include "pk/ini.h"

extern char** environ;

namespace pk::os {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// The threads that collect detached programs (startDetached) can outlive main(): a program still runs
// when this one exits. What they use is therefore never destroyed, so one that ends during the exit
// finds it intact.
std::mutex& g_mutex = *new std::mutex;
std::set<int>& g_children = *new std::set<int>;  // started by us and not reaped yet
std::string g_opener = "xdg-open";

std::string readLink(const std::string& path) {
  std::error_code ec;
  auto target = fs::read_symlink(path, ec);
  return ec ? std::string() : target.string();
}

std::string baseName(std::string_view path) {
  size_t slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// Collects the exit status of children that have ended, so none stays a zombie.
void reapEnded() {
  std::lock_guard lock(g_mutex);
  for (auto it = g_children.begin(); it != g_children.end();) {
    int status = 0;
    pid_t r = ::waitpid(*it, &status, WNOHANG);
    if (r == *it || (r < 0 && errno == ECHILD)) it = g_children.erase(it);
    else ++it;
  }
}

struct ProcessEntry {
  int pid;
  std::string exe;
};

// Processes of this user with a readable executable path, in pid order.
std::vector<ProcessEntry> ownProcesses() {
  std::vector<ProcessEntry> out;
  uid_t me = ::getuid();
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator("/proc", ec)) {
    const std::string name = entry.path().filename().string();
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
    struct stat st {};
    if (::stat(entry.path().c_str(), &st) != 0 || st.st_uid != me) continue;
    std::string exe = readLink(entry.path().string() + "/exe");
    if (exe.empty()) continue;
    constexpr std::string_view deleted = " (deleted)";
    if (exe.size() > deleted.size() && exe.ends_with(deleted)) exe.resize(exe.size() - deleted.size());
    out.push_back({std::stoi(name), exe});
  }
  std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.pid < b.pid; });
  return out;
}

std::string exeOf(int pid) {
  std::string exe = readLink("/proc/" + std::to_string(pid) + "/exe");
  constexpr std::string_view deleted = " (deleted)";
  if (exe.ends_with(deleted)) exe.resize(exe.size() - deleted.size());
  return exe;
}

bool alive(int pid) { return ::kill(pid, 0) == 0 || errno == EPERM; }

}  // namespace

std::string executablePath() { return readLink("/proc/self/exe"); }

std::string programDir() { return fs::path(executablePath()).parent_path().string(); }

void returnFreedMemory() {
#ifdef __GLIBC__
  malloc_trim(0);
#endif
}

int startProcess(const std::string& program, const std::vector<std::string>& args, const std::string& workingDir) {
  reapEnded();
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attr);
  // the child inherits no open files but the standard three
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  if (!workingDir.empty()) posix_spawn_file_actions_addchdir_np(&actions, workingDir.c_str());
  sigset_t none, defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  pid_t pid = 0;
  std::lock_guard lock(g_mutex);
  int rc = program.find('/') == std::string::npos
               ? ::posix_spawnp(&pid, program.c_str(), &actions, &attr, argv.data(), environ)
               : ::posix_spawn(&pid, program.c_str(), &actions, &attr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  if (rc != 0) throw std::system_error(rc, std::generic_category(), "cannot start " + program);
  g_children.insert(pid);
  return pid;
}

int startDetached(const std::string& program, const std::vector<std::string>& args, const std::string& workingDir) {
  const int pid = startProcess(program, args, workingDir);
  // The status is collected at once when the program ends; a caller that ends it first
  // (endProcess) finds it gone either way.
  std::thread([pid] { waitProcess(pid); }).detach();
  return pid;
}

std::optional<int> waitProcess(int pid, std::chrono::milliseconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  auto pause = 1ms;
  bool child;
  {
    std::lock_guard lock(g_mutex);
    child = g_children.count(pid) > 0;
  }
  for (;;) {
    if (child) {
      int status = 0;
      pid_t r = ::waitpid(pid, &status, timeout.count() < 0 ? 0 : WNOHANG);
      if (r == pid) {
        std::lock_guard lock(g_mutex);
        g_children.erase(pid);
        if (WIFEXITED(status)) return WEXITSTATUS(status);
        if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
        return -1;
      }
      if (r < 0 && errno != EINTR) {
        std::lock_guard lock(g_mutex);
        g_children.erase(pid);
        return -1;
      }
    } else if (!alive(pid)) {
      return -1;
    }
    if (timeout.count() >= 0 && std::chrono::steady_clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(pause);
    if (pause < 20ms) pause *= 2;
  }
}

int runAndWait(const std::string& program, const std::vector<std::string>& args, const std::string& workingDir) {
  int pid;
  try {
    pid = startProcess(program, args, workingDir);
  } catch (const std::system_error&) {
    return -1;
  }
  return waitProcess(pid).value_or(-1);
}

bool startedByUs(int pid) {
  reapEnded();
  std::lock_guard lock(g_mutex);
  return g_children.count(pid) > 0;
}

std::optional<int> findProcess(std::string_view name) {
  if (name.empty()) return std::nullopt;
  reapEnded();
  const std::string file = baseName(name);
  const std::string expected = name.find('/') == std::string_view::npos ? programDir() + "/" + file : std::string(name);
  for (const auto& p : ownProcesses()) {
    if (!equalsNoCase(baseName(p.exe), file)) continue;
    if (startedByUs(p.pid) || equalsNoCase(p.exe, expected)) return p.pid;
  }
  return std::nullopt;
}

std::optional<int> findProcessByPath(std::string_view fullPath) {
  if (fullPath.empty()) return std::nullopt;
  for (const auto& p : ownProcesses())
    if (equalsNoCase(p.exe, fullPath)) return p.pid;
  return std::nullopt;
}

bool endProcess(int pid, std::chrono::milliseconds grace) {
  if (pid <= 0 || pid == ::getpid()) return false;
  bool ours = startedByUs(pid);
  if (!ours) {
    std::string exe = exeOf(pid);  // readable only for processes of this user
    if (exe.empty() || fs::path(exe).parent_path().string() != programDir()) return false;
  }
  if (::kill(pid, SIGTERM) != 0) return false;
  auto gone = [&](std::chrono::milliseconds t) {
    if (ours) return waitProcess(pid, t).has_value();
    auto deadline = std::chrono::steady_clock::now() + t;
    while (alive(pid)) {
      if (std::chrono::steady_clock::now() >= deadline) return false;
      std::this_thread::sleep_for(5ms);
    }
    return true;
  };
  if (gone(grace)) return true;
  ::kill(pid, SIGKILL);
  return gone(2000ms);
}

namespace {

// Why `dir` cannot be this user's private folder (empty: it is one now, made when missing, with
// mode 0700). A link, another user's folder or anything else planted there is never used.
std::string privateFolderProblem(const std::string& dir) {
  struct stat st {};
  if (::lstat(dir.c_str(), &st) != 0) {
    if (errno != ENOENT) return std::strerror(errno);
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return std::strerror(errno);
    if (::lstat(dir.c_str(), &st) != 0) return std::strerror(errno);
  }
  if (S_ISLNK(st.st_mode)) return "é um atalho (link), não uma pasta";
  if (!S_ISDIR(st.st_mode)) return "não é uma pasta";
  if (st.st_uid != ::getuid()) return "pertence a outro usuário (uid " + std::to_string(st.st_uid) + ")";
  if ((st.st_mode & 077) != 0 && ::chmod(dir.c_str(), 0700) != 0) return std::strerror(errno);
  return {};
}

std::string homeFolder() {
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) return pw->pw_dir;
  return {};
}

}  // namespace

std::string privateFolder(std::string_view name) {
  const std::string n(name);
  if (const char* run = std::getenv("XDG_RUNTIME_DIR"); run && *run && ::access(run, W_OK) == 0) {
    const std::string dir = std::string(run) + "/" + n;
    if (const std::string why = privateFolderProblem(dir); !why.empty())
      throw std::runtime_error("Não foi possível usar a pasta \"" + dir + "\": " + why + ".");
    return dir;
  }
  std::error_code ec;
  std::string temp = fs::temp_directory_path(ec).string();
  if (ec || temp.empty()) temp = "/tmp";
  while (temp.size() > 1 && temp.back() == '/') temp.pop_back();
  const std::string shared = temp + "/" + n + "-" + std::to_string(::getuid());
  const std::string why = privateFolderProblem(shared);
  if (why.empty()) return shared;
  // Someone else holds that name in the shared folder: a folder under this user's home instead, which
  // no other user can plant. Every program of the user sees the same, so they all agree on it.
  const std::string home = homeFolder();
  std::string whyHome = "a pasta pessoal do usuário não é conhecida";
  if (!home.empty()) {
    const std::string cache = home + "/.cache";
    ::mkdir(cache.c_str(), 0700);
    const std::string dir = cache + "/" + n;
    whyHome = privateFolderProblem(dir);
    if (whyHome.empty()) return dir;
    whyHome = "nem a pasta \"" + dir + "\" pôde ser usada (" + whyHome + ")";
  }
  throw std::runtime_error("A pasta \"" + shared + "\" " + why + " e " + whyHome +
                           ". Peça ao administrador do computador que a remova.");
}

std::string SingleInstance::lockPath(std::string_view mutexName) {
  std::string safe;
  for (char c : mutexName)
    if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '.' || c == '_' || c == '-')
      safe += c;
  if (safe.empty() || safe.find_first_not_of('.') == std::string::npos) safe = "unnamed";
  return privateFolder("pelruk") + "/" + safe + ".lock";
}

SingleInstance::SingleInstance(std::string_view mutexName) {
  std::string path;
  try {
    path = lockPath(mutexName);
  } catch (const std::runtime_error& e) {
    problem_ = e.what();
    return;
  }
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return;
  }
  fd_ = fd;
}

SingleInstance::~SingleInstance() {
  if (fd_ >= 0) ::close(fd_);  // closing releases the lock; the file stays for the next copy
}

void setDocumentOpener(std::string program) {
  std::lock_guard lock(g_mutex);
  g_opener = std::move(program);
}

bool openDocument(const std::string& target) {
  if (target.empty()) return false;
  for (unsigned char c : target)
    if (c < 0x20 || c == 0x7F) return false;
  std::string arg;
  std::string lower = lowerAscii(target.substr(0, 8));
  if (lower.starts_with("http://") || lower.starts_with("https://")) {
    if (target.find(' ') != std::string::npos) return false;
    arg = target;
  } else {
    std::error_code ec;
    fs::path p = fs::absolute(target, ec);
    if (ec || !fs::is_regular_file(p, ec)) return false;
    arg = p.string();  // absolute, so it can never be read as an option
  }
  std::string opener;
  {
    std::lock_guard lock(g_mutex);
    opener = g_opener;
  }
  try {
    startProcess(opener, {arg});
  } catch (const std::system_error&) {
    return false;
  }
  return true;
}

}  // namespace pk::os
