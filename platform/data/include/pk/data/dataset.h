#pragma once
// A data set over one query or an in-memory table: browse/edit/insert states, fields with flags
// and events, named parameters (":NAME" in the SQL), rows fetched on demand, master-detail, cached
// updates written back to one table in one transaction (all or nothing) and a binary storage
// format for files and blobs.
//
// Writing is optimistic: an UPDATE sets only the columns whose value differs from the one read and
// matches the row by its key and by the values read of those columns; a DELETE matches the key and
// every stored column as it was read. A row another workstation changed (in a column this one
// changes) or removed since it was read matches nothing: the apply throws RecordChangedError, the
// transaction is rolled back and nothing of it stays in the database. Columns are compared
// NULL-safely (IS NOT DISTINCT FROM); blobs by their content, which the engine compares itself.
//
//   pk::data::DataSet ds(db, "CLIENTES");
//   ds.setSql("SELECT * FROM CLIENTES WHERE CD_CLI > :MIN");
//   ds.setParam("MIN", 0);
//   ds.open();                      // key fields: the table's primary key unless set with setKeyFields
//   ds.append(); ds.setValue("NM_CLI", "ANA"); ds.post();
//   ds.applyUpdates();              // throws DataError and writes nothing when a row fails
//
// Fetching on demand. open() runs the query and reads only the first packet of rows
// (packetSize(), 50 by default); the statement stays open and further rows are read as they are
// asked for: by moving (next, setRecNo, last), by valueAt on a row not read yet, by eof() at the
// end of what was read, or explicitly with fetchMore/fetchAll. fetchedCount() is the number of
// rows read so far, canFetchMore() tells whether the statement may still have rows.
// recordCount() counts every row and therefore reads them all. Whatever has to see the whole
// result reads the rest first: append() (a new row goes after the last one), applyUpdates(),
// saving and locate-like loops that use eof(). close() releases the statement.
//
// Forward-only reading. setForwardOnly(true) makes a query's data set keep only the rows from the
// current one on: whenever it reads further, the rows before the current row are let go, so a
// reader that walks the result once from the first row to the end (a report, an export) holds one
// packet at a time however long the result is. Row numbers stay those of the whole result
// (fetchedCount() counts every row read, droppedCount() the ones let go). Going back to a row let
// go (first, prior, setRecNo, valueAt) throws DataError; such a data set is read-only (edit,
// append and remove throw) and cannot be saved once rows were let go. Off by default; the mode
// may be switched at any time and takes effect at the next read; it does nothing to in-memory tables.
//
// Views. DataSetModel (model.h) shows a data set in a Qt item view with canFetchMore/fetchMore.
// Any other observer may subscribe() to the data set's notices (rows about to be / inserted,
// removed, changed, reset, current row moved).
//
// Master-detail. detail.setMaster(&master) re-opens the detail whenever the master opens or its
// current row moves, with each of the detail's parameters that names a master field taking that
// field's value in the master's current row (the master's edit buffer while it is edited). A
// detail that holds unapplied cached changes is not re-opened (nothing is discarded); it follows
// the master again after applyUpdates or cancelUpdates.
//
// Text of values. Field::onGetText and Field::onSetText turn values into text and back (a flag
// "S"/"N" shown as "SIM"/"NÃO": useYesNoText). Without them, text() / displayText() format by the
// field's display format (Brazilian separators, see formatValue) and setText converts by the
// field's type. Field::onValidate sees (and may change) every value before it is stored and
// refuses it by throwing.
//
// In-memory tables. DataSet() without a database, then createTable(fields) (or loadFromFile /
// loadFromBytes), is a table held only in memory: post() and remove() take effect at once and
// there is nothing to apply.
//
// Binary storage (saveToFile / saveToBytes, loadFromFile / loadFromBytes). Every row and field as
// the data set holds it at that moment (current values, the edit buffer excluded); the file is
// recognised by its signature. All integers little-endian; "str" is a u32 byte count followed by
// that many bytes of UTF-8.
//   header   "PKDS" (4 bytes), u16 version = 1, u16 reserved = 0
//   fields   u32 count, then per field:
//              str name, str label, u8 type, i32 size, i32 scale, u32 flags, i32 prefixTag,
//              str displayFormat, str editMask
//            (origin, money and the events belong to the program that loads the file: not stored)
//   rows     u32 count, then per row: a null bitmap of ceil(fields / 8) bytes (bit i % 8 of byte
//            i / 8 set: field i is NULL), then the value of each non-NULL field in field order:
//              1 string/memo  str
//              2 integer      i32
//              3 big integer  i64
//              4 float        f64 (IEEE 754; money and NUMERIC fields keep their scale in the
//                             field description and are exact to their four decimals)
//              5 boolean      u8 (0 or 1)
//              6 date         i64 Julian day
//              7 time         u32 milliseconds since midnight
//              8 date-time    i64 Julian day, u32 milliseconds since midnight (no time zone)
//              9 blob         u32 byte count, bytes
//   Anything else after the rows is an error, as is a truncated file or an unknown type or
//   version; loading never half-succeeds (a failed load leaves the data set as it
//   was). A loaded data set is an in-memory table.
#include "pk/data/connection.h"

