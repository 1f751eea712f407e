#pragma once
// TFrmViz_Master: the list window of a business module: the grid over the module's table, the
// menu bar, the tool buttons Novo, Alterar, Excluir, Imprimir and Pesquisa, rights-checked opening
// of the record window (TFrmCad_Master) for insert, edit, delete or view, softly deleted rows
// ("Exibir Registros Excluídos..."), the grid layout kept per user, and the move to a record chosen
// in the global search (message 32022).
#include "shared/UGrid_Master.h"

#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>

namespace shared {

class TFrmCad_Master;
class TFrmViz_Master;

// The record-window "class": makes the record window for an operation (1 insert, 2 edit,
// 3 delete, 4 view). Empty: the module is read-only.
using TClassCad_Master = std::function<TFrmCad_Master*(TFrmViz_Master* owner, vx::TModuleInstance* module,
                                                       quint8 operacao, TKeyType keyType, bool hideParent)>;

class TFrmViz_Master : public TFrmGrid_Master {
  Q_OBJECT
 public:
  TFrmViz_Master(QWidget* owner, vx::TModuleInstance* module, TClassCad_Master cadForm, TVizsualizationType visType,
                 TKeyType keyType);
  ~TFrmViz_Master() override;

  bool FormCreate() override;

  TClassCad_Master CadForm;
  int SizeOffset = 0;

  // Opens the record window; it becomes this window's child window.
  void CreateCad(quint8 operacao);
  // The commands; they raise their refusals (vx::Exception) and silent aborts (EAbort).
  void BtnNovoClick();
  void BtnAlterarClick();
  void BtnExcluirClick();
  void DBGrdDblClick();
  void ExibirRegistrosExcluidosClick();
  void RestaurarCamposClick();
  void AumentarFonte();
  void DiminuirFonte();
  void SetModelPrint(int model);
  void GoToSearchResult();
  void LoadGridConfig();
  void SaveGridConfig();
  int GetColumnWidth(int index) const;
  // Runs a command as the menu and buttons do: refusals in an "Erro" box, silent aborts quietly.
  using TFrmBase::RunCommand;

  QToolButton* CreateButton(const QString& name, const QString& caption, const QString& iconRef, int index,
                            const std::function<void()>& onClick);
  void DestroyButton(const QString& name);
  void FixToolBarSize();
  int LoadIcon(const QString& name);
  // Print-out, filter and column dialogs are provided by their own units.
  virtual void PrintGrid() {}
  virtual void ShowFilterDialog() {}
  virtual void ShowFieldsDialog() {}

  QFrame* PnTopo;
  QMenuBar* TBMenu;
  QLabel* LbRegCount;
  QToolBar* TBButtons;
  QToolButton *BtnNovo, *BtnAlterar, *BtnExcluir, *BtnImprimir, *BtnBuscar;
  QMenu *Arquivo1, *ModeloImpresso1, *Editar1, *Exibir1, *Pesquisa1, *Ajuda1;
  QAction *Retrato1, *Paisagem1, *Imprimir1, *Sair1, *Novo1, *Alterar1, *Excluir1, *AumentarFonte1,
      *DiminuirFonte1, *N1, *ExibirRegistrosExcludos1, *Campos1, *RestaurarCampos1, *Filtros1;

 protected:
  bool event(QEvent* e) override;
  bool FormKeyDown(QKeyEvent* e) override;
  void LayoutControls() override;
  void paintEvent(QPaintEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  bool HasRight(const QString& right) const;
  bool RowDeleted() const;

  bool FSaveGrid = true;
  struct TPickListItem {
    QString FieldName;
    QString PickList;
  };
  QList<TPickListItem> PickLists;
  QList<QPair<QString, int>> FIcons;
  QPixmap FButtonsBar, FEfectBar, FBlueBar, FEndEfect;
};

}  // namespace shared
