#include "pk/ReportFiles.h"

#include "pk/codepage.h"
#include "pk/ini.h"
#include "pk/SQLParse.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <stdexcept>

namespace reportfiles {

namespace {

constexpr size_t kPieceBytes = 1023;  // the INI reader takes at most 2,047 characters: 2,046 hex digits


QString str(const pk::IniFile& ini, const std::string& sec, std::string_view key, const QString& def = {}) {
  auto v = ini.find(sec, key);
  return v ? QString::fromStdString(*v) : def;
}

QString ansiText(const std::vector<std::uint8_t>& bytes) {
  return QString::fromStdString(pk::codepage::cp1252ToUtf8(std::string(bytes.begin(), bytes.end())));
}

TFilterKind kindOf(const QString& dataType) {
  // Compared with exact case, as the designer writes them.
  if (dataType == u"Inteiro") return TFilterKind::Inteiro;
  if (dataType == u"Decimal") return TFilterKind::Decimal;
  if (dataType == u"Data") return TFilterKind::Data;
  if (dataType == u"Hora") return TFilterKind::Hora;
  if (dataType == u"String") return TFilterKind::String;
  if (dataType == u"CheckList") return TFilterKind::CheckList;
  return TFilterKind::Unknown;
}

QDateTime readDateTime(const QString& text) {
  const QString t = text.trimmed();
  for (const char* f : {"dd/MM/yyyy hh:mm:ss", "dd/MM/yyyy hh:mm", "d/M/yyyy h:m:s", "d/M/yyyy h:m"}) {
    QDateTime dt = QDateTime::fromString(t, QString::fromLatin1(f));
    if (dt.isValid()) return dt;
  }
  QDate d = QDate::fromString(t, QStringLiteral("d/M/yyyy"));
  if (d.isValid()) return d.startOfDay();
  return QDate::currentDate().startOfDay();
}

std::string section(const QString& s) { return s.toStdString(); }

}  // namespace

QString DataSetSection(int n) { return QStringLiteral("DATASET") + QString::number(n).rightJustified(3, u'0'); }
QString FilterSection(int n) { return QStringLiteral("FILTER") + QString::number(n).rightJustified(3, u'0'); }

QString FilterValuesPathFor(const QString& definitionPath) {
  QFileInfo fi(definitionPath);
  const QString dir = fi.path();
  return (dir.isEmpty() || dir == u"." ? QString() : dir + u'/') + fi.completeBaseName() + QStringLiteral(".rfv");
}

QString NormalizeTree(const QString& tree) {
  QString t = tree;
  if (t.startsWith(u'\\')) t.remove(0, 1);
  if (t.endsWith(u'\\')) t.chop(1);
  while (t.contains(QStringLiteral("\\\\"))) t.replace(QStringLiteral("\\\\"), QStringLiteral("\\"));
  return t;
}

bool TFilterDef::LauncherRanged() const {
  switch (Kind) {
    case TFilterKind::Inteiro:
    case TFilterKind::Decimal: return Ranged.value_or(false);
    case TFilterKind::Data: return Ranged.value_or(true);
    default: return false;
  }
}

bool TFilterDef::IsLookup() const {
  return Kind == TFilterKind::String && !LookupSQL.isEmpty() && !LookupView.isEmpty() && !LookupKey.isEmpty();
}

bool TFilterDef::IsChoiceList() const {
  if (Kind != TFilterKind::String || IsLookup()) return false;
  for (const QString& line : List)
    if (line.contains(u';')) return true;
  return false;
}

// ---------------------------------------------------------------------------------------------

TReportDefinition::TReportDefinition(const QString& path)
    : FPath(path),
      FExists(QFileInfo(path).isFile()),
      FIni(std::make_unique<pk::IniFile>(path.toStdString(), kMaxDefinitionLine, kMaxDefinitionBytes)) {}
TReportDefinition::~TReportDefinition() = default;
TReportDefinition::TReportDefinition(TReportDefinition&&) noexcept = default;
TReportDefinition& TReportDefinition::operator=(TReportDefinition&&) noexcept = default;

bool TReportDefinition::Whole() const { return !FIni->cut() && FIni->unreadable().empty(); }
bool TReportDefinition::Readable() const { return FIni->unreadable().empty(); }

namespace {
// A report file read only in part: `what` names it ("do relatório", "de filtros do relatório").
[[noreturn]] void ReadInPart(const char* what, const QString& path, std::size_t maxBytes) {
  // One arg() for every value: a later one would replace a "%1" that the file's name holds.
  throw std::runtime_error(QStringLiteral("O arquivo %1 \"%2\" não pôde ser lido por inteiro (uma linha passa de %3 "
                                          "KiB ou o arquivo passa de %4 MiB): o relatório não foi executado.")
                               .arg(QString::fromUtf8(what), QDir::toNativeSeparators(path),
                                    QString::number(kMaxDefinitionLine / 1024), QString::number(maxBytes / (1024 * 1024)))
                               .toStdString());
}

// A report file that is there and could not be read: `what` names it.
[[noreturn]] void Unreadable(const char* what, const QString& path, const std::string& reason) {
  throw std::runtime_error(QStringLiteral("O arquivo %1 \"%2\" não pôde ser lido (%3): o relatório não foi executado.")
                               .arg(QString::fromUtf8(what), QDir::toNativeSeparators(path), QString::fromStdString(reason))
                               .toStdString());
}

// A definition without the section of its data sets (a file cut before it, or written so): run, it
// would only say that no statement was made, without naming the file.
[[noreturn]] void NoDataSets(const QString& path) {
  throw std::runtime_error(QStringLiteral("O arquivo \"%1\" está danificado: falta a seção [DATASETS], que define as "
                                          "consultas do relatório. O relatório não foi executado.")
                               .arg(QDir::toNativeSeparators(path))
                               .toStdString());
}

// A section the reader needs that the file names twice: only the first would be read.
[[noreturn]] void Repeated(const QString& path, const std::string& section) {
  throw std::runtime_error(QStringLiteral("O arquivo \"%1\" está danificado: a seção [%2] aparece mais de uma vez. O "
                                          "relatório não foi executado.")
                               .arg(QDir::toNativeSeparators(path), QString::fromStdString(section))
                               .toStdString());
}

// A numbered section within its count that the file does not have (a byte-order mark or other damage
// before its header makes the header a line of the section before): read as empty, a data set would
// not run and a filter would not narrow the report, unsaid.
[[noreturn]] void MissingSection(const QString& path, const QString& section, const char* counter, int count) {
  throw std::runtime_error(QStringLiteral("O arquivo \"%1\" está danificado: falta a seção [%2], uma das %3 que a seção "
                                          "[%4] conta. O relatório não foi executado.")
                               .arg(QDir::toNativeSeparators(path), section, QString::number(count),
                                    QString::fromLatin1(counter))
                               .toStdString());
}

// A value of a report file that does not decode: the file is refused as one not read whole.
[[noreturn]] void Spoiled(const std::exception& e) {
  throw std::runtime_error(std::string(e.what()) + " O relatório não foi executado.");
}

}  // namespace

void TReportDefinition::RequireReadable() const {
  if (!FIni->unreadable().empty()) Unreadable("do relatório", FPath, FIni->unreadable());
}

void TReportDefinition::RequireWhole() const {
  RequireReadable();
  if (FIni->cut()) ReadInPart("do relatório", FPath, kMaxDefinitionBytes);
}

void TReportDefinition::RequireOnce(const std::string& section) const {
  if (FIni->sectionRepeated(section)) Repeated(FPath, section);
}

TReportInfo TReportDefinition::Info() const {
  const std::string s = "INFORMACOES";
  TReportInfo i;
  i.Tipo = str(*FIni, s, "Tipo", QStringLiteral("R"));
  i.NomeRel = str(*FIni, s, "NomeRel");
  i.DescricaoRel = str(*FIni, s, "DescricaoRel");
  i.ArvoreRel = str(*FIni, s, "ArvoreRel");
  i.NomeArquivo = str(*FIni, s, "NomeArquivo");
  i.Autor = str(*FIni, s, "Autor");
  i.AutorRev = str(*FIni, s, "AutorRev");
  i.Data = readDateTime(str(*FIni, s, "Data"));
  i.Excel = FIni->readBool(s, "Excel", false);
  i.Nome = str(*FIni, s, "Nome");
  return i;
}

// The counts of a file read cut would count only what was read (none at all when it was cut before
// the section): the file is named instead.
int TReportDefinition::DataSetCount() const {
  RequireWhole();
  if (FExists && !FIni->sectionExists("DATASETS")) NoDataSets(FPath);
  RequireOnce("DATASETS");
  return int(FIni->readInteger("DATASETS", "Count", 0));
}
int TReportDefinition::FilterCount() const {
  RequireWhole();
  RequireOnce("FILTERS");
  return int(FIni->readInteger("FILTERS", "Count", 0));
}

TDataSetDef TReportDefinition::DataSet(int n) const { return DataSet(n, SQLParse::kMaxStatementBytes); }

TDataSetDef TReportDefinition::DataSet(int n, std::size_t maxSqlBytes) const {
  RequireWhole();
  const std::string s = section(DataSetSection(n));
  RequireOnce(s);
  if (FExists && !FIni->sectionExists(s))
    if (const int count = DataSetCount(); n >= 1 && n <= count) MissingSection(FPath, DataSetSection(n), "DATASETS", count);
  TDataSetDef d;
  d.Number = n;
  d.Name = str(*FIni, s, "Name");
  d.Executed = FIni->readBool(s, "Executed", false);
  d.LoadFromFile = FIni->readBool(s, "LoadFromFile", false);
  // Never further than one byte past the bound: a longer statement is refused when it is opened
  // (each byte is at least one character), and a definition of any size costs no more than that.
  // A piece that does not decode refuses the definition: joined without it, the statement would
  // run cut (a WHERE lost) as if whole.
  std::vector<std::uint8_t> all, first;
  try {
    all = FIni->readBinaryPieces(s, "SQL", maxSqlBytes, &first);
  } catch (const std::runtime_error& e) {
    Spoiled(e);
  }
  d.FirstPieceSQL = ansiText(first);
  d.SQL = ansiText(all);
  // By the keys alone: the values of the statement's pieces are not copied again.
  for (const std::string& k : FIni->keys(s)) {
    const QString name = QString::fromStdString(k);
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot <= 0) continue;
    const QString prop = name.mid(dot + 1);
    if (prop.compare(u"DisplayFormat", Qt::CaseInsensitive) == 0)
      d.DisplayFormats.append({name.left(dot), str(*FIni, s, k)});
    else if (prop.compare(u"EditMask", Qt::CaseInsensitive) == 0)
      d.EditMasks.append({name.left(dot), str(*FIni, s, k)});
  }
  d.SerieTipo = int(FIni->readInteger(s, "SerieTipo", 0));
  d.SerieDescricao = str(*FIni, s, "SerieDescricao");
  d.SerieEstilo = int(FIni->readInteger(s, "SerieEstilo", 0));
  d.SeriePreenchimento = int(FIni->readInteger(s, "SeriePreenchimento", 0));
  d.SerieCor = quint32(FIni->readInteger(s, "SerieCor", 10774084));
  return d;
}

