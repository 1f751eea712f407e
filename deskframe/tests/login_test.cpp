// The main window's login against USUARIOS of a real database.
#include "pelrukos/host.h"
#include "pk/dataconn/DMConnection.h"
#include "pk/db/admin.h"
#include "pk/db/testdb.h"
#include "pk/password.h"
#include "pk/qttest.h"
#include "pk/scramble.h"
#include "vx/User.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

#include <memory>

namespace {

class Login : public pk::db::TestDatabase {
 protected:
  Login() : TestDatabase(true) {}

  // A program folder with the built modules and a Config.ini whose [DATABASE] section ends with
  // `passwordLines` (the test database's own login when empty); then the host starts on it.
  std::unique_ptr<vx::TModuleInterface> startHost(const QString& passwordLines = {}) {
    QDir().mkpath(folder() + "/prog/Packages");
    for (const QFileInfo& f : QDir(PK_DIST_DIR "/Packages").entryInfoList(QDir::Files))
      QFile::link(f.absoluteFilePath(), folder() + "/prog/Packages/" + f.fileName());
    const QString login =
        passwordLines.isEmpty()
            ? QStringLiteral("User=%1\nPassword=%2\n")
                  .arg(params().user,
                       QString::fromStdString(pk::scramble::encryptPass(params().password.toStdString())))
            : passwordLines;
    QFile cfg(folder() + "/prog/Config.ini");
    if (!cfg.open(QIODevice::WriteOnly)) return nullptr;
    cfg.write((QStringLiteral("[DATABASE]\nHost=\nPath=%1\nFile=TEST.FDB\n").arg(folder()) + login).toUtf8());
    cfg.close();
    pelrukos::StartOptions options;
    options.programFolder = folder() + "/prog";
    options.screenHeight = 768;
    return pelrukos::StartUp(options);
  }
};

QDialog* loginBox() {
  for (int i = 0; i < 100; ++i) {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible() && d->windowTitle() == "Login") return d;
    QTest::qWait(10);
  }
  return nullptr;
}

// Types a login into the box and accepts it; returns the text of the "Erro no Login" box that
// refuses it (empty when none).
QString typeLogin(const QString& name, const QString& password) {
  QDialog* box = loginBox();
  if (!box) return QStringLiteral("no login box");
  const auto edits = box->findChildren<QLineEdit*>();
  if (edits.size() != 2) return QStringLiteral("the login box has %1 edits").arg(edits.size());
  edits[0]->setText(name);
  edits[1]->setText(password);
  pk::qttest::MessageBoxRecorder boxes;
  box->accept();
  for (const auto& b : boxes.boxes())
    if (b.caption == "Erro no Login") return b.text;
  return {};
}

}  // namespace

TEST_F(Login, DemoUserLogsInAndSeesTheModules) {
  pk::db::addDemoUser(database());
  auto reg = startHost();
  ASSERT_NE(reg, nullptr);
  auto* main = qobject_cast<QWidget*>(reg->GetMainModule()->deskframe());
  ASSERT_NE(main, nullptr);

  // A wrong password is refused and the box comes back.
  EXPECT_FALSE(typeLogin("demo", "wrong").isEmpty());
  EXPECT_EQ(reg->User(), nullptr);

  const auto demo = pk::db::demoUser();
  EXPECT_EQ(typeLogin(demo.name.toLower(), demo.password.toLower()), "");  // typed in any case
  ASSERT_NE(reg->User(), nullptr);
  EXPECT_TRUE(reg->User()->SuperUser());
  EXPECT_TRUE(reg->Started());
  QStringList menus;
  for (QAction* a : qobject_cast<QMainWindow*>(main)->menuBar()->actions()) menus << a->text();
  EXPECT_TRUE(menus.contains("Cadastros"));
  EXPECT_TRUE(menus.contains("Movimento"));
  pk::qttest::saveShot(main, "deskframe-after-login.png");

  // The connection is the connection data module's, local (embedded) and described by Config.ini.
  ASSERT_NE(pk::dataconn::DMConnection, nullptr);
  EXPECT_EQ(reg->DBConnection().connectionName(), pk::dataconn::DMConnection->FDConnection1.ConnectionName());
  EXPECT_TRUE(reg->DBLocal());
  EXPECT_EQ(pk::dataconn::DMConnection->FDConnection1.Params.database, folder() + "/TEST.FDB");

  reg->SetDBConnection(QSqlDatabase());
  main->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  delete pk::dataconn::DMConnection;
  EXPECT_EQ(pk::dataconn::DMConnection, nullptr);
}

TEST_F(Login, UnreadableDatabasePasswordIsShownToTheUser) {
  auto reg = startHost(QStringLiteral("Password=not hex\n"));
  ASSERT_NE(reg, nullptr);
  auto* main = qobject_cast<QWidget*>(reg->GetMainModule()->deskframe());
  ASSERT_NE(main, nullptr);
  const QString shown = typeLogin("demo", "demo");
  EXPECT_TRUE(shown.contains("Config.ini")) << shown.toStdString();
  EXPECT_TRUE(shown.contains("Password")) << shown.toStdString();
  EXPECT_EQ(reg->User(), nullptr);
  EXPECT_EQ(pk::dataconn::DMConnection, nullptr);

  main->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(Login, OldScrambledPasswordIsAcceptedOnceAndReplacedByItsHash) {
  // A user of an older database: name and password both in the shifted form.
  auto shifted = [](const char* s) {
    const std::string b = pk::scramble::shift(s);
    return QString::fromLatin1(b.data(), qsizetype(b.size()));
  };
  QSqlQuery q(database());
  q.prepare("INSERT INTO USUARIOS (CD_USU, NM_USU, NM_SNH, TF_ALT_SNH, CD_EMP, CD_FNC, TF_DEL) "
            "VALUES (900, ?, ?, 'N', 1, 1, 'N')");
  q.addBindValue(shifted("ANTIGO"));
  q.addBindValue(shifted("SEGREDO"));
  ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();

  auto reg = startHost();
  ASSERT_NE(reg, nullptr);
  auto* main = qobject_cast<QWidget*>(reg->GetMainModule()->deskframe());
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(typeLogin("antigo", "segredo"), "");
  ASSERT_NE(reg->User(), nullptr);
  EXPECT_EQ(reg->User()->Id(), 900);

  QSqlQuery check(database());
  ASSERT_TRUE(check.exec("SELECT NM_SNH FROM USUARIOS WHERE CD_USU = 900") && check.next());
  const std::string stored = check.value(0).toString().toStdString();
  EXPECT_TRUE(pk::password::isHash(stored));
  EXPECT_TRUE(pk::password::verifyPassword("SEGREDO", stored));

  reg->SetDBConnection(QSqlDatabase());
  main->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  delete pk::dataconn::DMConnection;
}
