// The connection data module and TryLogin against real databases (embedded, and the server for
// the login dialog).
#include "pk/dataconn/DBLogin.h"
#include "pk/dataconn/DMConnection.h"
#include "pk/dataconn/connutils.h"
#include "pk/db/testdb.h"
#include "pk/scramble.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace pk::dataconn;

namespace {

void writeConfig(const QString& folder, const QString& host, const QString& path, const QString& file,
                 const QString& password) {
  QFile f(folder + "/Config.ini");
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(QStringLiteral("[DATABASE]\nHost=%1\nPath=%2\nFile=%3\nUser=SYSDBA\nPassword=%4\n")
              .arg(host, path, file, QString::fromStdString(pk::scramble::encryptPass(password.toStdString())))
              .toUtf8());
}

class DMConnectionTest : public pk::db::TestDatabase {
 protected:
  DMConnectionTest() : TestDatabase(true) {}
  void SetUp() override {
    TestDatabase::SetUp();
    const QFileInfo fi(params().database);
    writeConfig(folder(), "", fi.absolutePath(), fi.fileName(), params().password);
  }
};

// Answers the login dialogs as they come: each takes the next password and presses OK, or
// Cancel when the list has run out.
class DialogAnswers {
 public:
  explicit DialogAnswers(QStringList passwords) : passwords_(std::move(passwords)) {
    timer_.setInterval(10);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      TFrmDBLogin* d = FrmDBLogin;
      // Each dialog is a new object, maybe at the address of the one before: mark it.
      if (!d || d->property("answered").toBool() || !d->isVisible()) return;
      d->setProperty("answered", true);
      usersShown << d->Edit1->text();
      EXPECT_EQ(d->windowTitle(), QStringLiteral("Login do Banco de dados"));
      if (passwords_.isEmpty()) {
        d->Edit2->setText("typed");
        QTest::mouseClick(d->Button2, Qt::LeftButton);
      } else {
        d->Edit2->setText(passwords_.takeFirst());
        QTest::mouseClick(d->Button1, Qt::LeftButton);
      }
    });
    timer_.start();
  }
  QStringList usersShown;

 private:
  QStringList passwords_;
  QTimer timer_;
};

}  // namespace

TEST_F(DMConnectionTest, ConnectsFromConfigAndShowsCitiesOfTheCurrentState) {
  TDMConnection dm(folder(), "dm-test");
  ASSERT_TRUE(dm.FDConnection1.Connected());
  EXPECT_EQ(dm.FDConnection1.Tag, 1);  // embedded counts as local
  auto& estados = dm.FQEstados();
  auto& cidades = dm.FQCidades();
  ASSERT_TRUE(estados.isOpen());
  EXPECT_EQ(estados.recordCount(), 27);
  EXPECT_EQ(estados.value("NM_SGL").toString(), "AC");  // ordered by the abbreviation
  EXPECT_EQ(estados.field("CD_EST")->label, QStringLiteral("Cód. Estado"));
  EXPECT_EQ(estados.displayText("CD_EST"), "12");

  ASSERT_TRUE(cidades.isOpen());
  EXPECT_EQ(cidades.recordCount(), 22);  // Acre
  EXPECT_EQ(cidades.value("NM_CID").toString(), QStringLiteral("Acrelândia"));

  // Moving the master to São Paulo shows its cities, still described.
  while (!estados.eof() && estados.value("NM_SGL").toString() != "SP") estados.next();
  ASSERT_FALSE(estados.eof());
  EXPECT_EQ(cidades.recordCount(), 645);
  for (cidades.first(); !cidades.eof(); cidades.next()) ASSERT_EQ(cidades.value("CD_EST").toInt(), 35);
  cidades.first();
  EXPECT_EQ(cidades.field("NM_CID")->label, QStringLiteral("Nome Cidade"));
  EXPECT_TRUE(cidades.field("CD_CID")->flags & pk::data::InKey);
  EXPECT_EQ(cidades.displayText("CD_EST"), "35");
}

