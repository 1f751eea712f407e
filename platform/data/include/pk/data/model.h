#pragma once
// A Qt table model over a DataSet, for grids and lists (QTableView and the like).
//
//   pk::data::DataSetModel model(&ds);   // ds outlives the model, or the model empties itself
//   view.setModel(&model);
//
// Row r is the data set's row r (0-based), column c its field c. rowCount() is the number of rows
// read so far; canFetchMore()/fetchMore() read the next batch (batchSize(), 100 by default) as the
// view scrolls, so opening a large query does not read it whole. Every change of the data set
// (open, fetch, post, delete, edit buffer) reaches the view through the model's signals.
//
// Roles: DisplayRole is the field's display text (Field::onGetText, else its display format);
// EditRole the stored value; TextAlignmentRole right-aligns numbers; the current row in edit
// state shows its edit buffer. Check fields (setCheckFields) are "S"/"N" flags shown through
// CheckStateRole (Checked for "S") instead of text. The model is read-only: editing goes through
// the data set (edit, setValue/setText, post).
#include "pk/data/dataset.h"

#include <QAbstractTableModel>
#include <QStringList>

namespace pk::data {

class DataSetModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  explicit DataSetModel(DataSet* dataSet, QObject* parent = nullptr);
  ~DataSetModel() override;

  DataSet* dataSet() const { return ds_; }
  void setBatchSize(int rows) { batch_ = rows < 1 ? 1 : rows; }
  int batchSize() const { return batch_; }
  void setCheckFields(const QStringList& names);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  bool canFetchMore(const QModelIndex& parent) const override;
  void fetchMore(const QModelIndex& parent) override;

 private:
  void onNotice(const DataSetNotice& n);
  DataSet* ds_;
  int sub_ = 0;
  int batch_ = 100;
  QStringList checkNames_;
  std::vector<bool> check_;
  void resolveChecks();
};

}  // namespace pk::data
