#include "ULogin.h"

#include "UDM_deskframe.h"

#include "pk/data/connection.h"
#include "shared/UFrmBase.h"
#include "vx/ModuleInterface.h"
#include "vx/messages.h"
#include "vx/resources.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>
#include <QTimer>

namespace deskframe {

namespace {

// Edits that keep what is typed in capitals, as names and passwords are compared.
void forceUpperCase(QLineEdit* e) {
  QObject::connect(e, &QLineEdit::textEdited, e, [e](const QString& t) {
    const QString upper = t.toUpper();
    if (upper == t) return;
    const int pos = e->cursorPosition();
    e->setText(upper);
    e->setCursorPosition(pos);
  });
}

QLabel* label(QWidget* parent, const QString& text, const QRect& r) {
  auto* l = new QLabel(text, parent);
  l->setGeometry(r);
  return l;
}

}  // namespace

TFrmLogin::TFrmLogin(QWidget* owner, std::function<TDM_deskframe*()> database)
    : QDialog(owner), FDatabase(std::move(database)) {
  setObjectName(QStringLiteral("FrmLogin"));
  setWindowTitle(QStringLiteral("Pelruk KQ - Login"));
  setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
  setFixedSize(450, 300);
  setModal(true);

  auto* logo = label(this, QStringLiteral("Pelruk"), QRect(30, 40, 390, 60));
  logo->setObjectName(QStringLiteral("ImgLogo"));
  logo->setStyleSheet(QStringLiteral("color: white; font: bold 36pt 'Verdana';"));
  auto* sub = label(this, QStringLiteral("Ordem de Serviço"), QRect(32, 98, 390, 24));
  sub->setStyleSheet(QStringLiteral("color: #dde6f0; font: 12pt 'Verdana';"));
  FLbVersao = label(this, QString(), QRect(30, 270, 250, 20));
  FLbVersao->setObjectName(QStringLiteral("LbVersao"));
  FLbVersao->setStyleSheet(QStringLiteral("color: #dde6f0; font: 8pt 'Verdana';"));

  auto* close = new QLabel(this);
  close->setObjectName(QStringLiteral("Image3"));
  close->setGeometry(418, 8, 24, 24);
  close->setToolTip(QStringLiteral("Fechar."));
  close->setCursor(Qt::PointingHandCursor);
  if (auto* reg = vx::TModuleInterface::Instance()) {
    const QIcon icon = vx::resources::LoadIcon(reg->HImgDLL, QStringLiteral("BTN_SAIR_24"), 24);
    if (!icon.isNull()) close->setPixmap(icon.pixmap(24, 24));
  }
  if (close->pixmap().isNull()) {
    close->setText(QStringLiteral("✕"));
    close->setStyleSheet(QStringLiteral("color: white; font: bold 14pt;"));
  }
  close->installEventFilter(this);

  PnLogin = new QFrame(this);
  PnLogin->setObjectName(QStringLiteral("PnLogin"));
  PnLogin->setStyleSheet(QStringLiteral("QFrame#PnLogin { background: white; } QLabel { font: 9pt 'Verdana'; }"));
  PnLogin->setGeometry(30, 180, 390, 60);
  PnLogin->hide();
  label(PnLogin, QStringLiteral("Usuário:"), QRect(10, 8, 130, 20));
  FLbSenha = label(PnLogin, QStringLiteral("Senha:"), QRect(10, 33, 130, 20));
  FLbConfirma = label(PnLogin, QStringLiteral("Confirme a senha:"), QRect(10, 58, 130, 20));
  FLbConfirma->hide();
  Edit1 = new QLineEdit(PnLogin);
  Edit2 = new QLineEdit(PnLogin);
  Edit3 = new QLineEdit(PnLogin);
  const char* names[] = {"Edit1", "Edit2", "Edit3"};
  int row = 0;
  for (QLineEdit* e : {Edit1, Edit2, Edit3}) {
    e->setObjectName(QString::fromLatin1(names[row]));
    e->setGeometry(145, 6 + 25 * row, 230, 22);
    forceUpperCase(e);
    e->installEventFilter(this);
    ++row;
  }
  for (QLineEdit* e : {Edit2, Edit3}) {
    e->setEchoMode(QLineEdit::Password);
    e->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
  }
  Edit3->hide();

  if (QScreen* s = QGuiApplication::primaryScreen()) move(s->availableGeometry().center() - rect().center());
}

void TFrmLogin::paintEvent(QPaintEvent*) {
  QPainter p(this);
  QLinearGradient g(0, 0, 0, height());
  g.setColorAt(0, QColor(0, 65, 130));
  g.setColorAt(1, QColor(0, 30, 70));
  p.fillRect(rect(), g);
}

void TFrmLogin::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  FAskForCancel = true;
  FCounter = 0;
  FLbVersao->setText(QStringLiteral("Vesão ") + TDM_deskframe::GetVersionStr());
  vx::PostMessage(this, vx::WM_SHOWLOGINBOX);
}

