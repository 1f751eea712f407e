#pragma once
// The report definition file Reports/<name>.zqd and its filter-value file Reports/<name>.rfv:
// the one reader and writer every program part uses (the registry's report catalogue, the report
// launcher TReport, printjob and the chart preview).
//
// Both are INI texts read with private-profile semantics (pk::IniFile). Numbered sections are
// "DATASET" / "FILTER" followed by n in the pattern "000" (DATASET001, FILTER012, FILTER1000);
// only sections up to DATASETS/Count and FILTERS/Count count. A missing definition reads as empty:
// no data sets, no filters, type "R".
//
// Definition:
//   [INFORMACOES] Tipo ("R" default), NomeRel, DescricaoRel, ArvoreRel, NomeArquivo, Autor, AutorRev,
//                 Data (date and time, "dd/MM/yyyy hh:mm:ss"; default today), Excel (Boolean), Nome
//   [DATASETS]    Count
//   [DATASETnnn]  Name, Executed, LoadFromFile, SQL/SQL1/SQL2/... (the statement in Windows-1252,
//                 cut into pieces of at most 1,023 bytes, each written as upper-case hex),
//                 <FIELD>.DisplayFormat, <FIELD>.EditMask, and the chart series keys
//   [FILTERS]     Count
//   [FILTERnnn]   Name, Description, DataType ("Inteiro", "Decimal", "Data", "Hora", "String",
//                 "CheckList"; exact case), Required, Ranged, "Nome Campo", "Lookup SQL",
//                 "Lookup Visualização", "Lookup Chave", List (hex of CR LF separated lines
//                 "shown;value"), and Used/ValorIni/ValorFin (read by the chart preview)
// Filter values: one [FILTERnnn] per filter with ValorIni, ValorFin, StringValue and Used.
//
// Values are written in the workstation's formats: decimal comma, dates "dd/MM/yyyy".
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

namespace pk {
class IniFile;
}

namespace reportfiles {

// "DATASET001", "FILTER010", "FILTER1000": the section of the n-th data set or filter (n from 1).
QString DataSetSection(int n);
QString FilterSection(int n);

// The filter-value file of a definition: the same path with the extension ".rfv".
QString FilterValuesPathFor(const QString& definitionPath);

// Section INFORMACOES.
struct TReportInfo {
  QString Tipo = QStringLiteral("R");
  QString NomeRel;
  QString DescricaoRel;
  QString ArvoreRel;  // as stored
  QString NomeArquivo;
  QString Autor;
  QString AutorRev;
  QDateTime Data;  // today when the key is missing or not a date
  bool Excel = false;
  QString Nome;
};

// A folder path of ArvoreRel with one leading and one trailing "\" removed and every "\\"
// reduced to "\".
QString NormalizeTree(const QString& tree);

struct TDataSetDef {
  int Number = 0;  // from 1
  QString Name;
  bool Executed = false;
  bool LoadFromFile = false;
  QString SQL;             // every piece from SQL on, joined
  QString FirstPieceSQL;   // the piece of the key SQL alone (the chart preview reads no more)
  QList<QPair<QString, QString>> DisplayFormats;  // field name, format; in file order
  QList<QPair<QString, QString>> EditMasks;
  // Chart series.
  int SerieTipo = 0;
  QString SerieDescricao;
  int SerieEstilo = 0;
  int SeriePreenchimento = 0;
  quint32 SerieCor = 10774084;  // red 68, green 102, blue 164 (red in the low byte)
};

enum class TFilterKind { Unknown, Inteiro, Decimal, Data, Hora, String, CheckList };

// The value of one filter as the launcher hands it to the runner.
struct TFilterValue {
  QString ValorIni;
  QString ValorFin;
  QString StringValue;
  bool Used = false;
};

struct TFilterDef {
  int Number = 0;  // from 1
  QString Name;
  QString Description;
  QString DataType;  // as stored
  TFilterKind Kind = TFilterKind::Unknown;
  bool Required = false;
  std::optional<bool> Ranged;  // the key as stored; missing: nullopt
  QString FieldName;           // "Nome Campo"
  QString LookupSQL;
  QString LookupView;          // "Lookup Visualização"
  QString LookupKey;           // "Lookup Chave"
  QStringList List;            // lines of the fixed choices (empty lines dropped)
  TFilterValue StoredValue;    // Used, ValorIni, ValorFin kept in the definition itself