#include <QByteArray>
#include <QSqlDatabase>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QSqlQuery;

namespace pk::data {

enum class State { Inactive, Browse, Edit, Insert };

// A cached change found its row no longer as it was read: another workstation changed it (or
// removed it: removed()) since. Thrown by applyUpdates / writeUpdates; the message is the user's.
class RecordChangedError : public DataError {
 public:
  explicit RecordChangedError(bool removed);
  bool removed() const { return removed_; }

 private:
  bool removed_;
};

// The user's words for `text` typed into the field captioned `caption`, of the value type `type`
// (QMetaType), that is no value of it: what was typed, the field, and the form a value takes.
QString invalidValueMessage(const QString& caption, const QString& text, int type);

// Typed text that is no value of its field (a date "17122026", a number "1,2,3"); the message is the
// user's (invalidValueMessage), and a window that labels the field otherwise says it in its own label.
class InvalidValueError : public DataError {
 public:
  InvalidValueError(const QString& caption, const QString& text, int type)
      : DataError(invalidValueMessage(caption, text, type).toStdString()), text_(text), type_(type) {}
  const QString& text() const { return text_; }
  int type() const { return type_; }

 private:
  QString text_;
  int type_;
};

// The user's words for a number typed with more decimals than the field captioned `caption` keeps
// (`scale`).
QString moreDecimalsMessage(const QString& caption, const QString& text, int scale);

// Typed number text with more decimals than its field keeps (typedDecimals: storing it would round
// it without a word, or show other than what the totals use); the message is the user's
// (moreDecimalsMessage), and a window that labels the field otherwise says it in its own label.
class MoreDecimalsError : public DataError {
 public:
  MoreDecimalsError(const QString& caption, const QString& text, int scale)
      : DataError(moreDecimalsMessage(caption, text, scale).toStdString()), text_(text), scale_(scale) {}
  const QString& text() const { return text_; }
  int scale() const { return scale_; }

 private:
  QString text_;
  int scale_;
};

// The user's words for a text of `length` characters refused for the field captioned `caption`,
// whose column holds `size`.
QString tooLongMessage(const QString& caption, int size, qsizetype length);

// A text longer than its column holds (tooLongMessage); a window that labels the field otherwise says
// it in its own label.
class TooLongError : public DataError {
 public:
  TooLongError(const QString& caption, int size, qsizetype length)
      : DataError(tooLongMessage(caption, size, length).toStdString()), size_(size), length_(length) {}
  int size() const { return size_; }
  qsizetype length() const { return length_; }

