#pragma once
// Registry, user and resource libraries for the window tests; message boxes recorded and answered.
#include "shared/UFrmBase.h"

#include "pk/qttest.h"

#include "vx/ModuleInterface.h"
#include "vx/User.h"
#include "vx/resources.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using pk::qttest::saveShot;

// A registry with one module "clientes" (rights Read, New, Edit, Delete) and a logged-in user.
struct RegistryEnv {
  QTemporaryDir folder;
  std::unique_ptr<vx::TModuleInterface> registry;
  vx::TModuleInstance* module = nullptr;
  pk::qttest::MessageBoxRecorder boxes;  // questions answered Yes unless a test says otherwise

  explicit RegistryEnv(const QStringList& rights = {"Read", "New", "Edit", "Delete"}) {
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
  }
  ~RegistryEnv() {
    QList<QPointer<QWidget>> windows;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (qobject_cast<shared::TFrmBase*>(w)) windows << w;
    for (const auto& w : windows) delete w.data();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  QString lastText() const { return boxes.lastText(); }
  QString layoutFile() const { return folder.path() + "/Temp/7ws.dat"; }
};
