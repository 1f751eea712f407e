#pragma once
// The tool-bar dialog: which module buttons the main window's tool bar shows, and in which order.
// Every change is stored at once (the user's list, the user's row and the bar).
#include <QDialog>
#include <QStringList>

class QListWidget;
class QPushButton;

namespace deskframe {

class TFrmPrincipal;

class TFrmPersonalizaBarra : public QDialog {
  Q_OBJECT
 public:
  explicit TFrmPersonalizaBarra(TFrmPrincipal* owner);

  void PopulateLists();
  void BtnAdicionarClick();
  void BtnRemoverClick();
  void BtnMoveUpClick();
  void BtnMoveDownClick();
  void Button6Click();  // "&Redefinir"

  QListWidget* LVDisponivel;
  QListWidget* LVBarra;

 private:
  void CreateList();
  void Changed();
  QString NameOfImage(int imageIndex) const;

  TFrmPrincipal* FMain;
  QStringList FList;  // modules that may get a button, in registration order
};

}  // namespace deskframe
