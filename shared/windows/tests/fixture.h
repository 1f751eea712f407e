#pragma once
// Registry, user and resource libraries for the window tests; message boxes answered by the test.
#include "shared/UFrmBase.h"

#include "vx/ModuleInterface.h"
#include "vx/User.h"
#include "vx/resources.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

inline QApplication* winTestApp() {
  static int argc = 1;
  static char arg0[] = "win_tests";
  static char* argv[] = {arg0, nullptr};
  // Widgets are tested off screen (also when the test list is read without the test environment).
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static QApplication* app = QApplication::instance() ? qobject_cast<QApplication*>(QApplication::instance())
                                                      : new QApplication(argc, argv);
  return app;
}

inline QString saveShot(QWidget* w, const QString& name) {
  const QString dir = QStringLiteral(PK_DIST_DIR "/../screenshots");
  QDir().mkpath(dir);
  w->grab().save(dir + QLatin1Char('/') + name);
  return dir + QLatin1Char('/') + name;
}

struct Box {
  QString text, caption;
};

// A registry with one module "clientes" (rights Read, New, Edit, Delete) and a logged-in user.
struct RegistryEnv {
  QTemporaryDir folder;
  std::unique_ptr<vx::TModuleInterface> registry;
  vx::TModuleInstance* module = nullptr;
  QList<Box> boxes;
  bool answer = true;  // what Yes/No questions get

  explicit RegistryEnv(const QStringList& rights = {"Read", "New", "Edit", "Delete"}) {
    winTestApp();
    const QString cwd = QDir::currentPath();
    registry = std::make_unique<vx::TModuleInterface>(folder.path());
    QDir::setCurrent(cwd);
    registry->HImgDLL = vx::resources::LoadResourceLibraryFrom(QStringLiteral(PK_DIST_DIR), QStringLiteral("picbank"));
    registry->HIcoDLL = vx::resources::LoadResourceLibraryFrom(QStringLiteral(PK_DIST_DIR), QStringLiteral("glyphbank"));
    registry->RegisterExternalModule("clientes", "Cadastro de Clientes", "Cadastros", "clientes-externo", "");
    module = registry->ModuleByName("clientes");
    module->RegisterRights("Read;New;Edit;Delete;");
    auto user = std::make_unique<vx::TUser>(registry.get());
    user->SetId(7);
    for (const QString& r : rights) user->GrantRight("clientes", r);
    registry->SetUser(std::move(user));
    shared::MessageBoxHook = [this](const QString& text, const QString& caption, shared::TMsgIcon, bool yesNo) {
      boxes.append({text, caption});
      return yesNo ? answer : true;
    };
  }
  ~RegistryEnv() {
    shared::MessageBoxHook = nullptr;
    QList<QPointer<QWidget>> windows;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (qobject_cast<shared::TFrmBase*>(w)) windows << w;
    for (const auto& w : windows) delete w.data();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  QString lastText() const { return boxes.isEmpty() ? QString() : boxes.last().text; }
  QString layoutFile() const { return folder.path() + "/Temp/7ws.dat"; }
};
