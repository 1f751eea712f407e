#include "pelrukos/host.h"
#include "pk/db/testdb.h"
#include "pk/qttest.h"
#include "pk/scramble.h"
#include "vx/User.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

using namespace pelrukos;

namespace {

void closeAll() {
  for (QWidget* w : QApplication::topLevelWidgets()) w->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QCoreApplication::processEvents();
}

// A program folder like the built one, without some modules.
QString folderWithout(QTemporaryDir& dir, const QStringList& missing) {
  QDir().mkpath(dir.filePath("Packages"));
  for (const QFileInfo& f : QDir(PK_DIST_DIR "/Packages").entryInfoList(QDir::Files))
    if (!missing.contains(f.completeBaseName()))
      QFile::link(f.absoluteFilePath(), dir.filePath("Packages/" + f.fileName()));
  return dir.path();
}

// The built program folder over a database that is not there: the main module runs, reports that
// it cannot connect and ends (its own tests log in on a real database). The server's own password
// goes with it, so the database's absence is what stops it: a refused login would also be answered
// by the server's delay for repeated failures (seconds).
QString folderWithoutDatabase(QTemporaryDir& dir) {
  const QString folder = folderWithout(dir, {});
  QFile cfg(dir.filePath("Config.ini"));
  const std::string password = pk::scramble::encryptPass(pk::db::serverSysdbaPassword().toStdString());
  if (cfg.open(QIODevice::WriteOnly))
    cfg.write(QStringLiteral("[DATABASE]\nHost=\nPath=%1\nFile=NONE.FDB\nPassword=%2\n")
                  .arg(folder, QString::fromStdString(password))
                  .toUtf8());
  return folder;
}

}  // namespace

TEST(Host, StartsWithItsModulesAndRunsTheMainModule) {
  QStringList warnings;
  QTemporaryDir dir;
  pk::qttest::MessageBoxRecorder boxes;
  StartOptions options;
  options.programFolder = folderWithoutDatabase(dir);
  options.screenHeight = 768;
  options.warn = [&](const QString& w) { warnings << w; };
  // The log-in window comes first: the database is connected and the other modules are loaded
  // behind it.
  bool sawLogin = false;
  int modulesAtLogin = -1;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->objectName() == "FrmLogin" && w->isVisible() && !sawLogin) {
        sawLogin = true;
        if (auto* registry = vx::TModuleInterface::Instance())
          modulesAtLogin = registry->CountModules() + registry->CountResearchModules() + registry->CountExtendedModules();
      }
  });
  watch.start(2);
  auto reg = StartUp(options);
  watch.stop();

  EXPECT_TRUE(warnings.isEmpty());
  QStringList ordinary;
  for (int i = 0; i < reg->CountModules(); ++i) ordinary << reg->Modules(i)->ModuleName();
  EXPECT_EQ(ordinary, QStringList({"deskframe", "Search", "custbook", "brandbook", "signerbook", "jobcards", "Reports"}));
  // The report repository comes with its menu place and the icon its tool-bar button shows.
  EXPECT_EQ(reg->ModuleByName("Reports")->Category(), "Relatórios");
  EXPECT_EQ(reg->ModuleByName("Reports")->IconRef(), "ICO32_Reports");
  ASSERT_EQ(reg->CountResearchModules(), 2);
  EXPECT_EQ(reg->ResearchModules(0)->ModuleName(), "custseek");
  EXPECT_EQ(reg->ResearchModules(1)->ModuleName(), "goodseek");
  ASSERT_EQ(reg->CountExtendedModules(), 1);
  EXPECT_EQ(reg->ExtendedModules(0)->ModuleName(), "Recebimentos");
  EXPECT_EQ(reg->ModuleByName("jobcards")->RightList(),
            QStringList({"Read", "New", "Edit", "Delete", "Alterar Preço Produtos/Serviços", "Terceirizar Serviços"}));

  EXPECT_EQ(reg->SystemName(), "Pelruk");
  EXPECT_EQ(reg->SubSystemName(), "OS");
  EXPECT_EQ(reg->SysSlogan(), "Ordem de Serviço");
  EXPECT_EQ(QGuiApplication::applicationDisplayName(), "Pelruk - OS");
  EXPECT_EQ(reg->BuildVersion(), BuildNumberFor(QDate::currentDate()));
  EXPECT_EQ(reg->ProcByName("CreateBorderComp")->Name, "CreateBorderComp");

  // The main window's creation ran, showed the log-in window and stopped at the database.
  EXPECT_TRUE(sawLogin);
  EXPECT_EQ(modulesAtLogin, 1) << "only the main module is loaded before the log-in window shows";
  ASSERT_FALSE(boxes.isEmpty());
  EXPECT_EQ(boxes.last().caption, "Erro Fatal");
  if (pk::db::serverReachable()) {  // what stopped it: the database that is not there
    EXPECT_TRUE(boxes.last().text.contains("NONE.FDB")) << boxes.last().text.toStdString();
  }
  EXPECT_EQ(reg->GetMainModule()->deskframe(), nullptr);
  closeAll();
  EXPECT_FALSE(reg->GetMainModule()->Running());
}

