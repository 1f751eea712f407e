#pragma once
// The data-set layer (pk::data::DataSet and its item model) seen through TDataSetIntf, for the grid,
// the data-aware controls and the base windows.
//
//   vx::TPkDataSet ds(db, "CLIENTES", "SELECT * FROM CLIENTES ORDER BY NM_CLI");
//   grid.SetDataSet(&ds);
//   ds.Open();                      // reads the first packet; the grid fetches more as it scrolls
//
// Writing is immediate (unless CachedUpdates is set): Post and Delete apply the cached change to the database at once (one
// transaction); a failed apply leaves the database and the data set as they were before, with the
// edit still open so nothing typed is lost. RecordCount counts on the server while rows are still
// to be read, so it never reads the whole result; CountRecords has that count made by a worker
// with a connection of its own, so a window paints its first rows without waiting for it. Bookmarks are the key values of a row (the row
// index when the data set has no key). The field descriptions (TFieldInfo) are views of the
// data-set layer's fields: labels and required/read-only flags set through them are the ones the
// layer checks and words its errors with, and they survive re-opening the query.
//
// Filtro needs the database utilities' grid filter: the shared library installs it
// (SetDefaultGridFilter); a data set may have its own (GridFilter).
#include "vx/DataSet.h"

#include "pk/data/dataset.h"
#include "pk/data/model.h"

#include <memory>

namespace vx {

class TPkDataSet : public TDataSetIntf {
  Q_OBJECT
 public:
  using TGridFilterProc = std::function<void(pk::data::DataSet&, const TGridFilter&)>;

  // A data set of its own over `table` (the table posts go to); `sql` empty: SELECT * FROM table.
  TPkDataSet(QSqlDatabase db, const QString& table, const QString& sql = {}, QObject* parent = nullptr);
  // Over a data set someone else owns (it must outlive this object or be destroyed first).
  explicit TPkDataSet(pk::data::DataSet* dataSet, QObject* parent = nullptr);
  ~TPkDataSet() override;

  pk::data::DataSet& DataSet() { return *FDs; }
  const pk::data::DataSet& DataSet() const { return *FDs; }
  QString SQL() const { return FDs->sql(); }
  void SetSQL(const QString& sql) { FDs->setSql(sql); }
  void SetParam(const QString& name, const QVariant& value) { FDs->setParam(name, value); }
  // Key fields when the table's primary key is not the one to use (views, joins).
  void SetKeyFields(const QStringList& keys);
  // Runs after Append has made the new record (default values, generator keys).
  std::function<void()> OnNewRecord;
  // Post and Delete keep their changes in the data set until the owner writes them
  // (DataSet().applyUpdates(), or writeUpdates/commitUpdates inside a transaction of its own).
  bool CachedUpdates = false;
  TGridFilterProc GridFilter;
  static void SetDefaultGridFilter(TGridFilterProc proc);

  QAbstractItemModel* Model() override;
  bool Active() const override { return FDs->isOpen(); }
  void Open() override;
  void Close() override;
  TDataSetState State() const override;
  int RecordCount() override;
  void CountRecords(QObject* receiver, std::function<void(int)> done) override;
  bool IsEmpty() override { return !Active() || FDs->isEmpty(); }
  int RecNo() const override;
  void SetRecNo(int recNo) override;
  void Last() override;
  bool Locate(const QStringList& fields, const QVariantList& values, bool caseInsensitive, bool partialKey) override;
  QVariant BookmarkAt(int row) const override;
  int FieldCount() const override { return FDs->fieldCount(); }
  TFieldInfo Field(int i) const override { return TFieldInfo(FDs->fields().at(std::size_t(i))); }
  TFieldRef FieldRef(int i) override { return TFieldRef(FDs->fields().at(std::size_t(i))); }
  int FindField(const QString& name) const override;
  QVariant Value(int field) const override;
  QVariant ValueAt(int row, int field) const override;
  // Fields with a text event of the layer (Field::onGetText, e.g. "SIM"/"NÃO") show its text.
  QString DisplayText(int field) const override;
  QString UnstorableCharacter(int field, const QString& text) const override;
  QString DisplayTextAt(int row, int field) const override;
  void Edit() override;
  void Append() override;
  void SetValue(int field, const QVariant& value) override;
  bool Modified() const override { return FModified; }
  void Post() override;
  void Cancel() override;
  void Delete() override;
  void Filtro(const TGridFilter& filter) override;
  void OpenWithKeys(const QStringList& fields, const QVariantList& values) override;

 private:
  void Attach();
  void OnNotice(const pk::data::DataSetNotice& n);
  void Apply();
  void FetchUpTo(int rows) const;
  void ForgetCount();
  struct CountStatement {
    QString sql;
    QVariantList values;
  };
  CountStatement CountStatementOf() const;

  std::unique_ptr<pk::data::DataSet> FOwned;
  pk::data::DataSet* FDs = nullptr;
  std::unique_ptr<pk::data::DataSetModel> FModel;
  int FSub = 0;
  TDataSetState FLastState = TDataSetState::dsInactive;
  int FLastRecNo = 0;
  int FCount = -1;  // the server's count of the open result; -1: not counted yet
  int FCountEpoch = 0;  // changes with the records, so a count made meanwhile is dropped
  bool FCounting = false;  // a worker is counting (one at a time per data set)
  std::function<void()> FNextCount;  // the newest count asked for while one was running
  bool FModified = false;
};

}  // namespace vx
