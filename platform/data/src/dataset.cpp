#include "pk/data/dataset.h"

#include "pk/SQLParse.h"
#include "pk/data/connection.h"
#include "pk/data/typeddate.h"
#include "pk/endrequest.h"
#include "pk/format.h"

#include "messages.h"

#include <QDateTime>
#include <QDebug>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringDecoder>

#include <algorithm>
#include <limits>
#include <map>
#include <optional>

namespace pk::data {

namespace {

// The driver hands a column name over byte by byte (as Latin-1) although the engine sends it in
// UTF-8: read those bytes as UTF-8 again ("Código", never "CÃ³digo"). A name as the engine spells
// it: unquoted names come in capitals, a quoted alias as written. Bytes that are not UTF-8 stay
// as they came.
QString columnName(const QString& given) {
  for (const QChar c : given)
    if (c.unicode() > 0xFF) return given;
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  const QString name = utf8.decode(given.toLatin1());
  return utf8.hasError() ? given : name;
}

// Two values of one column are the same stored value: both NULL, or equal (numbers by value).
bool sameValue(const QVariant& a, const QVariant& b) {
  if (a.isNull() || b.isNull()) return a.isNull() == b.isNull();
  return a == b;
}

// Columns whose value read can be matched against the stored one. Blobs are: the engine compares
// them by content. Anything else (an array column) is written but not matched.
bool matchable(const Field& f) {
  switch (f.type) {
    case QMetaType::QString:
    case QMetaType::Bool:
    case QMetaType::QDate:
    case QMetaType::QTime:
    case QMetaType::QDateTime:
    case QMetaType::QByteArray:
      return true;
    default:
      return f.isNumeric();
  }
}

QString plainText(const QVariant& v, const QString& pattern) { return pk::format::formatValue(v, pattern); }
QTime textTime(const QString& t) { return pk::format::textToTime(t); }

}  // namespace

QString toPositional(const QString& sql, QStringList* names) {
  QString out;
  const int n = sql.size();
  const auto nameChar = [&](int i) {
    return i < n && (sql[i].isLetterOrNumber() || sql[i] == QLatin1Char('_') || sql[i] == QLatin1Char('$'));
  };
  for (int i = 0; i < n;) {
    const QChar c = sql[i];
    if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
      // To the next quote that is not doubled (a doubled one stands for one inside).
      int j = i + 1;
      while (j < n && (sql[j] != c || (j + 1 < n && sql[j + 1] == c))) j += sql[j] == c ? 2 : 1;
      j = std::min(n, j + 1);
      out += sql.mid(i, j - i);
      i = j;
    } else if ((c == QLatin1Char('q') || c == QLatin1Char('Q')) && i + 2 < n && sql[i + 1] == QLatin1Char('\'')) {
      // q'<c>...<c>' (it ends at its closing character followed by a quote) is written as a plain
      // text, so that what reads the statement on its way (the driver looks for parameters) reads it
      // as the engine does. One without its end is a text to the end of the statement, left open.
      const QChar open = sql[i + 2];
      const QChar close = open == u'{' ? u'}' : open == u'(' ? u')' : open == u'[' ? u']' : open == u'<' ? u'>' : open;
      int j = i + 3;
      while (j + 1 < n && !(sql[j] == close && sql[j + 1] == QLatin1Char('\''))) ++j;
      const bool closed = j + 1 < n;
      out += QLatin1Char('\'') + sql.mid(i + 3, closed ? j - i - 3 : n - i - 3).replace(QLatin1Char('\''), QLatin1String("''"));
      if (closed) out += QLatin1Char('\'');
      i = closed ? j + 2 : n;
    } else if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
      // Comments go as a blank: the engine passes them over, and nothing on the way reads them as
      // something else (the driver knows no comments: a quote in one would turn its reading).
      const int j = sql.indexOf(QLatin1Char('\n'), i + 2);
      i = j < 0 ? n : j;
      out += QLatin1Char(' ');
    } else if (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
      const int j = sql.indexOf(QLatin1String("*/"), i + 2);
      i = j < 0 ? n : j + 2;
      out += QLatin1Char(' ');
    } else if (c == QLatin1Char(':') && i + 1 < n && (sql[i + 1].isLetter() || sql[i + 1] == QLatin1Char('_'))) {
      int j = i + 1;
      while (nameChar(j)) ++j;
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

bool Field::isNumeric() const {
  switch (type) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::Double:
    case QMetaType::Float:
      return true;
    default:
      return false;
  }
}

QString formatValue(const Field& field, const QVariant& value) {
  if (value.isNull() || value.typeId() == QMetaType::QByteArray) return {};
  return plainText(value, field.displayFormat);
}

void useYesNoText(Field& field) {
  field.onGetText = [](const DataSet&, const Field&, const QVariant& v, bool) -> QString {
    const QString s = v.toString();
    if (s == QLatin1String("S")) return QStringLiteral("SIM");
    if (s == QLatin1String("N")) return QStringLiteral("NÃO");
    return s;
  };
  field.onSetText = [](DataSet&, const Field& f, const QString& text) -> QVariant {
    const QString t = text.trimmed().toUpper();
    if (t.isEmpty()) return {};
    if (t == QLatin1String("SIM") || t == QLatin1String("S")) return QStringLiteral("S");
    if (t == QStringLiteral("NÃO") || t == QLatin1String("N")) return QStringLiteral("N");
    throw InvalidValueError(f.caption(), text, QMetaType::Bool);
  };
}

bool useNumberMask(Field& field) {
  const pk::format::NumberKind kind = pk::format::numberKindOf(field.name);
  if (kind == pk::format::NumberKind::None) return false;
  field.onGetText = [kind](const DataSet&, const Field&, const QVariant& v, bool display) -> QString {
    const QString s = v.isNull() ? QString() : v.toString().trimmed();
    return display ? pk::format::maskedNumber(kind, s) : s;
  };
  return true;
}

void useNumberMasks(DataSet& ds) {
  for (Field& f : ds.fields())
    if (!f.onGetText) useNumberMask(f);
}

RecordChangedError::RecordChangedError(bool removed)
    : DataError(removed ? "O registro foi excluído por outro usuário depois de ser carregado. Nenhuma alteração foi gravada."
                        : "O registro foi alterado por outro usuário depois de ser carregado. Nenhuma alteração foi gravada."),
      removed_(removed) {}

DataSet::DataSet() : inMemory_(true) {}

DataSet::DataSet(QSqlDatabase db, QString updateTable) : db_(db), table_(std::move(updateTable)) {}

DataSet::~DataSet() {
  notify(DataSetNotice::Destroyed);
  detachMaster();
  releaseCursor();
}

void DataSet::notify(DataSetNotice::Kind kind, int first, int last) const {
  if (listeners_.empty()) return;
  const auto copy = listeners_;  // a listener may unsubscribe while being told
  const DataSetNotice n{kind, first, last};
  for (const auto& l : copy) l.second(n);
}

int DataSet::subscribe(std::function<void(const DataSetNotice&)> listener) {
  listeners_.emplace_back(nextListener_, std::move(listener));
  return nextListener_++;
}

void DataSet::unsubscribe(int id) {
  std::erase_if(listeners_, [id](const auto& l) { return l.first == id; });
}

void DataSet::releaseCursor() const { cursor_.reset(); }

void DataSet::discardRows() {
  notify(DataSetNotice::AboutToReset);
  rows_.clear();
  dropped_ = 0;
  deleted_.clear();
  releaseCursor();
}

// The engine's words and the driver's, a line each (they ran together), with the engine's code.
static DataError engineError(const QSqlError& err) {
  QString text = err.databaseText().trimmed();
  if (const QString driver = err.driverText().trimmed(); !driver.isEmpty())
    text += (text.isEmpty() ? QString() : QStringLiteral("\n")) + driver;
  return DataError(text.toStdString(), err.nativeErrorCode().toInt());
}

void DataSet::open() {
  if (inMemory_) throw DataError("an in-memory table has no query to open");
  // A program asked to end starts no report statement; one on its way at the request is cancelled,
  // even where it reaches the engine only after the request.
  std::optional<CancelledOnEnd> underWay;
  if (queriesOnly_) underWay.emplace();
  if (queriesOnly_ && pk::os::endRequested()) throw DataError("operation was cancelled: the program is ending");
  if (queriesOnly_ && sql_ != checkedSql_) {
    checkReportQuery(db_, sql_);
    checkedSql_ = sql_;
  }
  discardRows();
  state_ = State::Inactive;
  cur_ = 0;
  try {
    QStringList names;
    const QString positional = toPositional(sql_, &names);
    auto q = std::make_unique<QSqlQuery>(db_);
    q->setForwardOnly(true);
    // The engine's refusal carries its code: callers tell it from a refusal of their own.
    if (!q->prepare(positional)) throw engineError(q->lastError());
    for (int i = 0; i < names.size(); ++i) {
      if (!params_.contains(names[i])) throw DataError("parameter without value: " + names[i].toStdString());
      q->bindValue(i, params_.value(names[i]));
    }
    if (!q->exec()) throw engineError(q->lastError());
    const QSqlRecord rec = resultRecord(*q);
    // What the program set on the fields outlives the query it was set after.
    std::vector<Field> kept = std::move(fields_);
    fields_.clear();
    fieldIndexCache_.clear();
    fixedChar_.clear();
    for (int i = 0; i < rec.count(); ++i) {
      const QSqlField sf = rec.field(i);
      // Fixed CHAR columns arrive padded to their byte length (the driver talks UTF8): the
      // padding is not part of the value ('S', never 'S   ').
      fixedChar_.push_back((sf.typeID() & ~1) == 452);
      const QString name = columnName(rec.fieldName(i));
      const auto old = std::find_if(kept.begin(), kept.end(), [&](const Field& k) {
        return k.name.compare(name, Qt::CaseInsensitive) == 0;
      });
      Field f;
      if (old != kept.end()) {
        f = std::move(*old);
        f.flags &= ~unsigned(InKey);
        f.size = 0;
        f.scale = 0;
      } else {
        f.label = name;
      }
      f.name = name;
      f.type = static_cast<QMetaType::Type>(sf.metaType().id());
      // In characters: the driver gives the bytes the connection's character set may need for them.
      if (f.type == QMetaType::QString) f.size = std::max(0, sf.length()) / textBytesPerCharacter(db_);
      if (f.type == QMetaType::Double) f.scale = std::abs(sf.precision());
      fields_.push_back(f);
    }
    cursor_ = std::move(q);
    detectKeys();
    state_ = State::Browse;
    // The first packet is part of the reset: views see it as the initial content.
    std::vector<Row> tmp;
    while (static_cast<int>(tmp.size()) < packet_ && cursor_->next()) tmp.push_back(readRow());
    if (static_cast<int>(tmp.size()) < packet_) {
      const QSqlError err = cursor_->lastError();
      releaseCursor();
      if (err.isValid()) throw engineError(err);
    }
    rows_ = std::move(tmp);
  } catch (...) {
    releaseCursor();
    rows_.clear();
    dropped_ = 0;
    state_ = State::Inactive;
    notify(DataSetNotice::Reset);
    notify(DataSetNotice::CurrentChanged);
    throw;
  }
  notify(DataSetNotice::Reset);
  notify(DataSetNotice::CurrentChanged);
}

DataSet::Row DataSet::readRow() const {
  Row r;
  const int n = fieldCount();
  r.values.reserve(n);
  for (int i = 0; i < n; ++i) {
    QVariant v = cursor_->value(i);
    if (fixedChar_[static_cast<std::size_t>(i)] && !v.isNull()) {
      QString s = v.toString();
      qsizetype end = s.size();
      while (end > 0 && s[end - 1] == QLatin1Char(' ')) --end;
      if (end < s.size()) {
        s.truncate(end);
        v = s;
      }
    }
    r.values << v;
  }
  r.original = r.values;
  return r;
}

int DataSet::fetchMore(int count) const {
  if (!cursor_ || count <= 0) return 0;
  // Nor does it read on through a report's rows (see open()).
  std::optional<CancelledOnEnd> underWay;
  if (queriesOnly_) underWay.emplace();
  if (queriesOnly_ && pk::os::endRequested()) throw DataError("operation was cancelled: the program is ending");
  std::vector<Row> tmp;
  bool ended = false;
  while (static_cast<int>(tmp.size()) < count) {
    if (!cursor_->next()) {
      ended = true;
      break;
    }
    tmp.push_back(readRow());
  }
  QSqlError err;
  if (ended) {
    err = cursor_->lastError();
    releaseCursor();
  }
  const int got = static_cast<int>(tmp.size());
  if (forwardOnly_ && !inMemory_ && cur_ > dropped_) {
    // Forward-only: the rows before the current one are not needed again.
    const int drop = std::min(cur_, fetchedCount()) - dropped_;
    rows_.erase(rows_.begin(), rows_.begin() + drop);
    dropped_ += drop;
  }
  if (got > 0) {
    const int first = fetchedCount();
    notify(DataSetNotice::RowsInserting, first, first + got - 1);
    for (Row& r : tmp) rows_.push_back(std::move(r));
    notify(DataSetNotice::RowsInserted, first, first + got - 1);
  }
  if (err.isValid()) throw engineError(err);
  return got;
}

void DataSet::fetchAll() const {
  while (cursor_) fetchMore(std::max(packet_, 1000));
}

bool DataSet::ensureRow(int row) const {
  while (row >= fetchedCount() && cursor_) fetchMore(std::max(packet_, row - fetchedCount() + 1));
  return row >= 0 && row < fetchedCount();  // rows let go by forward-only reading count as there
}

void DataSet::checkWritable() const {
  if (forwardOnly_ && !inMemory_) throw DataError("a forward-only data set is read-only");
}

QStringList DataSet::tableColumns() const {
  if (!tableColumns_.isEmpty() || table_.isEmpty() || inMemory_) return tableColumns_;
  QSqlQuery q(db_);
  q.prepare(QStringLiteral(
      "SELECT TRIM(RF.RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS RF "
      "JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
      "WHERE RF.RDB$RELATION_NAME = ? AND F.RDB$COMPUTED_BLR IS NULL"));
  q.addBindValue(table_.toUpper());
  if (q.exec())
    while (q.next()) tableColumns_ << q.value(0).toString().trimmed();
  return tableColumns_;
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
  discardRows();
  state_ = State::Inactive;
  cur_ = 0;
  masterValues_.clear();
  notify(DataSetNotice::Reset);
  notify(DataSetNotice::CurrentChanged);
}

void DataSet::createTable(const std::vector<Field>& fields) {
  discardRows();
  inMemory_ = true;
  fields_ = fields;
  fieldIndexCache_.clear();
  cur_ = 0;
  state_ = State::Browse;
  notify(DataSetNotice::Reset);
  notify(DataSetNotice::CurrentChanged);
}

Field* DataSet::field(const QString& name) {
  const int i = fieldIndex(name);
  return i < 0 ? nullptr : &fields_[static_cast<std::size_t>(i)];
}

int DataSet::fieldIndex(const QString& name) const {
  // Bound controls ask for their column by name at every change of the row: a name asked before is
  // found where it was, once that field is seen to still bear it.
  if (const auto hit = fieldIndexCache_.constFind(name); hit != fieldIndexCache_.cend()) {
    const auto i = static_cast<std::size_t>(*hit);
    if (i < fields_.size() && fields_[i].name.compare(name, Qt::CaseInsensitive) == 0) return *hit;
  }
  for (std::size_t i = 0; i < fields_.size(); ++i)
    if (fields_[i].name.compare(name, Qt::CaseInsensitive) == 0) {
      fieldIndexCache_.insert(name, static_cast<int>(i));
      return static_cast<int>(i);
    }
  return -1;
}

int DataSet::recordCount() const {
  fetchAll();
  return fetchedCount();
}

bool DataSet::eof() const { return !ensureRow(cur_); }

bool DataSet::isEmpty() const { return !ensureRow(0); }

void DataSet::move(int row) {
  if (state_ == State::Edit || state_ == State::Insert) post();
  row = std::max(0, row);
  if (row < dropped_) throw DataError("row " + std::to_string(row) + " was already passed by forward-only reading");
  ensureRow(row);
  const int to = std::min(row, fetchedCount());
  if (to == cur_) return;
  cur_ = to;
  notify(DataSetNotice::CurrentChanged);
}

void DataSet::last() {
  if (state_ == State::Edit || state_ == State::Insert) post();
  fetchAll();
  move(std::max(0, fetchedCount() - 1));
}

QVariant DataSet::value(int i) const {
  if (i < 0 || i >= fieldCount()) throw DataError("field index out of range: " + std::to_string(i));
  if (state_ == State::Edit || state_ == State::Insert) return editBuffer_.values[i];
  if (eof()) return {};
  return held(cur_).values[i];
}

QVariant DataSet::value(const QString& name) const {
  const int i = fieldIndex(name);
  if (i < 0) throw DataError("field not found: " + name.toStdString());
  return value(i);
}

QVariant DataSet::valueAt(int row, int field) const {
  if (field < 0 || field >= fieldCount()) throw DataError("field index out of range: " + std::to_string(field));
  if (row >= 0 && row < dropped_)
    throw DataError("row " + std::to_string(row) + " was already passed by forward-only reading");
  if (!ensureRow(row)) return {};
  return held(row).values[field];
}

QString firstUnstorableCharacter(const QString& text) {
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i].unicode() <= 0xFF) continue;
    const bool pair = text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
    return text.mid(i, pair ? 2 : 1);
  }
  return {};
}

