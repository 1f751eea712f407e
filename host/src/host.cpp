#include "pelrukos/host.h"

#include "vx/resources.h"
#include "vx/switches.h"

#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QScreen>
#include <QWidget>

#include <cstdio>
#include <system_error>

#include "pk/app.h"
#include "pk/locale.h"
#include "pk/process.h"

namespace pelrukos {

QString SmallScreenText() {
  return QStringLiteral(
      "É necessário um monitor com resolução de 1024x768 ou superior para o sistema funcionar "
      "corretamente. Usando o sistema na resolução atual, você pode ter a experiência de uso "
      "comprometida e alguns itens poderão não ser apresentados.");
}

bool ScreenNeedsWarning(int screenHeight) { return screenHeight >= 0 && screenHeight < 720; }

int BuildNumberFor(const QDate& day) { return day.toString(QStringLiteral("yyMMdd")).toInt(); }

bool RunSelfpatch(const QString& folder, const QString& hostFileName) {
  const QString updater = folder + QStringLiteral("/selfpatch");
  const QFileInfo info(updater);
  if (!info.isFile() || !info.isExecutable()) return false;
  int pid = 0;
  try {
    pid = pk::os::startProcess(updater.toStdString(), {vx::switches::kSelfpatch, hostFileName.toStdString()},
                               folder.toStdString());
  } catch (const std::system_error&) {
    return false;
  }
  pk::os::waitProcess(pid);
  return true;
}

void CreateBorderComp(vx::TModule*, QObject* sender, const QStringList& args) {
  if (args.contains(QString::fromLatin1(vx::switches::kNoHelper))) return;
  auto* form = qobject_cast<QWidget*>(sender);
  if (!form || !form->isWindow()) throw vx::Exception(QStringLiteral("Sender must be a form."));
  // The border decoration draws nothing here; the mark tells that the form was offered to it.
  form->setProperty("VXControlBorder", true);
}

const std::vector<Registration>& Registrations() {
  static const std::vector<Registration> list = {
      {Registration::Ordinary, "deskframe"}, {Registration::Ordinary, "Search"},
      {Registration::Ordinary, "custbook"},  {Registration::Ordinary, "brandbook"},
      {Registration::Ordinary, "signerbook"}, {Registration::Ordinary, "jobcards"},
      // The report repository with its chart preview (menu "Relatórios", button from its icon).
      {Registration::Ordinary, "Reports"},
      {Registration::Research, "custseek"},  {Registration::Research, "goodseek"},
      {Registration::Extended, "Recebimentos"},
  };
  return list;
}

std::unique_ptr<vx::TModuleInterface> StartUp(const StartOptions& options) {
  int height = options.screenHeight;
  if (height < 0 && QGuiApplication::primaryScreen()) height = QGuiApplication::primaryScreen()->size().height();
  if (ScreenNeedsWarning(height)) {
    if (options.warn) options.warn(SmallScreenText());
    else QMessageBox::warning(nullptr, QStringLiteral("Aviso"), SmallScreenText());
  }

  const QString folder =
      options.programFolder.isEmpty() ? QCoreApplication::applicationDirPath() : options.programFolder;
  RunSelfpatch(folder, QFileInfo(QCoreApplication::applicationFilePath()).fileName());

  auto reg = std::make_unique<vx::TModuleInterface>(folder);
  reg->HImgDLL = vx::resources::LoadResourceLibraryFrom(folder, QStringLiteral("picbank"));
  reg->HIcoDLL = vx::resources::LoadResourceLibraryFrom(folder, QStringLiteral("glyphbank"));

  reg->SetSystemName(QStringLiteral("Pelruk"));
  reg->SetSubSystemName(QStringLiteral("OS"));
  QGuiApplication::setApplicationDisplayName(reg->SystemName() + QStringLiteral(" - ") + reg->SubSystemName());
  reg->SetSysSlogan(QStringLiteral("Ordem de Serviço"));
  reg->SetMajorVersion(1);
  reg->SetMinorVersion(0);
  reg->SetBuildVersion(BuildNumberFor(QDate::currentDate()));

  const QStringList args = options.args;
  reg->RegisterProc(QStringLiteral("CreateBorderComp"),
                    [args](vx::TModule* m, QObject* sender) { CreateBorderComp(m, sender, args); });

  // The main module (the first) is loaded now; the others once its log-in window is on screen, while
  // the user types (a missing library is still reported here, before any window opens).
  bool mainModule = true;
  for (const Registration& r : Registrations()) {
    const QString name = QString::fromLatin1(r.name);
    if (mainModule) {
      reg->RegisterModule(name);
      mainModule = false;
      continue;
    }
    switch (r.kind) {
      case Registration::Ordinary: reg->RegisterModuleLater(name); break;
      case Registration::Research: reg->RegisterResearchModuleLater(name); break;
      case Registration::Extended: reg->RegisterExtendedModuleLater(name); break;
    }
  }
  reg->ExecuteMainModule();
  // A main module that did not ask for them (no log-in window) still gets every module.
  if (!vx::ApplicationTerminating()) reg->LoadDeferred();
  return reg;
}

int EndSignal() { return pk::app::EndSignal(); }

void EndOnSignals() {
  // The registry learns it first, so module windows close without their questions.
  static const bool hooked = (pk::app::OnEnding([] { vx::SetApplicationTerminating(); }), true);
  (void)hooked;
  pk::app::EndOnSignals();
}

void EndNow() { pk::app::EndNow(); }

int Run(int argc, char** argv) {
  pk::app::Application app(argc, argv);
  pk::locale::installPortuguese(app);
  EndOnSignals();
  StartOptions options;
  options.args = app.arguments().mid(1);
  std::unique_ptr<vx::TModuleInterface> reg;
  try {
    reg = StartUp(options);
  } catch (const std::exception& e) {
    const QString message = QString::fromUtf8(e.what());
    std::fprintf(stderr, "%s\n", message.toUtf8().constData());
    if (EndSignal()) return 0;
    QMessageBox::critical(nullptr, QGuiApplication::applicationDisplayName(), message);
    return 1;
  }
  // Ended while starting (at the log-in window): nothing is left to run.
  if (EndSignal()) return 0;
  return app.exec();
}

}  // namespace pelrukos
