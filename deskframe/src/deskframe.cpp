// The main-window module: the main window with its menu of the visible modules, and the login
// against USUARIOS. The full main window (window bar, search bar, tool-bar customising, company
// choice, per-user layout) replaces this one.
#include "pk/codepage.h"
#include "pk/data/connection.h"
#include "pk/dataconn/DMConnection.h"
#include "pk/dataconn/connutils.h"
#include "pk/password.h"
#include "pk/scramble.h"
#include "vx/ModuleInterface.h"
#include "vx/User.h"
#include "vx/messages.h"
#include "vx/resources.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <openssl/crypto.h>

namespace {

// The one database connection of the system: the connection data module, created at the first
// login and kept until the application ends. When the server refuses the database login stored in
// Config.ini, the database login dialog asks for another one and stores it.
QSqlDatabase ConnectDatabase(vx::TModuleInterface* reg) {
  using namespace pk::dataconn;
  if (!DMConnection) {
    const QString folder = reg->ProgramFolder();
    try {
      DMConnection = new TDMConnection(folder);
    } catch (const pk::data::DataError& e) {
      if (!e.loginRefused()) throw;
      LoadedConnection c = loadConnection(folder);
      TFDConnection probe(QStringLiteral("DBLoginCheck"));
      if (!TryLogin(probe, c.params.host, c.params.database, c.params.user, c.params.password, c.params.role, false,
                    false, folder))
        throw std::runtime_error("O banco de dados recusou o usuário e a senha informados.");
      DMConnection = new TDMConnection(folder);
    }
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, [] { delete DMConnection; });
  }
  reg->SetDBConnection(DMConnection->FDConnection1.Database());
  reg->SetDBLocal(DMConnection->FDConnection1.Tag == 1);
  return DMConnection->FDConnection1.Database();
}

class LoginDialog : public QDialog {
 public:
  explicit LoginDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Login"));
    auto* form = new QFormLayout(this);
    FUser = new QLineEdit(this);
    FPassword = new QLineEdit(this);
    FPassword->setEchoMode(QLineEdit::Password);
    form->addRow(QStringLiteral("Usuário:"), FUser);
    form->addRow(QStringLiteral("Senha:"), FPassword);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Entrar"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Sair"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
  }
  // Names and passwords are compared in upper case.
  QString UserName() const { return FUser->text().trimmed().toUpper(); }
  QString Password() const { return FPassword->text().toUpper(); }

 private:
  QLineEdit* FUser;
  QLineEdit* FPassword;
};

class MainWindow : public QMainWindow {
 public:
  explicit MainWindow(vx::TModuleInstance* module) : FModule(module) {
    vx::TModuleInterface* reg = module->ModuleInterface();
    setWindowTitle(QApplication::applicationDisplayName());
    setAttribute(Qt::WA_DeleteOnClose);
    auto* center = new QLabel(QStringLiteral("<h2>%1 %2</h2><p>%3</p><p>Versão %4.%5 (%6)</p>")
                                  .arg(reg->SystemName(), reg->SubSystemName(), reg->SysSlogan())
                                  .arg(reg->MajorVersion())
                                  .arg(reg->MinorVersion())
                                  .arg(reg->BuildVersion()),
                              this);
    center->setAlignment(Qt::AlignCenter);
    setCentralWidget(center);
    FToolBar = addToolBar(QStringLiteral("Módulos"));
    statusBar()->showMessage(QStringLiteral("Aguardando login"));
    resize(1024, 700);
    reg->ExecuteProc(QStringLiteral("CreateBorderComp"), module->Module(), this);
    BuildMenu();
  }

  bool event(QEvent* e) override {
    if (vx::asMessage(e, vx::WM_SHOWLOGINBOX)) {
      Login();
      return true;
    }
    if (auto* m = vx::asMessage(e, vx::WM_TOOLBUTTON)) {
      if (vx::TModuleInstance* opened = FModule->ModuleInterface()->Modules(int(m->WParam)))
        statusBar()->showMessage(QStringLiteral("Aberto: %1").arg(opened->Description()), 3000);
      return true;
    }
    if (e->type() == QEvent::Show && !FLoginPosted) {
      FLoginPosted = true;
      vx::PostMessage(this, vx::WM_SHOWLOGINBOX);
    }
    return QMainWindow::event(e);
  }

 private:
  void Login() {
    vx::TModuleInterface* reg = FModule->ModuleInterface();
    auto* dlg = new LoginDialog(this);
    dlg->setAttribute(Qt::WA_DeleteOnClose);
    connect(dlg, &QDialog::finished, this, [this, dlg, reg](int result) {
      if (result != QDialog::Accepted) {
        close();
        return;
      }
      QString error;
      if (!CheckLogin(reg, dlg->UserName(), dlg->Password(), error)) {
        QMessageBox::warning(this, QStringLiteral("Erro no Login"), error);
        vx::PostMessage(this, vx::WM_SHOWLOGINBOX);
        return;
      }
      reg->SetStarted(true);
      statusBar()->showMessage(QStringLiteral("Usuário: %1").arg(reg->User()->Username()));
      BuildMenu();
    });
    dlg->open();
  }