QString invalidValueMessage(const QString& caption, const QString& text, int type) {
  // A date in its form can still be no date (31/02/2026): the one reading of typed dates says why.
  if (type == QMetaType::QDate || type == QMetaType::QDateTime) {
    const TypedDate d = readTypedDate(text, caption, type == QMetaType::QDateTime);
    if (!d.refusal.isEmpty()) return d.refusal;
  }
  return notAValueMessage(caption, text, type);
}

QString notAValueMessage(const QString& caption, const QString& text, int type) {
  QString form;
  switch (type) {
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong: form = QStringLiteral(" Informe um número inteiro."); break;
    case QMetaType::Double:
    case QMetaType::Float: form = QStringLiteral(" Informe um número, como 1.234,56."); break;
    case QMetaType::QDate: form = QStringLiteral(" Informe a data como dd/mm/aaaa."); break;
    case QMetaType::QTime: form = QStringLiteral(" Informe a hora como hh:mm."); break;
    case QMetaType::QDateTime: form = QStringLiteral(" Informe a data e a hora como dd/mm/aaaa hh:mm."); break;
    case QMetaType::Bool: form = QStringLiteral(" Informe Sim ou Não."); break;
    default: break;
  }
  return QStringLiteral("\"%1\" não é um valor válido para o campo \"%2\".%3").arg(text.trimmed(), caption, form);
}

