#include "pk/data/dataset.h"

#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

namespace pk::data {

QString toPositional(const QString& sql, QStringList* names) {
  QString out;
  const int n = sql.size();
  for (int i = 0; i < n;) {
    const QChar c = sql[i];
    if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
      int j = sql.indexOf(c, i + 1);
      j = j < 0 ? n : j + 1;
      out += sql.mid(i, j - i);
      i = j;
    } else if (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
      int j = sql.indexOf(QLatin1String("*/"), i + 2);
      j = j < 0 ? n : j + 2;
      out += sql.mid(i, j - i);
      i = j;
    } else if (c == QLatin1Char(':') && i + 1 < n && (sql[i + 1].isLetter() || sql[i + 1] == QLatin1Char('_'))) {
      int j = i + 1;
      while (j < n && (sql[j].isLetterOrNumber() || sql[j] == QLatin1Char('_') || sql[j] == QLatin1Char('$'))) ++j;
      if (names) *names << sql.mid(i + 1, j - i - 1).toUpper();
      out += QLatin1Char('?');
      i = j;
    } else {
      out += c;
      ++i;
    }
  }
  return out;
}

DataSet::DataSet(QSqlDatabase db, QString updateTable) : db_(db), table_(std::move(updateTable)) {}

void DataSet::open() {
  close();
  QStringList names;
  const QString positional = toPositional(sql_, &names);
  QSqlQuery q(db_);
  q.setForwardOnly(true);
  if (!q.prepare(positional)) throw DataError(q.lastError().text().toStdString());
  for (int i = 0; i < names.size(); ++i) {
    if (!params_.contains(names[i])) throw DataError("parameter without value: " + names[i].toStdString());
    q.bindValue(i, params_.value(names[i]));
  }
  if (!q.exec()) throw DataError(q.lastError().text().toStdString());
  const QSqlRecord rec = q.record();
  fields_.clear();
  for (int i = 0; i < rec.count(); ++i) {
    Field f;
    f.name = rec.fieldName(i).toUpper();
    f.label = f.name;
    f.type = static_cast<QMetaType::Type>(rec.field(i).metaType().id());
    fields_.push_back(f);
  }
  while (q.next()) {
    Row r;
    for (int i = 0; i < rec.count(); ++i) r.values << q.value(i);
    r.original = r.values;
    rows_.push_back(std::move(r));
  }
  detectKeys();
  cur_ = 0;
  state_ = State::Browse;
}

void DataSet::detectKeys() {
  if (keys_.isEmpty() && !table_.isEmpty()) {
    QSqlQuery q(db_);
    q.prepare(QStringLiteral(
        "SELECT TRIM(S.RDB$FIELD_NAME) FROM RDB$RELATION_CONSTRAINTS C "
        "JOIN RDB$INDEX_SEGMENTS S ON S.RDB$INDEX_NAME = C.RDB$INDEX_NAME "
        "WHERE C.RDB$RELATION_NAME = ? AND C.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY' ORDER BY S.RDB$FIELD_POSITION"));
    q.addBindValue(table_.toUpper());
    if (q.exec())
      while (q.next()) keys_ << q.value(0).toString();
  }
  for (Field& f : fields_)
    if (keys_.contains(f.name, Qt::CaseInsensitive)) f.flags |= InKey;
}

void DataSet::close() {
  rows_.clear();
  deleted_.clear();
  state_ = State::Inactive;
  cur_ = 0;
}

Field* DataSet::field(const QString& name) {
  const int i = fieldIndex(name);
  return i < 0 ? nullptr : &fields_[static_cast<std::size_t>(i)];
}

int DataSet::fieldIndex(const QString& name) const {
  for (std::size_t i = 0; i < fields_.size(); ++i)
    if (fields_[i].name.compare(name, Qt::CaseInsensitive) == 0) return static_cast<int>(i);
  return -1;
}

void DataSet::move(int row) {
  if (state_ == State::Edit || state_ == State::Insert) post();
  cur_ = std::max(0, std::min(row, recordCount()));
}

QVariant DataSet::value(const QString& name) const {
  const int i = fieldIndex(name);
  if (i < 0) throw DataError("field not found: " + name.toStdString());
  if (state_ == State::Edit || state_ == State::Insert) return editBuffer_.values[i];
  if (eof()) return {};
  return rows_[static_cast<std::size_t>(cur_)].values[i];
}

void DataSet::setValue(const QString& name, const QVariant& v) {
  const int i = fieldIndex(name);
  if (i < 0) throw DataError("field not found: " + name.toStdString());
  if (state_ != State::Edit && state_ != State::Insert) throw DataError("data set not in edit or insert state");
  editBuffer_.values[i] = v;
  if (onChange) onChange(*this, fields_[static_cast<std::size_t>(i)].name);
}

