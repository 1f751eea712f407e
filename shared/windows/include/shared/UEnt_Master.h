#pragma once
// TFrmEnt_Master: the base of the modal entry dialogs: a fixed-size white dialog with a painted
// header (module icon and caption), the buttons "Confirmar" and "Cancelar", Enter and the arrows
// moving between fields, F12 to confirm and Esc to cancel. It never reads or writes the layout file.
#include "shared/UFrmBase.h"

#include <QLabel>
#include <QToolBar>
#include <QToolButton>

namespace shared {

class TFrmEnt_Master : public TFrmBase {
  Q_OBJECT
 public:
  TFrmEnt_Master(QWidget* owner, vx::TModuleInstance* module, const vx::TModuleInfo& moduleInfo, bool hideParent,
                 const QString& tagStr);
  bool FormCreate() override;

  // Descendants replace these (the dialog closes with the modal result 1 or 0).
  std::function<void()> OnConfirmar;
  std::function<void()> OnCancelar;
  void BtnConfirmarClick();
  void BtnCancelarClick();
  void FixButtons();
  void LoadBitmaps();

  QToolBar* TBButtons;
  QToolButton* BtnConfirmar;
  QToolButton* BtnCancelar;
  QLabel* ImgIcon;
  QLabel* LbCaption;

 protected:
  bool FormKeyDown(QKeyEvent* e) override;
  bool FormKeyPress(QKeyEvent* e) override;
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

  QPixmap FButtonsBar, FEfectBar, FBlueBar, FEndEfect;
};

}  // namespace shared