int typedDecimals(const Field& f) {
  switch (f.type) {
    case QMetaType::Double:
    case QMetaType::Float: {
      const int shown = pk::format::formatDecimals(f.displayFormat);
      if (f.scale > 0) return shown >= 0 ? std::min(f.scale, shown) : f.scale;
      return shown;
    }
    default:
      return 0;
  }
}

QVariant typedNumber(const Field& f, const QString& text, const QString& caption) {
  const int decimals = typedDecimals(f);
  const pk::format::TypedNumber n = pk::format::readTypedNumber(text, decimals);
  const bool integer = f.type != QMetaType::Double && f.type != QMetaType::Float;
  switch (n.reading) {
    case pk::format::TypedNumber::Empty:
      return {};
    case pk::format::TypedNumber::NotANumber:
      throw InvalidValueError(caption, text, f.type);
    case pk::format::TypedNumber::TooManyDecimals:
      if (integer) throw InvalidValueError(caption, text, f.type);
      throw MoreDecimalsError(caption, text, decimals);
    case pk::format::TypedNumber::Number:
      break;
  }
  if (!integer) return n.value;
  bool ok = false;
  const qlonglong whole = n.plain.toLongLong(&ok);
  const bool wide = f.type == QMetaType::LongLong || f.type == QMetaType::ULongLong;
  if (!ok || (!wide && (whole < std::numeric_limits<int>::min() || whole > std::numeric_limits<int>::max())))
    throw InvalidValueError(caption, text, f.type);
  return wide ? QVariant(whole) : QVariant(static_cast<int>(whole));
}

