// The global search: definitions, text rules, the worker and the registry's result lists.
#include "vx/Search.h"

#include "pk/format.h"

#include "vx/ModuleInterface.h"
#include "vx/User.h"
#include "names.h"
#include "searchengine.h"

#include "pk/codepage.h"
#include "pk/data/connection.h"
#include "pk/data/dataset.h"
#include "pk/ini.h"
#include "pk/ReportFiles.h"
#include "pk/SQLParse.h"

#include <QElapsedTimer>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTime>

#include <cmath>

namespace vx {

using detail::upperAscii;

// ---------------------------------------------------------------------------------------------
// Text rules

namespace search {

QString FoldAccents(const QString& text) {
  static const QString from = QStringLiteral("áéíóúàèìòùãõâêîôûçüÁÉÍÓÚÀÈÌÒÙÂÊÎÔÛÃÕÇÜ");
  static const QString to = QStringLiteral("aeiouaeiouaoaeioucuAEIOUAEIOUAEIOUAOCU");
  QString out = text;
  for (QChar& c : out) {
    if (c.unicode() < 0x80) {
      if (c == u'&') c = u'e';
      continue;
    }
    const qsizetype i = from.indexOf(c);
    if (i >= 0) c = to[i];
  }
  return out;
}

QString PrepareText(const QString& text) { return upperAscii(FoldAccents(text)); }

QString AccentFreeLike(const QString& column, const QString& text, const TLikeOptions& options,
                       const QString& placeholder, QString& pattern) {
  pattern.clear();
  for (QChar ch : text)
    if (ch.unicode() > 0xFF) return {};
  // The collation ignores accents and letter case.
  bool anyText = options.anywhere;
  if (anyText) pattern += u'%';
  for (QChar ch : text) {
    if (options.blanksMatchAnyText && (ch == u' ' || ch == u'%')) {
      if (!anyText) pattern += u'%';
      anyText = true;
      continue;
    }
    anyText = false;
    if (ch == u'\\' || ch == u'%' || ch == u'_') pattern += u'\\';
    pattern += options.eForAmpersand && (ch == u'E' || ch == u'e') ? QChar(u'_') : ch;
  }
  if (!anyText) pattern += u'%';
  return QStringLiteral("%1 COLLATE PT_BR LIKE CAST(%2 AS VARCHAR(%3) CHARACTER SET ISO8859_1) ESCAPE '\\'")
      .arg(column, placeholder)
      .arg(pattern.size());
}

QString AccentFreeLike(const QString& column, const QString& text, bool anywhere, bool eForAmpersand,
                       QVariantList& values) {
  QString pattern;
  const QString condition =
      AccentFreeLike(column, text, TLikeOptions{anywhere, eForAmpersand, false}, QStringLiteral("?"), pattern);
  if (!condition.isEmpty()) values << pattern;
  return condition;
}

// What the masks of CPF/CNPJ, telephones and CEP put between the digits.
constexpr QStringView kMaskPunctuation = u".-/() ";

QString Unmasked(const QString& text) {
  QString bare;
  bool punctuation = false;
  for (QChar c : text) {
    if (kMaskPunctuation.contains(c)) punctuation = true;
    else if (c.isLetterOrNumber()) bare += c;
    else return {};
  }
  return punctuation ? bare : QString();
}

TTextKind ClassifyText(const QString& text) {
  TTextKind k;
  // Numbers as the workstation writes them: decimal comma, no thousands separators.
  static const QRegularExpression number(QStringLiteral(R"(^\s*[+-]?(\d+(,\d*)?|,\d+)([eE][+-]?\d+)?\s*$)"));
  if (number.match(text).hasMatch()) {
    bool ok = false;
    const double v = text.trimmed().replace(u',', u'.').toDouble(&ok);
    if (ok && std::isfinite(v)) {
      k.kind = TTextKind::Number;
      k.number = v;
      return k;
    }
  }
  static const QRegularExpression date(
      QStringLiteral(R"(^\s*(\d{1,2})/(\d{1,2})(/(\d{1,4}))?(\s+(\d{1,2}):(\d{1,2})(:(\d{1,2}))?)?\s*$)"));
  const auto m = date.match(text);
  if (m.hasMatch()) {
    const int today = QDate::currentDate().year();
    int year = today;
    if (m.capturedLength(4) > 0) {
      year = m.captured(4).toInt();
      if (m.capturedLength(4) <= 2) {
        // Two-digit years fall within fifty years of today.
        const int pivot = today - 50;
        year += pivot / 100 * 100;
        if (year < pivot) year += 100;
      }
    }
    const QDate d(year, m.captured(2).toInt(), m.captured(1).toInt());
    const bool timeOk = m.capturedLength(5) == 0 ||
                        QTime(m.captured(6).toInt(), m.captured(7).toInt(), m.captured(9).toInt()).isValid();
    if (d.isValid() && timeOk) {
      k.kind = TTextKind::Date;
      k.date = d;
    }
  }
  return k;
}

namespace {

// Fifteen significant digits, a decimal comma and an exponent like "1E20" or "1,5E-5".
QString floatText(double v) {
  QString s = QString::number(v, 'g', 15);
  const qsizetype e = s.indexOf(u'e');
  if (e >= 0) {
    QString mantissa = s.left(e);
    QString exp = s.mid(e + 1);
    const bool negative = exp.startsWith(u'-');
    if (exp.startsWith(u'+') || negative) exp.remove(0, 1);
    while (exp.size() > 1 && exp.startsWith(u'0')) exp.remove(0, 1);
    s = mantissa + u'E' + (negative ? QStringLiteral("-") : QString()) + exp;
  }
  return s.replace(u'.', u',');
}

bool isIntegerType(int t) {
  return t == QMetaType::Int || t == QMetaType::UInt || t == QMetaType::LongLong || t == QMetaType::ULongLong ||
         t == QMetaType::Short || t == QMetaType::UShort;
}
bool isFloatType(int t) { return t == QMetaType::Double || t == QMetaType::Float; }
bool isNumberType(int t) { return isIntegerType(t) || isFloatType(t); }

}  // namespace

QString ValueText(const QVariant& value) {
  if (value.isNull() || !value.isValid()) return {};
  const int t = value.typeId();
  if (isIntegerType(t)) return QString::number(value.toLongLong());
  if (isFloatType(t)) return floatText(value.toDouble());
  switch (t) {
    case QMetaType::QDate: return value.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case QMetaType::QDateTime: {
      const QDateTime dt = value.toDateTime();
      const QString day = dt.date().toString(QStringLiteral("dd/MM/yyyy"));
      return dt.time() == QTime(0, 0) ? day : day + dt.time().toString(QStringLiteral(" hh:mm:ss"));
    }
    case QMetaType::QTime: return value.toTime().toString(QStringLiteral("hh:mm:ss"));
    case QMetaType::Bool: return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QByteArray: return {};
    default: return value.toString();
  }
}

QString FormatMaskText(const QString& mask, const QString& value) {
  if (mask.isEmpty()) return value;
  // mask;save-literals;blank
  const QStringList parts = mask.split(u';');
  const QString m = parts.value(0);
  const bool literalsSaved = parts.size() < 2 || parts[1].trimmed() != u"0";
  const QChar blank = parts.size() >= 3 && !parts[2].isEmpty() ? parts[2][0] : QChar(u'_');
  if (literalsSaved) return value;
  QString out;
  qsizetype v = 0;
  enum { Keep, Upper, Lower } mode = Keep;
  for (qsizetype i = 0; i < m.size(); ++i) {
    const QChar c = m[i];
    switch (c.unicode()) {
      case '!': continue;
      case '>': mode = Upper; continue;
      case '<':
        if (i + 1 < m.size() && m[i + 1] == u'>') ++i, mode = Keep;
        else mode = Lower;
        continue;
      case '\\':
        if (++i < m.size()) out += m[i];
        continue;
      case 'L': case 'l': case 'A': case 'a': case 'C': case 'c': case '0': case '9': case '#': {
        QChar ch = v < value.size() ? value[v++] : blank;
        if (mode == Upper) ch = ch.toUpper();
        else if (mode == Lower) ch = ch.toLower();
        out += ch;
        continue;
      }
      case '_': out += u' '; continue;
      default: out += c;
    }
  }
  return out;
}

}  // namespace search

// ---------------------------------------------------------------------------------------------
// Definitions

TSearchField* TSearchQuery::AddField(const QString& fieldName) {
  FFields.push_back(std::make_unique<TSearchField>());
  FFields.back()->FieldName = fieldName;
  return FFields.back().get();
}

TSearchField* TSearchQuery::FieldByName(const QString& fieldName) const {
  const QString wanted = upperAscii(fieldName);
  for (const auto& f : FFields)
    if (upperAscii(f->FieldName) == wanted) return f.get();
  return nullptr;
}

TSearchInstance::TSearchInstance(TModuleInstance* module) : FModuleInstance(module) {}
TSearchInstance::~TSearchInstance() = default;

TSearchQuery* TSearchInstance::AddQuery(const QString& name, const QString& sql) {
  FQueries.push_back(std::make_unique<TSearchQuery>(name, sql));
  return FQueries.back().get();
}

TSearchQuery* TSearchInstance::QueryByName(const QString& name) const {
  const QString wanted = upperAscii(name);
  for (const auto& q : FQueries)
    if (upperAscii(q->Name()) == wanted) return q.get();
  return nullptr;
}

void TSearchInstance::LoadFromFile(const QString& fileName) {
  if (!QFileInfo(fileName).isFile())
    throw Exception(QStringLiteral("Cannot find the search file for module \"%1\".")
                        .arg(FModuleInstance ? FModuleInstance->ModuleName() : QString()));
  FFileName = fileName;
  // Within a report definition's bounds (it is one in form): a file of any size costs no more.
  const pk::IniFile ini(fileName.toStdString(), reportfiles::kMaxDefinitionLine, reportfiles::kMaxDefinitionBytes);
  // A file that is there and cannot be read is not an empty search: the module would search nothing.
  const QString name = QDir::toNativeSeparators(fileName);
  if (!ini.unreadable().empty())
    throw Exception(QStringLiteral("O arquivo de pesquisa \"%1\" não pôde ser lido (%2).")
                        .arg(name, QString::fromStdString(ini.unreadable())));
  if (ini.cut())
    throw Exception(QStringLiteral("O arquivo de pesquisa \"%1\" não pôde ser lido por inteiro (uma linha passa de %2 KiB "
                                   "ou o arquivo passa de %3 MiB).")
                        .arg(name, QString::number(reportfiles::kMaxDefinitionLine / 1024),
                             QString::number(reportfiles::kMaxDefinitionBytes / (1024 * 1024))));
  // A section named twice is read only where it first stands: what the other holds would be lost.
  auto once = [&](const std::string& section) {
    if (ini.sectionRepeated(section))
      throw Exception(QStringLiteral("O arquivo de pesquisa \"%1\" está danificado: a seção [%2] aparece mais de uma vez.")
                          .arg(name, QString::fromStdString(section)));
  };
  once("DATASETS");
  once("Properties");
  const long long count = ini.readInteger("DATASETS", "Count", 0);
  for (long long i = 1; i <= count; ++i) {
    const std::string sec = "DATASET" + QString::number(i).rightJustified(3, u'0').toStdString();
    once(sec);
    if (ini.readInteger(sec, "Executed", 0) == 0) continue;
    // A piece that does not decode refuses the file (naming it and the key): joined without it the
    // statement would run cut.
    const std::vector<std::uint8_t> pieces = ini.readBinaryPieces(sec, "SQL");
    const std::string bytes(pieces.begin(), pieces.end());
    AddQuery(QString::fromStdString(ini.readString(sec, "Name")),
             QString::fromStdString(pk::codepage::cp1252ToUtf8(bytes)));
  }
  for (const auto& [key, value] : ini.values("Properties")) {
    const QString line = QString::fromStdString(key);
    const qsizetype d1 = line.indexOf(u'.');
    const qsizetype d2 = d1 < 0 ? -1 : line.indexOf(u'.', d1 + 1);
    if (d2 < 0) continue;
    TSearchQuery* q = QueryByName(line.left(d1));
    if (!q) continue;
    const QString fieldName = line.mid(d1 + 1, d2 - d1 - 1);
    const QString prop = line.mid(d2 + 1);
    const QString v = QString::fromStdString(value);
    TSearchField* f = q->FieldByName(fieldName);
    if (!f) f = q->AddField(fieldName);
    if (prop == u"Align") f->Align = v.toInt();
    else if (prop == u"DisplayFormat") f->DisplayFormat = v;
    else if (prop == u"DisplayLabel") f->DisplayLabel = v;
    else if (prop == u"EditMask") f->EditMask = v;
    else if (prop == u"PrimaryKey") f->PrimaryKey = v == u"1";
    else if (prop == u"Parcial") f->Parcial = v == u"1";
    else if (prop == u"Show") f->Show = v == u"1";
    else if (prop == u"Width") f->Width = v.toInt();
  }
}

// ---------------------------------------------------------------------------------------------
// The worker

namespace detail {

namespace {

using search::TTextKind;

QString quotedName(const QString& name) { return u'"' + QString(name).replace(u'"', QStringLiteral("\"\"")) + u'"'; }

bool onlyChars(const QString& s, const QString& allowed) {
  for (QChar c : s)
    if (!allowed.contains(c)) return false;
  return true;
}

QString twoDigits(const QString& e) { return QStringLiteral("LPAD(%1, 2, '0')").arg(e); }

// The SQL form of search::ValueText for a column of the given type; empty when there is none.
QString textExpression(const QString& col, int type, int scale) {
  using namespace search;
  if (type == QMetaType::QString) return {};  // strings are compared as they are
  if (type == QMetaType::Int || type == QMetaType::UInt || type == QMetaType::LongLong ||
      type == QMetaType::ULongLong || type == QMetaType::Short)
    return QStringLiteral("CAST(%1 AS VARCHAR(24))").arg(col);
  if ((type == QMetaType::Double || type == QMetaType::Float) && scale > 0)
    // 123.50 -> 123,5 and 100.00 -> 100, as the value's own text.
    return QStringLiteral("REPLACE(TRIM(TRAILING '.' FROM TRIM(TRAILING '0' FROM CAST(%1 AS VARCHAR(48)))), '.', ',')")
        .arg(col);
  const QString day = twoDigits(QStringLiteral("EXTRACT(DAY FROM %1)").arg(col)) + QStringLiteral(" || '/' || ") +
                      twoDigits(QStringLiteral("EXTRACT(MONTH FROM %1)").arg(col)) + QStringLiteral(" || '/' || ") +
                      QStringLiteral("LPAD(EXTRACT(YEAR FROM %1), 4, '0')").arg(col);
  const QString time = twoDigits(QStringLiteral("EXTRACT(HOUR FROM %1)").arg(col)) + QStringLiteral(" || ':' || ") +
                       twoDigits(QStringLiteral("EXTRACT(MINUTE FROM %1)").arg(col)) + QStringLiteral(" || ':' || ") +
                       twoDigits(QStringLiteral("CAST(FLOOR(EXTRACT(SECOND FROM %1)) AS INTEGER)").arg(col));
  if (type == QMetaType::QDate) return day;
  if (type == QMetaType::QTime) return time;
  if (type == QMetaType::QDateTime)
    return QStringLiteral("(%1 || CASE WHEN CAST(%2 AS TIME) = TIME '00:00:00' THEN '' ELSE ' ' || %3 END)")
        .arg(day, col, time);
  if (type == QMetaType::Bool) return QStringLiteral("CASE WHEN %1 THEN 'TRUE' ELSE 'FALSE' END").arg(col);
  return {};
}

}  // namespace

// One result column as the worker sees it: its database type and its search properties.
struct SearchEngine::Column {
  QString name;     // as the properties name it
  QString sqlName;  // as the statement returns it
  int type = QMetaType::UnknownType;
  int size = 0;
  int scale = 0;
  bool fixedChar = false;
  const TSearchField* props = nullptr;
};

struct SearchEngine::Plan {
  bool described = false;
  bool narrowable = false;  // the statement can be wrapped as a derived table
  QString innerSql;         // the statement inside the derived table (its order moved out when it can be)
  QString outerOrder;       // that order, by column positions of the derived table
  std::vector<Column> columns;
};

SearchEngine::SearchEngine(TModuleInterface* registry) : registry_(registry) {
  lanes_[0].thread = std::thread([this] { Run(lanes_[0], true); });
  lanes_[1].thread = std::thread([this] { Run(lanes_[1], false); });
}

SearchEngine::~SearchEngine() {
  {
    std::lock_guard lock(mutex_);
    quit_ = true;
    pending_.reset();
  }
  currentId.store(-1);
  cv_.notify_all();
  for (Lane& lane : lanes_) lane.thread.join();
}

void SearchEngine::Start(SearchJob job) {
  {
    std::lock_guard lock(mutex_);
    pending_ = std::move(job);  // an older job still waiting is stale anyway
  }
  cv_.notify_all();
}

// The first lane starts each search (its module results) and hands out its statements; both
// lanes then take the statements one by one.
void SearchEngine::Run(Lane& lane, bool first) {
  int joined = 0;
  for (;;) {
    std::optional<SearchJob> job;
    std::shared_ptr<Round> round;
    {
      std::unique_lock lock(mutex_);
      cv_.wait(lock, [&] { return quit_ || (first && pending_) || (round_ && round_->serial != joined); });
      if (quit_) break;
      if (first && pending_) {
        job = std::move(pending_);
        pending_.reset();
      } else {
        round = round_;
        joined = round->serial;
      }
    }
    if (job) {
      auto r = std::make_shared<Round>();
      r->job = std::make_shared<const SearchJob>(std::move(*job));
      Begin(lane, *r->job);
      if (Stale(r->job->id)) continue;
      if (r->job->dbConnected)
        for (const SearchJob::Module& m : r->job->modules) {
          if (!m.search || !m.visible) continue;
          for (int q = 0; q < m.search->CountQueries(); ++q) r->tasks.emplace_back(m.instance, m.search->GetQuery(q));
        }
      {
        std::lock_guard lock(mutex_);
        r->serial = ++roundSerial_;
        joined = r->serial;
        round_ = r;
      }
      cv_.notify_all();
      round = std::move(r);
    }
    Serve(lane, round);
  }
  CloseConnection(lane);
}

bool SearchEngine::Stale(int id) const { return currentId.load() != id; }

void SearchEngine::Post(std::shared_ptr<SearchPost> post) {
  QMetaObject::invokeMethod(
      registry_, [reg = registry_, post] { reg->DeliverSearchPost(*post); }, Qt::QueuedConnection);
}

void SearchEngine::Flush(Lane& lane, int id, bool force) {
  if (lane.batch.empty()) return;
  // The first result goes at once; later ones in small bunches so the window is not flooded.
  if (!force && lane.postedResults > 0 && lane.batch.size() < 64 && lane.sinceFlush.elapsed() < 16) return;
  auto post = std::make_shared<SearchPost>();
  post->id = id;
  post->kind = SearchPost::Results;
  post->results = std::move(lane.batch);
  lane.batch.clear();
  lane.postedResults += int(post->results.size());
  lane.sinceFlush.restart();
  Post(std::move(post));
}

void SearchEngine::Add(Lane& lane, int id, std::unique_ptr<TSearchResult> result) {
  lane.batch.push_back(std::move(result));
  Flush(lane, id, false);
}

void SearchEngine::Begin(Lane& lane, const SearchJob& job) {
  lane.batch.clear();
  lane.postedResults = 0;
  lane.sinceFlush.start();
  if (Stale(job.id)) return;
  {
    auto begin = std::make_shared<SearchPost>();
    begin->id = job.id;
    begin->kind = SearchPost::Begin;
    Post(std::move(begin));
  }
  // Modules whose description holds the text; the main module never is a result.
  for (size_t i = 1; i < job.modules.size(); ++i) {
    if (Stale(job.id)) return;
    const SearchJob::Module& m = job.modules[i];
    if (!m.visible || m.description.isEmpty()) continue;
    if (!search::PrepareText(m.description).contains(job.text)) continue;
    auto r = std::make_unique<TSearchResult>();
    r->SearchID = job.id;
    r->ModuleInstance = m.instance;
    r->ResultType = rtModule;
    r->TextFound = m.description;
    Add(lane, job.id, std::move(r));
  }
  Flush(lane, job.id, true);
}

void SearchEngine::Serve(Lane& lane, const std::shared_ptr<Round>& round) {
  const SearchJob& job = *round->job;
  lane.batch.clear();
  lane.postedResults = 0;
  lane.sinceFlush.start();
  for (;;) {
    TModuleInstance* module = nullptr;
    const TSearchQuery* query = nullptr;
    bool end = false;
    {
      std::lock_guard lock(mutex_);
      if (round->next < round->tasks.size() && !Stale(job.id)) {
        std::tie(module, query) = round->tasks[round->next++];
        ++round->working;
      } else if (round->working == 0 && !round->ended) {
        round->ended = end = true;  // the last lane out ends the search
      } else {
        return;
      }
    }
    if (end) {
      if (Stale(job.id)) return;
      auto post = std::make_shared<SearchPost>();
      post->id = job.id;
      post->kind = SearchPost::End;
      Post(std::move(post));
      return;
    }
    try {
      if (!EnsureConnection(lane, job.connectionName)) throw std::runtime_error("the search connection did not open");
      RunQuery(lane, job, module, query);
    } catch (const std::exception& e) {
      // A failing statement is left out; what was found stays and the others go on.
      qWarning("VXModules search: %s", e.what());
    }
    Flush(lane, job.id, true);
    std::lock_guard lock(mutex_);
    --round->working;
  }
}

bool SearchEngine::EnsureConnection(Lane& lane, const QString& sourceName) {
  if (lane.db.isValid() && lane.db.isOpen() && sourceName == lane.sourceName) return true;
  CloseConnection(lane);
  lane.connName = QStringLiteral("VXSearch_%1_%2").arg(quintptr(this), 0, 16).arg(&lane == &lanes_[0] ? 0 : 1);
  lane.db = QSqlDatabase::cloneDatabase(sourceName, lane.connName);
  lane.sourceName = sourceName;
  lane.plans.clear();
  if (!lane.db.isValid() || !lane.db.open()) {
    qWarning("VXModules search: %s", qPrintable(lane.db.lastError().text()));
    return false;
  }
  return true;
}

void SearchEngine::CloseConnection(Lane& lane) {
  if (lane.connName.isEmpty()) return;
  if (lane.db.isValid()) lane.db.close();
  lane.db = QSqlDatabase();
  QSqlDatabase::removeDatabase(lane.connName);
  lane.connName.clear();
}

namespace {

// Binds the statement's parameters: those named like a registry parameter take its value (in its
// type), the others are null.
void bindParams(QSqlQuery& q, const QStringList& names, const std::vector<TParam>& params,
                const QVariantList& extra, int firstExtra) {
  for (int i = 0; i < names.size(); ++i) {
    if (i >= firstExtra) {
      q.bindValue(i, extra.value(i - firstExtra));
      continue;
    }
    QVariant v;
    for (const TParam& p : params)
      if (upperAscii(p.Name) == upperAscii(names[i])) {
        v = p.Value;
        if (p.DataType != QMetaType::UnknownType) v.convert(QMetaType(p.DataType));
      }
    q.bindValue(i, v);
  }
}

QString stripStatementEnd(QString sql) {
  sql = sql.trimmed();
  while (sql.endsWith(u';')) sql = sql.left(sql.size() - 1).trimmed();
  return sql;
}

}  // namespace

namespace {

// Splits a list at the commas outside parentheses and quotes.
QStringList splitTopLevel(const QString& list) {
  QStringList out;
  int depth = 0;
  QChar quote;
  QString item;
  for (QChar c : list) {
    if (!quote.isNull()) {
      if (c == quote) quote = QChar();
    } else if (c == u'\'' || c == u'"') {
      quote = c;
    } else if (c == u'(') {
      ++depth;
    } else if (c == u')') {
      --depth;
    } else if (c == u',' && depth == 0) {
      out << item.trimmed();
      item.clear();
      continue;
    }
    item += c;
  }
  if (!item.trimmed().isEmpty()) out << item.trimmed();
  return out;
}

QString normalized(const QString& expr) {
  QString s = upperAscii(expr);
  s.remove(u' ');
  s.remove(u'"');
  return s;
}

}  // namespace

// The statement's ORDER BY as an order of the derived table's columns by position ("ORDER BY 2 DESC"),
// with `inner` set to the statement without it, so the server can read the table in its natural order
// and sort only the rows that pass the narrowing. Empty when the order cannot be moved out (an
// expression that is no column of the result, FIRST/SKIP/ROWS, UNION).
QString SearchEngine::OuterOrder(const QString& sql, QString& inner) {
  std::string text = sql.toStdString();
  const QString order = QString::fromStdString(SQLParse::GetSQLOrder(text)).trimmed();
  if (order.isEmpty() || !SQLParse::GetSQLUnion(text).empty()) return {};
  const QString select = QString::fromStdString(SQLParse::GetSQLSelect(text)).trimmed();
  static const QRegularExpression head(QStringLiteral(R"(^SELECT\s+(DISTINCT\s+|ALL\s+)?)"),
                                       QRegularExpression::CaseInsensitiveOption);
  const auto h = head.match(select);
  if (!h.hasMatch()) return {};
  const QString list = select.mid(h.capturedLength());
  static const QRegularExpression limits(QStringLiteral(R"(^(FIRST|SKIP)\b)"), QRegularExpression::CaseInsensitiveOption);
  static const QRegularExpression rows(QStringLiteral(R"(\b(ROWS|OFFSET|FETCH)\b)"), QRegularExpression::CaseInsensitiveOption);
  if (limits.match(list).hasMatch() || rows.match(order).hasMatch()) return {};
  static const QRegularExpression orderHead(QStringLiteral(R"(^ORDER\s+BY\s+)"), QRegularExpression::CaseInsensitiveOption);
  const auto oh = orderHead.match(order);
  if (!oh.hasMatch()) return {};

  struct Item {
    QString expr, alias;
  };
  std::vector<Item> items;
  static const QRegularExpression aliasRe(QStringLiteral(R"(^(.*?)\s+(AS\s+)?("?[A-Za-z_$][A-Za-z0-9_$]*"?)$)"),
                                          QRegularExpression::CaseInsensitiveOption);
  for (const QString& it : splitTopLevel(list)) {
    const auto m = aliasRe.match(it);
    if (m.hasMatch() && !m.captured(1).trimmed().isEmpty()) items.push_back({normalized(m.captured(1)), normalized(m.captured(3))});
    else items.push_back({normalized(it), QString()});
  }
  static const QRegularExpression suffixRe(
      QStringLiteral(R"(^(.*?)((\s+(ASC|ASCENDING|DESC|DESCENDING))?(\s+NULLS\s+(FIRST|LAST))?)$)"),
      QRegularExpression::CaseInsensitiveOption);
  QStringList outer;
  for (const QString& it : splitTopLevel(order.mid(oh.capturedLength()))) {
    const auto m = suffixRe.match(it);
    const QString key = normalized(m.captured(1));
    const QString suffix = m.captured(2);
    bool number = false;
    const int position = key.toInt(&number);
    int found = number && position >= 1 && position <= int(items.size()) ? position : 0;
    for (size_t i = 0; !number && i < items.size() && !found; ++i)
      if (items[i].expr == key || (!items[i].alias.isEmpty() && items[i].alias == key)) found = int(i) + 1;
    if (!found) return {};
    outer << QString::number(found) + suffix;
  }
  SQLParse::SetSQLOrder(text, "");
  inner = QString::fromStdString(text);
  return QStringLiteral("ORDER BY ") + outer.join(QStringLiteral(", "));
}

void SearchEngine::Describe(Lane& lane, Plan& plan, const TSearchQuery* query, const std::vector<TParam>& params) {
  plan.described = true;
  const QString sql = stripStatementEnd(query->SQL());
  QStringList names;
  auto describeWith = [&](const QString& text, bool wrapped) -> bool {
    names.clear();
    QSqlQuery q(lane.db);
    q.setForwardOnly(true);
    if (!q.prepare(pk::data::toPositional(text, &names))) return false;
    bindParams(q, names, params, {}, int(names.size()));
    if (!q.exec()) return false;
    const QSqlRecord rec = pk::data::resultRecord(q);
    plan.columns.clear();
    QStringList seen;
    for (int i = 0; i < rec.count(); ++i) {
      const QSqlField f = rec.field(i);
      Column c;
      c.name = rec.fieldName(i);
      // A repeated column name gets a suffix (NM, NM_1, ...), so properties name one column.
      const QString base = c.name;
      c.sqlName = base;
      for (int k = 1; seen.contains(upperAscii(c.name)); ++k) c.name = base + QStringLiteral("_%1").arg(k);
      seen << upperAscii(c.name);
      c.type = f.metaType().id();
      c.size = c.type == QMetaType::QString ? std::max(0, f.length()) : 0;
      c.scale = isFloatColumn(c.type) ? std::abs(f.precision()) : 0;
      c.fixedChar = (f.typeID() & ~1) == 452;
      c.props = query->FieldByName(c.name);
      plan.columns.push_back(c);
    }
    plan.narrowable = wrapped;
    return true;
  };
  // The statement as a derived table, so that the server narrows its rows; a statement that
  // cannot be one is read whole.
  if (describeWith(QStringLiteral("SELECT FIRST 0 * FROM (\n%1\n) PK_Q").arg(sql), true)) {
    plan.outerOrder = OuterOrder(sql, plan.innerSql);
    if (plan.outerOrder.isEmpty()) plan.innerSql = sql;
    return;
  }
  if (!describeWith(sql, false)) {
    QSqlQuery q(lane.db);
    q.prepare(pk::data::toPositional(sql, &names));
    throw std::runtime_error(q.lastError().text().toStdString());
  }
}

bool SearchEngine::isFloatColumn(int type) { return type == QMetaType::Double || type == QMetaType::Float; }

// The condition that lets through every row whose column might match; "" when the column can
// match no row, "*" when the server cannot tell (no narrowing at all then).
QString SearchEngine::Condition(const Column& c, const SearchJob& job, QVariantList& values) const {
  using search::TTextKind;
  const QString col = QStringLiteral("PK_Q.") + quotedName(c.sqlName);
  const bool partial = c.props && c.props->Parcial;
  const int t = c.type;
  const bool number = search::isNumberTypeId(t);
  const bool dateLike = t == QMetaType::QDate || t == QMetaType::QDateTime || t == QMetaType::QTime;
  if (number && job.kind.kind == TTextKind::Number) {
    const double v = job.kind.number;
    if (!isFloatColumn(t)) {
      if (v != std::floor(v) || std::fabs(v) > 9.2e18) return {};
      values << QVariant(qint64(v));
      return col + QStringLiteral(" = ?");
    }
    const double eps = std::max(1e-9, std::fabs(v) * 1e-12);
    values << QVariant(v - eps) << QVariant(v + eps);
    return col + QStringLiteral(" BETWEEN ? AND ?");
  }
  if (dateLike && job.kind.kind == TTextKind::Date) {
    const QDate d = job.kind.date;
    if (t == QMetaType::QTime) return d == QDate(1899, 12, 30) ? col + QStringLiteral(" IS NOT NULL") : QString();
    if (t == QMetaType::QDate) {
      values << QVariant(d);
      return col + QStringLiteral(" = ?");
    }
    values << QVariant(d.startOfDay()) << QVariant(d.addDays(1).startOfDay());
    return QStringLiteral("(%1 >= ? AND %1 < ?)").arg(col);
  }
  // Compared as text.
  const QString& text = job.text;
  if (t == QMetaType::QString) {
    if (c.size <= 0) return QStringLiteral("*");
    // "_" stands for each E (it may have been an "&"): a wider net than the rules here. An equal
    // value of a fixed CHAR column is padded.
    const QString cond = search::AccentFreeLike(col, text, partial, true, values);
    if (cond.isEmpty()) return QStringLiteral("*");
    if (job.bare.isEmpty() || !ShownMasked(c)) return cond;
    // A masked number typed: the column's value without the mask's punctuation holds its digits.
    QString bareCol = col;
    for (QChar p : search::kMaskPunctuation) bareCol = QStringLiteral("REPLACE(%1, '%2', '')").arg(bareCol, p);
    const QString bareCond = search::AccentFreeLike(bareCol, job.bare, partial, false, values);
    return bareCond.isEmpty() ? cond : QStringLiteral("(%1) OR (%2)").arg(cond, bareCond);
  }
  // The text of a number, date or time is made of few characters: other text cannot be in it.
  if (!TextCanBeIn(t, c.scale, text)) return {};
  const QString expr = textExpression(col, t, c.scale);
  if (expr.isEmpty()) return QStringLiteral("*");  // floating-point text is not formed on the server
  values << text;
  const QString param = QStringLiteral("CAST(? AS VARCHAR(%1) CHARACTER SET ISO8859_1)").arg(std::max<qsizetype>(1, text.size()));
  return expr + (partial ? QStringLiteral(" CONTAINING ") : QStringLiteral(" = ")) + param;
}

bool SearchEngine::TextCanBeIn(int type, int scale, const QString& text) {
  auto longestDigitRun = [&] {
    int run = 0, best = 0;
    for (QChar ch : text) {
      run = ch.isDigit() ? run + 1 : 0;
      best = std::max(best, run);
    }
    return best;
  };
  if (search::isNumberTypeId(type) && !isFloatColumn(type)) return onlyChars(text, QStringLiteral("0123456789-"));
  if (isFloatColumn(type))
    return onlyChars(text, scale > 0 ? QStringLiteral("0123456789-,") : QStringLiteral("0123456789,+-E"));
  if (type == QMetaType::QDate || type == QMetaType::QDateTime)
    return onlyChars(text, QStringLiteral("0123456789/: ")) && longestDigitRun() <= 4;
  if (type == QMetaType::QTime) return onlyChars(text, QStringLiteral("0123456789:")) && longestDigitRun() <= 2;
  if (type == QMetaType::Bool) return onlyChars(text, QStringLiteral("TRUEFALS"));
  return true;
}

void SearchEngine::RunQuery(Lane& lane, const SearchJob& job, TModuleInstance* module, const TSearchQuery* query) {
  auto& slot = lane.plans[query];
  if (!slot) slot = std::make_unique<Plan>();
  Plan& plan = *slot;
  if (!plan.described) Describe(lane, plan, query, job.params);
  const QString sql = stripStatementEnd(query->SQL());

  QString where;
  QVariantList values;
  bool narrow = plan.narrowable;
  if (narrow) {
    QStringList conds;
    for (const Column& c : plan.columns) {
      QVariantList v;
      const QString cond = Condition(c, job, v);
      if (cond == u"*") {
        narrow = false;
        break;
      }
      if (cond.isEmpty()) continue;
      conds << u'(' + cond + u')';
      values << v;
    }
    if (narrow && conds.isEmpty()) return;  // no column can match this text
    where = conds.join(QStringLiteral(" OR "));
  }

  auto runWith = [&](bool narrowed) {
    QStringList names;
    const QString text =
        narrowed ? QStringLiteral("SELECT * FROM (\n%1\n) PK_Q WHERE %2 %3").arg(plan.innerSql, where, plan.outerOrder)
                 : sql;
    QString positional = pk::data::toPositional(text, &names);
    const int firstExtra = int(names.size());
    // The narrowing values follow the statement's own parameters, in order.
    for (int i = 0; i < values.size() && narrowed; ++i) names << QString();
    auto q = std::make_unique<QSqlQuery>(lane.db);
    q->setForwardOnly(true);
    if (!q->prepare(positional)) throw pk::data::DataError(q->lastError().text().toStdString());
    bindParams(*q, names, job.params, narrowed ? values : QVariantList(), firstExtra);
    if (!q->exec()) throw pk::data::DataError(q->lastError().text().toStdString());
    return q;
  };
  std::unique_ptr<QSqlQuery> q;
  if (narrow) {
    try {
      q = runWith(true);
    } catch (const pk::data::DataError& e) {
      // A narrowing the server refuses (a column of another character set, ...) costs speed only.
      qWarning("VXModules search: %s", e.what());
      q.reset();
    }
  }
  if (!q) q = runWith(false);

  const int n = int(plan.columns.size());
  QVariantList row(n);
  while (q->next()) {
    if (Stale(job.id)) return;
    for (int i = 0; i < n; ++i) {
      QVariant v = q->value(i);
      if (plan.columns[size_t(i)].fixedChar && !v.isNull()) {
        QString s = v.toString();
        qsizetype end = s.size();
        while (end > 0 && s[end - 1] == u' ') --end;
        s.truncate(end);
        v = s;
      }
      row[i] = v;
    }
    int match = -1;
    for (int i = 0; i < n && match < 0; ++i)
      if (Matches(plan.columns[size_t(i)], row[i], job)) match = i;
    if (match < 0) continue;
    if (Stale(job.id)) return;
    auto r = std::make_unique<TSearchResult>();
    r->SearchID = job.id;
    r->ModuleInstance = module;
    r->ResultType = rtRecord;
    const Column& mc = plan.columns[size_t(match)];
    r->FieldName = mc.props && !mc.props->DisplayLabel.isEmpty() ? mc.props->DisplayLabel : mc.name;
    r->FieldValue = DisplayText(mc, row[match]);
    QStringList shown;
    for (int i = 0; i < n; ++i) {
      const Column& c = plan.columns[size_t(i)];
      if (!c.props) continue;
      if (c.props->Show) shown << DisplayText(c, row[i]);
      if (c.props->PrimaryKey) {
        r->KeyFields << c.name;
        r->KeyValues << search::ValueText(row[i]);
      }
    }
    r->TextFound = shown.join(QStringLiteral(" - "));
    Add(lane, job.id, std::move(r));
  }
  if (q->lastError().isValid() && !Stale(job.id)) throw pk::data::DataError(q->lastError().text().toStdString());
}

bool SearchEngine::Matches(const Column& c, const QVariant& v, const SearchJob& job) {
  using search::TTextKind;
  const int t = c.type;
  if (search::isNumberTypeId(t) && job.kind.kind == TTextKind::Number)
    return !v.isNull() && v.toDouble() == job.kind.number;
  if ((t == QMetaType::QDate || t == QMetaType::QDateTime || t == QMetaType::QTime) &&
      job.kind.kind == TTextKind::Date) {
    if (v.isNull()) return false;
    const QDate day = t == QMetaType::QTime ? QDate(1899, 12, 30)
                      : t == QMetaType::QDate ? v.toDate()
                                              : v.toDateTime().date();
    return day == job.kind.date;
  }
  const QString s = search::PrepareText(search::ValueText(v));
  const bool partial = c.props && c.props->Parcial;
  if (partial ? s.contains(job.text) : s == job.text) return true;
  // A number typed with its mask finds what its letters and digits find.
  if (job.bare.isEmpty() || !ShownMasked(c)) return false;
  QString held;
  for (QChar ch : s)
    if (ch.isLetterOrNumber()) held += ch;
  return partial ? held.contains(job.bare) : held == job.bare;
}

bool SearchEngine::ShownMasked(const Column& c) {
  if (c.type != QMetaType::QString) return false;
  return (c.props && !c.props->EditMask.isEmpty()) || pk::format::numberKindOf(c.sqlName) != pk::format::NumberKind::None;
}

QString SearchEngine::DisplayText(const Column& c, const QVariant& v) {
  if (v.isNull()) return {};
  const TSearchField* p = c.props;
  QString text;
  const int t = c.type;
  if (p && !p->DisplayFormat.isEmpty() &&
      (search::isNumberTypeId(t) || t == QMetaType::QDate || t == QMetaType::QDateTime || t == QMetaType::QTime)) {
    pk::data::Field f;
    f.type = QMetaType::Type(t);
    f.displayFormat = p->DisplayFormat;
    text = pk::data::formatValue(f, v);
  } else {
    text = search::ValueText(v);
  }
  if (p && !p->EditMask.isEmpty() && t == QMetaType::QString) text = search::FormatMaskText(p->EditMask, text);
  else if (t == QMetaType::QString) text = pk::format::maskedNumber(c.sqlName, text);  // CPF, CNPJ, phones, CEP
  return text;
}

}  // namespace detail

namespace search {
bool isNumberTypeId(int t) { return isNumberType(t); }
}  // namespace search

// ---------------------------------------------------------------------------------------------
// The registry's side (main thread)

void TModuleInterface::Search(const QString& text) {
  if (text.trimmed().isEmpty()) return;
  ++FSearchID;
  FSearchTerms = text;
  if (FSearchEngine) FSearchEngine->currentId.store(FSearchID);  // a running worker stops
  if (OnStartSearch) OnStartSearch(FSearchID);

  detail::SearchJob job;
  job.id = FSearchID;
  job.text = search::PrepareText(text);
  job.kind = search::ClassifyText(job.text);
  job.bare = search::Unmasked(job.text.trimmed());
  for (const auto& m : FModules) {
    detail::SearchJob::Module jm;
    jm.instance = m.get();
    jm.visible = m->Visible();
    jm.description = m->Description();
    jm.search = m->SearchInstance();
    job.modules.push_back(jm);
  }
  for (const auto& p : FParams) job.params.push_back(*p);
  job.dbConnected = FDBConnection.isValid() && FDBConnection.isOpen();
  job.connectionName = FDBConnection.connectionName();

  if (!FSearchEngine) FSearchEngine = std::make_unique<detail::SearchEngine>(this);
  FSearchEngine->currentId.store(FSearchID);
  FSearching = true;
  FSearchEngine->Start(std::move(job));
}

void TModuleInterface::ClearSearch() {
  ++FSearchID;
  FSearchTerms.clear();
  FSearching = false;
  if (FSearchEngine) FSearchEngine->currentId.store(FSearchID);
  FreeSearchResults();
  if (OnSearchCleaned) OnSearchCleaned();
}

void TModuleInterface::FreeSearchResults() {
  FSearchResults.clear();
  FSearchResultGroups.clear();
}

namespace {

// Where a group stands in the list: the modules found by their description first, then the
// modules' records in the modules' order (their statements run side by side and finish in any order).
int groupRank(const std::vector<std::unique_ptr<TModuleInstance>>& modules, const TModuleInstance* module) {
  if (!module) return -1;
  for (size_t i = 0; i < modules.size(); ++i)
    if (modules[i].get() == module) return int(i);
  return int(modules.size());
}

}  // namespace

void TModuleInterface::AddSearchResultGroup(TSearchResult* result) {
  TModuleInstance* module = result->ResultType == rtModule ? nullptr : result->ModuleInstance;
  for (const auto& g : FSearchResultGroups)
    if (g->SearchID == result->SearchID && g->ModuleInstance == module) {
      ++g->Count;
      result->Group = g.get();
      return;
    }
  auto g = std::make_unique<TSearchResultGroup>();
  g->SearchID = result->SearchID;
  g->ModuleInstance = module;
  g->Count = 1;
  result->Group = g.get();
  const int rank = groupRank(FModules, module);
  auto at = FSearchResultGroups.end();
  while (at != FSearchResultGroups.begin() && groupRank(FModules, (*(at - 1))->ModuleInstance) > rank) --at;
  FSearchResultGroups.insert(at, std::move(g));
}

void TModuleInterface::AddSearchResult(TSearchResult* result) {
  if (!result) return;
  bool listed = false;
  for (const auto& r : FSearchResults)
    if (r.get() == result) listed = true;
  if (!listed) {
    AddSearchResultGroup(result);
    // Each group's results stay together, the groups in their order.
    const int rank = groupRank(FModules, result->Group->ModuleInstance);
    size_t at = FSearchResults.size();
    while (at > 0 && FSearchResults[at - 1]->Group &&
           groupRank(FModules, FSearchResults[at - 1]->Group->ModuleInstance) > rank)
      --at;
    FSearchResults.emplace(FSearchResults.begin() + qsizetype(at), result);
    for (size_t i = at; i < FSearchResults.size(); ++i) FSearchResults[i]->Id = int(i);
  }
  if (OnSearchFindResult) OnSearchFindResult(result);
}

void TModuleInterface::DeliverSearchPost(detail::SearchPost& post) {
  // Anything of a search that is no longer the current one is dropped here.
  if (post.id != FSearchID) return;
  switch (post.kind) {
    case detail::SearchPost::Begin: FreeSearchResults(); break;
    case detail::SearchPost::Results:
      for (auto& r : post.results) {
        if (post.id != FSearchID) break;  // a handler may have started another search
        AddSearchResult(r.release());
      }
      post.results.clear();
      break;
    case detail::SearchPost::End:
      FSearching = false;
      if (OnEndSearch) OnEndSearch(post.id);
      break;
  }
}

}  // namespace vx