TEST(Host, AMissingModuleStopsTheStartUpBeforeAnyWindow) {
  QTemporaryDir dir;
  StartOptions options;
  options.programFolder = folderWithout(dir, {"custbook"});
  options.screenHeight = 768;
  try {
    StartUp(options);
    FAIL() << "started without custbook";
  } catch (const vx::Exception& e) {
    EXPECT_EQ(e.message(), "Module \"custbook\" not found.");
  }
  EXPECT_TRUE(QApplication::topLevelWidgets().isEmpty() ||
              std::none_of(QApplication::topLevelWidgets().begin(), QApplication::topLevelWidgets().end(),
                           [](QWidget* w) { return w->isVisible(); }));

  QTemporaryDir dir2;
  options.programFolder = folderWithout(dir2, {"Recebimentos"});
  try {
    StartUp(options);
    FAIL();
  } catch (const vx::Exception& e) {
    EXPECT_EQ(e.message(), "Can't load package \"Recebimentos.so\".");
  }
}

TEST(Host, ScreenCheckBuildNumberAndBorderProcedure) {
  EXPECT_FALSE(ScreenNeedsWarning(768));
  EXPECT_FALSE(ScreenNeedsWarning(720));
  EXPECT_TRUE(ScreenNeedsWarning(600));
  EXPECT_EQ(BuildNumberFor(QDate(2026, 12, 12)), 261212);
  EXPECT_EQ(BuildNumberFor(QDate(2027, 1, 5)), 270105);

  QWidget form;
  CreateBorderComp(nullptr, &form, {"-x", "-nohelper"});
  EXPECT_FALSE(form.property("VXControlBorder").toBool());
  CreateBorderComp(nullptr, &form, {"-NOHELPER"});  // capitals do not count
  EXPECT_TRUE(form.property("VXControlBorder").toBool());
  QObject notAForm;
  try {
    CreateBorderComp(nullptr, &notAForm, {});
    FAIL();
  } catch (const vx::Exception& e) {
    EXPECT_EQ(e.message(), "Sender must be a form.");
  }
}

TEST(Host, SmallScreenWarnsOnceAndStillStarts) {
  QStringList warnings;
  QTemporaryDir dir;
  pk::qttest::MessageBoxRecorder boxes;
  StartOptions options;
  options.programFolder = folderWithoutDatabase(dir);
  options.screenHeight = 600;
  options.warn = [&](const QString& w) { warnings << w; };
  auto reg = StartUp(options);
  ASSERT_EQ(warnings.size(), 1);
  EXPECT_TRUE(warnings[0].startsWith("É necessário um monitor com resolução de 1024x768 ou superior"));
  EXPECT_EQ(boxes.count(), 1);  // the main module ran: its database message
  closeAll();
}

TEST(Host, TheUpdaterRunsOnlyWhenItIsThere) {
  QTemporaryDir dir;
  EXPECT_FALSE(RunSelfpatch(dir.path(), "PelrukOS"));
  // A stand-in updater that writes its arguments down.
  const QString updater = dir.filePath("selfpatch");
  QFile f(updater);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("#!/bin/sh\necho \"$1 $2\" > \"$(dirname \"$0\")/args\"\n");
  f.close();
  f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  EXPECT_TRUE(RunSelfpatch(dir.path(), "PelrukOS"));
  QFile args(dir.filePath("args"));
  ASSERT_TRUE(args.open(QIODevice::ReadOnly));
  EXPECT_EQ(args.readAll().trimmed(), "-417 PelrukOS");
}