QString typedNumberRefusal(const QString& caption, const QString& typed, int decimals, double least, double most,
                           const std::function<QString(double)>& shown) {
  const pk::format::TypedNumber n = pk::format::readTypedNumber(typed, decimals);
  const int type = decimals == 0 ? QMetaType::Int : QMetaType::Double;
  switch (n.reading) {
    case pk::format::TypedNumber::Empty:
    case pk::format::TypedNumber::NotANumber:
      return invalidValueMessage(caption, typed, type);
    case pk::format::TypedNumber::TooManyDecimals:
      return decimals == 0 ? invalidValueMessage(caption, typed, type) : moreDecimalsMessage(caption, typed, decimals);
    case pk::format::TypedNumber::Number:
      break;
  }
  if (n.value < least || n.value > most)
    return QStringLiteral("O campo \"%1\" aceita valores de %2 a %3: \"%4\" não foi gravado.")
        .arg(caption, shown(least), shown(most), typed.trimmed());
  return {};
}

QString moreDecimalsMessage(const QString& caption, const QString& text, int scale) {
  const QString casas = scale == 1 ? QStringLiteral("1 casa decimal") : QStringLiteral("%1 casas decimais").arg(scale);
  return QStringLiteral("O campo \"%1\" guarda no máximo %2: \"%3\" não foi gravado. Informe o valor com até %2.")
      .arg(caption, casas, text.trimmed());
}

