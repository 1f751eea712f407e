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
  TFrmLogin(QWidget* owner, TDM_deskframe* dm);

  int LoggedUserId() const { return FUserId; }
  // Four failures in one showing: the caller terminates the application.
  bool LimitExceeded() const { return FLimitExceeded; }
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
  void Fail();
  void EnterNewPasswordState();
  // Shows an error as the application shows a raised one (and keeps the dialog open).
  void ShowError(const QString& text);
  bool HandleKey(QKeyEvent* e);

  TDM_deskframe* FDM;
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