TFilterDef TReportDefinition::Filter(int n) const {
  RequireWhole();
  const std::string s = section(FilterSection(n));
  RequireOnce(s);
  if (FExists && !FIni->sectionExists(s))
    if (const int count = FilterCount(); n >= 1 && n <= count) MissingSection(FPath, FilterSection(n), "FILTERS", count);
  TFilterDef f;
  f.Number = n;
  f.Name = str(*FIni, s, "Name");
  f.Description = str(*FIni, s, "Description");
  f.DataType = str(*FIni, s, "DataType");
  f.Kind = kindOf(f.DataType);
  f.Required = FIni->readBool(s, "Required", false);
  if (FIni->valueExists(s, "Ranged")) f.Ranged = FIni->readBool(s, "Ranged", false);
  f.FieldName = str(*FIni, s, "Nome Campo");
  f.LookupSQL = str(*FIni, s, "Lookup SQL");
  f.LookupView = str(*FIni, s, "Lookup Visualização");
  f.LookupKey = str(*FIni, s, "Lookup Chave");
  std::vector<std::uint8_t> list;
  if (FIni->readBinary(s, "List", list) == pk::IniFile::Binary::Spoiled)
    throw std::runtime_error(QStringLiteral("O arquivo \"%1\" está danificado: o valor List da seção [%2] não é um texto "
                                            "hexadecimal válido. O relatório não foi executado.")
                                 .arg(QDir::toNativeSeparators(FPath), FilterSection(n))
                                 .toStdString());
  f.List = ansiText(list).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
  f.StoredValue.ValorIni = str(*FIni, s, "ValorIni");
  f.StoredValue.ValorFin = str(*FIni, s, "ValorFin");
  f.StoredValue.StringValue = str(*FIni, s, "StringValue");
  f.StoredValue.Used = FIni->readBool(s, "Used", false);
  return f;
}