QString tooLongMessage(const QString& caption, int size, qsizetype length) {
  return QStringLiteral("O campo \"%1\" aceita no máximo %2 caracteres; o texto informado tem %3.")
      .arg(caption)
      .arg(size)
      .arg(length);
}

QString unstorableCharacterMessage(const QString& caption, const QString& character) {
  return QStringLiteral("O campo \"%1\" não aceita o caractere \"%2\": o banco de dados não guarda esse caractere. "
                        "Apague-o ou troque-o por outro.")
      .arg(caption, character);
}

void DataSet::setValue(int i, const QVariant& v) {
  if (i < 0 || i >= fieldCount()) throw DataError("field index out of range: " + std::to_string(i));
  if (state_ != State::Edit && state_ != State::Insert) throw DataError("data set not in edit or insert state");
  const Field& f = fields_[static_cast<std::size_t>(i)];
  QVariant value = v;
  if (f.onValidate) f.onValidate(*this, f, value);
  // A text longer than its column is refused here, named in the user's words, not at the database
  // (which, as here, lets blanks at the end go).
  if (f.type == QMetaType::QString && f.size > 0 && value.typeId() == QMetaType::QString) {
    const QString text = value.toString();
    qsizetype length = text.size();
    while (length > f.size && text[length - 1] == u' ') --length;
    if (length > f.size) throw TooLongError(f.caption(), f.size, length);
  }
  // A character the connection cannot carry is refused here, named, instead of failing the save
  // with the engine's words.
  if (latin1Only() && value.typeId() == QMetaType::QString)
    if (const QString c = firstUnstorableCharacter(value.toString()); !c.isEmpty())
      throw DataError(unstorableCharacterMessage(f.caption(), c).toStdString());
  editBuffer_.values[i] = value;
  if (state_ == State::Edit) notify(DataSetNotice::RowChanged, cur_, cur_);
  if (onChange) onChange(*this, f.name);
}

void DataSet::setValue(const QString& name, const QVariant& v) {
  const int i = fieldIndex(name);
  if (i < 0) throw DataError("field not found: " + name.toStdString());
  setValue(i, v);
}

QString DataSet::text(const QString& name) const {
  const int i = fieldIndex(name);
  if (i < 0) throw DataError("field not found: " + name.toStdString());
  const Field& f = fields_[static_cast<std::size_t>(i)];
  const QVariant v = value(i);
  if (f.onGetText) return f.onGetText(*this, f, v, false);
  if (v.isNull()) return {};
  // Editing shows numbers without grouping, so the text converts back as it stands.
  if (f.isNumeric()) return plainText(v, {});
  return formatValue(f, v);
}

