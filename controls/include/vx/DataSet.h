#pragma once
// What the data-aware controls and the base windows need of a data set.
//
// A data set is a list of records with a current record (RecNo, counted from 1), fields with
// flags, the states browse/edit/insert and a Qt model that shows its records (row r = record r+1,
// column c = field c). The model may fetch rows on demand (canFetchMore/fetchMore): nothing here
// asks for every row, except RecordCount where the implementation decides how to count.
//
// The data-set layer provides the implementation; the controls and windows see only this class.
#include "pk/data/dataset.h"

#include <QAbstractItemModel>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <stdexcept>

namespace vx {

enum class TDataSetState { dsInactive, dsBrowse, dsEdit, dsInsert };

// Kind of a field's values, as far as the controls care.
enum class TFieldKind { String, Integer, Float, Date, DateTime, Boolean, Blob, Other };

// One field of a data set as the controls see it: a view over the data layer's description of the
// field (pk::data::Field), the only record of it. What a window sets through the view is what the
// data layer checks, words its errors with and shows, and it lasts as long as the data layer keeps
// the field (re-opening the query keeps it). A view is good while its field is: take one where it
// is needed instead of keeping it.
class TFieldInfo {
 public:
  explicit TFieldInfo(const pk::data::Field& field) : FField(&field) {}

  const QString& FieldName() const { return FField->name; }
  const QString& DisplayLabel() const { return FField->label; }
  // The caption: the label, or the field name when there is none.
  QString Label() const { return FField->caption(); }
  // The column as the SQL names it ("#0": calculated, not searchable); by default the field name
  // with the table alias of the grid filter, if it has one.
  QString Origin() const;
  TFieldKind Kind() const;
  int Size() const { return FField->size; }  // characters of a string field
  // Money columns take the windows' value or amount format and decimals.
  pk::data::MoneyKind Money() const { return FField->money; }
  bool Required() const { return FField->flags & pk::data::Required; }
  bool ReadOnly() const { return FField->flags & pk::data::ReadOnly; }
  bool InKey() const { return FField->flags & pk::data::InKey; }  // part of the row's key
  // Number formats such as ",0.00", dates and times in the same letters ("dd/mm/yyyy hh:nn"),
  // read by pk::format.
  const QString& DisplayFormat() const { return FField->displayFormat; }
  const QString& EditMask() const { return FField->editMask; }
  bool IsNumeric() const { return Kind() == TFieldKind::Integer || Kind() == TFieldKind::Float; }
  bool IsDate() const { return Kind() == TFieldKind::Date || Kind() == TFieldKind::DateTime; }
  const pk::data::Field& Data() const { return *FField; }

 private:
  const pk::data::Field* FField;
};

// The same view, writing: each setter changes the data layer's field.
class TFieldRef : public TFieldInfo {
 public:
  explicit TFieldRef(pk::data::Field& field) : TFieldInfo(field), FData(&field) {}
  void SetDisplayLabel(const QString& label) { FData->label = label; }
  void SetOrigin(const QString& origin) { FData->origin = origin; }
  void SetMoney(pk::data::MoneyKind money) { FData->money = money; }
  void SetRequired(bool on) { SetFlag(pk::data::Required, on); }
  void SetReadOnly(bool on) { SetFlag(pk::data::ReadOnly, on); }
  void SetDisplayFormat(const QString& format) { FData->displayFormat = format; }
  void SetEditMask(const QString& mask) { FData->editMask = mask; }
  pk::data::Field& Data() const { return *FData; }

 private:
  void SetFlag(unsigned flag, bool on) { FData->flags = on ? FData->flags | flag : FData->flags & ~flag; }
  pk::data::Field* FData;
};

// A data error of the data set (unknown field, not open, failed post, ...).
class DataSetError : public std::runtime_error {
 public:
  explicit DataSetError(const QString& message) : std::runtime_error(message.toStdString()) {}
  QString message() const { return QString::fromStdString(what()); }
};

// A save found its row changed (or removed: Removed()) on another workstation since it was read:
// nothing of the save was written. The message is the user's; a window offers to read the row again.
class RecordChangedError : public DataSetError {
 public:
  RecordChangedError(const QString& message, bool removed) : DataSetError(message), FRemoved(removed) {}
  bool Removed() const { return FRemoved; }

 private:
  bool FRemoved;
};

// The arguments of the database utilities' grid filter (re-query of a list for a search).
struct TGridFilter {
  QList<int> Fields;          // field indexes; the same index twice means a range
  QStringList Values;         // one text per field
  QString OrderBy;            // columns without the words ORDER BY
  QString Where;              // the window's fixed condition without WHERE
  QStringList ParamNames;     // the window's own query parameters
  QVariantList ParamValues;
  bool KeyFromFlags = false;  // key type "field provider flag": order also by the key fields
  bool ShowDeleted = false;   // keep softly deleted rows (TF_DEL = 'S')
};

class TDataSetIntf : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;
  ~TDataSetIntf() override;

