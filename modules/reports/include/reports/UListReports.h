#pragma once
// TFrmListReports: the report repository. The registry's report catalogue shown like a folder
// browser: the report folders in a tree (with "Favoritos" and "Pesquisa" first), the reports of the
// chosen folder in a list with four view styles (large icons, small icons, list, details), a search
// box over the descriptions, favourites, back, forward and up, and a details footer. Opening a
// report: charts go to the chart dialog, reports with filters to the filter dialog, reports
// without filters straight to the report launcher. Only the reports the user may see are shown.
#include "shared/UFrmBase.h"

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenuBar>
#include <QSplitter>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>

namespace reports {

class TFrmListReports : public shared::TFrmBase {
  Q_OBJECT
 public:
  TFrmListReports(QWidget* owner, vx::TModuleInstance* module);
  ~TFrmListReports() override;
  bool FormCreate() override;

  // Opens one report by its internal name.
  void CriaRelatorio(const QString& name, bool isChart);
  // FILTERS Count of Reports/<name>.zqd (0 when there is none).
  int CountFilters(const QString& name) const;

  // 0 large icons, 1 small icons, 2 list, 3 details.
  int ViewStyle() const { return FViewStyle; }
  void SetViewStyle(int style);
  void VoltarClick();
  void AvancarClick();
  void AcimaClick();
  void ExibicaoClick();
  void FavoritarClick();
  void RemoverClick();
  // Resets the search box; `focusList` puts the focus in the list (the tree when the list is empty).
  void ClearSearch(bool focusList = true);
  // The selected list item's catalogue position; -1 when none.
  int SelectedReport() const;
  void SelectReport(int row);
  void OpenSelected();
  // The folder path of a tree node ("Favoritos" and "Pesquisa" for those two).
  QString NodePath(QTreeWidgetItem* node) const;
  QTreeWidgetItem* TreeFindItem(QTreeWidget* tree, QTreeWidgetItem* parent, const QString& text) const;

  QStringList Paths;
  QStringList Pesquisa;
  bool FRelOpenned = false;

  QMenuBar* MainMenu1;
  QToolBar* TBButtons;
  QToolButton *TBVoltar, *TBAvancar, *TBAcima, *TBExibicao, *TBAddFavoritos, *TBRemFavoritos;
  QFrame* PnPesquisa;
  QLineEdit* EdtPesquisa;
  QLabel* ImgPesq;
  QLabel* ImgCancelPesq;
  QFrame* PnDiretorio;
  QLabel* ImgIcon;
  QLineEdit* EdtDiretorio;
  QWidget* PnContent;
  QSplitter* Splitter1;
  QTreeWidget* TreeView1;
  QStackedWidget* ListStack;
  QTreeView* ListDetails;  // the details view
  QListView* ListIcons;    // icons and list views
  QStandardItemModel* ListModel;
  QFrame* PnRodape;
  QLabel* Image3;
  QLabel *Label3, *Label4, *Label5, *Label8, *Label7, *Label6;

 protected:
  bool FormKeyDown(QKeyEvent* e) override;
  bool FormKeyPress(QKeyEvent* e) override;
  void FormClose() override;
  bool eventFilter(QObject* watched, QEvent* e) override;
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  // Placed by hand: the tree, the list, the address bar and the report's details each want room.
  QSize ContentsSize() const override;

 private:
  void GetTree();
  void ListReports(QTreeWidgetItem* node);
  void Locate(const QString& text);
  void GetReportInformation();
  void ClearReportInfo();
  void SaveFavorites();
  void LoadBitmaps();
  void LayoutControls();
  void TreeView1Change(QTreeWidgetItem* node, QTreeWidgetItem* previous);
  void EdtPesquisaChange(const QString& text);
  QAbstractItemView* ActiveList() const;
  vx::TModuleInterface* Registry() const;
  bool SearchIsPlaceholder() const { return EdtPesquisa->font().italic(); }

  QTreeWidgetItem* LastDirectory = nullptr;
  QTreeWidgetItem* PrevDirectory = nullptr;
  QTreeWidgetItem* NextDirectory = nullptr;
  QPixmap FButtonsBar, FEfectBar, FBlueBar, FEndEfect, FRodape;
  QIcon FFolderIcons[3];  // folder, search, favourites
  QIcon FReportIcons[2];  // report, chart
  int FViewStyle = 3;
  bool FClearing = false;
};

// The module's window callback: the repository, owned by the application.
QWidget* CreateListReports(vx::TModuleInstance* module);

}  // namespace reports
