#include "pk/app.h"

#include "pk/abort.h"
#include "pk/log.h"

#include <QMessageBox>
#include <QPointer>

namespace pk::app {

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {}

bool Application::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const pk::SilentAbort&) {
  } catch (const std::exception& e) {
    ReportEscaped(&e);
  } catch (...) {
    ReportEscaped(nullptr);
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
