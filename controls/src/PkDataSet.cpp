#include "vx/PkDataSet.h"

#include "pk/SQLParse.h"

#include <QFuture>
#include <QFutureWatcher>
#include <QPointer>
#include <QPromise>
#include <QRegularExpression>
#include <QThreadPool>
#include <QSqlError>
#include <QSqlQuery>

#include <atomic>

namespace vx {

using pk::data::DataError;
using pk::data::DataSetNotice;
using pk::data::State;

namespace {

TPkDataSet::TGridFilterProc& defaultGridFilter() {
  static TPkDataSet::TGridFilterProc proc;
  return proc;
}

// Errors of the data-set layer reach the controls and windows as DataSetError.
template <typename F>
auto guarded(F&& f) -> decltype(f()) {
  try {
    return f();
  } catch (const pk::data::RecordChangedError& e) {
    throw RecordChangedError(QString::fromUtf8(e.what()), e.removed());
  } catch (const DataError& e) {
    throw DataSetError(QString::fromUtf8(e.what()));
  }
}

bool isIdentifier(const QString& name) {
  static const QRegularExpression re(QStringLiteral("^([A-Za-z_][A-Za-z0-9_$]*\\.)?[A-Za-z_][A-Za-z0-9_$]*$"));
  return re.match(name).hasMatch();
}

}  // namespace

void TPkDataSet::SetDefaultGridFilter(TGridFilterProc proc) { defaultGridFilter() = std::move(proc); }

TPkDataSet::TPkDataSet(QSqlDatabase db, const QString& table, const QString& sql, QObject* parent)
    : TDataSetIntf(parent), FOwned(std::make_unique<pk::data::DataSet>(db, table)), FDs(FOwned.get()) {
  FDs->setSql(sql.isEmpty() ? QStringLiteral("SELECT * FROM %1").arg(table) : sql);
  Attach();
}

TPkDataSet::TPkDataSet(pk::data::DataSet* dataSet, QObject* parent) : TDataSetIntf(parent), FDs(dataSet) {
  Attach();
}

TPkDataSet::~TPkDataSet() {
  FModel.reset();
  if (FDs && FSub) FDs->unsubscribe(FSub);
}

void TPkDataSet::Attach() {
  FModel = std::make_unique<pk::data::DataSetModel>(FDs);
  FSub = FDs->subscribe([this](const DataSetNotice& n) { OnNotice(n); });
  FLastState = State();
  FLastRecNo = RecNo();
}

void TPkDataSet::SetKeyFields(const QStringList& keys) {
  FDs->setKeyFields(keys);
  for (pk::data::Field& f : FDs->fields()) {
    if (keys.contains(f.name, Qt::CaseInsensitive)) f.flags |= pk::data::InKey;
    else f.flags &= ~unsigned(pk::data::InKey);
  }
}

void TPkDataSet::OnNotice(const DataSetNotice& n) {
  switch (n.kind) {
    case DataSetNotice::Reset:
      ForgetCount();
      FLastRecNo = -1;  // new content: the current record is news even at the same number
      emit LayoutChanged();
      break;
    case DataSetNotice::RowChanged:
      if (n.first == FDs->recNo()) emit DataChanged();
      break;
    case DataSetNotice::CurrentChanged: {
      const TDataSetState st = State();
      const int rec = RecNo();
      if (st != FLastState) {
        FLastState = st;
        emit StateChanged();
      }
      if (rec != FLastRecNo) {
        FLastRecNo = rec;
        emit CurrentChanged();
      }
      break;
    }
    case DataSetNotice::Destroyed:
      FSub = 0;  // nothing to unsubscribe from any more
      break;
    default:
      break;
  }
}

QAbstractItemModel* TPkDataSet::Model() { return FModel.get(); }

void TPkDataSet::Open() {
  if (!FDs->isOpen()) guarded([&] { FDs->open(); });
}

void TPkDataSet::Close() {
  if (FDs->isOpen()) FDs->close();
  FModified = false;
}

TDataSetState TPkDataSet::State() const {
  switch (FDs->state()) {
    case State::Browse: return TDataSetState::dsBrowse;
    case State::Edit: return TDataSetState::dsEdit;
    case State::Insert: return TDataSetState::dsInsert;
    default: return TDataSetState::dsInactive;
  }
}

TPkDataSet::CountStatement TPkDataSet::CountStatementOf() const {
  std::string text = FDs->sql().toStdString();
  SQLParse::SetSQLOrder(text, std::string());  // counted without sorting
  QStringList names;
  CountStatement statement;
  statement.sql = QStringLiteral("SELECT COUNT(*) FROM (%1)")
                      .arg(pk::data::toPositional(QString::fromStdString(text), &names));
  for (const QString& n : names) statement.values << FDs->param(n);
  return statement;
}

namespace {

// Runs a count statement, -1 when it cannot run apart from its data set.
int runCount(QSqlDatabase db, const QString& sql, const QVariantList& values) {
  QSqlQuery q(db);
  if (!q.prepare(sql)) return -1;
  for (int i = 0; i < values.size(); ++i) q.bindValue(i, values[i]);
  if (!q.exec() || !q.next()) return -1;
  return q.value(0).toInt();
}

// The same on a connection of the worker's own, made like the data set's (a connection is never
// shared between threads).
int countApart(const QString& sourceConnection, const QString& sql, const QVariantList& values) {
  static std::atomic<int> serial{0};
  const QString name = QStringLiteral("VXCount_%1").arg(++serial);
  int n = -1;
  {
    QSqlDatabase db = QSqlDatabase::cloneDatabase(sourceConnection, name);
    if (db.open()) n = runCount(db, sql, values);
  }
  QSqlDatabase::removeDatabase(name);
  return n;
}

}  // namespace

int TPkDataSet::RecordCount() {
  if (!Active()) return 0;
  if (!FDs->canFetchMore()) return FDs->fetchedCount();
  if (FCount >= 0) return FCount;
  // Rows are still to be read: the server counts them instead.
  const CountStatement s = CountStatementOf();
  FCount = runCount(FDs->database(), s.sql, s.values);
  // A statement that cannot be counted apart is counted by reading it.
  if (FCount < 0) FCount = guarded([&] { return FDs->recordCount(); });
  return FCount;
}

void TPkDataSet::CountRecords(QObject* receiver, std::function<void(int)> done) {
  if (!Active() || !FDs->canFetchMore() || FCount >= 0) {
    done(RecordCount());
    return;
  }
  QPointer<QObject> guard(receiver);
  if (FCounting) {
    FNextCount = [this, guard, done] {
      if (guard) CountRecords(guard, done);
    };
    return;
  }
  const CountStatement s = CountStatementOf();
  FCounting = true;
  auto promise = std::make_shared<QPromise<int>>();
  QFuture<int> counted = promise->future();
  promise->start();
  QThreadPool::globalInstance()->start(
      [promise, source = FDs->database().connectionName(), sql = s.sql, values = s.values] {
        promise->addResult(countApart(source, sql, values));
        promise->finish();
      });
  // The watcher is the data set's child: a data set closed and destroyed while its count runs (a
  // list window shut before the count came) takes the watcher with it, and the late count is dropped.
  auto* watcher = new QFutureWatcher<int>(this);
  connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, guard, done, epoch = FCountEpoch] {
    const int n = watcher->result();
    watcher->deleteLater();
    FCounting = false;
    if (epoch == FCountEpoch && Active()) {
      if (n >= 0) FCount = n;
      if (guard) done(RecordCount());
    }
    if (auto next = std::move(FNextCount)) {
      FNextCount = nullptr;
      next();
    }
  });
  watcher->setFuture(counted);
}

