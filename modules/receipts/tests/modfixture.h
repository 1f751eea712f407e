#pragma once
// Test fixture of the business modules: a seeded database, a registry with the module under test,
// a logged-in user (employee 3 of company 1) and message boxes recorded and answered.
#include "shared/UFrmBase.h"

#include "pk/db/admin.h"
#include "pk/db/testdb.h"
#include "pk/qttest.h"
#include "vx/ModuleInterface.h"
#include "vx/User.h"
#include "vx/resources.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QLockFile>
#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <iostream>

using pk::qttest::errorOf;
using pk::qttest::saveShot;

// Delivers what the windows posted to themselves.
inline void pump() {
  for (int i = 0; i < 5; ++i) {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
  }
}

// A seeded database built once per test program; every test works on its own copy of the file.
class ModuleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static int counter = 0;
    params_.database = folder.filePath(QStringLiteral("TEST.FDB"));
    ASSERT_TRUE(pk::db::copyDatabaseFile(pk::db::templateDatabase(true), params_.database));
    QFile::setPermissions(params_.database, QFile::ReadOwner | QFile::WriteOwner);
    name_ = QStringLiteral("mod-test-%1").arg(++counter);
    db_ = pk::data::openConnection(params_, name_);
    const QString cwd = QDir::currentPath();
    registry = std::make_unique<vx::TModuleInterface>(folder.path());
    QDir::setCurrent(cwd);
    registry->HImgDLL = vx::resources::LoadResourceLibraryFrom(QStringLiteral(PK_DIST_DIR), QStringLiteral("picbank"));
    registry->HIcoDLL = vx::resources::LoadResourceLibraryFrom(QStringLiteral(PK_DIST_DIR), QStringLiteral("glyphbank"));
    registry->SetDBConnection(database());
    auto user = std::make_unique<vx::TUser>(registry.get());
    user->SetId(7);
    user->SetEmployerId(3);
    user->SetCompanyId(1);
    user->SetSuperUser(true);
    registry->SetUser(std::move(user));
    auto company = std::make_unique<vx::TCompany>();
    company->Id = 1;
    registry->SetCompany(std::move(company));
    registry->AddParam(QStringLiteral("CodEmpresa"), QMetaType::Int, 1);
  }

  void TearDown() override {
    if (HasFailure())
      for (const QString& text : boxes.texts()) std::cerr << "  box: " << text.toStdString() << "\n";
    pk::qttest::deleteWindows<shared::TFrmBase>();
    registry.reset();
    db_ = QSqlDatabase();
    for (const QString& n : extra_) pk::data::closeConnection(n);
    pk::data::closeConnection(name_);
  }

  QSqlDatabase& database() { return db_; }
  const pk::data::ConnectionParams& params() const { return params_; }
  // A second connection to the same database (another workstation).
  QSqlDatabase openSecond(const QString& name) {
    extra_ << name;
    return pk::data::openConnection(params_, name);
  }

  // Registers a module of this name that runs no library (its windows are made by the test).
  vx::TModuleInstance* moduleNamed(const QString& name, const QString& description, const QString& rights) {
    registry->RegisterExternalModule(name, description, QStringLiteral("Movimento"), name + QStringLiteral("-x"), {});
    vx::TModuleInstance* m = registry->ModuleByName(name);
    m->RegisterRights(rights);
    return m;
  }

  int count(const QString& sql, const QVariantList& values = {}) {
    QSqlQuery q(database());
    q.prepare(sql);
    for (int i = 0; i < values.size(); ++i) q.bindValue(i, values[i]);
    if (!q.exec() || !q.next()) {
      ADD_FAILURE() << sql.toStdString() << ": " << q.lastError().text().toStdString();
      return -1;
    }
    return q.value(0).toInt();
  }
  QVariant value(const QString& sql, const QVariantList& values = {}) {
    QSqlQuery q(database());
    q.prepare(sql);
    for (int i = 0; i < values.size(); ++i) q.bindValue(i, values[i]);
    if (!q.exec()) ADD_FAILURE() << sql.toStdString() << ": " << q.lastError().text().toStdString();
    return q.next() ? q.value(0) : QVariant();
  }
  QString lastBox() const { return boxes.lastText(); }

  QTemporaryDir folder;
  pk::data::ConnectionParams params_;
  QString name_;
  QSqlDatabase db_;
  QStringList extra_;
  std::unique_ptr<vx::TModuleInterface> registry;
  pk::qttest::MessageBoxRecorder boxes;  // questions answered Yes unless a test says otherwise
};