  // The launcher's reading of a missing Ranged key: false for "Inteiro" and "Decimal", true for
  // "Data"; a time filter is never ranged; other kinds are not ranged.
  bool LauncherRanged() const;
  // The runner's and the chart preview's reading: a missing key is true for every kind.
  bool RunnerRanged() const { return Ranged.value_or(true); }
  // A "String" filter is a lookup when the statement, the shown column and the key are all given.
  bool IsLookup() const;
  // ... otherwise a choice list when List has a line with ";" in it.
  bool IsChoiceList() const;
};

// One definition file, read at construction, as far as a definition goes: each line up to
// kMaxDefinitionLine bytes (the format's own reader takes 2,047 characters of a value) and the whole
// up to kMaxDefinitionBytes (room for the longest statements the engine takes), so a file of any
// size costs no more memory than that. A definition read cut is never run, nor written back: what
// would run it (its counts, data sets and filters) throws std::runtime_error naming the file; its heading
// (Info) still reads, so it is listed. Changes are written at once, and only when they change it.
inline constexpr std::size_t kMaxDefinitionLine = 64 * 1024;
inline constexpr std::size_t kMaxDefinitionBytes = 64 * 1024 * 1024;
// The filter-value file: lines as a definition's, the whole up to 4 MiB (a check list of thousands
// of choices fits).
inline constexpr std::size_t kMaxFilterValuesBytes = 4 * 1024 * 1024;
class TReportDefinition {
 public:
  explicit TReportDefinition(const QString& path);
  ~TReportDefinition();
  TReportDefinition(TReportDefinition&&) noexcept;
  TReportDefinition& operator=(TReportDefinition&&) noexcept;

  const QString& Path() const { return FPath; }
  bool Exists() const { return FExists; }
  // Whether the file was read whole (within the bounds).
  bool Whole() const;
  // Whether it could be read: a file that is there and is no regular file, or that the system does
  // not let us read, is not a missing one. Its counts, data sets and filters throw naming it and
  // saying why; its heading reads empty.
  bool Readable() const;

  TReportInfo Info() const;
  int DataSetCount() const;
  // n from 1; a section beyond the count reads as empty, one within it that the file lacks refuses the
  // definition naming the file and the section. A statement piece (or a filter's List) that is no
  // whole run of hexadecimal digits refuses the definition, naming the file and the key.
  TDataSetDef DataSet(int n) const;
  // The statement's pieces are read up to one byte past `maxSqlBytes` and no further (a longer
  // statement is refused when it is opened); DataSet(n) bounds it by the longest the engine takes.
  TDataSetDef DataSet(int n, std::size_t maxSqlBytes) const;
  int FilterCount() const;
  TFilterDef Filter(int n) const;

  // Replaces the statement of data set n: the pieces are written from SQL on and the keys of a
  // longer earlier statement beyond the new last piece are removed, so the file holds the new
  // statement alone. Throws std::runtime_error("Query not found.") when n is not a data set of
  // the definition. Written at once.
  void SetSQL(int n, const QString& sql);
  // The chart preview's reset: Used = 0 in every FILTERnnn of the definition. Written at once,
  // when that changes it.
  void ResetFiltersUsed();