 private:
  int size_;
  qsizetype length_;
};

struct Field;
// The decimals a number typed into `f` may have (pk::format::readTypedNumber): none for an integer;
// for a NUMERIC column its scale, and for a DOUBLE any number, but never more than its display
// format shows (a quantity shown ",0.000" keeps three), so what is shown is what is stored and what
// the totals use.
int typedDecimals(const Field& f);
// The value of the number `text` typed into the numeric field `f` (null for a blank text), read by
// pk::format::readTypedNumber with typedDecimals(f); a text that is no such number throws
// InvalidValueError, one with more decimals MoreDecimalsError, both worded with `caption`.
QVariant typedNumber(const Field& f, const QString& text, const QString& caption);
// Why the number `typed` into a box of numbers (a spin box) captioned `caption` is refused, in the
// user's words; empty when it is taken. Read by pk::format::readTypedNumber with the `decimals` the
// box keeps (0: a whole number, so "1,5" and "1.500" are refused, never taken as 15 or 1500): no
// number, more decimals, or outside `least` to `most` (said as `shown` writes them).
QString typedNumberRefusal(const QString& caption, const QString& typed, int decimals, double least, double most,
                           const std::function<QString(double)>& shown);

// The connection speaks ISO8859_1: a text column holds only the characters U+0000 to U+00FF. The
// first character of `text` outside them (a whole emoji, not half of it), or an empty text.
QString firstUnstorableCharacter(const QString& text);
// The user's words for a text that holds `character`, refused for the field captioned `caption`.
QString unstorableCharacterMessage(const QString& caption, const QString& character);

// ReadOnly: views and typed text (setText) leave the field alone; program code may still set it.
// NoUpdate: a field the query brings from elsewhere (a joined column): cached updates never write it.
enum FieldFlag : unsigned { InKey = 1, Required = 2, ReadOnly = 4, NoUpdate = 8 };

class DataSet;

// A money column: the windows show and round it by the system's value or amount format. The
// numbers are the ones the windows' field tables have always used.
enum class MoneyKind { None = 0, Value = 2, Amount = 3 };

// The one description of a field: what the query gives (name, type, size, scale, key) and what the
// program sets on it (label, formats, flags, events, ...). The controls' field view
// (vx::TFieldInfo) reads and writes this record.
struct Field {
  QString name;
  unsigned flags = 0;
  QString label;          // display label (open() starts it as the name)
  QString displayFormat;  // pk::format letters: ",0.00", "00000000", "dd/mm/yyyy", "dd/mm/yyyy hh:nn"
  QString editMask;
  int prefixTag = 0;      // the column's table alias in the grid filter's SQL, packed by
                          // UDBUtils::SetPrefix (one byte a character, the first the highest)
  QString origin;         // the column as the SQL names it ("C.NM_CLI"; "#0": calculated, not
                          // searchable); empty: the name, with the alias of prefixTag if any
  MoneyKind money = MoneyKind::None;
  QMetaType::Type type = QMetaType::UnknownType;  // QString, Int, LongLong, Double, Bool, QDate, QTime,
                                                  // QDateTime or QByteArray (blob)
  int size = 0;           // characters of a string field (0: memo or not known)
  int scale = 0;          // decimals of a NUMERIC/money field

  // Text of a value: displayText true for showing (grid, label), false for editing. Replaces the
  // formatting by displayFormat.
  std::function<QString(const DataSet&, const Field&, const QVariant& value, bool displayText)> onGetText;
  // Value stored for typed text (DataSet::setText). Replaces the conversion by type.
  std::function<QVariant(DataSet&, const Field&, const QString& text)> onSetText;
  // Runs before a value is stored (setValue, setText); may change the value; throw DataError to
  // refuse it (the edit buffer keeps its old value).
  std::function<void(DataSet&, const Field&, QVariant& value)> onValidate;

  bool isNumeric() const;
  // The label, or the name when there is none (captions and error texts).
  QString caption() const { return label.isEmpty() ? name : label; }
};

// A change of a data set, told to subscribers. Rows are 0-based indexes among the rows read.
struct DataSetNotice {
  enum Kind {
    AboutToReset,   // open, close, cancelUpdates, load: every row and maybe the fields change
    Reset,
    RowsInserting,  // rows first..last are about to be added (fetched or posted)
    RowsInserted,
    RowRemoving,    // row `first` is about to be removed
    RowRemoved,
    RowChanged,     // values of row `first` changed (also the edit buffer of the current row)
    CurrentChanged, // the current row moved, or the state changed
    Destroyed       // the data set is going away
  };
  Kind kind;
  int first = 0;
  int last = 0;
};

// The check of a statement a report runs (printjob and its designer, the report repository's
// charts and filter lists): SQLParse::CheckReportQuery on the text in the form it goes to the
// database (toPositional); then every table, view,
// procedure, function, package and domain it names (by the engine's exact names), every computed
// column of those tables and expression column of those views, the domains of the routines'
// parameters and outputs, and all they depend on as the engine records it (RDB$DEPENDENCIES, a
// domain's CHECK included, transitively) may read no secret nor monitoring table and use no
// sequence, and every routine, package, computed column and domain reached must pass
// RoutineBodyRefusal on its source. Throws DataError with the
// reason in Portuguese; the statement itself never reaches the database.
void checkReportQuery(QSqlDatabase db, const QString& sql);

class DataSet {
 public:
  // An in-memory table (createTable, loadFromFile, loadFromBytes).
  DataSet();
  DataSet(QSqlDatabase db, QString updateTable = {});
  ~DataSet();
  DataSet(const DataSet&) = delete;
  DataSet& operator=(const DataSet&) = delete;

  void setSql(const QString& sql) { sql_ = sql; }
  const QString& sql() const { return sql_; }
  void setParam(const QString& name, const QVariant& value) { params_[name.toUpper()] = value; }
  QVariant param(const QString& name) const { return params_.value(name.toUpper()); }
  void setKeyFields(const QStringList& names) { keys_ = names; }
  const QStringList& keyFields() const { return keys_; }
  const QString& updateTable() const { return table_; }
  // The connection the query runs on (views that count or re-query on the server use it too).
  const QSqlDatabase& database() const { return db_; }

