#include "reportjob.h"

#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include "pk/codepage.h"
#include "pk/report/format.h"
#include "shared/SQLParse.h"
#include "sqldatasource.h"

namespace printjob {

using pk::report::ReportError;

namespace {

QString section(const char* stem, int n) { return QString::fromLatin1(stem) + QString::asprintf("%03d", n); }
QString str(const pk::IniFile& ini, const QString& sec, const char* key, const QString& def = {}) {
  auto v = ini.find(sec.toStdString(), key);
  return v ? QString::fromStdString(*v) : def;
}
QString withSuffix(const QString& path, const char* suffix) {
  QFileInfo fi(path);
  QString base = fi.path() + u'/' + fi.completeBaseName();
  return base + QString::fromLatin1(suffix);
}
QString dotToUnderscore(QString s) { return s.replace(u'.', u'_'); }

// A text parameter typed by its own length: the engine would otherwise take the column's type and
// reject a longer value as truncation, where the value is simply one that matches nothing.
QString textMark(const QString& name, const QString& value) {
  return QStringLiteral("CAST(:%1 AS VARCHAR(%2))").arg(name).arg(std::max<qsizetype>(1, value.size()));
}

// The text of a filter value as the variables and the summary show it.
QString valueText(const QVariant& v, int kind) {
  if (!v.isValid() || v.isNull()) return {};
  const auto& fs = pk::report::defaultFormatSettings();
  switch (kind) {
    case 0: return QString::number(v.toLongLong());
    case 1: return pk::report::floatToText(v.toDouble(), fs);
    case 2: return pk::report::formatDateTime(fs.shortDate, v.toDateTime(), fs);
    case 3: return pk::report::formatDateTime(fs.longTime, QDateTime(QDate(1899, 12, 30), v.toTime()), fs);
    default: return v.toString();
  }
}

// The values of a check-list choice such as ('1', '7'): each quoted or bare item.
QStringList checkListItems(const QString& text) {
  QStringList out;
  QString t = text.trimmed();
  if (t.startsWith(u'(')) t = t.mid(1);
  if (t.endsWith(u')')) t.chop(1);
  int i = 0, n = t.size();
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

ReportJob::ReportJob(QSqlDatabase db, RunSettings settings) : db_(std::move(db)), s_(std::move(settings)) {
  if (!s_.definitionPath.isEmpty()) {
    def_.load(s_.definitionPath.toStdString());
    values_ = pk::IniFile(withSuffix(s_.definitionPath, ".rfv").toStdString());
  }
}

QString ReportJob::title() const { return str(def_, QStringLiteral("INFORMACOES"), "Nome", QStringLiteral("Relatório")); }
QString ReportJob::templatePath() const { return withSuffix(s_.definitionPath, ".fr3"); }
QString ReportJob::mainSql() const {
  return !slots_.empty() && slots_[0].query ? slots_[0].query->sql() : QString();
}

int ReportJob::datasetCount() const {
  int n = 0;
  for (const Slot& s : slots_) n += s.source() != nullptr;
  return n;
}

void ReportJob::createDatasets() {
  int count = int(def_.readInteger("DATASETS", "Count", 0));
  for (int n = 1; n <= count; ++n) {
    QString sec = section("DATASET", n);
    std::string secS = sec.toStdString();
    Slot slot;
    slot.name = str(def_, sec, "Name");
    slot.fromFile = def_.readBool(secS, "LoadFromFile", false);
    slot.executed = def_.readBool(secS, "Executed", false);
    if (slot.fromFile && s_.mode != Mode::Designer) {
      slot.table = std::make_unique<pk::report::MemoryTable>();
    } else if (slot.executed) {
      // The statement is stored as hex bytes in SQL, SQL1, SQL2, ... (Windows-1252 text).
      std::string bytes;
      for (int k = 0;; ++k) {
        std::string key = k == 0 ? "SQL" : "SQL" + std::to_string(k);
        if (!def_.valueExists(secS, key)) break;
        auto b = def_.readBinary(secS, key);
        bytes.append(b.begin(), b.end());
      }
      slot.query = std::make_unique<SqlDataSource>(db_, QString::fromStdString(pk::codepage::cp1252ToUtf8(bytes)));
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
  const auto& fs = pk::report::defaultFormatSettings();
  int count = int(def_.readInteger("FILTERS", "Count", 0));
  for (int n = 1; n <= count; ++n) {
    QString sec = section("FILTER", n);
    std::string secS = sec.toStdString();
    Filter f;
    f.ranged = def_.readBool(secS, "Ranged", true);
    f.used = values_.readBool(secS, "Used", false);
    f.name = str(def_, sec, "Name");
    f.description = str(def_, sec, "Description");
    f.field = str(def_, sec, "Nome Campo");
    f.show = !(companies == 1 && f.name == u"CodEmpresa");
    QString type = str(def_, sec, "DataType");
    QString ini = str(values_, sec, "ValorIni"), fin = str(values_, sec, "ValorFin");
    if (type == u"Inteiro") {
      bool ok;
      qlonglong a = ini.trimmed().toLongLong(&ok);
      f.start = ok ? a : 0;
      qlonglong b = fin.trimmed().toLongLong(&ok);
      f.end = ok ? b : 0;
      f.kind = 0;
    } else if (type == u"Decimal") {
      bool ok;
      double a = pk::report::textToFloat(ini, &ok, fs);
      f.start = ok ? a : 0.0;
      double b = pk::report::textToFloat(fin, &ok, fs);
      f.end = ok ? b : 0.0;
      f.kind = 1;
    } else if (type == u"Data" || type == u"Hora") {
      f.kind = type == u"Data" ? 2 : 3;
      auto read = [&](const QString& t) {
        QDateTime zero(QDate(1899, 12, 30), QTime(0, 0));
        if (f.kind == 2) {
          QDate d = pk::report::textToDate(t, fs);
          return d.isValid() ? QDateTime(d, QTime(0, 0)) : zero;
        }
        QTime tm = pk::report::textToTime(t);
        return tm.isValid() ? QDateTime(zero.date(), tm) : zero;
      };
      f.start = read(ini);
      f.end = read(fin);
    } else if (type == u"String") {
      bool lookup = !str(def_, sec, "Lookup SQL").isEmpty() && !str(def_, sec, "Lookup Visualização").isEmpty() &&
                    !str(def_, sec, "Lookup Chave").isEmpty();
      f.kind = lookup ? 5 : 4;
      f.stringValue = str(values_, sec, "StringValue");
      f.start = ini;
    } else if (type == u"CheckList") {
      f.kind = 8;
      f.start = ini;
    }
    // A value takes part only in the run the launcher set it for.
    values_.writeString(secS, "Used", "0");
    filters_.push_back(std::move(f));
  }
  if (count > 0 && !values_.path().empty()) {
    try {
      values_.save();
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
    auto typed = [&](const QVariant& v) -> QVariant {
      switch (f.kind) {
        case 0: return v.toLongLong();
        case 1: return v.toDouble();
        case 2:
        case 3: return v.toDateTime();
        default: return v.toString();
      }
    };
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
    // Values always travel as parameters; only the column expression (from the definition) is text.
    QString cond;
    const QString& F = f.field;
    QString vs = QStringLiteral("vS") + p, ve = QStringLiteral("vE") + p;
    if (f.kind <= 3) {
      if (f.ranged) {
        cond = F + QStringLiteral(" >= :") + vs + QStringLiteral(" AND ") + F + QStringLiteral(" <= :") + ve;
        q.setParam(vs, typed(f.start));
        q.setParam(ve, typed(f.end));
      } else {
        cond = F + QStringLiteral(" = :") + vs;
        q.setParam(vs, typed(f.start));
      }
    } else if (f.kind == 4) {
      cond = F + QStringLiteral(" LIKE ") + textMark(vs, f.start.toString() + u'%');
      q.setParam(vs, f.start.toString() + u'%');
    } else if (f.kind == 5) {
      cond = F + QStringLiteral(" = ") + textMark(vs, f.start.toString());
      q.setParam(vs, f.start.toString());
    } else if (f.kind == 8) {
      QStringList items = checkListItems(f.start.toString());
      if (items.isEmpty()) continue;
      QStringList marks;
      for (int i = 0; i < items.size(); ++i) {
        QString name = vs + QStringLiteral("_%1").arg(i + 1);
        marks << textMark(name, items[i]);
        q.setParam(name, items[i]);
      }
      cond = F + QStringLiteral(" IN (") + marks.join(QStringLiteral(", ")) + u')';
    } else {
      continue;
    }
    // The old condition is enclosed when it holds an OR, so the filter narrows all of it.
    std::string text = sql.toStdString();
    std::string where = SQLParse::GetSQLWhere(text);
    SQLParse::AddWhereClause(where, "(" + cond.toStdString() + ")");
    SQLParse::SetSQLWhere(text, where);
    sql = QString::fromStdString(text);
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
      std::string sec = section("DATASET", int(k) + 1).toStdString();
      for (const auto& [key, value] : def_.values(sec)) {
        QString qk = QString::fromStdString(key);
        if (qk.endsWith(QStringLiteral(".DisplayFormat"), Qt::CaseInsensitive))
          slot.query->setDisplayFormat(qk.left(qk.size() - 14), QString::fromStdString(value));
        else if (qk.endsWith(QStringLiteral(".EditMask"), Qt::CaseInsensitive))
          slot.query->setEditMask(qk.left(qk.size() - 9), QString::fromStdString(value));
      }
      if (k > 0) slot.query->setMaster(main_);
      else applyFilters(*slot.query);
      slot.query->open();
    } else {
      continue;
    }
    if (slot.table) {
      std::string sec = section("DATASET", int(k) + 1).toStdString();
      for (int i = 0; i < slot.table->fieldCount(); ++i) {
        auto fi = slot.table->field(i);
        if (pk::report::isNumeric(fi.kind))
          slot.table->setDisplayFormat(i, str(def_, QString::fromStdString(sec), (fi.name + QStringLiteral(".DisplayFormat")).toUtf8().constData()));
      }
    }
  }
}

void ReportJob::bindSources(pk::report::Report& report) {
  for (const Slot& s : slots_)
    if (s.source()) report.addDataSource(s.name, s.source());
}

void ReportJob::setReportVariables(pk::report::Report& report) {
  report.clearVariables();
  QSqlQuery q(db_);
  q.prepare(QStringLiteral(
      "SELECT E.CD_EMP, E.NM_RAZ, E.NM_FNT, E.NM_RUA, E.NR_IMO AS NR_NRO, E.NM_CPL, E.NM_BAI, C.NM_CID, "
      "E.NM_EST, E.NR_CEP, E.NR_CPF, E.NR_INS_EST, E.NR_INS_MUN, E.NR_TEL, E.NR_FAX, E.NM_WEB, E.NM_EML "
      "FROM EMITENTE E LEFT JOIN CIDADES C ON C.CD_CID = E.CD_CID WHERE E.CD_EMP = :vCD_EMP"));
  q.bindValue(QStringLiteral(":vCD_EMP"), s_.companyCode);
  if (!q.exec()) throw ReportError(q.lastError().text());
  bool row = q.next();
  QSqlRecord rec = q.record();
  for (int i = 0; i < rec.count(); ++i)
    report.setVariable(rec.fieldName(i), quoted(row ? pk::report::formatValue(q.value(i), {}) : QString()));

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
