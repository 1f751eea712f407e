#pragma once
// The search result window: every result of the last global search, grouped by module. The
// results are copied from the registry when the window is told to show them, so a search that
// starts meanwhile cannot free them under the filling.
#include "shared/UFrmBase.h"
#include "vx/Search.h"

#include <QPixmap>

#include <memory>
#include <thread>
#include <vector>

class QLabel;
class QToolBar;
class QToolButton;
class QFrame;

namespace pk::data {
class DataSet;
}

namespace vx {
class TVXDBGrid;
class TPkDataSet;
}  // namespace vx

namespace searchwin {

// One row of the table, copied from the registry's results in the main thread.
struct TResultRow {
  bool IsGroup = false;
  QString Texto, Campo, Valor, Tipo, Modulo, ModuleName, KeyFields, KeyValues;
};

// The type names shown in the column "Tipo".
QString TypeName(vx::TResultType type);
// The rows of the registry's current results: a group row before each group's results.
std::vector<TResultRow> CopyResults(vx::TModuleInterface* registry);

class TFrmSearchResult : public shared::TFrmBase {
  Q_OBJECT
 public:
  TFrmSearchResult(QWidget* owner, vx::TModuleInstance* module, const vx::TModuleInfo& info);
  ~TFrmSearchResult() override;
  bool FormCreate() override;

  void CreateResults();
  void ExecuteResult();

  vx::TVXDBGrid* DBGrd = nullptr;
  QLabel* LbCaption = nullptr;
  QLabel* ImgIcon = nullptr;
  QToolBar* TBButtons = nullptr;
  QToolButton* ToolButton4 = nullptr;
  QFrame* Panel2 = nullptr;
  // The table the grid shows (valid once a filling has ended).
  pk::data::DataSet* FDM_Results() const { return FTable.get(); }

 protected:
  bool event(QEvent* e) override;
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  bool FormKeyPress(QKeyEvent* e) override;

 private:
  void LayoutControls();
  void HideImg();
  void JoinFill();

  std::unique_ptr<pk::data::DataSet> FTable;    // shown
  std::unique_ptr<pk::data::DataSet> FFilling;  // being filled by the worker
  std::unique_ptr<vx::TPkDataSet> DSResults;
  std::thread FFillThread;
  QPixmap FButtonsBar, FEfectBar, FBlueBar, FEndEfect;
};

}  // namespace searchwin
