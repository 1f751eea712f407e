#pragma once
// A program folder with the built modules, the version file and a Config.ini over a fresh demo
// database, the host started on it, and a driver that answers the modal login and company
// dialogs from a script (the main window runs them while it is created).
#include "pelrukos/host.h"
#include "pk/data/connection.h"
#include "pk/dataconn/DMConnection.h"
#include "pk/db/admin.h"
#include "pk/db/testdb.h"
#include "pk/password.h"
#include "pk/qttest.h"
#include "pk/scramble.h"
#include "vx/ModuleInterface.h"
#include "vx/User.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>

#include <deque>
#include <functional>
#include <memory>

namespace desktest {

inline QString shifted(const QString& s) {
  const std::string b = pk::scramble::shift(s.toLatin1().toStdString());
  return QString::fromLatin1(b.data(), qsizetype(b.size()));
}

// Runs steps against the modal dialogs, each when its dialog is the one in front.
class Driver : public QObject {
 public:
  struct Step {
    QString dialog;  // objectName of the dialog the step is for
    std::function<void(QDialog*)> action;
  };
  Driver() {
    timer_.setInterval(20);
    connect(&timer_, &QTimer::timeout, this, [this] { tick(); });
    timer_.start();
  }
  void add(const QString& dialog, std::function<void(QDialog*)> action) { steps_.push_back({dialog, std::move(action)}); }
  // Types a name and password into the login box and presses Enter in the password field.
  void login(const QString& name, const QString& password) {
    add("FrmLogin", [name, password](QDialog* d) {
      d->findChild<QLineEdit*>("Edit1")->setText(name);
      auto* pw = d->findChild<QLineEdit*>("Edit2");
      pw->setText(password);
      pw->setFocus();
      QTest::keyClick(pw, Qt::Key_Return);
    });
  }
  // The new-password state: new password, confirmation, Enter in the confirmation.
  void newPassword(const QString& password, const QString& confirmation) {
    add("FrmLogin", [password, confirmation](QDialog* d) {
      d->findChild<QLineEdit*>("Edit2")->setText(password);
      auto* c = d->findChild<QLineEdit*>("Edit3");
      c->setText(confirmation);
      c->setFocus();
      QTest::keyClick(c, Qt::Key_Return);
    });
  }
  bool done() const { return steps_.empty(); }

 private:
  void tick() {
    if (busy_) return;
    auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (steps_.empty()) {
      // A dialog the script did not expect is abandoned instead of waiting for a user.
      const bool ours = d && (d->objectName() == "FrmLogin" || d->objectName() == "FrmSelEmpresa");
      if (!ours) {
        idle_.invalidate();
      } else if (!idle_.isValid()) {
        idle_.start();
      } else if (idle_.elapsed() > 3000) {
        ADD_FAILURE() << "the script left " << d->objectName().toStdString() << " open";
        idle_.invalidate();
        busy_ = true;
        QMetaObject::invokeMethod(d, "reject", Qt::QueuedConnection);
        busy_ = false;
      }
      return;
    }
    if (!d || d->objectName() != steps_.front().dialog) return;
    if (auto* panel = d->findChild<QFrame*>("PnLogin"); panel && !panel->isVisible()) return;
    Step s = std::move(steps_.front());
    steps_.pop_front();
    busy_ = true;
    s.action(d);
    busy_ = false;
  }
  QTimer timer_;
  QElapsedTimer idle_;
  std::deque<Step> steps_;
  bool busy_ = false;
};

class DeskTest : public pk::db::TestDatabase {
 protected:
  DeskTest() : TestDatabase(true) {}
  void SetUp() override {
    TestDatabase::SetUp();
    pk::db::addDemoUser(database());
  }
  void TearDown() override {
    stopHost();
    TestDatabase::TearDown();
  }
  QString prog() const { return folder() + "/prog"; }