void TPkDataSet::ForgetCount() {
  FCount = -1;
  ++FCountEpoch;
}

int TPkDataSet::RecNo() const {
  if (!FDs->isOpen()) return 0;
  const int cur = FDs->recNo();
  return cur < FDs->fetchedCount() ? cur + 1 : 0;
}

void TPkDataSet::FetchUpTo(int rows) const {
  while (FDs->fetchedCount() < rows && FDs->canFetchMore())
    guarded([&] { return FDs->fetchMore(std::max(FDs->packetSize(), rows - FDs->fetchedCount())); });
}

void TPkDataSet::SetRecNo(int recNo) {
  if (!Active()) throw DataSetError(QStringLiteral("Cannot perform this operation on a closed dataset"));
  if (State() != TDataSetState::dsBrowse) Post();
  FetchUpTo(recNo);
  const int n = FDs->fetchedCount();
  if (n == 0) return;
  guarded([&] { FDs->setRecNo(qBound(1, recNo, n) - 1); });
}

void TPkDataSet::Last() {
  if (!Active()) throw DataSetError(QStringLiteral("Cannot perform this operation on a closed dataset"));
  if (State() != TDataSetState::dsBrowse) Post();
  guarded([&] { FDs->last(); });
}

bool TPkDataSet::Locate(const QStringList& fields, const QVariantList& values, bool ci, bool partial) {
  if (!Active()) return false;
  QList<int> idx;
  for (const QString& f : fields) idx << FieldByName(f);
  const Qt::CaseSensitivity cs = ci ? Qt::CaseInsensitive : Qt::CaseSensitive;
  for (int r = 0;; ++r) {
    FetchUpTo(r + 1);
    if (r >= FDs->fetchedCount()) return false;
    bool all = true;
    for (int i = 0; i < idx.size() && all; ++i) {
      const QString have = FDs->valueAt(r, idx[i]).toString();
      const QString want = values.value(i).toString();
      all = partial ? have.startsWith(want, cs) : have.compare(want, cs) == 0;
    }
    if (all) {
      SetRecNo(r + 1);
      return true;
    }
  }
}

