#pragma once
// TFrmGrid_Master: the base of the windows whose body is one data grid over one main data set
// (the list window and the lookup window): the search box with its incremental timer, numeric and
// date ranges and pick-list choice, ordering by a click on a column title, the two ways of
// searching (re-query through the grid filter, or locate), the record count label, extra query
// parameters and the primary-key list.
#include "shared/UDBUtils.h"
#include "shared/UFrmBase.h"

#include "vx/DateEdit.h"
#include "vx/VXDBGrid.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

namespace shared {

// How a grid window finds the key fields of its data set, and whether it searches by re-query
// (vtFilter, through the database utilities' grid filter) or by locate (vtList).
using UDBUtils::TKeyType;
using UDBUtils::ktNone;
using UDBUtils::ktFieldProviderFlag;
using UDBUtils::TVizsualizationType;
using UDBUtils::vtFilter;
using UDBUtils::vtList;

class TFrmGrid_Master : public TFrmBase {
  Q_OBJECT
 public:
  TFrmGrid_Master(QWidget* owner, vx::TModuleInstance* module, bool hideParent, TVizsualizationType visType,
                  TKeyType keyType);
  ~TFrmGrid_Master() override;
  // Room for every visible column of the grid and fifteen rows.
  QSize ContentsSize() const override;

  bool FormCreate() override;

  // The main data set (the grid's data source).
  vx::TDataSetIntf* MainDS() const { return FMainDS; }
  void SetMainDS(vx::TDataSetIntf* ds);

  void Locate(const QString& value);
  // The pick-list choice the search uses: the item whose caption the typed text begins (accents and
  // case aside), 0 (every row) for no text, -1 when the text names no item.
  int ComboChoice() const;
  // A record was saved: the list shows it under a search that says so. Where a column shows the
  // numeric `field`, the search becomes that column's, from `value`; otherwise (or without a
  // field) the search shown runs again and the record is made current when it is among its rows.
  void ShowSavedRecord(const QString& field, const QVariant& value);
  void RefreshData() { Locate(FSearchTerm); }
  void SetOrderFieldIndex(int value);
  void GetOrderField();
  int OrderFieldIndex() const { return FOrderFieldIndex; }
  QString GetColumnTitle(int index) const;
  // Renames a column; the ordering column keeps its mark.
  void SetColumnTitle(int index, const QString& title);
  void ClearSearch();
  void FixColsWidths();
  void FixPesqPanel();
  void AddParam(const QString& name, const QVariant& value);
  void AddPrimaryKeyField(const QString& name);
  int GetPrimaryKey();
  // Shows the records' count ("N Registros"); a count the server has to make shows when made.
  void GetRecordCount();
  bool ShowDeleted() const { return FShowDeleted; }
  void SetShowDeleted(bool v) { FShowDeleted = v; }
  TVizsualizationType VisType() const { return FVisType; }
  TKeyType KeyType() const { return FKeyType; }
  QString Where() const { return FWhere; }
  void SetWhere(const QString& w) { FWhere = w; }
  void SetOrderBy(const QString& o) { FOrderBy = o; }
  int RecordCountShown() const { return FRecordCount; }

  QStringList Params;
  QVariantList ParamValues;
  QStringList PrimaryKey;
  QStringList ComboValues;
  bool LookingForRecords = false;

  // Controls (public as a designed form's components are).
  vx::TVXDBGrid* DBGrd = nullptr;
  QFrame* PnPesquisa = nullptr;
  QFrame* PnPesquisa2 = nullptr;
  QLineEdit* EdtPesquisa = nullptr;
  QLineEdit* EdtPesquisa2 = nullptr;
  QLabel* ImgPesq = nullptr;
  QLabel* ImgCancelPesq = nullptr;
  QComboBox* CbPesquisa = nullptr;
  vx::TDateEdit* DpPesq1 = nullptr;
  vx::TDateEdit* DpPesq2 = nullptr;
  QLabel* LbPesqInt = nullptr;
  QLabel* FLabelCount = nullptr;
  QTimer* FTmPesquisa = nullptr;

 protected:
  bool FormKeyDown(QKeyEvent* e) override;
  bool FormKeyPress(QKeyEvent* e) override;
  bool event(QEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  // Places the grid and the search panel; descendants move the grid's top.
  virtual void LayoutControls();
  // Places the search panels from `x0` and lays out their insides.
  void LayoutSearchPanel(int x0);
  virtual void DBGrdTitleClick(int column);
  virtual void EdtPesquisaEnter();
  void DBGrdColumnMoved(int from, int to);
  void DBGrdEnter();
  void EdtPesquisaChange();
  void TmPesquisaTimer();
  // The key filter of the search boxes; false when the key is refused.
  bool EdtPesquisaKeyPress(QLineEdit* box, QKeyEvent* e, QString& text);
  bool SearchIsPlaceholder() const { return EdtPesquisa->font().italic(); }
  void ShowRange(bool dates, bool numbers);
  void ShowRecordCount(const QString& text);

  int FGridTop = 40;
  vx::TDataSetIntf* FMainDS = nullptr;
  TVizsualizationType FVisType;
  TKeyType FKeyType;
  QString FSearchTerm;
  int FOrderFieldIndex = 0;
  int FOrderField = -1;
  QString FOrderDesc;
  QString FOrderBy;
  QString FWhere;
  bool FShowDeleted = false;
  int FRecordCount = 0;
  bool FColumnMoved = false;
  bool FCanAddKey = true;
  bool FRangeOpen = false;
  bool FEditing = false;  // guard while the search box is reset by code
};

}  // namespace shared