void DataSet::append() {
  if (state_ == State::Edit || state_ == State::Insert) post();
  if (state_ != State::Browse) throw DataError("data set not open");
  editBuffer_ = Row();
  for (std::size_t i = 0; i < fields_.size(); ++i) editBuffer_.values << QVariant();
  editBuffer_.state = RowState::Inserted;
  state_ = State::Insert;
  if (onNewRecord) onNewRecord(*this);
}

void DataSet::edit() {
  if (state_ != State::Browse || eof()) throw DataError("no row to edit");
  editBuffer_ = rows_[static_cast<std::size_t>(cur_)];
  state_ = State::Edit;
}

void DataSet::post() {
  if (state_ != State::Edit && state_ != State::Insert) return;
  if (beforePost) beforePost(*this);
  for (std::size_t i = 0; i < fields_.size(); ++i)
    if ((fields_[i].flags & Required) && editBuffer_.values[static_cast<int>(i)].isNull())
      throw DataError(("Campo \"" + fields_[i].label + "\" deve ser informado.").toStdString());
  if (state_ == State::Insert) {
    rows_.push_back(editBuffer_);
    cur_ = recordCount() - 1;
  } else {
    Row& r = rows_[static_cast<std::size_t>(cur_)];
    if (r.state == RowState::Unchanged) editBuffer_.state = RowState::Modified;
    r = editBuffer_;
  }
  state_ = State::Browse;
  if (afterPost) afterPost(*this);
}

void DataSet::cancel() {
  if (state_ == State::Edit || state_ == State::Insert) state_ = State::Browse;
}

void DataSet::remove() {
  if (state_ != State::Browse || eof()) throw DataError("no row to delete");
  Row r = rows_[static_cast<std::size_t>(cur_)];
  rows_.erase(rows_.begin() + cur_);
  if (r.state != RowState::Inserted) {
    r.state = RowState::Deleted;
    deleted_.push_back(std::move(r));
  }
  cur_ = std::min(cur_, std::max(0, recordCount() - 1));
}

bool DataSet::hasPendingUpdates() const {
  if (!deleted_.empty()) return true;
  for (const Row& r : rows_)
    if (r.state != RowState::Unchanged) return true;
  return false;
}

void DataSet::applyUpdates() {
  if (state_ == State::Edit || state_ == State::Insert) post();
  if (!hasPendingUpdates()) return;
  if (table_.isEmpty()) throw DataError("data set has no update table");
  if (keys_.isEmpty()) throw DataError("data set has no key fields");
  // Identifiers come from the query's own field list, never from typed text.
  QStringList cols;
  for (const Field& f : fields_) cols << f.name;
  QStringList keyCond;
  for (const QString& k : keys_) keyCond << k.toUpper() + QStringLiteral(" = ?");
  QStringList ph, sets;
  for (const QString& c : cols) {
    ph << QStringLiteral("?");
    sets << c + QStringLiteral(" = ?");
  }
  const QString ins = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table_, cols.join(", "), ph.join(", "));
  const QString upd = QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(table_, sets.join(", "), keyCond.join(" AND "));
  const QString del = QStringLiteral("DELETE FROM %1 WHERE %2").arg(table_, keyCond.join(" AND "));
  auto keyValues = [&](const Row& r) {
    QVariantList v;
    for (const QString& k : keys_) v << r.original.value(fieldIndex(k));
    return v;
  };
  if (!db_.transaction()) throw DataError(db_.lastError().text().toStdString());
  try {
    QSqlQuery qi(db_), qu(db_), qd(db_);
    if (!qi.prepare(ins) || !qu.prepare(upd) || !qd.prepare(del))
      throw DataError((qi.lastError().text() + qu.lastError().text() + qd.lastError().text()).toStdString());
    auto run = [](QSqlQuery& q, const QVariantList& v, bool mustTouch) {
      for (int i = 0; i < v.size(); ++i) q.bindValue(i, v[i]);
      if (!q.exec()) throw DataError(q.lastError().text().toStdString());
      if (mustTouch && q.numRowsAffected() == 0) throw DataError("row changed or removed by another user");
    };
    for (const Row& r : deleted_) run(qd, keyValues(r), true);
    for (const Row& r : rows_) {
      if (r.state == RowState::Inserted) run(qi, r.values, false);
      else if (r.state == RowState::Modified) run(qu, r.values + keyValues(r), true);
    }
    if (!db_.commit()) throw DataError(db_.lastError().text().toStdString());
  } catch (...) {
    db_.rollback();
    throw;
  }
  deleted_.clear();
  for (Row& r : rows_) {
    r.original = r.values;
    r.state = RowState::Unchanged;
  }
}

void DataSet::cancelUpdates() {
  std::vector<Row> kept;
  for (Row& r : rows_) {
    if (r.state == RowState::Inserted) continue;
    r.values = r.original;
    r.state = RowState::Unchanged;
    kept.push_back(r);
  }
  for (Row& r : deleted_) {
    r.state = RowState::Unchanged;
    kept.push_back(r);
  }
  rows_ = std::move(kept);
  deleted_.clear();
  cur_ = 0;
  state_ = State::Browse;
}

}  // namespace pk::data
