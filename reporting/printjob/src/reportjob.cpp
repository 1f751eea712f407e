#include "reportjob.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include "pk/data/connection.h"
#include "pk/format.h"
#include "sqldatasource.h"

namespace printjob {

using pk::report::ReportError;

namespace {

QString withSuffix(const QString& path, const char* suffix) {
  QFileInfo fi(path);
  QString base = fi.path() + u'/' + fi.completeBaseName();
  return base + QString::fromLatin1(suffix);
}
QString dotToUnderscore(QString s) { return s.replace(u'.', u'_'); }

// The text of a filter value as the variables and the summary show it.
QString valueText(const QVariant& v, int kind) {
  if (!v.isValid() || v.isNull()) return {};
  const auto& fs = pk::format::defaultFormatSettings();
  switch (kind) {
    case 0: return QString::number(v.toLongLong());
    case 1: return pk::format::floatToText(v.toDouble(), fs);
    case 2: return pk::format::formatDateTime(fs.shortDate, v.toDateTime(), fs);
    case 3: return pk::format::formatDateTime(fs.longTime, QDateTime(QDate(1899, 12, 30), v.toTime()), fs);
    default: return v.toString();
  }
}

}  // namespace

QString quoted(const QString& text) {
  QString s = text;
  s.replace(u'\'', QStringLiteral("''"));
  return u'\'' + s + u'\'';
}

pk::report::DataSource* ReportJob::Slot::source() const {
  if (query) return query.get();
  return table.get();
}

ReportJob::ReportJob(QSqlDatabase db, RunSettings settings)
    : db_(std::move(db)),
      s_(std::move(settings)),
      def_(s_.definitionPath),
      values_(s_.definitionPath.isEmpty() ? QString() : reportfiles::FilterValuesPathFor(s_.definitionPath)) {}

QString ReportJob::title() const {
  const QString nome = def_.Info().Nome;
  return nome.isEmpty() ? QStringLiteral("Relatório") : nome;
}
QString ReportJob::templatePath() const { return withSuffix(s_.definitionPath, ".fr3"); }
QString ReportJob::mainSql() const {
  return !slots_.empty() && slots_[0].query ? slots_[0].query->sql() : QString();
}

std::vector<std::pair<QString, pk::report::DataSource*>> ReportJob::sources() const {
  std::vector<std::pair<QString, pk::report::DataSource*>> out;
  for (const Slot& s : slots_)
    if (s.source()) out.emplace_back(s.name, s.source());
  return out;
}

int ReportJob::datasetCount() const {
  int n = 0;
  for (const Slot& s : slots_) n += s.source() != nullptr;
  return n;
}

void ReportJob::createDatasets() {
  const int count = def_.DataSetCount();
  for (int n = 1; n <= count; ++n) {
    const reportfiles::TDataSetDef d = def_.DataSet(n);
    Slot slot;
    slot.name = d.Name;
    slot.fromFile = d.LoadFromFile;
    slot.executed = d.Executed;
    slot.displayFormats = d.DisplayFormats;
    slot.editMasks = d.EditMasks;
    if (slot.fromFile && s_.mode != Mode::Designer) {
      slot.table = std::make_unique<pk::report::MemoryTable>();
    } else if (slot.executed) {
      // Without a statement the engine would fail with no text at all: the file and section are named.
      if (d.SQL.trimmed().isEmpty())
        throw ReportError(QStringLiteral("O arquivo \"%1\" não tem a consulta da seção [%2] (o valor SQL falta ou está "
                                         "vazio). O relatório não foi executado.")
                              .arg(QDir::toNativeSeparators(s_.definitionPath), reportfiles::DataSetSection(n)));
      slot.query = std::make_unique<SqlDataSource>(db_, d.SQL);
    }
    if (slot.source() && slot.name.trimmed().isEmpty())
      throw ReportError(QStringLiteral("O conjunto de dados %1 não tem nome.").arg(n));
    slots_.push_back(std::move(slot));
  }
}

void ReportJob::loadFilters() {
  int companies = 0;
  {
    QSqlQuery q(db_);
    if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM EMITENTE"))) throw ReportError(q.lastError().text());
    if (q.next()) companies = q.value(0).toInt();
  }
  const auto& fs = pk::format::defaultFormatSettings();
  const int count = def_.FilterCount();
  for (int n = 1; n <= count; ++n) {
    const reportfiles::TFilterDef d = def_.Filter(n);
    const reportfiles::TFilterValue v = values_.Value(n);
    Filter f;
    f.ranged = d.RunnerRanged();
    f.used = v.Used;
    f.name = d.Name;
    f.description = d.Description;
    f.field = d.FieldName;
    f.show = !(companies == 1 && f.name == u"CodEmpresa");
    const QString& ini = v.ValorIni;
    const QString& fin = v.ValorFin;
    using reportfiles::TFilterKind;
    if (d.Kind == TFilterKind::Inteiro) {
      bool ok;
      qlonglong a = ini.trimmed().toLongLong(&ok);
      f.start = ok ? a : 0;
      qlonglong b = fin.trimmed().toLongLong(&ok);
      f.end = ok ? b : 0;
      f.kind = 0;
    } else if (d.Kind == TFilterKind::Decimal) {
      bool ok;
      double a = pk::format::textToFloat(ini, &ok, fs);
      f.start = ok ? a : 0.0;
      double b = pk::format::textToFloat(fin, &ok, fs);
      f.end = ok ? b : 0.0;
      f.kind = 1;
    } else if (d.Kind == TFilterKind::Data || d.Kind == TFilterKind::Hora) {
      f.kind = d.Kind == TFilterKind::Data ? 2 : 3;
      auto read = [&](const QString& t) {
        QDateTime zero(QDate(1899, 12, 30), QTime(0, 0));
        if (f.kind == 2) {
          QDate day = pk::format::textToDate(t, fs);
          return day.isValid() ? QDateTime(day, QTime(0, 0)) : zero;
        }
        QTime tm = pk::format::textToTime(t);
        return tm.isValid() ? QDateTime(zero.date(), tm) : zero;
      };
      f.start = read(ini);
      f.end = read(fin);
    } else if (d.Kind == TFilterKind::String) {
      // The runner reads no List: a filter is a lookup or free text.
      f.kind = d.IsLookup() ? 5 : 4;
      f.stringValue = v.StringValue;
      f.start = ini;
    } else if (d.Kind == TFilterKind::CheckList) {
      f.kind = 8;
      f.start = ini;
    }
    filters_.push_back(std::move(f));
  }
  // A value takes part only in the run the launcher set it for.
  if (count > 0 && !values_.Path().isEmpty()) {
    values_.ResetUsed(count);
    try {
      values_.Save();
    } catch (const std::exception&) {
      // A read-only folder must not stop the report; the flags stay as they were.
    }
  }
}

void ReportJob::applyFilters(SqlDataSource& q) {
  QString sql = q.sql();
  for (const Filter& f : filters_) {
    QStringList params = queryParameterNames(sql);
    auto has = [&](const QString& n) {
      for (const QString& p : params)
        if (p.compare(n, Qt::CaseInsensitive) == 0) return true;
      return false;
    };
    bool byParams = f.ranged ? has(f.name + QStringLiteral("_INI")) || has(f.name + QStringLiteral("_FIN")) : has(f.name);
    QString p = dotToUnderscore(f.name);
    auto typed = [&](const QVariant& v) { return reportfiles::FilterParamValue(v, f.kind); };
    if (byParams) {
      if (!f.used) continue;
      if (f.ranged) {
        q.setParam(p + QStringLiteral("_INI"), typed(f.start));
        q.setParam(p + QStringLiteral("_FIN"), typed(f.end));
      } else {
        q.setParam(p, typed(f.start));
      }
      continue;
    }
    if (!f.used || f.field.trimmed().isEmpty()) continue;
    const reportfiles::TFilterCondition c = reportfiles::FilterCondition(f.field, f.name, f.kind, f.ranged, f.start, f.end);
    if (c.Condition.isEmpty()) continue;
    for (const auto& [name, value] : c.Params) q.setParam(name, value);
    sql = reportfiles::AddFilterCondition(sql, c.Condition);
  }
  q.setSql(sql);
}

void ReportJob::openDatasets() {
  QString xmlPath = withSuffix(s_.definitionPath, ".xml");
  for (size_t k = 0; k < slots_.size(); ++k) {
    Slot& slot = slots_[k];
    if (k == 0) {
      if (!slot.executed) throw ReportError(QStringLiteral("A query principal não foi executada."));
      main_ = slot.source();
    }
    if (slot.table) {
      if (!QFileInfo::exists(xmlPath)) throw ReportError(QStringLiteral("O arquivo de dados não foi encontrado."));
      slot.table = std::make_unique<pk::report::MemoryTable>();
      loadDataPacket(xmlPath, *slot.table);
      if (k == 0) main_ = slot.table.get();
    } else if (slot.query) {
      for (const auto& [field, format] : slot.displayFormats) slot.query->setDisplayFormat(field, format);
      for (const auto& [field, mask] : slot.editMasks) slot.query->setEditMask(field, mask);
      if (k > 0) slot.query->setMaster(main_);
      else applyFilters(*slot.query);
      slot.query->open();
    } else {
      continue;
    }
    if (slot.table) {
      for (int i = 0; i < slot.table->fieldCount(); ++i) {
        auto fi = slot.table->field(i);
        if (!pk::report::isNumeric(fi.kind)) continue;
        for (const auto& [field, format] : slot.displayFormats)
          if (field.compare(fi.name, Qt::CaseInsensitive) == 0) {
            slot.table->setDisplayFormat(i, format);
            break;
          }
      }
    }
  }
}

void ReportJob::bindSources(pk::report::Report& report) {
  for (const Slot& s : slots_)
    if (s.source()) report.addDataSource(s.name, s.source());
}

void ReportJob::streamSources(const pk::report::Report* report) {
  for (size_t k = 0; k < slots_.size(); ++k) {
    const Slot& slot = slots_[k];
    if (!slot.query) continue;
    slot.query->setStreamed(k > 0 || !report || report->walksOnce(slot.name));
  }
}

void ReportJob::setReportVariables(pk::report::Report& report) {
  report.clearVariables();
  QSqlQuery q(db_);
  q.prepare(QStringLiteral(
      "SELECT E.CD_EMP, E.NM_RAZ, E.NM_FNT, E.NM_RUA, E.NR_IMO AS NR_NRO, E.NM_CPL, E.NM_BAI, C.NM_CID, "
      "E.NM_EST, E.NR_CEP, E.NR_CPF, E.NR_INS_EST, E.NR_INS_MUN, E.NR_TEL, E.NR_FAX, E.NM_WEB, E.NM_EML "
      "FROM EMITENTE E LEFT JOIN CIDADES C ON C.CD_CID = E.CD_CID WHERE E.CD_EMP = :vCD_EMP"));
  // The company the run was started for; else the one the report's company filter names; else,
  // with a single company, that one: the heading names it even when no row does.
  int company = s_.companyCode;
  for (const Filter& f : filters_)
    if (company == 0 && f.used && f.name.compare(QLatin1String("CodEmpresa"), Qt::CaseInsensitive) == 0)
      company = f.start.toString().trimmed().toInt();
  if (company == 0) {
    QSqlQuery only(db_);
    if (only.exec(QStringLiteral("SELECT MIN(CD_EMP), COUNT(*) FROM EMITENTE")) && only.next() && only.value(1).toInt() == 1)
      company = only.value(0).toInt();
  }
  q.bindValue(QStringLiteral(":vCD_EMP"), company);
  if (!q.exec()) throw ReportError(q.lastError().text());
  bool row = q.next();
  const QSqlRecord rec = pk::data::resultRecord(q);
  for (int i = 0; i < rec.count(); ++i)
    report.setVariable(rec.fieldName(i), quoted(row ? pk::format::formatValue(q.value(i), {}) : QString()));

  QStringList lines;
  int places = 0;
  for (const Filter& f : filters_) {
    if (!(f.used && f.show) || places >= 5) continue;
    ++places;  // the place is taken even when the kind yields no line
    const QString& d = f.description;
    if (f.ranged) {
      if (f.kind <= 3) lines << d + QStringLiteral(": ") + valueText(f.start, f.kind) + QStringLiteral(" a ") + valueText(f.end, f.kind);
    } else if (f.kind <= 3) {
      lines << d + QStringLiteral(": ") + valueText(f.start, f.kind);
    } else if (f.kind == 4) {
      QString v = f.stringValue.trimmed().isEmpty() ? f.start.toString() : f.stringValue;
      lines << (d + QStringLiteral(": ") + v).left(36);
    } else if (f.kind == 5) {
      lines << (d + QStringLiteral(": ") + f.stringValue).left(36);
    }
  }
  for (const Filter& f : filters_) {
    if (f.kind <= 3) {
      report.setVariable(f.name + QStringLiteral("_INI"), quoted(valueText(f.start, f.kind)));
      report.setVariable(f.name + QStringLiteral("_FIN"), quoted(valueText(f.end, f.kind)));
    } else if (f.kind == 4 || f.kind == 5) {
      report.setVariable(f.name + QStringLiteral("_INI"), quoted(f.stringValue));
    } else if (f.kind == 8) {
      report.setVariable(f.name + QStringLiteral("_INI"), quoted(f.start.toString()));
    }
  }
  QString joined;
  for (const QString& l : lines) joined += l + u'\n';
  report.setVariable(QStringLiteral("Filtros"), lines.isEmpty() ? QStringLiteral("''") : joined);
  report.setVariable(QStringLiteral("QtdFiltros"), QString::number(lines.size()));
}

}  // namespace printjob
