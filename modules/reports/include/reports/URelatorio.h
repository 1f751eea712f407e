#pragma once
// TFrmRelatorio: the dialog in which the user gives a report's filter values before it runs.
// One row of inputs per filter of the definition, under a title bar: texts, integers and decimals
// (optionally a range "Até"), choice lists, lookups over the database, dates (with a check box
// when not required), times, and check lists. Lookups and check lists read their rows on the
// system's connection each time they are entered, their statements' parameters taking the values
// of the filters of the same names (always bound, never pasted into the statement). The company
// filter "CodEmpresa" is preset to the working company (and locked) for an ordinary user.
// "&Imprimir" hands the values to the report launcher and runs the report; the dialog stays open
// for further runs until "&Fechar".
#include "shared/UFrmBase.h"
#include "shared/UReport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QTableWidget>

#include <memory>
#include <vector>

namespace pk::data {
class DataSet;
}

namespace reports {

class TFrmRelatorio : public shared::TFrmBase {
  Q_OBJECT
 public:
  // `fileName`: the report's internal name (Reports/<fileName>.zqd).
  TFrmRelatorio(QWidget* owner, vx::TModuleInstance* module, const QString& fileName);
  ~TFrmRelatorio() override;

  // Builds the rows; a report without data sets says so and is released, one without filters runs
  // at once and is released (false in both cases).
  bool FormCreate() override;

  // Pushes the inputs into the launcher and runs the report.
  virtual void Execute();
  void ExcelClick();
  void SetSQL(const QString& sql, int queryId);
  // Position of the filter of that name (no regard to case); -1 when none.
  int FindFilter(const QString& name) const;
  void EnableFilter(int index, bool enabled);
  // Top of row `index` (from 0): 66 for the first, then under the previous row's start input.
  int GetTop(int index) const;

  qint64 GetIntFilterValue(const QString& name) const;
  double GetDecFilterValue(const QString& name) const;
  QDate GetDateFilterValue(const QString& name) const;
  QString GetStrFilterValue(const QString& name) const;
  // ('1', '7'): the chosen rows' values; empty when none is chosen (an error when `required`).
  QString GetCheckListFilterStr(const QString& name, bool required) const;

  // Pushes the inputs into the launcher's filters (a fresh launcher each time, so an input emptied
  // since the last run no longer filters).
  void SetFilters();
  UReport::TReport* Report() const { return FReport.get(); }
  const QString& FileName() const { return FFileName; }
  QString Title() const { return LbNome->text(); }

  // The row widgets of filter `index`: its first (or only) input and its end input (or null).
  QWidget* FirstField(int index) const { return FirstFields.at(index); }
  QWidget* LastField(int index) const { return LastFields.at(index); }
  QCheckBox* DateCheck(int index) const;

  QLabel* Image1;
  QLabel* LbNome;
  QPushButton* Button3;  // "Excel"
  QPushButton* Button1;  // "&Imprimir"
  QPushButton* Button2;  // "&Fechar"

 protected:
  bool event(QEvent* e) override;
  bool FormKeyDown(QKeyEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  // The rows are placed by hand: the window asks for the room they and the buttons below take.
  QSize ContentsSize() const override;

  QStringList Filters;
  QWidget* FirstControl = nullptr;
  QList<QStringList> CbValues;
  QList<QWidget*> FirstFields;
  QList<QWidget*> LastFields;
  QPixmap FBarraTop;
  QString FTreeFileName;
  std::unique_ptr<UReport::TReport> FReport;
  int QtdFiltros = 0;
  QString FFileName;

 private:
  QSize FRowsSize;  // what LoadFilters laid out
  void LoadFilters();
  // A date row with a check box: its dates are on only while the box is ticked (and enabled).
  void SyncDateRow(int index);
  QLabel* CaptionLabel(int row, const UReport::TReportFilter& f);
  QWidget* CreateStrFilter(int row, const UReport::TReportFilter& f);
  QWidget* CreateIntFilter(int row, const UReport::TReportFilter& f, bool decimal);
  QWidget* CreateComboFilter(int row, const UReport::TReportFilter& f);
  QWidget* CreateLookFilter(int row, const UReport::TReportFilter& f);
  QWidget* CreateDateFilter(int row, const UReport::TReportFilter& f);
  QWidget* CreateTimeFilter(int row, const UReport::TReportFilter& f);
  QWidget* CreateCheckListFilter(int row, const UReport::TReportFilter& f);
  QLabel* BetweenLabel(int row);
  // Re-reads a lookup or check list with the current values of the filters its statement names.
  void RefreshList(int index);
  void BindParams(pk::data::DataSet& ds) const;
  QSqlDatabase Connection() const;
  void LayoutButtons();

  struct ListSource {
    std::unique_ptr<pk::data::DataSet> ds;
    QString view, key;
  };
  std::vector<ListSource> FLists;  // per filter: the rows of a lookup or check list
  std::vector<QPointer<QCheckBox>> FDateChecks;
};

// The private message by which the dialog moves the focus to its first input once it shows.
inline constexpr int WM_FOCUSFIRST = 31690;

}  // namespace reports