void TReportDefinition::SetSQL(int n, const QString& sql) {
  if (n <= 0 || n > DataSetCount()) throw std::runtime_error("Query not found.");
  const std::string bytes = pk::codepage::utf8ToCp1252(sql.toStdString());
  // The runner joins every piece's key: whatever of a longer earlier statement, or of a key written
  // otherwise, would follow the new one goes.
  FIni->writeBinaryPieces(section(DataSetSection(n)), "SQL", std::vector<std::uint8_t>(bytes.begin(), bytes.end()),
                          kPieceBytes);
  FIni->save();
}

void TReportDefinition::ResetFiltersUsed() {
  const int count = FilterCount();
  bool changed = false;
  for (int n = 1; n <= count; ++n) {
    const std::string s = section(FilterSection(n));
    if (FIni->find(s, "Used") == "0") continue;
    FIni->writeString(s, "Used", "0");
    changed = true;
  }
  if (changed) FIni->save();
}

// ---------------------------------------------------------------------------------------------

TFilterValues::TFilterValues(const QString& path) : FPath(path), FIni(std::make_unique<pk::IniFile>()) {
  // A file the programs keep in a folder every user writes: a link in its place is not read through
  // (its target's text would be written back here, for every user to read).
  FIni->setLinks(pk::Links::Refuse);
  FIni->load(path.toStdString(), kMaxDefinitionLine, kMaxFilterValuesBytes);
}
TFilterValues::~TFilterValues() = default;
TFilterValues::TFilterValues(TFilterValues&&) noexcept = default;
TFilterValues& TFilterValues::operator=(TFilterValues&&) noexcept = default;