bool TFrmLogin::event(QEvent* e) {
  if (vx::asMessage(e, vx::WM_SHOWLOGINBOX)) {
    ShowLoginBox();
    return true;
  }
  return QDialog::event(e);
}

void TFrmLogin::ShowLoginBox() {
  // A moment for the dialog to be painted before the panel appears.
  QTimer::singleShot(10, this, [this] {
    PnLogin->show();
    Edit1->setFocus();
    // The other modules load meanwhile, one per turn of the event loop, so typing goes on.
    QTimer::singleShot(0, this, [this] { LoadModulesMeanwhile(); });
    // The database is connected while the user types, as soon as the engine has loaded.
    pk::data::afterEngineWarmUp(this, [this] {
      if (isVisible()) Database();
    });
  });
}

void TFrmLogin::LoadModulesMeanwhile() {
  vx::TModuleInterface* registry = vx::TModuleInterface::Instance();
  if (!registry || !isVisible() || vx::ApplicationTerminating()) return;
  // A failure is kept by the registry and shown once the log-in is done.
  if (registry->LoadNextDeferred()) QTimer::singleShot(0, this, [this] { LoadModulesMeanwhile(); });
}

TDM_deskframe* TFrmLogin::Database() {
  if (FDM || FConnecting || FFatal) return FDM;
  FConnecting = true;
  try {
    FDM = FDatabase();
  } catch (const std::exception& e) {
    FConnecting = false;
    FFatal = true;
    FAskForCancel = false;
    shared::MessageBox(this, QString::fromUtf8(e.what()), QStringLiteral("Erro Fatal"), shared::TMsgIcon::Error);
    done(0);
    return nullptr;
  }
  FConnecting = false;
  // The version is read with the connection, which now comes after the window is shown.
  FLbVersao->setText(QStringLiteral("Vesão ") + TDM_deskframe::GetVersionStr());
  return FDM;
}

bool TFrmLogin::HandleKey(QKeyEvent* k) {
  QWidget* focus = focusWidget();
  switch (k->key()) {
    case Qt::Key_Escape:
      close();
      return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (!FNewPassword) {
        if (focus == Edit2) Logon();
        else Edit2->setFocus();
      } else if (focus == Edit1) {
        Edit2->setFocus();
      } else if (focus == Edit2) {
        Edit3->setFocus();
      } else if (focus == Edit3) {
        ChangePass();
      }
      return true;
    case Qt::Key_Up:
      if (!FNewPassword && focus == Edit2) Edit1->setFocus();
      else if (FNewPassword && focus == Edit3) Edit2->setFocus();
      else return false;
      return true;
    default: return false;
  }
}

bool TFrmLogin::eventFilter(QObject* watched, QEvent* e) {
  if (e->type() == QEvent::KeyPress && (watched == Edit1 || watched == Edit2 || watched == Edit3))
    return HandleKey(static_cast<QKeyEvent*>(e));
  if (e->type() == QEvent::MouseButtonRelease && watched->objectName() == u"Image3") {
    close();
    return true;
  }
  return QDialog::eventFilter(watched, e);
}

