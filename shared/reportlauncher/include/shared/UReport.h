#pragma once
// TReport: the one way the interactive system runs a report. It reads a report definition
// (Reports/<name>.zqd), lets the caller fill the filters, writes their values to the filter-value
// file (Reports/<name>.rfv) and starts the report runner on the definition.
// Reports of type "F" and "R" both run in printjob; charts ("G") and unknown types start nothing.
#include <memory>
#include <stdexcept>
#include <vector>

#include <QDate>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QWidget>

namespace reportfiles {
class TReportDefinition;
class TFilterValues;
}

namespace UReport {

enum TReportType { rtNone, rtRaveReports, rtFastReports, rtChart };
enum TFilterType { fitString, fitInteger, fitNumeric, fitCombo, fitLookup, fitDate, fitTime, fitCheckList };

class TReport;

class TReportFilter {
 public:
  explicit TReportFilter(TReport* report) : FReport(report) {}

  int Index() const { return FIndex; }
  TFilterType FilterType() const { return FFilterType; }
  const QString& Caption() const { return FCaption; }
  bool Ranged() const { return FRanged; }
  bool Required() const { return FRequired; }
  const QStringList& Items() const { return FItems; }
  void SetItems(const QStringList& items) { FItems = items; }
  const QString& Name() const { return FName; }
  const QString& SQL() const { return FSQL; }
  const QString& View() const { return FView; }
  const QString& Key() const { return FKey; }
  bool StartValueIsNull() const { return FStartValueIsNull; }
  bool EndValueIsNull() const { return FEndValueIsNull; }
  const QString& StringValue() const { return FStringValue; }
  void SetStringValue(const QString& v) { FStringValue = v; }

  // Typed values: a setter stores the value and clears the null flag; a getter converts and
  // gives 0, the day zero or an empty text while the value is null.
  QString StartValueAsString() const { return asString(FStartValue); }
  qint64 StartValueAsInteger() const { return asInteger(FStartValue); }
  double StartValueAsFloat() const { return asFloat(FStartValue); }
  QDate StartValueAsDate() const { return asDate(FStartValue); }
  void SetStartValueAsString(const QString& v) { FStartValue = v, FStartValueIsNull = false; }
  void SetStartValueAsInteger(qint64 v) { FStartValue = v, FStartValueIsNull = false; }
  void SetStartValueAsFloat(double v) { FStartValue = v, FStartValueIsNull = false; }
  void SetStartValueAsDate(const QDate& v) { FStartValue = v, FStartValueIsNull = false; }
  QString EndValueAsString() const { return asString(FEndValue); }
  qint64 EndValueAsInteger() const { return asInteger(FEndValue); }
  double EndValueAsFloat() const { return asFloat(FEndValue); }
  QDate EndValueAsDate() const { return asDate(FEndValue); }
  void SetEndValueAsString(const QString& v) { FEndValue = v, FEndValueIsNull = false; }
  void SetEndValueAsInteger(qint64 v) { FEndValue = v, FEndValueIsNull = false; }
  void SetEndValueAsFloat(double v) { FEndValue = v, FEndValueIsNull = false; }
  void SetEndValueAsDate(const QDate& v) { FEndValue = v, FEndValueIsNull = false; }

 private:
  friend class TReport;
  static QString asString(const QVariant& v);
  static qint64 asInteger(const QVariant& v);
  static double asFloat(const QVariant& v);
  static QDate asDate(const QVariant& v);

  TFilterType FFilterType = fitString;
  QString FCaption;
  bool FRanged = false;
  bool FRequired = false;
  QVariant FStartValue;
  QString FStringValue;
  QVariant FEndValue;
  QStringList FItems;
  QString FName, FSQL, FView, FKey;
  bool FStartValueIsNull = true;
  bool FEndValueIsNull = true;
  int FIndex = 0;
  TReport* FReport;
};

class TReport {
 public:
  // `programDir` defaults to the folder of the running executable.
  explicit TReport(const QString& reportName, const QString& programDir = {});
  ~TReport();
  TReport(const TReport&) = delete;
  TReport& operator=(const TReport&) = delete;

  const QString& Name() const { return FName; }
  TReportFilter* FilterByName(const QString& name) const;
  TReportFilter* GetFilter(int index) const;  // throws std::out_of_range outside 0..count-1
  TReportFilter* Filters(int index) const { return GetFilter(index); }
  int GetFiltersCount() const { return int(FFilters.size()); }
  int FiltersCount() const { return GetFiltersCount(); }
  const QString& OutputFile() const { return FOutputFile; }
  void SetOutputFile(const QString& v) { FOutputFile = v; }
  bool CanOpen() const { return FCanOpen; }
  void SetCanOpen(bool v) { FCanOpen = v; }
  const QString& Description() const { return FDescription; }
  bool Excel() const { return FExcel; }
  int QueryCount() const { return FQueryCount; }
  TReportType ReportType() const { return FReportType; }
  QString DefinitionPath() const;

  // Writes the filter values and starts the runner: without an output name it returns at once;
  // with one it waits until the runner ends, at most WaitTimeoutMs (then the runner is ended).
  // Throws std::runtime_error for an empty required filter (nothing is started) and when the
  // runner cannot be started without waiting.
  void Execute();
  void ExecuteExporting();
  void ExecuteMultiPagePortrait(const QString& pagesName);
  void ExecuteMultiPageLandscape(const QString& pagesName);
  // Replaces the statement of data set `queryId` (from 1), removing the pieces of a longer earlier
  // statement; throws "Query not found.".
  void SetSQL(const QString& sql, int queryId);

  int WaitTimeoutMs = 10 * 60 * 1000;

  // The window that comes back in front (raised and activated) when a runner this report started
  // without waiting ends, as the user closes its preview: without it the desktop may put another
  // window over it, and a window it keeps disabled meanwhile looks dead. By default the window
  // active when the runner starts.
  void SetReturnWindow(QWidget* window) { FReturnWindow = window; }

  // The runner's program file, beside this program.
  static constexpr const char* kRunner = "printjob";

 private:
  void LoadFilters();
  void SetFilters();
  void startRunner(const std::vector<std::string>& args, bool wait);
  // Brings the return window back once the runner `pid` ends (unless another runner replaced it).
  void ReturnWhenEnded(int pid);

  std::unique_ptr<reportfiles::TReportDefinition> FFile;
  std::unique_ptr<reportfiles::TFilterValues> FFiltersFile;
  QString FName;
  std::vector<std::unique_ptr<TReportFilter>> FFilters;
  QString FOutputFile;
  QPointer<QWidget> FReturnWindow;
  bool FCanOpen = true;
  bool FDroppedTold = false;
  QString FDescription;
  bool FExcel = false;
  int FQueryCount = 0;
  TReportType FReportType = rtRaveReports;
  QString FProgramDir;
};

}  // namespace UReport
