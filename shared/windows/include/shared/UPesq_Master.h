#pragma once
// TFrmPesq_Master: the lookup window of a research module. The user finds a record with the grid
// window's search and presses "&Retornar": the values of the chosen columns of the current row go
// into the caller's TResearchResult and the window closes. Closing it in any way ends the caller's
// wait (Running becomes false).
#include "shared/UGrid_Master.h"

#include <QToolBar>
#include <QToolButton>

namespace shared {

class TFrmPesq_Master : public TFrmGrid_Master {
  Q_OBJECT
 public:
  TFrmPesq_Master(QWidget* owner, vx::TModuleInstance* module, TVizsualizationType visType,
                  vx::TResearchResult* result, const QString& startStr, const QString& sqlCondition, int tag);
  ~TFrmPesq_Master() override;

  bool FormCreate() override;
  void AddResultField(const QString& fieldName) { FResultFields << fieldName; }
  vx::TResearchResult* Result() const { return FResult; }
  void BtnRetornarClick();
  void BtnCancelaClick() { close(); }

  QLabel* ImgIcon;
  QToolBar* TBButtons;
  QToolButton* BtnRetornar;
  QToolButton* BtnCancela;

 protected:
  bool FormKeyPress(QKeyEvent* e) override;
  void DBGrdTitleClick(int column) override;
  void EdtPesquisaEnter() override;
  void LayoutControls() override;
  void paintEvent(QPaintEvent* e) override;

  QStringList FResultFields;
  vx::TResearchResult* FResult;
  QString FStartStr;
  QPixmap FButtonsBar, FEfectBar, FBlueBar, FEndEfect;
};

}  // namespace shared