 private:
  // Throw when the file could not be read, or was not read whole: it is never run so.
  void RequireReadable() const;
  void RequireWhole() const;
  // Throw when the file names `section` twice: the later one's keys would be dropped unsaid.
  void RequireOnce(const std::string& section) const;
  QString FPath;
  bool FExists = false;
  std::unique_ptr<pk::IniFile> FIni;
};

// The filter-value file, read within the bounds of kMaxDefinitionLine and kMaxFilterValuesBytes. A
// missing file reads as empty and is created by the first Save(). A file read cut gives no values
// (Value throws std::runtime_error naming it: a report is never run on part of its filters); the
// launcher's writing starts it afresh and Dropped() says so. A file that is there and cannot be read
// (no regular file, a link, no permission) gives no values and takes none: Value and Write throw naming it
// and saying why, and it is never written over. Save throws, naming the file, when the values
// cannot be saved (a read-only folder).
class TFilterValues {
 public:
  explicit TFilterValues(const QString& path);
  ~TFilterValues();
  TFilterValues(TFilterValues&&) noexcept;
  TFilterValues& operator=(TFilterValues&&) noexcept;

  const QString& Path() const { return FPath; }
  TFilterValue Value(int n) const;
  // Why the values the file held were dropped by the launcher's writing (a file read cut); empty
  // when none were.
  const QString& Dropped() const { return FDropped; }
  // The launcher's writing, for filter n: ValorIni and ValorFin become empty; then, with a value
  // (`value` given), its texts are written (StringValue only when `withStringValue`) and Used = 1.
  // Without a value, Used stays as the file holds it.
  void Write(int n, const std::optional<TFilterValue>& value, bool withStringValue);
  // Used = 0 in FILTER001 .. FILTER<count> (the runner's reset after reading).
  void ResetUsed(int count);
  // Writes the file when something written changed it (a file is not rewritten to say what it says).
  void Save() const;

 private:
  void Set(const std::string& section, const char* key, const std::string& value);
  QString FPath;
  std::unique_ptr<pk::IniFile> FIni;
  mutable bool FChanged = false;
  QString FDropped;
};

// Value texts of the filter kinds, in the workstation's formats.
QString IntegerText(qint64 value);
QString DecimalText(double value);  // decimal comma, up to 15 significant digits
QString DateText(const QDate& date);  // "dd/MM/yyyy"
// A check-list choice: ('3', '5'); quotes inside a value are doubled.
QString CheckListText(const QStringList& values);
// The values of a check-list text, quoted or bare items.
QStringList CheckListValues(const QString& text);

// ---- A filter as a condition of the report's main query ----
// Kind codes of the runners: 0 integer, 1 decimal, 2 date, 3 time, 4 text (a prefix: LIKE 'v%'),
// 5 lookup key, 8 check list (the text of CheckListText).
//
// The condition of one used filter on `field` (a column expression from the definition, never typed
// text). Every value travels as a bound parameter named "vS<name>" / "vE<name>" ("vS<name>_1", ...
// for check-list items), `name` being the filter's name with "." made "_". Kinds 0 to 3 compare
// with = (or >= and <= when ranged), the values typed by the kind. Text parameters are cast to a
// VARCHAR of the value's length: the engine would otherwise take the column's type and reject a
// longer value as truncation, where the value simply matches nothing. A lookup key given as an
// integer is compared as one. An empty check list, or another kind, gives no condition.
// A filter value typed for its parameter by the kind: 0 integer, 1 float, 2 and 3 date-time, text else.
QVariant FilterParamValue(const QVariant& value, int kind);

struct TFilterCondition {
  QString Condition;                         // empty: the filter adds nothing
  QList<QPair<QString, QVariant>> Params;    // parameter names without ":"
};
TFilterCondition FilterCondition(const QString& field, const QString& name, int kind, bool ranged,
                                 const QVariant& start, const QVariant& end);

// The statement with `condition` joined to its WHERE clause in parentheses (an old condition holding
// an OR is enclosed too, so the filter narrows all of it).
QString AddFilterCondition(const QString& sql, const QString& condition);

}  // namespace reportfiles
