#include "pk/app.h"

#include "pk/abort.h"
#include "pk/log.h"

#include <QMessageBox>
#include <QPointer>
#include <QTimerEvent>

#include <algorithm>
#include <utility>
#include <vector>

namespace pk::app {

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {}

namespace {

// Timers whose failure was shown once: (object, timer id). Their later failures are only logged, so a
// timer that keeps failing does not raise a new box each time the last one is closed.
std::vector<std::pair<QPointer<QObject>, int>>& failedTimers() {
  static std::vector<std::pair<QPointer<QObject>, int>> timers;
  return timers;
}

void Escaped(const std::exception* e, QObject* receiver, QEvent* event) {
  if (event && event->type() == QEvent::Timer) {
    auto& timers = failedTimers();
    std::erase_if(timers, [](const auto& t) { return t.first.isNull(); });
    const int id = static_cast<QTimerEvent*>(event)->timerId();
    const auto same = [&](const auto& t) { return t.first.data() == receiver && t.second == id; };
    if (std::any_of(timers.begin(), timers.end(), same)) {
      const QString what = e ? QString::fromUtf8(e->what()).trimmed() : QStringLiteral("erro desconhecido");
      pk::log::append((QStringLiteral("Erro não tratado (repetido): ") + what).toStdString());
      return;
    }
    timers.emplace_back(receiver, id);
  }
  ReportEscaped(e);
}

}  // namespace

bool Application::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const pk::SilentAbort&) {
  } catch (const std::exception& e) {
    Escaped(&e, receiver, event);
  } catch (...) {
    Escaped(nullptr, receiver, event);
  }
  return false;
}

QString EscapedText(const std::exception* e) {
  const QString what = e ? QString::fromUtf8(e->what()).trimmed() : QString();
  return QStringLiteral("Ocorreu um erro inesperado e a operação foi interrompida:\n\n%1\n\n"
                        "O programa continua em execução; o erro foi registrado no log.")
      .arg(what.isEmpty() ? QStringLiteral("erro desconhecido") : what);
}

void ReportEscaped(const std::exception* e) {
  const QString what = e ? QString::fromUtf8(e->what()).trimmed() : QStringLiteral("erro desconhecido");
  pk::log::append((QStringLiteral("Erro não tratado: ") + what).toStdString());
  // One box at a time: what escapes while it is open (a timer that keeps failing) is only logged.
  static bool showing = false;
  if (showing) return;
  showing = true;
  QMessageBox::critical(QApplication::activeWindow(), QStringLiteral("Erro"), EscapedText(e));
  showing = false;
}

}  // namespace pk::app
