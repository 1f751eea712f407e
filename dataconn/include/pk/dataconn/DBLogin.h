#pragma once
// The database login dialog: asks for the database user, password and role when the server has
// refused the stored ones (TryLogin).
#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

namespace pk::dataconn {

class TFrmDBLogin : public QDialog {
  Q_OBJECT
 public:
  TFrmDBLogin(QWidget* owner, const QString& user, const QString& password, const QString& role);
  ~TFrmDBLogin() override;

  QLineEdit* Edit1;  // user name
  QLineEdit* Edit2;  // password
  QLineEdit* Edit3;  // role
  QPushButton* Button1;
  QPushButton* Button2;

  void Button1Click();
  void Button2Click();
};

// The dialog while it is shown, else null.
extern TFrmDBLogin* FrmDBLogin;

}  // namespace pk::dataconn