void TFrmLogin::keyPressEvent(QKeyEvent* e) {
  if (!HandleKey(e)) QDialog::keyPressEvent(e);
}

void TFrmLogin::closeEvent(QCloseEvent* e) {
  if (FAskForCancel && !vx::ApplicationTerminating() && !shared::Confirm(this, QStringLiteral("Você tem certeza que deseja cancelar o login?"))) {
    e->ignore();
    return;
  }
  FAskForCancel = false;
  e->accept();
  done(0);
}

void TFrmLogin::reject() {
  // Esc and the window's close ask first, as the close picture does.
  close();
}

void TFrmLogin::ShowError(const QString& text) {
  shared::MessageBox(this, text, QGuiApplication::applicationDisplayName(), shared::TMsgIcon::Error);
}

void TFrmLogin::Logon() {
  // Names and passwords are compared in capitals, however the text got into the fields.
  const QString name = Edit1->text().toUpper();
  const QString password = Edit2->text().toUpper();
  if (name.isEmpty()) {
    Edit1->setFocus();
    ShowError(QStringLiteral("Informe o nome de usuário."));
    return;
  }
  TDM_deskframe* dm = Database();
  if (!dm) return;
  if (dm->SystemAccountMatches(name, password)) {
    FAskForCancel = false;
    done(5);
    return;
  }
  QString changePass;
  int id = 0;
  TPasswordCheck check;
  try {
    check = dm->CheckLogin(name, password, id, changePass);
  } catch (const std::exception& e) {
    ShowError(QString::fromUtf8(e.what()));
    return;
  }
  if (check == TPasswordCheck::NoUser || check == TPasswordCheck::Wrong) {
    Fail();
    return;
  }
  FUserId = id;
  if (check == TPasswordCheck::Accepted && changePass != u"S") {
    FAskForCancel = false;
    done(1);
    return;
  }
  shared::MessageBox(this, QStringLiteral("Você deve alterar sua senha antes de entrar no sistema."),
                     QStringLiteral("Informação"), shared::TMsgIcon::Information);
  EnterNewPasswordState();
}

void TFrmLogin::EnterNewPasswordState() {
  FNewPassword = true;
  PnLogin->setGeometry(PnLogin->x(), 170, PnLogin->width(), 80);
  Edit3->show();
  FLbConfirma->show();
  Edit1->setReadOnly(true);
  Edit1->setStyleSheet(QStringLiteral("background: palette(button);"));
  Edit2->clear();
  Edit3->clear();
  FLbSenha->setText(QStringLiteral("Nova Senha:"));
  Edit2->setFocus();
}

void TFrmLogin::Fail() {
  ++FCounter;
  if (FCounter < kMaxFailures) {
    shared::MessageBox(this, QStringLiteral("Usuário ou senha inválida."), QStringLiteral("Erro no Login"),
                       shared::TMsgIcon::Error);
    Edit1->clear();
    Edit2->clear();
    Edit1->setFocus();
    return;
  }
  shared::MessageBox(this,
                     QStringLiteral("Você excedeu o limite de erros no login. O sistema será fechado para garantir "
                                    "a segurança dos dados."),
                     QStringLiteral("Erro no Login"), shared::TMsgIcon::Error);
  FLimitExceeded = true;
  FAskForCancel = false;
  done(0);
}

void TFrmLogin::ChangePass() {
  try {
    const QString password = Edit2->text().toUpper();
    if (password != Edit3->text().toUpper()) throw std::runtime_error("A senha não confere.");
    if (password.size() < 4) throw std::runtime_error("A senha deve conter no mínimo 4 digitos.");
    FDM->ChangePassword(FUserId, password);
  } catch (const std::exception& e) {
    Edit2->setFocus();
    ShowError(QString::fromUtf8(e.what()));
    return;
  }
  shared::MessageBox(this, QStringLiteral("A senha foi alterado com sucesso."), QStringLiteral("Informação"),
                     shared::TMsgIcon::Information);
  FAskForCancel = false;
  done(1);
}

}  // namespace deskframe
