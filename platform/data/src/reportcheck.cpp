// The check of a report's statement: its text, then the procedures, functions and views of the
// database it names (a selectable procedure may write, take a sequence step or read a secret in its
// body; a view may read a secret).
#include "pk/data/dataset.h"

#include "pk/SQLParse.h"

#include <QSqlError>
#include <QSqlQuery>

#include <map>
#include <string>

namespace pk::data {

namespace {

[[noreturn]] void refuse(const std::string& reason, const QString& sql) {
  QString start = sql.left(400).simplified();
  if (start.size() > 80 || sql.size() > 400) start = start.left(80) + QChar(0x2026);
  QString text = QString::fromStdString(reason);
  if (!text.isEmpty()) text[0] = text[0].toUpper();
  throw DataError(QStringLiteral("%1; o comando não foi executado:\n%2").arg(text, start).toStdString());
}

// The procedures, functions and views of the database (outside packages) with their sources; one
// without a source (an external function, a stripped source) maps to an empty text.
std::map<std::string, std::string> routineSources(QSqlDatabase db) {
  QSqlQuery q(db);
  q.setForwardOnly(true);
  if (!q.exec(QStringLiteral(
          "SELECT TRIM(RDB$PROCEDURE_NAME), RDB$PROCEDURE_SOURCE FROM RDB$PROCEDURES WHERE RDB$PACKAGE_NAME IS NULL "
          "UNION ALL SELECT TRIM(RDB$FUNCTION_NAME), RDB$FUNCTION_SOURCE FROM RDB$FUNCTIONS "
          "WHERE RDB$PACKAGE_NAME IS NULL "
          "UNION ALL SELECT TRIM(RDB$RELATION_NAME), RDB$VIEW_SOURCE FROM RDB$RELATIONS WHERE RDB$VIEW_BLR IS NOT NULL")))
    throw DataError(q.lastError().text().toStdString());
  std::map<std::string, std::string> sources;
  while (q.next()) sources[q.value(0).toString().toStdString()] = q.value(1).toString().toStdString();
  return sources;
}

}  // namespace

void checkReportQuery(QSqlDatabase db, const QString& sql) {
  // Counted before the text is converted: a statement many times longer than the engine takes is
  // refused without reading it (each character is at least one byte).
  if (std::size_t(sql.size()) > SQLParse::kMaxStatementBytes)
    refuse("o comando tem " + std::to_string(sql.size()) + " caracteres, mais do que o banco de dados aceita (" +
               std::to_string(SQLParse::kMaxStatementBytes) + " bytes)",
           sql);
  SQLParse::TReportQueryCheck check = SQLParse::CheckReportQuery(sql.toStdString());
  if (!check.refusal.empty()) refuse(check.refusal, sql);
  const std::map<std::string, std::string> sources = routineSources(db);
  if (sources.empty()) return;
  // Each routine named, and those it names, once.
  std::vector<std::string> pending = check.names;
  std::map<std::string, bool> seen;
  while (!pending.empty()) {
    const std::string name = pending.back();
    pending.pop_back();
    const auto it = sources.find(name);
    if (it == sources.end() || seen[name]) continue;  // a built-in function or keyword, or done
    seen[name] = true;
    SQLParse::TStrings called;
    const std::string why = SQLParse::RoutineBodyRefusal(it->second, called);
    if (!why.empty()) refuse("o relatório não pode usar " + name + ", que " + why, sql);
    pending.insert(pending.end(), called.begin(), called.end());
  }
}

}  // namespace pk::data
