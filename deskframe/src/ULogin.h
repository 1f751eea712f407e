#pragma once
// The login dialog: user name and password, the forced password change and the failure limit.
// Modal results: 1 a database user logged in (LoggedUserId), 5 the system account, 0 abandoned.
#include <QDialog>

#include <functional>

class QLabel;
class QLineEdit;
class QFrame;

namespace deskframe {

class TDM_deskframe;

class TFrmLogin : public QDialog {
  Q_OBJECT
 public:
  // `database` gives the data module, connecting first when it is not yet there; it throws when the
  // database cannot be used. The window shows before that: it connects once the engine is loaded
  // (or at the first log-in attempt, if that comes first).
  TFrmLogin(QWidget* owner, std::function<TDM_deskframe*()> database);

  int LoggedUserId() const { return FUserId; }
  // Four failures in one showing: the caller terminates the application.
  bool LimitExceeded() const { return FLimitExceeded; }
  // The database could not be used (shown as a fatal error): the caller terminates the application.
  bool Fatal() const { return FFatal; }
  static constexpr int kMaxFailures = 4;

  void Logon();
  void ChangePass();

  QLineEdit* Edit1;
  QLineEdit* Edit2;
  QLineEdit* Edit3;
  QFrame* PnLogin;

 protected:
  bool event(QEvent* e) override;
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void reject() override;
  void paintEvent(QPaintEvent* e) override;

 private:
  void ShowLoginBox();
  void LoadModulesMeanwhile();
  void Fail();
  void EnterNewPasswordState();
  // Shows an error as the application shows a raised one (and keeps the dialog open).
  void ShowError(const QString& text);
  bool HandleKey(QKeyEvent* e);
  // The data module, connecting first; null after a fatal error (the dialog has ended then) or while
  // a connection is being made.
  TDM_deskframe* Database();

  std::function<TDM_deskframe*()> FDatabase;
  TDM_deskframe* FDM = nullptr;
  bool FConnecting = false;
  bool FFatal = false;
  int FCounter = 0;
  bool FAskForCancel = true;
  bool FNewPassword = false;
  bool FLimitExceeded = false;
  int FUserId = 0;
  QLabel* FLbSenha;
  QLabel* FLbConfirma;
  QLabel* FLbVersao;
};

}  // namespace deskframe