QVariant TPkDataSet::BookmarkAt(int row) const {
  if (row < 0 || row >= FDs->fetchedCount()) return {};
  QStringList parts;
  for (int i = 0; i < FDs->fieldCount(); ++i)
    if (FDs->fields()[std::size_t(i)].flags & pk::data::InKey) parts << FDs->valueAt(row, i).toString();
  return parts.isEmpty() ? QVariant(row) : QVariant(parts.join(QLatin1Char('|')));
}

int TPkDataSet::FindField(const QString& name) const { return FDs->fieldIndex(name); }

QVariant TPkDataSet::Value(int field) const {
  if (!Active() || field < 0 || field >= FDs->fieldCount()) return {};
  return FDs->value(field);
}

QVariant TPkDataSet::ValueAt(int row, int field) const {
  if (!Active() || field < 0 || field >= FDs->fieldCount()) return {};
  return FDs->valueAt(row, field);
}

QString TPkDataSet::DisplayText(int field) const {
  if (field >= 0 && field < FDs->fieldCount() && FDs->fields()[std::size_t(field)].onGetText && Active())
    return FDs->displayText(FDs->fields()[std::size_t(field)].name);
  return TDataSetIntf::DisplayText(field);
}

QString TPkDataSet::DisplayTextAt(int row, int field) const {
  if (Active() && field >= 0 && field < FDs->fieldCount() && FDs->fields()[std::size_t(field)].onGetText)
    return FDs->displayTextAt(row, field);
  return TDataSetIntf::DisplayTextAt(row, field);
}

QString TPkDataSet::UnstorableCharacter(int field, const QString& text) const {
  if (!FDs->latin1Only() || field < 0 || field >= FDs->fieldCount()) return {};
  return pk::data::firstUnstorableCharacter(text);
}

void TPkDataSet::Edit() {
  if (State() != TDataSetState::dsBrowse) return;
  if (RecNo() < 1) throw DataSetError(QStringLiteral("Cannot edit: the dataset is empty"));
  guarded([&] { FDs->edit(); });
  FModified = false;
}

void TPkDataSet::Append() {
  if (!Active()) Open();
  if (State() != TDataSetState::dsBrowse) Post();
  guarded([&] { FDs->append(); });
  FModified = false;
  if (OnNewRecord) OnNewRecord();
  FModified = false;
  emit DataChanged();
}

void TPkDataSet::SetValue(int field, const QVariant& value) {
  if (State() == TDataSetState::dsBrowse) Edit();
  if (State() == TDataSetState::dsInactive) throw DataSetError(QStringLiteral("Dataset not in edit or insert mode"));
  if (field < 0 || field >= FDs->fieldCount()) throw DataSetError(QStringLiteral("Field index %1 out of range").arg(field));
  guarded([&] { FDs->setValue(field, value); });
  FModified = true;
  if (OnValidate) OnValidate(field);
  // The layer tells about edits of a stored row, not about a new one.
  if (State() == TDataSetState::dsInsert) emit DataChanged();
}

