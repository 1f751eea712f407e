#include "shared/Upartfetch.h"

#include "shared/FuncoesUi.h"
#include "shared/UFrmBase.h"
#include "vx/switches.h"

#include "pk/ini.h"
#include "pk/process.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMainWindow>
#include <QPointer>
#include <QThread>

#include <stdexcept>

namespace shared {

namespace {

// The application's main window: its main-window object, else its first visible top-level window.
QWidget* applicationMainWindow() {
  QWidget* first = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (qobject_cast<QMainWindow*>(w)) return w;
    if (!first && w->isVisible() && w->isWindow()) first = w;
  }
  return first;
}

void pumpEvents() {
  QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  QThread::msleep(10);
}

// Waits for a program this process started, keeping the application responsive.
void waitForEnd(int pid) {
  while (!pk::os::waitProcess(pid, std::chrono::milliseconds(0)).has_value()) pumpEvents();
}

}  // namespace

bool GetParticipante(const QString& cnpj, QString& cnpjFound, QString& razao, QString& fantasia, QString& endereco,
                     QString& cep, QString& complemento, QString& bairro, QString& cidade, QString& estado,
                     QString& numero, const QString& programFolder) {
  if (!cnpj.isEmpty() && cnpj.size() != 14) {
    MessageBox(applicationMainWindow(),
               QStringLiteral("Para a busca dos dados online informe a quantidade exata de digitos do CNPJ."),
               QStringLiteral("Erro..."), TMsgIcon::Error);
    return false;
  }
  const std::string folder =
      (programFolder.isEmpty() ? QCoreApplication::applicationDirPath() : programFolder).toStdString();
  const std::string config = pk::findFileNoCase(folder, "Config.ini");
  const std::string program = folder + "/partfetch";

  QPointer<QWidget> mainWindow = applicationMainWindow();
  if (mainWindow) mainWindow->setEnabled(false);
  auto restore = [&] {
    if (!mainWindow) return;
    mainWindow->setEnabled(true);
    mainWindow->raise();
    mainWindow->activateWindow();
  };
  try {
    {
      // An old answer must not pass for this call's.
      pk::IniFile ini(config);
      ini.writeBool("CNPJ", "Usado", false);
      ini.save(0600);
    }
    if (!cnpj.isEmpty()) {
      int pid = -1;
      try {
        pid = pk::os::startProcess(program, {vx::switches::kPartfetch, cnpj.toStdString()});
      } catch (const std::system_error&) {
        // A missing fetcher simply gives no answer.
      }
      if (pid > 0) waitForEnd(pid);
    } else {
      const int pid = pk::os::startProcess(program, {vx::switches::kPartfetch});
      bool seen = false;
      bool ended = false;
      for (int round = 0; round < 10 && !seen; ++round) {
        Funcoes::Wait(1000);
        // We started it, so its process id tells whether it runs (or already ran and ended).
        ended = pk::os::waitProcess(pid, std::chrono::milliseconds(0)).has_value();
        seen = ended || pk::os::startedByUs(pid);
      }
      if (!seen)
        throw std::runtime_error(
            "Não foi possível abrir o módulo de busca de dados. Por favor entre em contato com o suporte.");
      // partfetch holds the lock while the user works in it. A lock that is free before partfetch
      // took it is not its release: wait until it was seen held, or partfetch ended.
      bool held = false;
      while (!ended) {
        {
          pk::os::SingleInstance lock("DRAV_PFETCH");
          if (!lock.acquired()) held = true;
          else if (held) break;
        }
        ended = pk::os::waitProcess(pid, std::chrono::milliseconds(0)).has_value();
        if (!ended) pumpEvents();
      }
    }
  } catch (...) {
    restore();
    throw;
  }
  restore();

  const pk::IniFile ini(config);
  if (!ini.readBool("CNPJ", "Usado", false)) return false;
  auto key = [&](const char* name) { return QString::fromStdString(ini.readString("CNPJ", name)); };
  cnpjFound = key("CNPJ");
  razao = key("Razao");
  fantasia = key("Fantasia");
  endereco = key("Endereco");
  cep = key("CEP");
  complemento = key("Complemento");
  bairro = key("Bairro");
  cidade = key("Cidade");
  estado = key("Estado");
  numero = key("Numero");
  return true;
}

}  // namespace shared
