#pragma once
// Processes, single-instance locks and opening documents, the way the system reaches the OS:
// - programs start from an argument vector (posix_spawn), never through a shell;
// - finding and ending programs by name only ever touches processes of this user that this program
//   started, or whose executable is the very file expected (beside this program or the full path
//   asked for), so a name can never end someone else's program;
// - a single instance is a flock() lock on a file named after the mutex name;
// - documents and links open through xdg-open, and only http(s) URLs and existing local files.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pk::os {

// Full path of the running executable and its folder (the "program folder").
std::string executablePath();
std::string programDir();

// Gives the system back the memory this program has freed but its allocator still holds (after a
// large piece of work, such as reading every row of a list to print it): without it the program
// keeps the size it grew to.
void returnFreedMemory();

// Starts `program` (a path, or a name searched in PATH) with `args` (argv[1..]); the child gets
// this process's environment, its standard input and outputs and none of its other open files, and
// runs in `workingDir` (empty: this process's current folder). Returns the process id; throws
// std::system_error with the system's reason when it cannot be started.
int startProcess(const std::string& program, const std::vector<std::string>& args = {},
                 const std::string& workingDir = {});

// Starts like startProcess for a program nobody waits for: its exit status is collected as soon as
// it ends (by a thread of this process), so it never stays behind as a zombie while this program
// runs. It counts as started by us until then.
int startDetached(const std::string& program, const std::vector<std::string>& args = {},
                  const std::string& workingDir = {});

// Waits for a process started by startProcess. A negative time-out waits without limit.
// Returns its exit code (128 + signal number when a signal ended it), or nullopt on time-out.
// A process that is not our child is waited for until it is gone and gives -1.
std::optional<int> waitProcess(int pid, std::chrono::milliseconds timeout = std::chrono::milliseconds(-1));

// Starts and waits without limit: the exit code, or -1 when the program cannot be started.
int runAndWait(const std::string& program, const std::vector<std::string>& args = {},
               const std::string& workingDir = {});

// True when this program started `pid` (and it has not been reaped yet).
bool startedByUs(int pid);

// Id of the first running process of this user whose executable's file name equals the file-name
// part of `name` (ASCII case ignored) and that this program started or that runs the executable
// `name` itself (a bare name meaning the file of that name in the program folder).
std::optional<int> findProcess(std::string_view name);
// Id of the first process of this user whose executable path equals `fullPath` (ASCII case ignored).
std::optional<int> findProcessByPath(std::string_view fullPath);

// Ends a process (SIGTERM, then SIGKILL after a grace period) when it is one this program started
// or one of this user whose executable lies in the program folder. False when refused or gone.
bool endProcess(int pid, std::chrono::milliseconds grace = std::chrono::milliseconds(2000));

// A folder of this user's own for files no other user may plant or read (locks, the database
// engine's files), made when missing with mode 0700: `name` under $XDG_RUNTIME_DIR when that is set
// and writable; else <temp>/<name>-<uid> (temp: $TMPDIR, else /tmp) when that is, or can be made,
// this user's own folder; else, when something else already holds that name there (another user's
// folder, a link), <home>/.cache/<name>. Throws std::runtime_error with a Portuguese message naming
// the folder and the cause when none can be had.
std::string privateFolder(std::string_view name);

// One running copy per mutex name: the lock is held while the object lives. The lock file lives in
// privateFolder("pelruk") and keeps only [0-9A-Za-z._-] of the name.
class SingleInstance {
 public:
  explicit SingleInstance(std::string_view mutexName);
  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;
  // False when another copy holds the lock, or when there is no private folder for it (problem()).
  bool acquired() const { return fd_ >= 0; }
  // Why the lock could not even be tried (Portuguese; empty when it could).
  const std::string& problem() const { return problem_; }
  static std::string lockPath(std::string_view mutexName);

 private:
  int fd_ = -1;
  std::string problem_;
};

// Opens an http(s) URL or an existing local file with the desktop's handler. Anything else
// (other schemes, missing files, text with control characters) is refused with false.
bool openDocument(const std::string& target);
// The handler program (default "xdg-open"); tests point it at a stand-in.
void setDocumentOpener(std::string program);

}  // namespace pk::os
