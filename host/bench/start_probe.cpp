// Loaded into a program by the start benchmark (LD_PRELOAD): when the program has painted its first
// window it writes the monotonic clock (nanoseconds) to the file named by PK_START_PROBE_OUT and
// ends the program at once. PK_START_PROBE_WINDOW, when set, names the window to wait for (its
// object name or class name); other windows painted before it do not count.
#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

class Probe : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() != QEvent::Paint || reported_) return false;
    auto* w = qobject_cast<QWidget*>(watched);
    if (!w || !w->isWindow()) return false;
    const char* wanted = std::getenv("PK_START_PROBE_WINDOW");
    if (wanted && *wanted && w->objectName() != QLatin1String(wanted) &&
        std::strcmp(w->metaObject()->className(), wanted) != 0)
      return false;
    reported_ = true;
    // Reported once this round of events (the paint and its flush to the screen) is over.
    QMetaObject::invokeMethod(qApp, [] { report(); }, Qt::QueuedConnection);
    return false;
  }

 private:
  static void report() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    char text[64];
    const int n = std::snprintf(text, sizeof text, "%lld\n", static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec);
    if (const char* out = std::getenv("PK_START_PROBE_OUT")) {
      const int fd = ::open(out, O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (fd >= 0) {
        const ssize_t written = ::write(fd, text, static_cast<size_t>(n));
        (void)written;
        ::close(fd);
      }
    }
    ::_exit(0);
  }
  bool reported_ = false;
};

void installProbe() { qApp->installEventFilter(new Probe); }

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(installProbe)
