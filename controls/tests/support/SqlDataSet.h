#pragma once
// A test data set over one Firebird table (Qt SQL): browsing through a QSqlQueryModel that fetches
// on demand, an edit buffer, posting with bound parameters, and a simple grid filter. It stands in
// for the data-set layer in the tests and benchmarks of the controls and base windows.
#include "vx/DataSet.h"

#include <QSqlDatabase>
#include <QSqlQueryModel>

#include <functional>

namespace vxtest {

class SqlDataSet : public vx::TDataSetIntf {
  Q_OBJECT
 public:
  // `select` is the column list ("*" for every column); `table` the table posted to.
  SqlDataSet(QSqlDatabase db, const QString& table, const QString& select = QStringLiteral("*"),
             QObject* parent = nullptr);

  QString SQL() const { return FSql; }
  void SetSQL(const QString& sql) { FSql = sql; }
  void SetKeyFields(const QStringList& keys);
  std::function<void()> OnNewRecord;
  int QueriesRun = 0;  // how many SELECTs ran (tests of re-queries)
  QString LastSelect;

  QAbstractItemModel* Model() override { return &FModel; }
  bool Active() const override { return FActive; }
  void Open() override;
  void Close() override;
  vx::TDataSetState State() const override { return FState; }
  int RecordCount() override;
  int RecNo() const override { return FRecNo; }
  void SetRecNo(int recNo) override;
  void Last() override;
  bool Locate(const QStringList& fields, const QVariantList& values, bool caseInsensitive, bool partialKey) override;
  QVariant BookmarkAt(int row) const override;
  int FieldCount() const override { return int(FFields.size()); }
  const vx::TFieldInfo& Field(int i) const override { return FFields.at(i); }
  vx::TFieldInfo& FieldRef(int i) override { return FFields[i]; }
  int FindField(const QString& name) const override;
  QVariant Value(int field) const override;
  QVariant ValueAt(int row, int field) const override;
  void Edit() override;
  void Append() override;
  void SetValue(int field, const QVariant& value) override;
  bool Modified() const override { return FModified; }
  void Post() override;
  void Cancel() override;
  void Delete() override;
  void Filtro(const vx::TGridFilter& filter) override;
  void OpenWithKeys(const QStringList& fields, const QVariantList& values) override;

 private:
  void Run(const QString& where, const QVariantList& params, const QString& orderBy);
  void SetState(vx::TDataSetState s);
  void FetchUpTo(int rows);
  QStringList KeyNames() const;

  QSqlDatabase FDb;
  QString FTable;
  QString FSql;                   // SELECT ... FROM ... (no WHERE, no ORDER BY)
  QString FWhere;                 // current condition
  QVariantList FParams;
  QString FOrderBy;
  QSqlQueryModel FModel;
  QList<vx::TFieldInfo> FFields;
  bool FActive = false;
  vx::TDataSetState FState = vx::TDataSetState::dsInactive;
  int FRecNo = 0;
  int FCount = -1;
  QVariantList FBuffer;
  bool FModified = false;
};

}  // namespace vxtest
