#include "shared/UReport.h"

#include <cmath>

#include <QCoreApplication>
#include <QDir>

#include "pk/codepage.h"
#include "pk/ini.h"
#include "pk/process.h"

namespace UReport {

namespace {

const QDate kDayZero(1899, 12, 30);

std::string sectionName(const char* stem, int n) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%s%03d", stem, n);
  return buf;
}

QString read(const pk::IniFile& ini, const std::string& sec, const char* key, const char* def = "") {
  return QString::fromStdString(ini.readString(sec, key, def));
}

// Numbers as the workstation writes them: decimal comma, no thousands separators.
QString floatText(double v) {
  QString s = QString::number(v, 'g', 15);
  return s.replace(u'.', u',');
}

// The runner started last by this program; only this one is ever ended.
int gRunnerPid = 0;

}  // namespace

QString TReportFilter::asString(const QVariant& v) {
  if (v.isNull() || !v.isValid()) return {};
  switch (v.typeId()) {
    case QMetaType::Double: return floatText(v.toDouble());
    case QMetaType::QDate: return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    default: return v.toString();
  }
}

qint64 TReportFilter::asInteger(const QVariant& v) {
  if (v.isNull() || !v.isValid()) return 0;
  switch (v.typeId()) {
    case QMetaType::Double: return qRound64(v.toDouble());
    case QMetaType::QDate: return kDayZero.daysTo(v.toDate());
    default: return v.toString().trimmed().toLongLong();
  }
}

double TReportFilter::asFloat(const QVariant& v) {
  if (v.isNull() || !v.isValid()) return 0;
  switch (v.typeId()) {
    case QMetaType::QDate: return double(kDayZero.daysTo(v.toDate()));
    case QMetaType::QString: return v.toString().trimmed().replace(u',', u'.').toDouble();
    default: return v.toDouble();
  }
}

QDate TReportFilter::asDate(const QVariant& v) {
  if (v.isNull() || !v.isValid()) return kDayZero;
  switch (v.typeId()) {
    case QMetaType::QDate: return v.toDate();
    case QMetaType::QString: {
      QDate d = QDate::fromString(v.toString().trimmed(), QStringLiteral("dd/MM/yyyy"));
      return d.isValid() ? d : kDayZero;
    }
    default: return kDayZero.addDays(qint64(std::floor(v.toDouble())));
  }
}

TReport::TReport(const QString& reportName, const QString& programDir)
    : FName(reportName), FProgramDir(programDir.isEmpty() ? QCoreApplication::applicationDirPath() : programDir) {
  QString base = FProgramDir + QStringLiteral("/Reports/") + FName;
  FFile = std::make_unique<pk::IniFile>((base + QStringLiteral(".zqd")).toStdString());
  FFiltersFile = std::make_unique<pk::IniFile>((base + QStringLiteral(".rfv")).toStdString());
  FDescription = read(*FFile, "INFORMACOES", "DescricaoRel");
  FExcel = FFile->readBool("INFORMACOES", "Excel", false);
  FQueryCount = int(FFile->readInteger("DATASETS", "Count", 0));
  QString tipo = read(*FFile, "INFORMACOES", "Tipo", "R");
  FReportType = tipo == u"R" ? rtRaveReports : tipo == u"F" ? rtFastReports : tipo == u"G" ? rtChart : rtNone;
  LoadFilters();
}

TReport::~TReport() = default;

QString TReport::DefinitionPath() const { return QString::fromStdString(FFile->path()); }

void TReport::LoadFilters() {
  int count = int(FFile->readInteger("FILTERS", "Count", 0));
  for (int n = 1; n <= count; ++n) {
    std::string sec = sectionName("FILTER", n);
    QString type = read(*FFile, sec, "DataType");
    auto f = std::make_unique<TReportFilter>(this);
    f->FCaption = read(*FFile, sec, "Description");
    f->FRequired = FFile->readBool(sec, "Required", false);
    if (type == u"Inteiro") {
      f->FFilterType = fitInteger;
      f->FRanged = FFile->readBool(sec, "Ranged", false);
    } else if (type == u"Decimal") {
      f->FFilterType = fitNumeric;
      f->FRanged = FFile->readBool(sec, "Ranged", false);
    } else if (type == u"Data") {
      f->FFilterType = fitDate;
      f->FRanged = FFile->readBool(sec, "Ranged", true);
    } else if (type == u"Hora") {
      f->FFilterType = fitTime;
    } else if (type == u"String") {
      QString sql = read(*FFile, sec, "Lookup SQL"), view = read(*FFile, sec, "Lookup Visualização"),
              key = read(*FFile, sec, "Lookup Chave");
      auto bytes = FFile->readBinary(sec, "List");
      QString list = QString::fromStdString(pk::codepage::cp1252ToUtf8(std::string(bytes.begin(), bytes.end())));
      QStringList lines = list.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
      if (!sql.isEmpty() && !view.isEmpty() && !key.isEmpty()) {
        f->FFilterType = fitLookup;
        f->FSQL = sql, f->FView = view, f->FKey = key;
      } else if (!lines.isEmpty()) {
        f->FFilterType = fitCombo;
        f->FItems = lines;
      } else {
        f->FFilterType = fitString;
      }
    } else if (type == u"CheckList") {
      f->FFilterType = fitCheckList;
      f->FSQL = read(*FFile, sec, "Lookup SQL");
    } else {
      // A kind this program does not know: the section is skipped, the others keep their names.
      continue;
    }
    f->FName = read(*FFile, sec, "Name");
    f->FIndex = n - 1;
    FFilters.push_back(std::move(f));
  }
}

