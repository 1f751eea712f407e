#pragma once
// The data side of one printjob run: the report definition (.zqd), the filter values (.rfv) the
// launcher wrote, the data sets, the filters bound into the main query and the report variables.
#include <memory>
#include <vector>

#include <QSqlDatabase>
#include <QVariant>

#include "cmdline.h"
#include "pk/ReportFiles.h"
#include "pk/report/report.h"
#include "sqldatasource.h"

namespace printjob {

struct Filter {
  QString name, description, field;
  QVariant start, end;
  QString stringValue;
  int kind = 0;  // 0 integer, 1 decimal, 2 date, 3 time, 4 text, 5 lookup, 8 check list
  bool used = false, ranged = true, show = true;
};

class ReportJob {
 public:
  ReportJob(QSqlDatabase db, RunSettings settings);

  void createDatasets();
  void loadFilters();
  void openDatasets();
  // Clears and sets the company, filter and summary variables.
  void setReportVariables(pk::report::Report& report);
  // Adds every created data set to the report under its name.
  void bindSources(pk::report::Report& report);
  // Lets the SQL data sets that one run reads from the first row to the end drop their rows as
  // they are passed: with a report, the main data set when the template walks it once (else it
  // keeps its rows) and every detail (it runs again for each master row anyway); without one (an
  // export walks the main data set once), the main data set.
  void streamSources(const pk::report::Report* report = nullptr);

  int datasetCount() const;
  // The created data sets with their names, in definition order (the main one first).
  std::vector<std::pair<QString, pk::report::DataSource*>> sources() const;
  pk::report::DataSource* mainSource() const { return main_; }
  const std::vector<Filter>& filters() const { return filters_; }
  QString title() const;                 // INFORMACOES Nome
  QString mainSql() const;               // the main query as it was run
  QString templatePath() const;          // the definition path with ".fr3"

 private:
  struct Slot {
    QString name;
    bool fromFile = false, executed = false;
    QList<QPair<QString, QString>> displayFormats, editMasks;
    std::unique_ptr<SqlDataSource> query;
    std::unique_ptr<pk::report::MemoryTable> table;
    pk::report::DataSource* source() const;
  };
  void applyFilters(SqlDataSource& q);

  QSqlDatabase db_;
  RunSettings s_;
  reportfiles::TReportDefinition def_;
  reportfiles::TFilterValues values_;
  std::vector<Slot> slots_;
  std::vector<Filter> filters_;
  pk::report::DataSource* main_ = nullptr;
};

// Wraps a text as an engine literal: single quotes, inner quotes doubled.
QString quoted(const QString& text);

}  // namespace printjob