  // Rows read per step when fetching on demand (at least 1).
  void setPacketSize(int rows) { packet_ = rows < 1 ? 1 : rows; }
  int packetSize() const { return packet_; }

  // Statements of reports: with it on, open() runs checkReportQuery first (once per statement text:
  // opened again with other parameters, it is not checked again). For statements that
  // come from definitions a user may write (reports), which must never change data nor read secrets.
  void setQueriesOnly(bool on) { queriesOnly_ = on; }
  bool queriesOnly() const { return queriesOnly_; }

  // Forward-only reading (see above).
  void setForwardOnly(bool on) { forwardOnly_ = on; }
  bool isForwardOnly() const { return forwardOnly_; }
  int droppedCount() const { return dropped_; }

  // Runs the query with its named parameters and reads the first packet; throws DataError. A field
  // of the same name as one the data set had keeps what the program set on it (label, formats,
  // flags other than InKey, prefix, origin, money, events); type and size come from the query.
  void open();
  void close();  // discards rows and unapplied changes, releases the statement
  bool isOpen() const { return state_ != State::Inactive; }
  bool isInMemory() const { return inMemory_; }
  // Texts go to the database, which holds only ISO8859_1 characters (an in-memory table holds any).
  bool latin1Only() const { return !inMemory_; }
  State state() const { return state_; }

  // Opens an empty in-memory table with these fields (names, types, sizes and flags).
  void createTable(const std::vector<Field>& fields);

  // Fields (available after open)
  std::vector<Field>& fields() {
    fieldIndexCache_.clear();  // the caller may rename them
    return fields_;
  }
  const std::vector<Field>& fields() const { return fields_; }
  int fieldCount() const { return static_cast<int>(fields_.size()); }
  Field* field(const QString& name);
  int fieldIndex(const QString& name) const;

  // Fetching
  int fetchedCount() const { return dropped_ + static_cast<int>(rows_.size()); }
  bool canFetchMore() const { return cursor_ != nullptr; }
  int fetchMore(int rows) const;  // reads up to `rows` more; returns how many were read
  void fetchAll() const;

  // Navigation (0-based current row)
  int recordCount() const;  // every row: reads the rest of the result
  int recNo() const { return cur_; }
  void setRecNo(int row) { move(row); }
  void first() { move(0); }
  void last();
  void next() { move(cur_ + 1); }
  void prior() { move(cur_ > 0 ? cur_ - 1 : 0); }
  bool eof() const;  // past the last row (reads the next packet when at the end of what was read)
  bool isEmpty() const;

  QVariant value(const QString& name) const;
  QVariant value(int field) const;
  QVariant valueAt(int row, int field) const;  // stored values (reads up to `row`); null past the end
  void setValue(const QString& name, const QVariant& v);  // needs Edit or Insert; runs onValidate
  void setValue(int field, const QVariant& v);

  // Text of the current row's value for editing / for showing, and of any stored row for showing.
  QString text(const QString& name) const;
  QString displayText(const QString& name) const;
  QString displayTextAt(int row, int field) const;
  // Stores typed text: onSetText, else converted by the field's type ("" is NULL). Throws
  // DataError when the text is not a value of the field's type.
  void setText(const QString& name, const QString& text);

  // Editing
  void append();
  void edit();
  void post();    // validates required fields; throws DataError with the field's label
  void cancel();
  void remove();  // deletes the current row (a cached delete)

  // Cached updates
  bool hasPendingUpdates() const;
  // One transaction; on error (RecordChangedError among them) rolls back, keeps the changes, throws.
  void applyUpdates();
  void cancelUpdates();
  // Two steps of applyUpdates for a caller that writes several data sets (and statements of its
  // own) in one transaction it runs itself, e.g. inside runInTransaction:
  //   writeUpdates()  writes the cached changes in the caller's transaction and keeps them cached;
  //   commitUpdates() forgets them once the caller's transaction has committed.
  // After a rollback the changes are still cached and can be written again.
  void writeUpdates();
  void commitUpdates();

  // Master-detail: see above. `fields` limits the parameters taken from the master (empty: every
  // parameter named like a master field). Null master: no master.
  void setMaster(DataSet* master, const QStringList& fields = {});
  DataSet* master() const { return master_; }