  // ---- the records
  virtual QAbstractItemModel* Model() = 0;
  virtual bool Active() const = 0;
  virtual void Open() = 0;
  virtual void Close() = 0;
  virtual TDataSetState State() const = 0;
  // Every record of the open data set (0 when closed); may count on the server.
  virtual int RecordCount() = 0;
  // RecordCount for a caller that must not wait for it (a window about to paint): `done` gets the
  // count, at once or later on this thread, and never once `receiver` is gone or the records
  // changed meanwhile (the caller asks again for the new records).
  virtual void CountRecords(QObject* receiver, std::function<void(int)> done) { done(RecordCount()); }
  virtual bool IsEmpty() { return !Active() || RecordCount() == 0; }
  // The current record, from 1; 0 when there is none.
  virtual int RecNo() const = 0;
  // Moves to record `recNo` (fetching what is needed), clamped to the records there are.
  virtual void SetRecNo(int recNo) = 0;
  void First() { SetRecNo(1); }
  void Next() { SetRecNo(RecNo() + 1); }
  void Prior() { if (RecNo() > 1) SetRecNo(RecNo() - 1); }
  virtual void Last() = 0;
  void MoveBy(int n) { SetRecNo(qMax(1, RecNo() + n)); }
  // Finds the first record whose fields hold the values; false (not moved) when none.
  virtual bool Locate(const QStringList& fields, const QVariantList& values, bool caseInsensitive,
                      bool partialKey) = 0;
  // Identity of a record that survives scrolling (the check-box marks keep it).
  virtual QVariant BookmarkAt(int row) const = 0;
  QVariant Bookmark() const { return RecNo() > 0 ? BookmarkAt(RecNo() - 1) : QVariant(); }
  // A record to show: a current record, or a new one being inserted.
  bool HasCurrent() const {
    return Active() && (State() == TDataSetState::dsInsert || State() == TDataSetState::dsEdit || RecNo() > 0);
  }

  // ---- the fields
  virtual int FieldCount() const = 0;
  // A view of field `index` (0 <= index < FieldCount()), for reading and for changing it.
  virtual TFieldInfo Field(int index) const = 0;
  virtual TFieldRef FieldRef(int index) = 0;
  // -1 when the data set has no such field (no regard to case).
  virtual int FindField(const QString& name) const = 0;
  // The characters a text field's column holds; 0 for another field, a text of no known length or no field.
  int TextLength(int field) const {
    return field >= 0 && field < FieldCount() && Field(field).Kind() == TFieldKind::String ? qMax(0, Field(field).Size())
                                                                                         : 0;
  }
  // The first character of `text` that field `field` cannot hold (the database keeps only the
  // characters of its connection's character set); empty when every one fits.
  virtual QString UnstorableCharacter(int /*field*/, const QString& /*text*/) const { return {}; }
  // Raises DataSetError "Field '<name>' not found" when missing.
  int FieldByName(const QString& name) const;
  // The current record's value (the edit buffer in edit or insert state).
  virtual QVariant Value(int field) const = 0;
  virtual QVariant ValueAt(int row, int field) const = 0;
  QVariant ValueOf(const QString& name) const { return Value(FieldByName(name)); }
  // Text as shown (display format applied; empty for null).
  virtual QString DisplayText(int field) const;
  // Text of a stored record as shown (the grid's cells).
  virtual QString DisplayTextAt(int row, int field) const { return FormatValue(Field(field), ValueAt(row, field)); }
  QString TextOf(const QString& name) const;
  QString AsString(int field) const { return Value(field).isNull() ? QString() : Value(field).toString(); }

  // ---- editing
  virtual void Edit() = 0;
  virtual void Append() = 0;
  // Writes the value into the edit buffer (starts editing in browse state); runs the field's
  // validation (OnValidate) and may change the value it got.
  virtual void SetValue(int field, const QVariant& value) = 0;
  void SetValueOf(const QString& name, const QVariant& v) { SetValue(FieldByName(name), v); }
  virtual bool Modified() const = 0;
  virtual void Post() = 0;
  virtual void Cancel() = 0;
  virtual void Delete() = 0;
  // Called after a value was written into the edit buffer (the record window rounds there).
  std::function<void(int field)> OnValidate;

  // ---- the query behind the data set
  // The data set's Tag: index of the field the list windows order by at first.
  int Tag = 0;
  // Re-queries through the database utilities' grid filter (opens the data set).
  virtual void Filtro(const TGridFilter& filter) = 0;
  // Reopens restricted to the rows whose key fields equal the values (bound as parameters).
  virtual void OpenWithKeys(const QStringList& fields, const QVariantList& values) = 0;

  // Formats a value by a field's display format (",0.00", ",0.000", "00000000", dates) with
  // pk::format; no format: integers as digits, dates dd/mm/yyyy, date-times with hh:nn:ss.
  static QString FormatValue(const TFieldInfo& field, const QVariant& value);

 signals:
  // The current record moved (or the data set opened/closed).
  void CurrentChanged();
  void StateChanged();
  // Values of the current record changed (edit buffer or after a post).
  void DataChanged();
  // The field list or the whole content changed (open, close, re-query).
  void LayoutChanged();
};

}  // namespace vx