TReportFilter* TReport::FilterByName(const QString& name) const {
  for (const auto& f : FFilters)
    if (pk::equalsNoCase(f->FName.toStdString(), name.toStdString())) return f.get();
  return nullptr;
}

TReportFilter* TReport::GetFilter(int index) const {
  if (index < 0 || index >= int(FFilters.size()))
    throw std::out_of_range("List index out of bounds (" + std::to_string(index) + ")");
  return FFilters[size_t(index)].get();
}

void TReport::SetFilters() {
  auto save = [&] { FFiltersFile->save(); };
  for (const auto& up : FFilters) {
    TReportFilter& f = *up;
    bool empty = f.FRanged ? (f.FStartValueIsNull && f.FEndValueIsNull) : f.FStartValueIsNull;
    if (empty && f.FRequired) {
      save();
      throw std::runtime_error(QStringLiteral("O campo \"%1\" é obrigatório.").arg(f.FCaption).toStdString());
    }
    std::string sec = sectionName("FILTER", f.FIndex + 1);
    FFiltersFile->writeString(sec, "ValorIni", "");
    FFiltersFile->writeString(sec, "ValorFin", "");
    if (f.FStartValueIsNull) continue;
    auto put = [&](const char* key, const QString& v) { FFiltersFile->writeString(sec, key, v.toStdString()); };
    switch (f.FFilterType) {
      case fitInteger:
        put("ValorIni", QString::number(f.StartValueAsInteger()));
        if (f.FRanged && !f.EndValueAsString().isEmpty()) put("ValorFin", QString::number(f.EndValueAsInteger()));
        break;
      case fitNumeric:
        put("ValorIni", floatText(f.StartValueAsFloat()));
        if (f.FRanged) put("ValorFin", floatText(f.EndValueAsFloat()));
        break;
      case fitDate:
        put("ValorIni", f.StartValueAsDate().toString(QStringLiteral("dd/MM/yyyy")));
        if (f.FRanged) put("ValorFin", f.EndValueAsDate().toString(QStringLiteral("dd/MM/yyyy")));
        break;
      case fitTime:
        put("ValorIni", f.StartValueAsString());
        if (f.FRanged) put("ValorFin", f.EndValueAsString());
        break;
      case fitCheckList:
        put("ValorIni", f.StartValueAsString());
        break;
      case fitString:
      case fitCombo:
      case fitLookup:
        put("ValorIni", f.StartValueAsString());
        put("StringValue", f.FStringValue);
        break;
    }
    FFiltersFile->writeBool(sec, "Used", true);
  }
  save();
}

void TReport::startRunner(const std::vector<std::string>& args, bool wait) {
  // Keep one runner at a time, but only ever end the one this program started.
  if (gRunnerPid > 0 && pk::os::startedByUs(gRunnerPid)) pk::os::endProcess(gRunnerPid);
  gRunnerPid = 0;
  std::string program = (FProgramDir + u'/' + QString::fromLatin1(kRunner)).toStdString();
  int pid = 0;
  try {
    pid = pk::os::startProcess(program, args);
  } catch (const std::exception&) {
    if (wait) return;  // waiting callers carry on silently
    throw;
  }
  gRunnerPid = pid;
  if (!wait) return;
  auto code = pk::os::waitProcess(pid, std::chrono::milliseconds(WaitTimeoutMs));
  if (!code) pk::os::endProcess(pid);  // hung runner (its window is hidden): do not leave it behind
  gRunnerPid = 0;
}

void TReport::Execute() {
  SetFilters();
  if (FReportType != rtRaveReports && FReportType != rtFastReports) return;
  std::vector<std::string> args{DefinitionPath().toStdString(), FCanOpen ? "1" : "0",
                                FOutputFile.isEmpty() ? std::string(" ") : FOutputFile.toStdString()};
  startRunner(args, !FOutputFile.isEmpty());
}

void TReport::ExecuteExporting() {
  SetFilters();
  if (FReportType == rtRaveReports) startRunner({"-e", DefinitionPath().toStdString()}, false);
  else if (FReportType == rtFastReports) startRunner({DefinitionPath().toStdString(), FCanOpen ? "1" : "0", " "}, false);
}

void TReport::ExecuteMultiPagePortrait(const QString& pagesName) {
  SetFilters();
  startRunner({"-m", "-p", DefinitionPath().toStdString(), pagesName.toStdString()}, false);
}

void TReport::ExecuteMultiPageLandscape(const QString& pagesName) {
  SetFilters();
  startRunner({"-m", "-l", DefinitionPath().toStdString(), pagesName.toStdString()}, false);
}

void TReport::SetSQL(const QString& sql, int queryId) {
  if (queryId <= 0 || queryId > FQueryCount) throw std::runtime_error("Query not found.");
  std::string bytes = pk::codepage::utf8ToCp1252(sql.toStdString());
  if (bytes.empty()) return;
  std::string sec = sectionName("DATASET", queryId);
  int k = 0;
  for (size_t off = 0; off < bytes.size(); off += 1023, ++k) {
    std::string piece = bytes.substr(off, 1023);
    FFile->writeBinary(sec, k == 0 ? "SQL" : "SQL" + std::to_string(k), std::vector<std::uint8_t>(piece.begin(), piece.end()));
  }
  // A shorter statement must not keep the tail of the old one: the runner reads every key in turn.
  for (;; ++k) {
    std::string key = "SQL" + std::to_string(k);
    if (!FFile->valueExists(sec, key)) break;
    FFile->deleteKey(sec, key);
  }
  FFile->save();
}

}  // namespace UReport