  // Binary storage (format above). Saving reads every row first. Throws DataError.
  QByteArray saveToBytes() const;
  // `progress`, when given, hears how far the rows got (every thousand rows: the row and the count).
  void loadFromBytes(const QByteArray& bytes, const std::function<void(int row, int rows)>& progress = {});
  void saveToFile(const QString& path) const;  // written whole or not at all
  // A caller gives the bound its file can have: a file past it is refused (DataError naming it).
  void loadFromFile(const QString& path, std::size_t maxBytes = std::string::npos);

  // Subscribers are told about every change (see DataSetNotice); returns an id for unsubscribe.
  int subscribe(std::function<void(const DataSetNotice&)> listener);
  void unsubscribe(int id);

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
  Row readRow() const;
  // The stored row of a row number (the rows let go by forward-only reading come before rows_).
  Row& held(int row) const { return rows_[static_cast<std::size_t>(row - dropped_)]; }
  void checkWritable() const;
  bool ensureRow(int row) const;
  void detectKeys();
  // The stored columns of the update table (empty when they cannot be read: every field is written).
  QStringList tableColumns() const;
  void releaseCursor() const;
  // Announces a reset and empties the rows, the pending deletions and the cursor (what opening,
  // closing and making an in-memory table all start with).
  void discardRows();
  void notify(DataSetNotice::Kind kind, int first = 0, int last = 0) const;
  void followMaster(bool force = false);
  void detachMaster();
  QVariant convertText(const Field& f, const QString& text) const;
  QSqlDatabase db_;
  QString table_, sql_;
  QVariantMap params_;
  QStringList keys_;
  mutable QStringList tableColumns_;
  std::vector<Field> fields_;
  // Names already looked up, and where (each hit is checked against the field before it is used).
  mutable QHash<QString, int> fieldIndexCache_;
  std::vector<bool> fixedChar_;
  mutable std::vector<Row> rows_;
  std::vector<Row> deleted_;
  mutable std::unique_ptr<QSqlQuery> cursor_;
  Row editBuffer_;
  int cur_ = 0;
  int packet_ = 50;
  bool forwardOnly_ = false;
  bool queriesOnly_ = false;
  QString checkedSql_;  // the statement last passed by checkReportQuery (a detail opens per master row)
  mutable int dropped_ = 0;
  State state_ = State::Inactive;
  bool inMemory_ = false;
  std::vector<std::pair<int, std::function<void(const DataSetNotice&)>>> listeners_;
  int nextListener_ = 1;
  DataSet* master_ = nullptr;
  int masterSub_ = 0;
  QStringList masterFields_;
  QVariantList masterValues_;  // the values the detail was last opened with
  bool masterFollowed_ = false;
};

// The binary storage written row by row, for rows that are not a data set's own (the grid
// print-out's, some columns turned into the words a list shows): the bytes saveToBytes gives for a
// data set of these fields holding these rows, without building one.
class StorageWriter {
 public:
  StorageWriter(const std::vector<Field>& fields, int rows);
  // One value per field, in field order (a value of another type is converted to the field's).
  void addRow(const QVariantList& values);
  // Bytes written so far.
  qsizetype size() const { return out_.size(); }
  // The whole storage; throws DataError when another number of rows was added than announced.
  QByteArray take();

 private:
  std::vector<quint8> codes_;
  int rows_ = 0, added_ = 0;
  QByteArray out_;
};

// The statement as it goes to the database: ":NAME" parameters outside texts, quoted names and
// comments by "?" (the names returned in order), each comment by a blank and each q'<c>...<c>' text as
// a plain '...' text. The driver looks for parameters of its own in what it takes for code, and it
// knows neither comments nor q-strings: in this form its reading and the engine's agree.
QString toPositional(const QString& sql, QStringList* names);

// Text of a value by a field's display format with the system's Brazilian settings: numbers
// ",0.00" -> "1.234,50"; dates "dd/mm/yyyy", date-times with time; no format: integers as
// digits, floats with a decimal comma, booleans "True"/"False", blobs empty.
QString formatValue(const Field& field, const QVariant& value);

// Shows a "S"/"N" flag field as "SIM"/"NÃO" and stores "S"/"N" for those texts (any other text is
// refused with a DataError).
void useYesNoText(Field& field);

// A CPF/CNPJ, telephone or CEP field (told by its name, pk::format::numberKindOf) shows its mask;
// the value and the text for editing stay as stored. False (nothing set) for any other field.
bool useNumberMask(Field& field);
// useNumberMask for every such field of the data set that has no text event of its own.
void useNumberMasks(DataSet& ds);

}  // namespace pk::data
