#pragma once
// A program folder for the repository tests: the demo report and chart definitions with their
// templates, Config.ini for the demo database of the test, and a registry with that connection,
// a user, the working company and the module instance "Reports".
#include "pk/data/connection.h"
#include "pk/dataconn/connutils.h"
#include "pk/db/testdb.h"
#include "pk/qttest.h"
#include "shared/UFrmBase.h"
#include "vx/ModuleInterface.h"
#include "vx/User.h"
#include "vx/resources.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <gtest/gtest.h>

namespace reports::testing {

class ReportsTest : public pk::db::TestDatabase {
 protected:
  ReportsTest() : pk::db::TestDatabase(true) {}
  void SetUp() override {
    pk::db::TestDatabase::SetUp();
    prog = folder() + "/prog";
    QDir().mkpath(prog + "/Reports");
    // The demo definitions (as built into the program folder) and their templates; other parts'
    // definitions stay out, so the tree is the demo's own.
    const QDir dist(QStringLiteral(PK_DIST_DIR "/Reports"));
    for (const QString& def : QDir(QStringLiteral(PK_SOURCE_DIR "/modules/reports/demo")).entryList({"*.zqd"}))
      for (const QString& f : dist.entryList({QFileInfo(def).completeBaseName() + ".*"}, QDir::Files))
        QFile::copy(dist.filePath(f), prog + "/Reports/" + f);
    pk::dataconn::saveConnection(prog, params().host, params().database, params().user, params().password, {});
    const QString cwd = QDir::currentPath();
    registry = std::make_unique<vx::TModuleInterface>(prog);
    QDir::setCurrent(cwd);
    registry->HImgDLL = vx::resources::LoadResourceLibraryFrom(QStringLiteral(PK_DIST_DIR), QStringLiteral("picbank"));
    registry->HIcoDLL = vx::resources::LoadResourceLibraryFrom(QStringLiteral(PK_DIST_DIR), QStringLiteral("glyphbank"));
    registry->SetSubSystemName("OS");
    registry->SetDBConnection(database());
    registry->RegisterExternalModule("Reports", "Repositório de Relatórios", "Relatórios", "reports-externo", "");
    module = registry->ModuleByName("Reports");
    login(true);
    auto company = std::make_unique<vx::TCompany>();
    company->Id = 1;
    company->Name = "ASSISTÊNCIA TÉCNICA MODELO LTDA";
    registry->SetCompany(std::move(company));
  }
  void TearDown() override {
    pk::qttest::deleteWindows<shared::TFrmBase>();
    registry.reset();
    pk::db::TestDatabase::TearDown();
  }
  // A super user sees every report; an ordinary user those named in `visible`.
  void login(bool super, const QStringList& visible = {}) {
    auto user = std::make_unique<vx::TUser>(registry.get());
    user->SetId(super ? 1 : 5);
    user->SetSuperUser(super);
    user->VisibleReports = visible;
    registry->SetUser(std::move(user));
    registry->GetReports();
  }
  void write(const QString& relative, const QByteArray& bytes) {
    QFile f(prog + "/" + relative);
    QDir().mkpath(QFileInfo(f).path());
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(bytes);
  }
  // More service orders of the demo company, for charts with several points.
  void moreOrders() {
    struct Order {
      int id;
      const char* when;
      const char* situation;
      double total;
    };
    const Order orders[] = {{3, "2024-01-15 10:00:00", "C", 150}, {4, "2024-01-20 11:00:00", "C", 80},
                            {5, "2024-02-02 09:00:00", "V", 200}, {6, "2024-04-05 16:00:00", "P", 310},
                            {7, "2024-04-18 08:30:00", "A", 95},  {8, "2024-04-22 13:00:00", "X", 0}};
    for (const Order& o : orders) {
      pk::data::exec(database(),
                     "INSERT INTO VENDAS (CD_EMP, CD_VND, TP_VND, TP_SIT, CD_CLI, DT_VND, TP_PAG, NR_VLR_TOT) "
                     "VALUES (1, ?, 'S', 'A', 3, ?, 'V', ?)",
                     {o.id, QString::fromLatin1(o.when), o.total});
      pk::data::exec(database(),
                     "INSERT INTO ORDENS_SERVICO (CD_EMP, CD_VND, TP_ORD, TP_SIT, DH_REC, DS_EQP) "
                     "VALUES (1, ?, 'S', ?, ?, 'EQUIPAMENTO ' || ?)",
                     {o.id, QString::fromLatin1(o.situation), QString::fromLatin1(o.when), o.id});
    }
  }
  // Waits for a file to appear (a program started without waiting writes it).
  static bool waitFor(const std::function<bool()>& done, int ms = 90000) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
      if (clock.elapsed() > ms) return false;
      QCoreApplication::processEvents();
      QThread::msleep(50);
    }
    return true;
  }

  QString prog;
  std::unique_ptr<vx::TModuleInterface> registry;
  vx::TModuleInstance* module = nullptr;
  pk::qttest::MessageBoxRecorder boxes;
};

}  // namespace reports::testing