QString DataSet::displayText(const QString& name) const {
  const int i = fieldIndex(name);
  if (i < 0) throw DataError("field not found: " + name.toStdString());
  const Field& f = fields_[static_cast<std::size_t>(i)];
  const QVariant v = value(i);
  return f.onGetText ? f.onGetText(*this, f, v, true) : formatValue(f, v);
}

QString DataSet::displayTextAt(int row, int field) const {
  const QVariant v = valueAt(row, field);
  const Field& f = fields_[static_cast<std::size_t>(field)];
  return f.onGetText ? f.onGetText(*this, f, v, true) : formatValue(f, v);
}

QVariant DataSet::convertText(const Field& f, const QString& text) const {
  const QString t = text.trimmed();
  if (t.isEmpty()) return {};
  auto bad = [&] { return InvalidValueError(f.caption(), text, f.type); };
  switch (f.type) {
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
      return typedNumber(f, text, f.caption());
    case QMetaType::QDate:
    case QMetaType::QDateTime: {
      // Typed: the one reading of typed dates (a day the month lacks is refused, never moved).
      const TypedDate d = readTypedDate(t, f.caption(), f.type == QMetaType::QDateTime);
      if (d.Empty()) return {};  // a date mask's blanks alone
      if (!d.value.isValid()) throw bad();
      return f.type == QMetaType::QDate ? QVariant(d.value.date()) : QVariant(d.value);
    }
    case QMetaType::QTime: {
      const QTime tm = textTime(t);
      if (!tm.isValid()) throw bad();
      return tm;
    }
    case QMetaType::Bool: {
      const QString u = t.toUpper();
      if (u == QLatin1String("TRUE") || u == QLatin1String("S") || u == QLatin1String("SIM") || u == QLatin1String("1"))
        return true;
      if (u == QLatin1String("FALSE") || u == QLatin1String("N") || u == QStringLiteral("NÃO") || u == QLatin1String("0"))
        return false;
      throw bad();
    }
    case QMetaType::QByteArray:
      return text.toUtf8();
    default:
      return text;
  }
}

void DataSet::setText(const QString& name, const QString& text) {
  const int i = fieldIndex(name);
  if (i < 0) throw DataError("field not found: " + name.toStdString());
  const Field& f = fields_[static_cast<std::size_t>(i)];
  if (f.flags & ReadOnly) throw DataError("field is read-only: " + f.name.toStdString());
  const QVariant v = f.onSetText ? f.onSetText(*this, f, text) : convertText(f, text);
  setValue(i, v);
}

void DataSet::append() {
  if (state_ == State::Edit || state_ == State::Insert) post();
  if (state_ != State::Browse) throw DataError("data set not open");
  checkWritable();
  fetchAll();  // the new row goes after the last one
  editBuffer_ = Row();
  for (std::size_t i = 0; i < fields_.size(); ++i) editBuffer_.values << QVariant();
  editBuffer_.state = RowState::Inserted;
  state_ = State::Insert;
  notify(DataSetNotice::CurrentChanged);
  if (onNewRecord) onNewRecord(*this);
}

void DataSet::edit() {
  if (state_ == State::Edit) return;
  if (state_ != State::Browse || eof()) throw DataError("no row to edit");
  checkWritable();
  editBuffer_ = held(cur_);
  state_ = State::Edit;
  notify(DataSetNotice::CurrentChanged);
}

void DataSet::post() {
  if (state_ != State::Edit && state_ != State::Insert) return;
  if (beforePost) beforePost(*this);
  for (std::size_t i = 0; i < fields_.size(); ++i)
    if ((fields_[i].flags & Required) && editBuffer_.values[static_cast<int>(i)].isNull())
      throw DataError(("Campo \"" + fields_[i].caption() + "\" deve ser informado.").toStdString());
  if (inMemory_) {
    editBuffer_.state = RowState::Unchanged;
    editBuffer_.original = editBuffer_.values;
  }
  if (state_ == State::Insert) {
    const int at = fetchedCount();
    state_ = State::Browse;
    notify(DataSetNotice::RowsInserting, at, at);
    rows_.push_back(editBuffer_);
    notify(DataSetNotice::RowsInserted, at, at);
    cur_ = at;
  } else {
    Row& r = held(cur_);
    if (r.state == RowState::Unchanged && !inMemory_) editBuffer_.state = RowState::Modified;
    r = editBuffer_;
    state_ = State::Browse;
    notify(DataSetNotice::RowChanged, cur_, cur_);
  }
  notify(DataSetNotice::CurrentChanged);
  if (afterPost) afterPost(*this);
}

void DataSet::cancel() {
  if (state_ != State::Edit && state_ != State::Insert) return;
  const bool editing = state_ == State::Edit;
  state_ = State::Browse;
  if (editing) notify(DataSetNotice::RowChanged, cur_, cur_);
  notify(DataSetNotice::CurrentChanged);
}