  // The program folder; `systemPassword` sets the system account's password in Config.ini.
  void makeFolder(const QString& systemPassword = {}) {
    QDir().mkpath(prog() + "/Packages");
    for (const QFileInfo& f : QDir(PK_DIST_DIR "/Packages").entryInfoList(QDir::Files))
      QFile::link(f.absoluteFilePath(), prog() + "/Packages/" + f.fileName());
    QFile::copy(PK_DIST_DIR "/dbchg.vrs", prog() + "/dbchg.vrs");
    for (const char* lib : {"picbank.so", "glyphbank.so"})
      QFile::link(QStringLiteral(PK_DIST_DIR "/") + lib, prog() + "/" + lib);
    QString cfg = QStringLiteral("[DATABASE]\nHost=\nPath=%1\nFile=TEST.FDB\nUser=%2\nPassword=%3\n")
                      .arg(folder(), params().user,
                           QString::fromStdString(pk::scramble::encryptPass(params().password.toStdString())));
    if (!systemPassword.isEmpty())
      cfg += "[LOGIN]\nSystemAccountPassword=" +
             QString::fromStdString(pk::password::hashPassword(systemPassword.toStdString())) + "\n";
    QFile f(prog() + "/Config.ini");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(cfg.toUtf8());
  }

  // Starts the host; the driver answers the dialogs the main window opens meanwhile.
  void startHost() {
    pelrukos::StartOptions options;
    options.programFolder = prog();
    options.screenHeight = 768;
    reg = pelrukos::StartUp(options);
  }
  // The demo user logged in through the log-in window, and the main window shown (not maximised) at `size`.
  void startAsDemo(QSize size) {
    Driver driver;
    driver.login("DEMO", "PELRUK1");
    startHost();
    ASSERT_NE(mainWindow(), nullptr);
    mainWindow()->showNormal();
    mainWindow()->resize(size);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(mainWindow()));
  }
  QMainWindow* mainWindow() const {
    return reg && reg->GetMainModule() ? qobject_cast<QMainWindow*>(reg->GetMainModule()->deskframe()) : nullptr;
  }
  void stopHost() {
    if (QMainWindow* w = mainWindow()) {
      pk::qttest::MessageBoxRecorder yes(QMessageBox::Yes);
      w->close();
    }
    for (QWidget* w : QApplication::topLevelWidgets()) w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    if (reg) reg->SetDBConnection(QSqlDatabase());
    reg.reset();
    delete pk::dataconn::DMConnection;
    pk::dataconn::DMConnection = nullptr;
  }

  // The cap only bounds a failing wait: on a loaded machine (a sanitized build, many tests side by
  // side) a program started by the host can take long to answer.
  static bool waitFor(const std::function<bool()>& ready, int ms = 60000) {
    QElapsedTimer t;
    t.start();
    while (!ready() && t.elapsed() < ms) QTest::qWait(10);
    return ready();
  }

  void exec(const QString& sql, const QVariantList& values = {}) { pk::data::exec(database(), sql, values); }
  QVariant value(const QString& sql, const QVariantList& values = {}) {
    QSqlQuery q(database());
    q.prepare(sql);
    for (const QVariant& v : values) q.addBindValue(v);
    if (!q.exec() || !q.next()) return {};
    return q.value(0);
  }
  // A user with its rights row; `password` empty stores none.
  void addUser(int id, const QString& name, const QString& password, const QString& changePass,
               const QVariant& company = 1, const QByteArray& rightsHeader = QByteArray("\x00\x00\x00\x00\x00\x00\x00\x00", 8),
               const QByteArray& moduleRights = {}, const QString& check = {}) {
    exec("INSERT INTO USUARIOS (CD_USU, NM_USU, NM_SNH, TF_ALT_SNH, CD_EMP, CD_FNC, TF_DEL) VALUES (?, ?, ?, ?, ?, 2, 'N')",
         {id, shifted(name),
          password.isEmpty() ? QVariant() : QString::fromStdString(pk::password::hashPassword(password.toStdString())),
          changePass, company});
    exec("INSERT INTO USUARIOS_DIREITOS (CD_USU, BB_DIR, BB_DIR_MOD, TX_CHK) VALUES (?, ?, ?, ?)",
         {id, rightsHeader, moduleRights, check});
  }

  std::unique_ptr<vx::TModuleInterface> reg;
};

}  // namespace desktest
