#include "SqlDataSet.h"

#include <QDate>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

namespace vxtest {

using vx::DataSetError;
using vx::TDataSetState;
using vx::TFieldInfo;
using vx::TFieldKind;

SqlDataSet::SqlDataSet(QSqlDatabase db, const QString& table, const QString& select, QObject* parent)
    : vx::TDataSetIntf(parent), FDb(db), FTable(table) {
  FSql = QStringLiteral("SELECT %1 FROM %2").arg(select, table);
}

void SqlDataSet::SetKeyFields(const QStringList& keys) {
  for (TFieldInfo& f : FFields) f.InKey = keys.contains(f.FieldName, Qt::CaseInsensitive);
}

QStringList SqlDataSet::KeyNames() const {
  QStringList k;
  for (const TFieldInfo& f : FFields)
    if (f.InKey) k << f.FieldName;
  return k;
}

void SqlDataSet::Run(const QString& where, const QVariantList& params, const QString& orderBy) {
  FWhere = where;
  FParams = params;
  FOrderBy = orderBy;
  QString sql = FSql;
  if (!where.isEmpty()) sql += QStringLiteral(" WHERE ") + where;
  if (!orderBy.isEmpty()) sql += QStringLiteral(" ORDER BY ") + orderBy;
  LastSelect = sql;
  QSqlQuery q(FDb);
  q.setForwardOnly(false);
  if (!q.prepare(sql)) throw DataSetError(q.lastError().text());
  for (const QVariant& v : params) q.addBindValue(v);
  if (!q.exec()) throw DataSetError(q.lastError().text());
  ++QueriesRun;
  const QSqlRecord rec = q.record();
  if (FFields.isEmpty()) {
    for (int i = 0; i < rec.count(); ++i) {
      TFieldInfo f;
      f.FieldName = rec.fieldName(i).toUpper();
      f.Origin = f.FieldName;
      switch (rec.field(i).metaType().id()) {
        case QMetaType::Int: case QMetaType::LongLong: case QMetaType::Short: f.Kind = TFieldKind::Integer; break;
        case QMetaType::Double: case QMetaType::Float: f.Kind = TFieldKind::Float; break;
        case QMetaType::QDate: f.Kind = TFieldKind::Date; break;
        case QMetaType::QDateTime: f.Kind = TFieldKind::DateTime; break;
        default: f.Kind = TFieldKind::String; break;
      }
      f.Size = rec.field(i).length();
      FFields << f;
    }
  }
  FModel.setQuery(std::move(q));
  FActive = true;
  FCount = -1;
  FRecNo = FModel.rowCount() > 0 ? 1 : 0;
  SetState(TDataSetState::dsBrowse);
  emit LayoutChanged();
  emit CurrentChanged();
}

void SqlDataSet::Open() {
  if (!FActive) Run(FWhere, FParams, FOrderBy);
}

void SqlDataSet::Close() {
  if (!FActive) return;
  FModel.clear();
  FActive = false;
  FRecNo = 0;
  FCount = -1;
  SetState(TDataSetState::dsInactive);
  emit LayoutChanged();
  emit CurrentChanged();
}

void SqlDataSet::SetState(TDataSetState s) {
  if (s == FState) return;
  FState = s;
  emit StateChanged();
}

int SqlDataSet::RecordCount() {
  if (!FActive) return 0;
  if (FCount < 0) {
    if (!FModel.canFetchMore()) {
      FCount = FModel.rowCount();
    } else {
      QSqlQuery q(FDb);
      q.prepare(QStringLiteral("SELECT COUNT(*) FROM (%1%2)")
                    .arg(FSql, FWhere.isEmpty() ? QString() : QStringLiteral(" WHERE ") + FWhere));
      for (const QVariant& v : FParams) q.addBindValue(v);
      if (!q.exec() || !q.next()) throw DataSetError(q.lastError().text());
      FCount = q.value(0).toInt();
    }
  }
  return FCount;
}

void SqlDataSet::FetchUpTo(int rows) {
  while (FModel.rowCount() < rows && FModel.canFetchMore()) FModel.fetchMore();
}

void SqlDataSet::SetRecNo(int recNo) {
  if (!FActive) throw DataSetError(QStringLiteral("Cannot perform this operation on a closed dataset"));
  if (FState != TDataSetState::dsBrowse) Post();
  FetchUpTo(recNo);
  const int n = FModel.rowCount();
  const int target = n == 0 ? 0 : qBound(1, recNo, n);
  if (target == FRecNo) return;
  FRecNo = target;
  emit CurrentChanged();
}

void SqlDataSet::Last() {
  while (FModel.canFetchMore()) FModel.fetchMore();
  SetRecNo(FModel.rowCount());
}

bool SqlDataSet::Locate(const QStringList& fields, const QVariantList& values, bool ci, bool partial) {
  if (!FActive) return false;
  QList<int> idx;
  for (const QString& f : fields) idx << FieldByName(f);
  for (int r = 0;; ++r) {
    FetchUpTo(r + 1);
    if (r >= FModel.rowCount()) return false;
    bool all = true;
    for (int i = 0; i < idx.size() && all; ++i) {
      const QString have = ValueAt(r, idx[i]).toString();
      const QString want = values.value(i).toString();
      const Qt::CaseSensitivity cs = ci ? Qt::CaseInsensitive : Qt::CaseSensitive;
      all = partial ? have.startsWith(want, cs) : have.compare(want, cs) == 0;
    }
    if (all) {
      SetRecNo(r + 1);
      return true;
    }
  }
}

QVariant SqlDataSet::BookmarkAt(int row) const {
  if (row < 0 || row >= FModel.rowCount()) return {};
  QStringList parts;
  for (int i = 0; i < FFields.size(); ++i)
    if (FFields[i].InKey) parts << ValueAt(row, i).toString();
  return parts.isEmpty() ? QVariant(row) : QVariant(parts.join(QLatin1Char('|')));
}

int SqlDataSet::FindField(const QString& name) const {
  for (int i = 0; i < FFields.size(); ++i)
    if (FFields[i].FieldName.compare(name, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

QVariant SqlDataSet::Value(int field) const {
  if (FState == TDataSetState::dsEdit || FState == TDataSetState::dsInsert) return FBuffer.value(field);
  return FRecNo > 0 ? ValueAt(FRecNo - 1, field) : QVariant();
}

QVariant SqlDataSet::ValueAt(int row, int field) const {
  const QVariant v = FModel.data(FModel.index(row, field));
  // Firebird CHAR columns arrive padded.
  if (!v.isNull() && v.typeId() == QMetaType::QString) return QVariant(v.toString().trimmed());
  return v;
}

void SqlDataSet::Edit() {
  if (FState != TDataSetState::dsBrowse) return;
  if (FRecNo < 1) throw DataSetError(QStringLiteral("Cannot edit: the dataset is empty"));
  FBuffer.clear();
  for (int i = 0; i < FFields.size(); ++i) FBuffer << ValueAt(FRecNo - 1, i);
  FModified = false;
  SetState(TDataSetState::dsEdit);
}

void SqlDataSet::Append() {
  if (!FActive) Open();
  if (FState != TDataSetState::dsBrowse) Post();
  FBuffer.clear();
  for (int i = 0; i < FFields.size(); ++i) FBuffer << QVariant();
  FModified = false;
  SetState(TDataSetState::dsInsert);
  if (OnNewRecord) OnNewRecord();
  FModified = false;
  emit DataChanged();
}

void SqlDataSet::SetValue(int field, const QVariant& value) {
  if (FState == TDataSetState::dsBrowse) Edit();
  if (FState == TDataSetState::dsInactive) throw DataSetError(QStringLiteral("Dataset not in edit or insert mode"));
  FBuffer[field] = value;
  FModified = true;
  if (OnValidate) OnValidate(field);
  emit DataChanged();
}

void SqlDataSet::Post() {
  if (FState != TDataSetState::dsEdit && FState != TDataSetState::dsInsert) return;
  const QStringList keys = KeyNames();
  QSqlQuery q(FDb);
  QVariantList keyValues;
  for (const QString& k : keys) keyValues << FBuffer[FindField(k)];
  if (FState == TDataSetState::dsInsert) {
    QStringList cols, marks;
    QVariantList vals;
    for (int i = 0; i < FFields.size(); ++i)
      if (!FBuffer[i].isNull()) { cols << FFields[i].FieldName; marks << QStringLiteral("?"); vals << FBuffer[i]; }
    q.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(FTable, cols.join(','), marks.join(',')));
    for (const QVariant& v : vals) q.addBindValue(v);
  } else {
    QStringList sets, conds;
    for (const TFieldInfo& f : FFields) sets << f.FieldName + QStringLiteral(" = ?");
    for (const QString& k : keys) conds << k + QStringLiteral(" = ?");
    q.prepare(QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(FTable, sets.join(','), conds.join(QStringLiteral(" AND "))));
    for (const QVariant& v : FBuffer) q.addBindValue(v);
    for (int i = 0; i < keys.size(); ++i) q.addBindValue(ValueAt(FRecNo - 1, FindField(keys[i])));
  }
  if (!q.exec()) throw DataSetError(q.lastError().text());
  SetState(TDataSetState::dsBrowse);
  FModified = false;
  // Re-read and return to the posted row.
  Run(FWhere, FParams, FOrderBy);
  if (!keys.isEmpty()) Locate(keys, keyValues, false, false);
  emit DataChanged();
}

void SqlDataSet::Cancel() {
  if (FState == TDataSetState::dsBrowse || FState == TDataSetState::dsInactive) return;
  FBuffer.clear();
  FModified = false;
  SetState(TDataSetState::dsBrowse);
  emit DataChanged();
  emit CurrentChanged();
}

void SqlDataSet::Delete() {
  if (FState != TDataSetState::dsBrowse) Cancel();
  if (FRecNo < 1) throw DataSetError(QStringLiteral("Cannot perform this operation on an empty dataset"));
  QStringList conds;
  QSqlQuery q(FDb);
  for (const QString& k : KeyNames()) conds << k + QStringLiteral(" = ?");
  q.prepare(QStringLiteral("DELETE FROM %1 WHERE %2").arg(FTable, conds.join(QStringLiteral(" AND "))));
  for (const QString& k : KeyNames()) q.addBindValue(ValueAt(FRecNo - 1, FindField(k)));
  if (!q.exec()) throw DataSetError(q.lastError().text());
  const int at = FRecNo;
  Run(FWhere, FParams, FOrderBy);
  SetRecNo(at);
}

// A small grid filter with bound values (the database utilities' filter is the real one).
void SqlDataSet::Filtro(const vx::TGridFilter& f) {
  Close();
  QStringList conds;
  QVariantList params;
  if (FindField(QStringLiteral("TF_DEL")) >= 0 && !f.ShowDeleted) conds << QStringLiteral("COALESCE(TF_DEL, 'N') = 'N'");
  if (f.Fields.size() == 2 && f.Fields[0] == f.Fields[1]) {
    const TFieldInfo& fi = Field(f.Fields[0]);
    if (fi.IsDate()) {
      conds << QStringLiteral("CAST(%1 AS DATE) >= ?").arg(fi.FieldName) << QStringLiteral("CAST(%1 AS DATE) <= ?").arg(fi.FieldName);
      params << QDate::fromString(f.Values[0], QStringLiteral("dd/MM/yyyy")) << QDate::fromString(f.Values[1], QStringLiteral("dd/MM/yyyy"));
    } else if (fi.IsNumeric()) {
      conds << fi.FieldName + QStringLiteral(" >= ?") << fi.FieldName + QStringLiteral(" <= ?");
      params << f.Values[0].toDouble() << f.Values[1].toDouble();
    }
  } else {
    for (int i = 0; i < f.Fields.size(); ++i) {
      const TFieldInfo& fi = Field(f.Fields[i]);
      if (fi.Kind == TFieldKind::String) {
        conds << QStringLiteral("UPPER(%1) LIKE CAST(? AS VARCHAR(254))").arg(fi.FieldName);
        params << f.Values.value(i).toUpper().replace(QLatin1Char(' '), QLatin1Char('%')) + QLatin1Char('%');
      } else if (fi.IsDate()) {
        conds << QStringLiteral("CAST(%1 AS DATE) = ?").arg(fi.FieldName);
        params << QDate::fromString(f.Values.value(i), QStringLiteral("dd/MM/yyyy"));
      } else {
        conds << fi.FieldName + QStringLiteral(" = ?");
        params << f.Values.value(i);
      }
    }
  }
  if (!f.Where.trimmed().isEmpty()) conds << QStringLiteral("(%1)").arg(f.Where);
  QString order = f.OrderBy;
  if (f.KeyFromFlags && !KeyNames().isEmpty() && !order.isEmpty()) order += QStringLiteral(", ") + KeyNames().join(QStringLiteral(", "));
  if (f.Fields.isEmpty()) {
    FWhere = conds.join(QStringLiteral(" AND "));
    FParams = params;
    FOrderBy = order;
    return;
  }
  Run(conds.join(QStringLiteral(" AND ")), params, order);
}

void SqlDataSet::OpenWithKeys(const QStringList& fields, const QVariantList& values) {
  Close();
  QStringList conds;
  for (const QString& f : fields) conds << f + QStringLiteral(" = ?");
  Run(conds.join(QStringLiteral(" AND ")), values, QString());
}

}  // namespace vxtest