void DataSet::remove() {
  if (state_ != State::Browse || eof()) throw DataError("no row to delete");
  checkWritable();
  // The row is the one current when asked: a view told of its going may move the current row on
  // its way (to a neighbour), and that must not change which row goes.
  const int at = cur_;
  notify(DataSetNotice::RowRemoving, at, at);
  Row r = std::move(held(at));
  rows_.erase(rows_.begin() + (at - dropped_));
  if (!inMemory_ && r.state != RowState::Inserted) {
    r.state = RowState::Deleted;
    deleted_.push_back(std::move(r));
  }
  cur_ = std::max(dropped_, std::min(at, fetchedCount() - 1));
  notify(DataSetNotice::RowRemoved, at, at);
  cur_ = std::max(dropped_, std::min(at, fetchedCount() - 1));
  notify(DataSetNotice::CurrentChanged);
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
  if (!db_.transaction()) throw DataError(db_.lastError().text().toStdString());
  try {
    writeUpdates();
    if (!db_.commit()) throw DataError(db_.lastError().text().toStdString());
  } catch (...) {
    db_.rollback();
    throw;
  }
  commitUpdates();
}

// A refused write in the user's words. The driver's own part of the error ("unable to execute the
// query", translated) says nothing about a save; the engine's English text goes to the log.
static QString saveErrorMessage(const QSqlError& err) {
  const QString engine = err.databaseText();
  qWarning().noquote() << "save refused by the database:" << engine;
  const int sqlCode = err.nativeErrorCode().toInt();
  const auto has = [&](const char* words) { return engine.contains(QLatin1String(words), Qt::CaseInsensitive); };
  if (has("transliterate"))
    return QStringLiteral("Não foi possível gravar: um dos textos tem um caractere que o banco de dados não guarda.");
  if (has("string truncation") || has("string right truncation"))
    return QStringLiteral("Não foi possível gravar: um dos textos é mais longo do que o campo aceita.");
  if (sqlCode == -803 || has("violation of PRIMARY or UNIQUE KEY"))
    return QStringLiteral("Não foi possível gravar: já existe um registro com esses dados.");
  if (sqlCode == -530 || has("violation of FOREIGN KEY"))
    return QStringLiteral("Não foi possível gravar: o registro depende de outro que não existe ou é usado por outros registros.");
  if (sqlCode == -625 || has("validation error for column"))
    return QStringLiteral("Não foi possível gravar: um campo obrigatório não foi informado ou tem um valor que não é aceito.");
  return QStringLiteral("Não foi possível gravar: o banco de dados recusou a gravação (código %1).").arg(sqlCode);
}

void DataSet::writeUpdates() {
  if (state_ == State::Edit || state_ == State::Insert) post();
  if (!hasPendingUpdates()) return;
  if (table_.isEmpty()) throw DataError("data set has no update table");
  if (keys_.isEmpty()) throw DataError("data set has no key fields");
  // Rows still to be read could include what is about to be written, and the commit may end the
  // statement: read them first.
  fetchAll();
  // Identifiers come from the query's own field list, never from typed text. Only the update
  // table's own stored columns are written: a query may also show columns of joined tables.
  const QStringList own = tableColumns();
  std::vector<int> written;
  for (int i = 0; i < fieldCount(); ++i) {
    const Field& f = fields_[static_cast<std::size_t>(i)];
    if (f.flags & NoUpdate) continue;
    if (!own.isEmpty() && !own.contains(f.name, Qt::CaseInsensitive)) continue;
    written.push_back(i);
  }
  std::vector<int> keyIdx;
  QStringList keyCond;
  for (const QString& k : keys_) {
    const int i = fieldIndex(k);
    if (i < 0) throw DataError("key field not in the query: " + k.toStdString());
    keyIdx.push_back(i);
    keyCond << k.toUpper() + QStringLiteral(" = ?");
  }
  auto isKey = [&](int i) { return std::find(keyIdx.begin(), keyIdx.end(), i) != keyIdx.end(); };
  auto matches = [&](int i) { return !isKey(i) && matchable(fields_[static_cast<std::size_t>(i)]); };
  auto keyValues = [&](const Row& r) {
    QVariantList v;
    for (int i : keyIdx) v << r.original.value(i);
    return v;
  };
  // The statements differ by the columns a row changes: each text is prepared once.
  std::map<QString, std::unique_ptr<QSqlQuery>> prepared;
  auto run = [&](const QString& sql, const QVariantList& v) -> int {
    auto& q = prepared[sql];
    if (!q) {
      q = std::make_unique<QSqlQuery>(db_);
      if (!q->prepare(sql)) throw DataError(q->lastError().text().toStdString());
    }
    for (int i = 0; i < v.size(); ++i) q->bindValue(i, v[i]);
    if (!q->exec()) throw DataError(saveErrorMessage(q->lastError()).toStdString());
    return q->numRowsAffected();
  };
  // No row matched: tell a row that is gone from one that was changed.
  auto changed = [&](const Row& r) -> RecordChangedError {
    QSqlQuery q(db_);
    q.setForwardOnly(true);
    const QVariantList key = keyValues(r);
    if (!q.prepare(QStringLiteral("SELECT 1 FROM %1 WHERE %2").arg(table_, keyCond.join(" AND "))))
      return RecordChangedError(false);
    for (int i = 0; i < key.size(); ++i) q.bindValue(i, key[i]);
    return RecordChangedError(q.exec() && !q.next());
  };

  // A deleted row still has to be as it was read, every column of it.
  QStringList delCond = keyCond;
  for (int i : written)
    if (matches(i)) delCond << fields_[static_cast<std::size_t>(i)].name + QStringLiteral(" IS NOT DISTINCT FROM ?");
  const QString del = QStringLiteral("DELETE FROM %1 WHERE %2").arg(table_, delCond.join(" AND "));
  for (const Row& r : deleted_) {
    QVariantList v = keyValues(r);
    for (int i : written)
      if (matches(i)) v << r.original.value(i);
    if (run(del, v) == 0) throw changed(r);
  }

  QStringList cols, ph;
  for (int i : written) {
    cols << fields_[static_cast<std::size_t>(i)].name;
    ph << QStringLiteral("?");
  }
  const QString ins = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table_, cols.join(", "), ph.join(", "));
  for (const Row& r : rows_) {
    if (r.state == RowState::Inserted) {
      QVariantList v;
      for (int i : written) v << r.values.value(i);
      run(ins, v);
    } else if (r.state == RowState::Modified) {
      // Only what this row changes is written, and only where those columns still hold what was read.
      QStringList sets, cond = keyCond;
      QVariantList setValues, matchValues;
      for (int i : written) {
        if (sameValue(r.values.value(i), r.original.value(i))) continue;
        const QString& name = fields_[static_cast<std::size_t>(i)].name;
        sets << name + QStringLiteral(" = ?");
        setValues << r.values.value(i);
        if (matches(i)) {
          cond << name + QStringLiteral(" IS NOT DISTINCT FROM ?");
          matchValues << r.original.value(i);
        }
      }
      // A row posted without a change is still touched (its key set to itself), as every save
      // was before: the table's update triggers (last movement, change events) still run.
      if (sets.isEmpty()) sets << keys_.first().toUpper() + QStringLiteral(" = ") + keys_.first().toUpper();
      const QString upd = QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(table_, sets.join(", "), cond.join(" AND "));
      if (run(upd, setValues + keyValues(r) + matchValues) == 0) throw changed(r);
    }
  }
}

