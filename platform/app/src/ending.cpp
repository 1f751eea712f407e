// Ending a program on SIGTERM, SIGINT or SIGHUP: the signal handler only notes the signal and wakes
// the event loop through a pipe; the loop then ends the program as a user's "close everything" would,
// without questions. The main thread may be held in a long call (a report's query) and reach its
// loop only minutes later: the handler also wakes a thread of its own, which cuts such calls short
// (pk::os::requestEnd) and starts the grace period at once.
#include "pk/app.h"

#include "pk/endrequest.h"

#include <QCoreApplication>
#include <QDialog>
#include <QSocketNotifier>
#include <QWidget>

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace pk::app {

namespace {

int gSignalPipe[2] = {-1, -1};
int gRequestPipe[2] = {-1, -1};
std::atomic<int> gEndSignal{0};
std::atomic<bool> gEnding{false};
std::atomic<bool> gGraceStarted{false};

std::atomic<int> gGraceMs{0};  // read once on the main thread (the engine's set-up writes the environment)

// The grace period: 10 seconds, or the environment's PK_END_GRACE_MS (milliseconds) where it is set.
void readGracePeriod() {
  if (gGraceMs.load() > 0) return;
  bool ok = false;
  const int ms = qEnvironmentVariableIntValue("PK_END_GRACE_MS", &ok);
  gGraceMs = ok && ms > 0 ? ms : 10000;
}

// A last resort: whatever still holds the program after a grace period (a wait inside the database
// engine, a worker that does not return) ends with it.
void startGracePeriod() {
  if (gGraceStarted.exchange(true)) return;
  const int ms = gGraceMs.load();
  std::thread([grace = std::chrono::milliseconds(ms > 0 ? ms : 10000)] {
    std::this_thread::sleep_for(grace);
    ::_exit(128 + SIGTERM);
  }).detach();
}

std::vector<std::function<void()>>& hooks() {
  static std::vector<std::function<void()>> h;
  return h;
}

// Only what is safe inside a signal handler: note the signal and wake the event loop and the watcher.
void OnEndSignal(int sig) {
  const int interrupted = errno;  // the interrupted code's, kept
  gEndSignal = sig;
  const char c = 1;
  ssize_t written = ::write(gSignalPipe[1], &c, 1);
  written = ::write(gRequestPipe[1], &c, 1);
  (void)written;
  errno = interrupted;
}

// Waits for the first end signal off the main thread: starts the grace period, then cuts the long
// calls short. In that order: cutting a call short can itself wait for ever (a cancel request to a
// server that is gone), and the last resort must be counting by then.
void watchEndRequests() {
  char c = 0;
  for (;;) {
    const ssize_t n = ::read(gRequestPipe[0], &c, 1);
    if (n == 1) break;
    if (n < 0 && errno == EINTR) continue;
    return;
  }
  startGracePeriod();
  pk::os::requestEnd();
}

}  // namespace

int EndSignal() { return gEndSignal.load(); }
bool Ending() { return gEnding.load(); }

void OnEnding(std::function<void()> hook) { hooks().push_back(std::move(hook)); }

void EndOnSignals() {
  if (gSignalPipe[0] >= 0) return;
  readGracePeriod();
  if (::pipe2(gSignalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  if (::pipe2(gRequestPipe, O_CLOEXEC) != 0) {
    ::close(gSignalPipe[0]);
    ::close(gSignalPipe[1]);
    gSignalPipe[0] = gSignalPipe[1] = -1;
    return;
  }
  // Blocking reads for the watcher; the handler's write must never block.
  ::fcntl(gRequestPipe[1], F_SETFL, ::fcntl(gRequestPipe[1], F_GETFL) | O_NONBLOCK);
  std::thread(watchEndRequests).detach();
  auto* notifier = new QSocketNotifier(gSignalPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
  QObject::connect(notifier, &QSocketNotifier::activated, QCoreApplication::instance(), [] {
    char buf[16];
    while (::read(gSignalPipe[0], buf, sizeof buf) > 0) {
    }
    EndNow();
  });
  struct sigaction act {};
  act.sa_handler = OnEndSignal;
  act.sa_flags = SA_RESTART;
  sigemptyset(&act.sa_mask);
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(sig, &act, nullptr);
}

void EndNow() {
  if (gEnding.exchange(true)) return;
  readGracePeriod();
  startGracePeriod();  // before the hooks, which may wait on what is gone
  for (const auto& h : hooks()) h();
  // Open dialogs (a question, a modal window) are left unanswered; every window closes without its
  // questions (Ending() tells them), so nothing half-typed is written. Then every running event loop,
  // nested ones too, is left.
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible()) d->done(QDialog::Rejected);
  QApplication::closeAllWindows();
  QCoreApplication::exit(0);
}

}  // namespace pk::app