TEST_F(DMConnectionTest, ReconnectReadsConfigAgainAndBadConfigReachesTheCreator) {
  TDMConnection dm(folder(), "dm-test");
  dm.FDConnection1.Close();
  EXPECT_FALSE(dm.FDConnection1.Connected());
  EXPECT_FALSE(dm.FQEstados().isOpen());

  // Config.ini now names a file that does not exist: the reconnect fails.
  writeConfig(folder(), "", folder(), "NOPE.FDB", params().password);
  EXPECT_THROW(dm.FDConnection1.Open(), pk::data::DataError);
  EXPECT_FALSE(dm.FDConnection1.Connected());

  QFile f(folder() + "/Config.ini");
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write("[DATABASE]\nHost=\nPassword=ZZ\n");
  f.close();
  EXPECT_THROW(TDMConnection(folder(), "dm-bad"), ConfigError);
}

TEST_F(DMConnectionTest, TryLoginStoresAWorkingLoginAndNothingOnFailure) {
  QTemporaryDir prog;
  TFDConnection c("try-login");
  QString user = params().user, password = "segredo", role;  // the embedded engine takes any password
  ASSERT_TRUE(TryLogin(c, "", params().database, user, password, role, false, false, prog.path()));
  EXPECT_FALSE(c.Connected());
  const auto saved = loadConnection(prog.path());
  EXPECT_EQ(saved.params.database, params().database);
  EXPECT_EQ(saved.params.password, "segredo");

  // Another kind of failure (no such database) answers false without asking or writing.
  QTemporaryDir other;
  EXPECT_FALSE(TryLogin(c, "", other.filePath("MISSING.FDB"), user, password, role, true, false, other.path()));
  EXPECT_EQ(FrmDBLogin, nullptr);
  EXPECT_FALSE(QFile::exists(other.filePath("Config.ini")));

  // Creating a database: it exists afterwards and the login is stored.
  EXPECT_TRUE(TryLogin(c, "", other.filePath("NEW.FDB"), user, password, role, false, true, other.path()));
  EXPECT_TRUE(QFile::exists(other.filePath("NEW.FDB")));
  EXPECT_EQ(loadConnection(other.path()).params.database, other.filePath("NEW.FDB"));
}

// The server refuses a wrong password: the dialog asks until the login works or is cancelled.
TEST(TryLoginServer, RefusedLoginAsksAgain) {
  if (!pk::db::serverReachable()) GTEST_SKIP() << "Firebird server not reachable on 127.0.0.1:3050 "
                                                 "(start it with scripts/test-services.sh)";
  const QString sysdba = pk::db::serverSysdbaPassword();
  if (sysdba.isEmpty()) GTEST_SKIP() << "cannot read /etc/firebird/3.0/SYSDBA.password";
  QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/pk-server-XXXXXX"));
  QFile::setPermissions(dir.path(), QFileDevice::Permissions(0x7777));  // the server's account writes here
  const QString file = dir.filePath("LOGIN.FDB");
  TFDConnection c("try-login-server");

  // Cancelled: false, the typed texts come back, nothing written.
  QString user = "SYSDBA", password = "wrong", role;
  {
    DialogAnswers cancel({});
    EXPECT_FALSE(TryLogin(c, "localhost", file, user, password, role, false, true, dir.path()));
    EXPECT_EQ(cancel.usersShown, QStringList{"SYSDBA"});
  }
  EXPECT_EQ(password, "typed");
  EXPECT_FALSE(QFile::exists(dir.filePath("Config.ini")));

  // The password typed in the dialog creates the database and is stored.
  password = "wrong";
  DialogAnswers answers({sysdba});
  EXPECT_TRUE(TryLogin(c, "localhost", file, user, password, role, false, true, dir.path()));
  EXPECT_EQ(answers.usersShown.size(), 1);
  EXPECT_EQ(password, sysdba);
  EXPECT_FALSE(c.Connected());
  EXPECT_TRUE(QFile::exists(file));
  const auto saved = loadConnection(dir.path());
  EXPECT_EQ(saved.params.host, "localhost");
  EXPECT_EQ(saved.tag, 1);
  EXPECT_EQ(saved.params.password, sysdba);
}