TFilterValue TFilterValues::Value(int n) const {
  if (!FIni->unreadable().empty()) Unreadable("de filtros do relatório", FPath, FIni->unreadable());
  if (FIni->cut()) ReadInPart("de filtros do relatório", FPath, kMaxFilterValuesBytes);
  const std::string s = section(FilterSection(n));
  TFilterValue v;
  v.ValorIni = str(*FIni, s, "ValorIni");
  v.ValorFin = str(*FIni, s, "ValorFin");
  v.StringValue = str(*FIni, s, "StringValue");
  v.Used = FIni->readBool(s, "Used", false);
  return v;
}

void TFilterValues::Set(const std::string& section, const char* key, const std::string& value) {
  // A file that is there and could not be read is never written over: what it holds is unknown.
  if (!FIni->unreadable().empty())
    throw std::runtime_error(QStringLiteral("O arquivo de filtros do relatório \"%1\" não pôde ser lido (%2): os valores "
                                            "dos filtros não foram gravados e o relatório não foi executado.")
                                 .arg(QDir::toNativeSeparators(FPath), QString::fromStdString(FIni->unreadable()))
                                 .toStdString());
  // A file read cut holds no values worth keeping: the launcher's values start it afresh, and say so.
  if (FIni->cut()) {
    FIni->loadText({});
    FChanged = true;
    FDropped = QStringLiteral("Os valores guardados no arquivo de filtros do relatório \"%1\" foram descartados: o arquivo "
                              "não pôde ser lido por inteiro (uma linha passa de %2 KiB ou o arquivo passa de %3 MiB). "
                              "Ele foi gravado de novo com os valores escolhidos agora.")
                   .arg(QDir::toNativeSeparators(FPath), QString::number(kMaxDefinitionLine / 1024),
                        QString::number(kMaxFilterValuesBytes / (1024 * 1024)));
  }
  if (FIni->find(section, key) == value) return;
  FIni->writeString(section, key, value);
  FChanged = true;
}

void TFilterValues::Write(int n, const std::optional<TFilterValue>& value, bool withStringValue) {
  const std::string s = section(FilterSection(n));
  if (!value) {
    Set(s, "ValorIni", "");
    Set(s, "ValorFin", "");
    return;
  }
  Set(s, "ValorIni", value->ValorIni.toStdString());
  Set(s, "ValorFin", value->ValorFin.toStdString());
  if (withStringValue) Set(s, "StringValue", value->StringValue.toStdString());
  Set(s, "Used", "1");
}

void TFilterValues::ResetUsed(int count) {
  for (int n = 1; n <= count; ++n) Set(section(FilterSection(n)), "Used", "0");
}

void TFilterValues::Save() const {
  if (!FChanged) return;
  try {
    FIni->save();
  } catch (const pk::IniFile::WriteError& e) {
    throw std::runtime_error(QStringLiteral("Os valores dos filtros não puderam ser salvos no arquivo \"%1\" (%2): o "
                                            "relatório não foi executado.")
                                 .arg(QDir::toNativeSeparators(FPath), QString::fromStdString(e.reason()))
                                 .toStdString());
  }
  FChanged = false;
}

