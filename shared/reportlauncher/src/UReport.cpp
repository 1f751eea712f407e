#include "shared/UReport.h"

#include <cmath>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QTimer>

#include "pk/ini.h"
#include "pk/ReportFiles.h"
#include "pk/process.h"
#include "shared/UFrmBase.h"
#include "vx/messages.h"

namespace UReport {

namespace {

const QDate kDayZero(1899, 12, 30);

// The runner started last by this program; only this one is ever ended.
int gRunnerPid = 0;

}  // namespace

QString TReportFilter::asString(const QVariant& v) {
  if (v.isNull() || !v.isValid()) return {};
  switch (v.typeId()) {
    case QMetaType::Double: return reportfiles::DecimalText(v.toDouble());
    case QMetaType::QDate: return reportfiles::DateText(v.toDate());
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
  const QString path = FProgramDir + QStringLiteral("/Reports/") + FName + QStringLiteral(".zqd");
  FFile = std::make_unique<reportfiles::TReportDefinition>(path);
  FFiltersFile = std::make_unique<reportfiles::TFilterValues>(reportfiles::FilterValuesPathFor(path));
  const reportfiles::TReportInfo info = FFile->Info();
  FDescription = info.DescricaoRel;
  FExcel = info.Excel;
  FQueryCount = FFile->DataSetCount();
  const QString& tipo = info.Tipo;
  FReportType = tipo == u"R" ? rtRaveReports : tipo == u"F" ? rtFastReports : tipo == u"G" ? rtChart : rtNone;
  LoadFilters();
}

TReport::~TReport() = default;

QString TReport::DefinitionPath() const { return FFile->Path(); }

void TReport::LoadFilters() {
  using reportfiles::TFilterKind;
  const int count = FFile->FilterCount();
  for (int n = 1; n <= count; ++n) {
    const reportfiles::TFilterDef d = FFile->Filter(n);
    auto f = std::make_unique<TReportFilter>(this);
    f->FCaption = d.Description;
    f->FRequired = d.Required;
    f->FRanged = d.LauncherRanged();
    switch (d.Kind) {
      case TFilterKind::Inteiro: f->FFilterType = fitInteger; break;
      case TFilterKind::Decimal: f->FFilterType = fitNumeric; break;
      case TFilterKind::Data: f->FFilterType = fitDate; break;
      case TFilterKind::Hora: f->FFilterType = fitTime; break;
      case TFilterKind::String:
        if (d.IsLookup()) {
          f->FFilterType = fitLookup;
          f->FSQL = d.LookupSQL, f->FView = d.LookupView, f->FKey = d.LookupKey;
        } else if (!d.List.isEmpty()) {
          f->FFilterType = fitCombo;
          f->FItems = d.List;
        } else {
          f->FFilterType = fitString;
        }
        break;
      case TFilterKind::CheckList:
        f->FFilterType = fitCheckList;
        f->FSQL = d.LookupSQL;
        break;
      case TFilterKind::Unknown:
        // A kind this program does not know: the section is skipped, the others keep their names.
        continue;
    }
    f->FName = d.Name;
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
  using namespace reportfiles;
  for (const auto& up : FFilters) {
    TReportFilter& f = *up;
    bool empty = f.FRanged ? (f.FStartValueIsNull && f.FEndValueIsNull) : f.FStartValueIsNull;
    if (empty && f.FRequired) {
      FFiltersFile->Save();
      throw std::runtime_error(QStringLiteral("O campo \"%1\" é obrigatório.").arg(f.FCaption).toStdString());
    }
    std::optional<TFilterValue> value;
    bool withText = false;
    if (!f.FStartValueIsNull) {
      TFilterValue v;
      switch (f.FFilterType) {
        case fitInteger:
          v.ValorIni = IntegerText(f.StartValueAsInteger());
          if (f.FRanged && !f.EndValueAsString().isEmpty()) v.ValorFin = IntegerText(f.EndValueAsInteger());
          break;
        case fitNumeric:
          v.ValorIni = DecimalText(f.StartValueAsFloat());
          if (f.FRanged) v.ValorFin = DecimalText(f.EndValueAsFloat());
          break;
        case fitDate:
          v.ValorIni = DateText(f.StartValueAsDate());
          if (f.FRanged) v.ValorFin = DateText(f.EndValueAsDate());
          break;
        case fitTime:
          v.ValorIni = f.StartValueAsString();
          if (f.FRanged) v.ValorFin = f.EndValueAsString();
          break;
        case fitCheckList:
          v.ValorIni = f.StartValueAsString();
          break;
        case fitString:
        case fitCombo:
        case fitLookup:
          v.ValorIni = f.StartValueAsString();
          v.StringValue = f.FStringValue;
          withText = true;
          break;
      }
      value = v;
    }
    FFiltersFile->Write(f.FIndex + 1, value, withText);
  }
  FFiltersFile->Save();
  // The values a cut file held went with it: the user hears why, once.
  if (!FFiltersFile->Dropped().isEmpty() && !FDroppedTold && qobject_cast<QApplication*>(QCoreApplication::instance())) {
    FDroppedTold = true;
    shared::MessageBox(FReturnWindow ? FReturnWindow.data() : QApplication::activeWindow(), FFiltersFile->Dropped(),
                       QStringLiteral("Aviso"), shared::TMsgIcon::Warning);
  }
}

void TReport::startRunner(const std::vector<std::string>& args, bool wait) {
  // Keep one runner at a time, but only ever end the one this program started.
  if (gRunnerPid > 0 && pk::os::startedByUs(gRunnerPid)) pk::os::endProcess(gRunnerPid);
  gRunnerPid = 0;
  std::string program = (FProgramDir + u'/' + QString::fromLatin1(kRunner)).toStdString();
  int pid = 0;
  try {
    // A runner nobody waits for is collected as soon as it ends, never left a zombie until the next one.
    pid = wait ? pk::os::startProcess(program, args) : pk::os::startDetached(program, args);
  } catch (const std::exception&) {
    if (wait) return;  // waiting callers carry on silently
    throw;
  }
  gRunnerPid = pid;
  if (!wait) {
    ReturnWhenEnded(pid);
    return;
  }
  auto code = pk::os::waitProcess(pid, std::chrono::milliseconds(WaitTimeoutMs));
  if (!code) pk::os::endProcess(pid);  // hung runner (its window is hidden): do not leave it behind
  gRunnerPid = 0;
}

void TReport::ReturnWhenEnded(int pid) {
  QPointer<QWidget> back = FReturnWindow ? FReturnWindow.data() : QApplication::activeWindow();
  if (!back) return;
  // The runner is a program of its own: its end is looked for now and then, not waited for. The
  // watch belongs to the window, so it goes with it, and outlives a report freed meanwhile.
  auto* watch = new QTimer(back->window());
  watch->setInterval(200);
  QObject::connect(watch, &QTimer::timeout, watch, [watch, back, pid] {
    if (pk::os::startedByUs(pid)) return;
    watch->deleteLater();
    // A runner ended to make room for the next one hands nothing back.
    if (gRunnerPid != pid || !back || !back->isVisible()) return;
    gRunnerPid = 0;
    QWidget* top = back->window();
    top->raise();
    top->activateWindow();
    // A module window comes back as when its module is opened again (inside the main window, its
    // sub-window is made the active one too).
    vx::PostMessage(back, vx::WM_ACTIVATEMODULE);
  });
  watch->start();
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

void TReport::SetSQL(const QString& sql, int queryId) { FFile->SetSQL(queryId, sql); }

}  // namespace UReport