  // Passwords are stored hashed. A password still in the old shifted form is accepted once and
  // replaced by its hash, so users of an older database are not locked out.
  static bool PasswordMatches(QSqlDatabase& db, int userId, const QString& typed, const QString& stored) {
    const std::string storedText = stored.toStdString();
    if (pk::password::isHash(storedText)) return pk::password::verifyPassword(typed.toStdString(), storedText);
    const std::string oldForm = pk::scramble::shift(pk::codepage::utf8ToCp1252(typed.toStdString()));
    const QByteArray storedBytes = stored.toLatin1();
    if (oldForm.empty() || storedBytes.size() != qsizetype(oldForm.size()) ||
        CRYPTO_memcmp(storedBytes.constData(), oldForm.data(), oldForm.size()) != 0)
      return false;
    QSqlQuery up(db);
    up.prepare(QStringLiteral("UPDATE USUARIOS SET NM_SNH = ? WHERE CD_USU = ?"));
    up.addBindValue(QString::fromStdString(pk::password::hashPassword(typed.toStdString())));
    up.addBindValue(userId);
    if (!up.exec()) throw pk::data::DataError(up.lastError().text().toStdString());
    return true;  // a statement outside an explicit transaction is committed by the driver
  }

  bool CheckLogin(vx::TModuleInterface* reg, const QString& name, const QString& password, QString& error) {
    try {
      QSqlDatabase db = ConnectDatabase(reg);
      // User names are stored shifted; the typed name is a bound value.
      const std::string shifted = pk::scramble::shift(pk::codepage::utf8ToCp1252(name.toStdString()));
      QSqlQuery q(db);
      q.prepare(QStringLiteral("SELECT U.CD_USU, U.NM_SNH, U.CD_EMP, U.CD_FNC, D.BB_DIR FROM USUARIOS U "
                               "LEFT JOIN USUARIOS_DIREITOS D ON D.CD_USU = U.CD_USU "
                               "WHERE U.NM_USU = ? AND COALESCE(U.TF_DEL, 'N') = 'N'"));
      q.addBindValue(QString::fromLatin1(shifted.data(), qsizetype(shifted.size())));
      if (!q.exec()) throw pk::data::DataError(q.lastError().text().toStdString());
      if (!q.next() || !PasswordMatches(db, q.value(0).toInt(), password, q.value(1).toString())) {
        error = QStringLiteral("Usuário ou senha inválidos.");
        return false;
      }
      auto user = std::make_unique<vx::TUser>(reg);
      user->SetId(q.value(0).toInt());
      user->SetUsername(name);
      user->SetCompanyId(q.value(2).isNull() ? -1 : q.value(2).toInt());
      user->SetEmployerId(q.value(3).toInt());
      const QByteArray rights = q.value(4).toByteArray();
      user->SetSuperUser(!rights.isEmpty() && rights.at(0) != 0);
      reg->SetUser(std::move(user));
      return true;
    } catch (const std::exception& e) {
      error = QString::fromUtf8(e.what());
      return false;
    }
  }

  // One menu per category of the visible modules, and a tool button for each.
  void BuildMenu() {
    vx::TModuleInterface* reg = FModule->ModuleInterface();
    menuBar()->clear();
    FToolBar->clear();
    QMenu* system = menuBar()->addMenu(QStringLiteral("Sistema"));
    system->addAction(QStringLiteral("Sair"), this, &QWidget::close);
    for (int i = 0; i < reg->CountModules(); ++i) {
      vx::TModuleInstance* m = reg->Modules(i);
      if (m->Category().isEmpty() || !m->Visible()) continue;
      QMenu* menu = nullptr;
      for (QAction* a : menuBar()->actions())
        if (a->menu() && a->text() == m->Category()) menu = a->menu();
      if (!menu) menu = menuBar()->addMenu(m->Category());
      QAction* open = menu->addAction(m->Description(), this, [this, m] {
        try {
          m->Execute();
        } catch (const std::exception& e) {
          QMessageBox::critical(this, QStringLiteral("Erro"), QString::fromUtf8(e.what()));
        }
      });
      open->setIcon(vx::resources::LoadIcon(reg->HIcoDLL, m->IconRef(), 32));
      m->SetMenuItem(open);
      FToolBar->addAction(open);
    }
  }

  vx::TModuleInstance* FModule;
  QToolBar* FToolBar;
  bool FLoginPosted = false;
};

}  // namespace

VX_MODULE_EXPORT vx::TModuleObject* CreateModule() {
  return new vx::TModule(
      [](vx::TModuleInstance* module) -> QWidget* {
        auto* w = new MainWindow(module);
        w->show();
        return w;
      },
      QStringLiteral("deskframe"), QStringLiteral("Tela Principal"), QString(), 0, QStringLiteral("1.0"), QString(),
      QString(), false, false);
}