// ---------------------------------------------------------------------------------------------

QString IntegerText(qint64 value) { return QString::number(value); }

QString DecimalText(double value) { return QString::number(value, 'g', 15).replace(u'.', u','); }

QString DateText(const QDate& date) { return date.toString(QStringLiteral("dd/MM/yyyy")); }

QString CheckListText(const QStringList& values) {
  QStringList quoted;
  for (QString v : values) quoted << u'\'' + v.replace(u'\'', QStringLiteral("''")) + u'\'';
  return u'(' + quoted.join(QStringLiteral(", ")) + u')';
}

QStringList CheckListValues(const QString& text) {
  QStringList out;
  QString t = text.trimmed();
  if (t.startsWith(u'(')) t = t.mid(1);
  if (t.endsWith(u')')) t.chop(1);
  const qsizetype n = t.size();
  qsizetype i = 0;
  while (i < n) {
    while (i < n && (t[i].isSpace() || t[i] == u',')) ++i;
    if (i >= n) break;
    QString item;
    if (t[i] == u'\'') {
      ++i;
      while (i < n) {
        if (t[i] == u'\'') {
          if (i + 1 < n && t[i + 1] == u'\'') {
            item += u'\'';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        item += t[i++];
      }
    } else {
      while (i < n && t[i] != u',') item += t[i++];
      item = item.trimmed();
    }
    out << item;
  }
  return out;
}

namespace {

QString textMark(const QString& name, const QString& value) {
  return QStringLiteral("CAST(:%1 AS VARCHAR(%2))").arg(name).arg(std::max<qsizetype>(1, value.size()));
}

}  // namespace

QVariant FilterParamValue(const QVariant& v, int kind) {
  switch (kind) {
    case 0: return v.toLongLong();
    case 1: return v.toDouble();
    case 2:
    case 3: return v.toDateTime();
    default: return v.toString();
  }
}

TFilterCondition FilterCondition(const QString& field, const QString& name, int kind, bool ranged,
                                 const QVariant& start, const QVariant& end) {
  TFilterCondition c;
  QString n = name;
  n.replace(u'.', u'_');
  const QString vS = QStringLiteral("vS") + n, vE = QStringLiteral("vE") + n;
  if (kind >= 0 && kind <= 3) {
    if (ranged) {
      c.Condition = field + QStringLiteral(" >= :") + vS + QStringLiteral(" AND ") + field + QStringLiteral(" <= :") + vE;
      c.Params = {{vS, FilterParamValue(start, kind)}, {vE, FilterParamValue(end, kind)}};
    } else {
      c.Condition = field + QStringLiteral(" = :") + vS;
      c.Params = {{vS, FilterParamValue(start, kind)}};
    }
  } else if (kind == 4) {
    const QString pattern = start.toString() + u'%';
    c.Condition = field + QStringLiteral(" LIKE ") + textMark(vS, pattern);
    c.Params = {{vS, pattern}};
  } else if (kind == 5) {
    const int type = start.typeId();
    if (type == QMetaType::LongLong || type == QMetaType::Int) {
      c.Condition = field + QStringLiteral(" = :") + vS;
      c.Params = {{vS, start.toLongLong()}};
    } else {
      c.Condition = field + QStringLiteral(" = ") + textMark(vS, start.toString());
      c.Params = {{vS, start.toString()}};
    }
  } else if (kind == 8) {
    const QStringList items = CheckListValues(start.toString());
    if (items.isEmpty()) return c;
    QStringList marks;
    for (int i = 0; i < items.size(); ++i) {
      const QString param = vS + QStringLiteral("_%1").arg(i + 1);
      marks << textMark(param, items[i]);
      c.Params.append({param, items[i]});
    }
    c.Condition = field + QStringLiteral(" IN (") + marks.join(QStringLiteral(", ")) + u')';
  }
  return c;
}

QString AddFilterCondition(const QString& sql, const QString& condition) {
  std::string text = sql.toStdString();
  std::string where = SQLParse::GetSQLWhere(text);
  SQLParse::AddWhereClause(where, "(" + condition.toStdString() + ")");
  SQLParse::SetSQLWhere(text, where);
  return QString::fromStdString(text);
}

}  // namespace reportfiles