void TPkDataSet::Apply() {
  if (CachedUpdates) return;
  if (!FDs->isInMemory() && !FDs->updateTable().isEmpty()) guarded([&] { FDs->applyUpdates(); });
}

void TPkDataSet::Post() {
  const TDataSetState st = State();
  if (st != TDataSetState::dsEdit && st != TDataSetState::dsInsert) return;
  QVariantList typed;
  for (int i = 0; i < FDs->fieldCount(); ++i) typed << FDs->value(i);
  const int row = FDs->recNo();
  guarded([&] { FDs->post(); });  // a refused row stays in the edit buffer
  try {
    Apply();
  } catch (...) {
    // Nothing was written: back to what the database holds, and the typed values back into the
    // edit buffer so the user can correct them.
    FDs->cancelUpdates();
    if (st == TDataSetState::dsInsert) {
      FDs->append();
    } else {
      FDs->setRecNo(row);
      FDs->edit();
    }
    for (int i = 0; i < typed.size(); ++i) {
      try {
        FDs->setValue(i, typed[i]);
      } catch (const std::exception&) {
        // the value was accepted once; a validation that now refuses it leaves the field as it is
      }
    }
    FModified = true;
    emit DataChanged();
    throw;
  }
  FModified = false;
  ForgetCount();
  emit DataChanged();
}

void TPkDataSet::Cancel() {
  const TDataSetState st = State();
  if (st != TDataSetState::dsEdit && st != TDataSetState::dsInsert) return;
  FDs->cancel();
  FModified = false;
  emit DataChanged();
  emit CurrentChanged();
}

void TPkDataSet::Delete() {
  if (State() != TDataSetState::dsBrowse) Cancel();
  if (RecNo() < 1) throw DataSetError(QStringLiteral("Cannot perform this operation on an empty dataset"));
  const int row = FDs->recNo();
  QStringList keys;
  QVariantList keyValues;
  for (int i = 0; i < FDs->fieldCount(); ++i)
    if (const pk::data::Field& f = FDs->fields()[std::size_t(i)]; f.flags & pk::data::InKey) {
      keys << f.name;
      keyValues << FDs->value(i);
    }
  guarded([&] { FDs->remove(); });
  try {
    Apply();
  } catch (...) {
    // The row is still in the database: read the rows again (the layer would put it back at the
    // end) and return to it.
    FDs->cancelUpdates();
    try {
      FDs->close();
      FDs->open();
      if (keys.isEmpty() || !Locate(keys, keyValues, false, false)) SetRecNo(row + 1);
    } catch (const std::exception&) {
      // the first error is the one to tell
    }
    throw;
  }
  ForgetCount();
}

void TPkDataSet::Filtro(const TGridFilter& filter) {
  const TGridFilterProc& proc = GridFilter ? GridFilter : defaultGridFilter();
  if (!proc) throw DataSetError(QStringLiteral("No grid filter is installed for this data set"));
  guarded([&] { proc(*FDs, filter); });
}

void TPkDataSet::OpenWithKeys(const QStringList& fields, const QVariantList& values) {
  // Column names come from the field definitions; each value is a bound parameter.
  QStringList conditions;
  for (int i = 0; i < fields.size(); ++i) {
    if (!isIdentifier(fields[i])) throw DataSetError(QStringLiteral("Invalid key column name: %1").arg(fields[i]));
    conditions << QStringLiteral("%1 = :vKEY%2").arg(fields[i]).arg(i);
  }
  Close();
  std::string text = FDs->sql().toStdString();
  SQLParse::SetSQLWhere(text, conditions.isEmpty() ? std::string()
                                                   : (QStringLiteral("WHERE ") + conditions.join(QStringLiteral(" AND "))).toStdString());
  FDs->setSql(QString::fromStdString(text));
  for (int i = 0; i < fields.size(); ++i) FDs->setParam(QStringLiteral("vKEY%1").arg(i), values.value(i));
  Open();
}

}  // namespace vx
