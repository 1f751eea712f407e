#pragma once
// A data set over one query: rows held in memory, browse/edit/insert states, field flags and
// events, named parameters (":NAME" in the SQL), and cached updates written back to one table in
// one transaction (all or nothing).
//
//   pk::data::DataSet ds(db, "CLIENTES");
//   ds.setSql("SELECT * FROM CLIENTES WHERE CD_CLI > :MIN");
//   ds.setParam("MIN", 0);
//   ds.open();                      // key fields: the table's primary key unless set with setKeyFields
//   ds.append(); ds.setValue("NM_CLI", "ANA"); ds.post();
//   ds.applyUpdates();              // throws DataError and writes nothing when a row fails
#include "pk/data/connection.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <vector>

namespace pk::data {

enum class State { Inactive, Browse, Edit, Insert };

enum FieldFlag : unsigned { InKey = 1, Required = 2 };

struct Field {
  QString name;
  unsigned flags = 0;
  QString label;          // display label
  QString displayFormat;  // e.g. "00", ",0.00"
  QString editMask;
  int tag = 0;            // free for callers (table-alias prefix of the grid filter)
  QMetaType::Type type = QMetaType::UnknownType;
};

class DataSet {
 public:
  DataSet(QSqlDatabase db, QString updateTable = {});

  void setSql(const QString& sql) { sql_ = sql; }
  const QString& sql() const { return sql_; }
  void setParam(const QString& name, const QVariant& value) { params_[name.toUpper()] = value; }
  void setKeyFields(const QStringList& names) { keys_ = names; }

  void open();   // runs the query with its named parameters; throws DataError
  void close();  // discards rows and unapplied changes
  bool isOpen() const { return state_ != State::Inactive; }
  State state() const { return state_; }

  // Fields (available after open)
  std::vector<Field>& fields() { return fields_; }
  Field* field(const QString& name);
  int fieldIndex(const QString& name) const;

  // Navigation
  int recordCount() const { return static_cast<int>(rows_.size()); }
  int recNo() const { return cur_; }
  void first() { move(0); }
  void last() { move(recordCount() - 1); }
  void next() { move(cur_ + 1); }
  bool eof() const { return cur_ >= recordCount() || recordCount() == 0; }

  QVariant value(const QString& name) const;
  void setValue(const QString& name, const QVariant& v);  // needs Edit or Insert

  // Editing
  void append();
  void edit();
  void post();    // validates required fields; throws DataError with the field's label
  void cancel();
  void remove();  // deletes the current row (a cached delete)

  // Cached updates
  bool hasPendingUpdates() const;
  void applyUpdates();   // one transaction; on error rolls back, keeps the changes, throws
  void cancelUpdates();

  // Events
  std::function<void(DataSet&)> onNewRecord, beforePost, afterPost;
  std::function<void(DataSet&, const QString& field)> onChange;

 private:
  enum class RowState { Unchanged, Inserted, Modified, Deleted };
  struct Row {
    QVariantList values, original;
    RowState state = RowState::Unchanged;
  };
  void move(int row);
  void detectKeys();
  QSqlDatabase db_;
  QString table_, sql_;
  QVariantMap params_;
  QStringList keys_;
  std::vector<Field> fields_;
  std::vector<Row> rows_, deleted_;
  Row editBuffer_;
  int cur_ = 0;
  State state_ = State::Inactive;
};

// Replaces ":NAME" parameters outside quotes and comments by "?" and returns the names in order.
QString toPositional(const QString& sql, QStringList* names);

}  // namespace pk::data
