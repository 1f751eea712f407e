#include "pk/data/model.h"

#include <utility>

namespace pk::data {

DataSetModel::DataSetModel(DataSet* dataSet, QObject* parent) : QAbstractTableModel(parent), ds_(dataSet) {
  if (ds_) sub_ = ds_->subscribe([this](const DataSetNotice& n) { onNotice(n); });
  resolveChecks();
}

DataSetModel::~DataSetModel() {
  if (ds_ && sub_) ds_->unsubscribe(sub_);
}

void DataSetModel::setCheckFields(const QStringList& names) {
  beginResetModel();
  checkNames_ = names;
  resolveChecks();
  endResetModel();
}

void DataSetModel::resolveChecks() {
  check_.assign(ds_ ? static_cast<std::size_t>(ds_->fieldCount()) : 0, false);
  for (const QString& n : checkNames_) {
    const int i = ds_ ? ds_->fieldIndex(n) : -1;
    if (i >= 0) check_[static_cast<std::size_t>(i)] = true;
  }
}

void DataSetModel::onNotice(const DataSetNotice& n) {
  switch (n.kind) {
    case DataSetNotice::AboutToReset:
      beginResetModel();
      break;
    case DataSetNotice::Reset:
      resolveChecks();
      endResetModel();
      break;
    case DataSetNotice::RowsInserting:
      beginInsertRows({}, n.first, n.last);
      break;
    case DataSetNotice::RowsInserted:
      endInsertRows();
      break;
    case DataSetNotice::RowRemoving:
      beginRemoveRows({}, n.first, n.first);
      break;
    case DataSetNotice::RowRemoved:
      endRemoveRows();
      break;
    case DataSetNotice::RowChanged:
      if (columnCount() > 0) emit dataChanged(index(n.first, 0), index(n.first, columnCount() - 1));
      break;
    case DataSetNotice::Destroyed:
      beginResetModel();
      ds_ = nullptr;
      sub_ = 0;
      check_.clear();
      endResetModel();
      break;
    case DataSetNotice::CurrentChanged:
      break;
  }
}

int DataSetModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() || !ds_ || !ds_->isOpen() ? 0 : ds_->fetchedCount();
}

int DataSetModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() || !ds_ ? 0 : ds_->fieldCount();
}

QVariant DataSetModel::data(const QModelIndex& index, int role) const {
  if (!ds_ || !index.isValid() || index.row() >= ds_->fetchedCount() || index.column() >= ds_->fieldCount()) return {};
  const int row = index.row(), col = index.column();
  const Field& f = ds_->fields()[static_cast<std::size_t>(col)];
  // The row being edited shows its edit buffer.
  const bool buffer = ds_->state() == State::Edit && row == ds_->recNo();
  switch (role) {
    case Qt::DisplayRole: {
      if (check_[static_cast<std::size_t>(col)]) return {};
      if (!buffer) return ds_->displayTextAt(row, col);
      const QVariant v = ds_->value(col);
      return f.onGetText ? f.onGetText(*ds_, f, v, true) : formatValue(f, v);
    }
    case Qt::EditRole:
      return buffer ? ds_->value(col) : ds_->valueAt(row, col);
    case Qt::CheckStateRole: {
      if (!check_[static_cast<std::size_t>(col)]) return {};
      const QVariant v = buffer ? ds_->value(col) : ds_->valueAt(row, col);
      return static_cast<int>(v.toString() == QLatin1String("S") ? Qt::Checked : Qt::Unchecked);
    }
    case Qt::TextAlignmentRole:
      return static_cast<int>(f.isNumeric() ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignLeft | Qt::AlignVCenter);
    default:
      return {};
  }
}

QVariant DataSetModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole || !ds_) return {};
  if (orientation == Qt::Vertical) return section + 1;
  if (section < 0 || section >= ds_->fieldCount()) return {};
  return std::as_const(*ds_).fields()[static_cast<std::size_t>(section)].caption();
}

Qt::ItemFlags DataSetModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  Qt::ItemFlags fl = Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
  if (static_cast<std::size_t>(index.column()) < check_.size() && check_[static_cast<std::size_t>(index.column())])
    fl |= Qt::ItemIsUserCheckable;
  return fl;
}

bool DataSetModel::canFetchMore(const QModelIndex& parent) const {
  return !parent.isValid() && ds_ && ds_->isOpen() && ds_->canFetchMore();
}

void DataSetModel::fetchMore(const QModelIndex& parent) {
  if (canFetchMore(parent)) ds_->fetchMore(batch_);  // the rows arrive through the notices
}

}  // namespace pk::data
