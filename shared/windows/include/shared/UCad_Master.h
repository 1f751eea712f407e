#pragma once
// TFrmCad_Master: the record window that inserts (1), edits (2), deletes (3) or shows (4) one row
// of a module's table. It binds its data set to the row chosen in the list window (key values are
// bound parameters), formats and rounds money fields, checks required fields and CPF/CNPJ/state
// registration numbers before saving, deletes softly where the table has TF_DEL, lets the module
// react through OnConfirm and OnDelete, and refreshes the list window when it closes.
#include "shared/UGrid_Master.h"

#include "vx/DBControls.h"

#include <QStackedWidget>
#include <QTabBar>
#include <QToolBar>
#include <QToolButton>

namespace shared {

class TFrmViz_Master;

using TModuleDBNotifyEvent = std::function<void(vx::TDataSetIntf* dataSet, quint8 operation)>;

class TFrmCad_Master : public TFrmBase {
  Q_OBJECT
 public:
  TFrmCad_Master(QWidget* owner, vx::TModuleInstance* module, quint8 operacao, TKeyType keyType, bool hideParent);
  ~TFrmCad_Master() override;

  // Runs the construction steps that need the derived window's data set and controls. Errors are
  // raised to the caller (CreateCad).
  bool FormCreate() override;
  // The largest page's fields, under the tab and button bars, and room for every tab beside the
  // buttons.
  QSize ContentsSize() const override;

  quint8 Operation() const { return FOperation; }
  vx::TDataSetIntf* MainDS() const { return FMainDataSet; }
  void SetMainDS(vx::TDataSetIntf* ds) { FMainDataSet = ds; }
  int LastID() const { return FLastID; }
  bool ConfirmTo1Post() const { return FConfirmToPost; }
  void SetConfirmTo1Post(bool v) { FConfirmToPost = v; }
  TModuleDBNotifyEvent OnConfirm;
  TModuleDBNotifyEvent OnDelete;
  // The module's own checks of an insert or edit, run before "Confirma os dados?" is asked (so a
  // missing value is reported before the user confirms); a failed check raises.
  TModuleDBNotifyEvent OnValidate;

  // A new page of the page control (one tab each).
  QWidget* AddPage(const QString& caption);
  void RecreateTabs(int activeTabIndex);
  void SetTabVisible(QWidget* page, bool visible);
  void SetSize(int height, int width, bool lockDraw);
  void CriticaBranco();
  void FloatFieldValidate(int field);
  // The buttons' commands (they raise; the buttons show the errors). A save refused because another
  // workstation changed the row since it was read is told here, with the choice to read it again.
  void BtnConfirmarClick();
  void BtnCancelarClick() { close(); }
  // The window's caption while it inserts or edits a record with changes not yet saved.
  QString PendingEdit() override;

  QToolBar* TBButtons;
  QToolButton* BtnConfirmar;
  QToolButton* BtnCancelar;
  QTabBar* BtnTabSet;
  QStackedWidget* PageControl;
  QWidget* TabSheet1;

 protected:
  void FormClose() override;
  void closeEvent(QCloseEvent* e) override;
  bool FormKeyDown(QKeyEvent* e) override;
  bool FormKeyPress(QKeyEvent* e) override;
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void ReposBars();
  TFrmViz_Master* OwnerList() const;
  // Reads the window's row again as the database now holds it (what was typed is dropped) and goes
  // on editing it. A window whose record spans more than its main data set extends this.
  virtual void ReloadRecord();
  // Whether the record being inserted or edited holds changes not yet saved, counting the text
  // typed into the focused field (handed to its field first).
  bool HasUnsavedChanges();

  quint8 FOperation;
  TKeyType FKeyType;
  bool FClose = false;
  int FLastID = 0;
  bool FRounding = false;
  bool FConfirmToPost = true;
  vx::TDataSetIntf* FMainDataSet = nullptr;
  QList<QWidget*> FPages;
  QList<bool> FPageTabVisible;
  QPixmap FButtonsBar, FEfectBar, FBlueBar, FEndEfect;

 private:
  void Confirmar();
  void RecordChanged(const QString& message, bool removed);
};

}  // namespace shared