void DataSet::commitUpdates() {
  deleted_.clear();
  for (Row& r : rows_) {
    r.original = r.values;
    r.state = RowState::Unchanged;
  }
  if (master_) followMaster();
}

void DataSet::cancelUpdates() {
  if (state_ == State::Inactive) return;
  notify(DataSetNotice::AboutToReset);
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
  cur_ = dropped_;
  state_ = State::Browse;
  notify(DataSetNotice::Reset);
  notify(DataSetNotice::CurrentChanged);
  if (master_) followMaster();
}

void DataSet::setMaster(DataSet* master, const QStringList& fields) {
  if (master == this) throw DataError("a data set cannot be its own master");
  detachMaster();
  master_ = master;
  masterFields_ = fields;
  masterValues_.clear();
  if (!master_) return;
  masterSub_ = master_->subscribe([this](const DataSetNotice& n) {
    switch (n.kind) {
      case DataSetNotice::Destroyed:
        master_ = nullptr;
        masterSub_ = 0;
        break;
      case DataSetNotice::Reset:  // the master was re-queried: its rows may have new details
        followMaster(true);
        break;
      case DataSetNotice::CurrentChanged:
        followMaster();
        break;
      case DataSetNotice::RowChanged:
        if (master_ && n.first == master_->recNo()) followMaster();
        break;
      default:
        break;
    }
  });
  if (master_->isOpen()) followMaster(true);
}

void DataSet::detachMaster() {
  if (master_ && masterSub_) master_->unsubscribe(masterSub_);
  master_ = nullptr;
  masterSub_ = 0;
}

void DataSet::followMaster(bool force) {
  if (!master_ || hasPendingUpdates() || state_ == State::Edit || state_ == State::Insert) return;
  if (!master_->isOpen()) {
    if (isOpen()) close();
    return;
  }
  QStringList names;
  toPositional(sql_, &names);
  names.removeDuplicates();
  const bool editing = master_->state() == State::Edit || master_->state() == State::Insert;
  const bool onRow = editing || !master_->eof();
  QVariantList values;
  QStringList taken;
  for (const QString& n : names) {
    if (!masterFields_.isEmpty() && !masterFields_.contains(n, Qt::CaseInsensitive)) continue;
    const int i = master_->fieldIndex(n);
    if (i < 0) continue;
    taken << n;
    values << (onRow ? master_->value(i) : QVariant());
  }
  if (!force && isOpen() && values == masterValues_) return;
  for (int i = 0; i < taken.size(); ++i) setParam(taken[i], values[i]);
  open();
  masterValues_ = values;
}

}  // namespace pk::data
