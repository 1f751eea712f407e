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

  for (const Registration& r : Registrations()) {
    const QString name = QString::fromLatin1(r.name);
    switch (r.kind) {
      case Registration::Ordinary: reg->RegisterModule(name); break;
      case Registration::Research: reg->RegisterResearchModule(name); break;
      case Registration::Extended: reg->RegisterExtendedModule(name); break;
    }
  }
  reg->ExecuteMainModule();
  return reg;
}

int Run(int argc, char** argv) {
  QApplication app(argc, argv);
  StartOptions options;
  options.args = app.arguments().mid(1);
  std::unique_ptr<vx::TModuleInterface> reg;
  try {
    reg = StartUp(options);
  } catch (const std::exception& e) {
    const QString message = QString::fromUtf8(e.what());
    std::fprintf(stderr, "%s\n", message.toUtf8().constData());
    QMessageBox::critical(nullptr, QGuiApplication::applicationDisplayName(), message);
    return 1;
  }
  return app.exec();
}

}  // namespace pelrukos
