// The check of a report's statement: its text, then everything in the database it reaches. What a
// view, procedure, function, package, computed column or domain reads, calls or steps is taken from
// the engine's own record of it (RDB$DEPENDENCIES), transitively, never guessed from its source; the
// sources are still read for what the record does not tell (writing, a sequence step).
#include "pk/data/dataset.h"

#include "pk/SQLParse.h"

#include <QSqlError>
#include <QSqlQuery>

#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace pk::data {

namespace {

[[noreturn]] void refuse(const std::string& reason, const QString& sql) {
  QString start = sql.left(400).simplified();
  if (start.size() > 80 || sql.size() > 400) start = start.left(80) + QChar(0x2026);
  QString text = QString::fromStdString(reason);
  if (!text.isEmpty()) text[0] = text[0].toUpper();
  throw DataError(QStringLiteral("%1; o comando não foi executado:\n%2").arg(text, start).toStdString());
}

// Object types of RDB$DEPENDENCIES.
enum Type {
  kTable = 0,
  kView = 1,
  kComputed = 3,
  kDomainCheck = 4,  // as a dependent: a domain's CHECK
  kProcedure = 5,
  kDomain = 9,       // as depended on: a domain a routine, column or check uses
  kGenerator = 14,
  kFunction = 15,
  kPackageHeader = 18,
  kPackageBody = 19
};

// What a statement can reach. A packaged routine stands for its whole package.
// A domain with a CHECK runs it wherever a value takes the domain: a cast in the statement, a routine's
// parameter, output or variable, a computed column.
enum class Kind { Relation, Procedure, Function, Package, Computed, Domain };

struct Node {
  Kind kind;
  std::string name;   // the engine's stored name (for a computed column, its field source RDB$n)
  std::string shown;  // as the refusal names it
  bool operator<(const Node& o) const { return std::tie(kind, name) < std::tie(o.kind, o.name); }
};

struct Dependency {
  std::string on;
  int onType;
  std::string field;    // empty: the object as a whole
  std::string package;  // of a packaged routine depended on
};

struct ComputedColumn {
  std::string column, fieldSource;
};

// The database's objects by their exact stored names, trimmed of the CHAR padding only.
struct Catalog {
  std::set<std::string> relations;
  std::map<std::string, std::string> procedures, functions, packages;  // name -> source ("" none)
  std::multimap<std::string, ComputedColumn> computed;                // table or view -> column
  std::map<std::string, std::string> computedSources;                 // field source -> source
  std::set<std::string> viewExpressions;                              // field sources without one
  std::map<std::string, std::string> domains;  // with a CHECK or a default -> their sources
  std::multimap<std::pair<Kind, std::string>, std::string> parameterDomains;  // routine -> field source
  std::multimap<std::pair<int, std::string>, Dependency> dependencies;  // (type, dependent) -> row
};

std::string text(const QSqlQuery& q, int i) { return q.value(i).toString().toStdString(); }

void run(QSqlQuery& q, const char* sql) {
  q.setForwardOnly(true);
  if (!q.exec(QString::fromLatin1(sql))) throw DataError(q.lastError().text().toStdString());
}

Catalog readCatalog(QSqlDatabase db) {
  Catalog c;
  QSqlQuery q(db);
  run(q, "SELECT TRIM(TRAILING FROM RDB$RELATION_NAME) FROM RDB$RELATIONS");
  while (q.next()) c.relations.insert(text(q, 0));
  // Routines outside packages, and the database's own packages: a packaged routine is checked with
  // its whole package. A routine without a source (external, or its source stripped) maps to "".
  run(q, "SELECT TRIM(TRAILING FROM RDB$PROCEDURE_NAME), RDB$PROCEDURE_SOURCE FROM RDB$PROCEDURES "
         "WHERE RDB$PACKAGE_NAME IS NULL");
  while (q.next()) c.procedures[text(q, 0)] = text(q, 1);
  run(q, "SELECT TRIM(TRAILING FROM RDB$FUNCTION_NAME), RDB$FUNCTION_SOURCE FROM RDB$FUNCTIONS "
         "WHERE RDB$PACKAGE_NAME IS NULL");
  while (q.next()) c.functions[text(q, 0)] = text(q, 1);
  run(q, "SELECT TRIM(TRAILING FROM RDB$PACKAGE_NAME), RDB$PACKAGE_BODY_SOURCE FROM RDB$PACKAGES "
         "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0");
  while (q.next()) c.packages[text(q, 0)] = text(q, 1);
  // The computed columns of the tables, and the expression columns of the views: the engine records
  // what a view's expression reads, calls or steps under the column's own field source, not under
  // the view. A view's expression keeps no source of its own: its record tells what it reaches.
  run(q, "SELECT TRIM(TRAILING FROM RF.RDB$RELATION_NAME), TRIM(TRAILING FROM RF.RDB$FIELD_NAME), "
         "TRIM(TRAILING FROM RF.RDB$FIELD_SOURCE), F.RDB$COMPUTED_SOURCE, R.RDB$VIEW_BLR IS NOT NULL "
         "FROM RDB$RELATION_FIELDS RF JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
         "JOIN RDB$RELATIONS R ON R.RDB$RELATION_NAME = RF.RDB$RELATION_NAME "
         "WHERE F.RDB$COMPUTED_BLR IS NOT NULL");
  while (q.next()) {
    c.computed.emplace(text(q, 0), ComputedColumn{text(q, 1), text(q, 2)});
    if (q.value(4).toBool() && q.value(3).isNull()) {
      c.viewExpressions.insert(text(q, 2));
    } else {
      c.computedSources[text(q, 2)] = text(q, 3);
    }
  }
  // The domains whose use runs an expression (a CHECK; a default is read as well), with the source
  // of both. The engine's own domains are left out.
  run(q, "SELECT TRIM(TRAILING FROM RDB$FIELD_NAME), RDB$VALIDATION_SOURCE, RDB$DEFAULT_SOURCE FROM RDB$FIELDS "
         "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND (RDB$VALIDATION_BLR IS NOT NULL OR RDB$DEFAULT_VALUE IS NOT NULL)");
  while (q.next()) c.domains[text(q, 0)] = text(q, 1) + "\n" + text(q, 2);
  // The domains of the routines' parameters and outputs (a packaged routine's under its package).
  const std::pair<const char*, Kind> routineParameters[] = {
      {"SELECT TRIM(TRAILING FROM COALESCE(RDB$PACKAGE_NAME, RDB$PROCEDURE_NAME)), RDB$PACKAGE_NAME IS NOT NULL, "
       "TRIM(TRAILING FROM RDB$FIELD_SOURCE) FROM RDB$PROCEDURE_PARAMETERS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0",
       Kind::Procedure},
      {"SELECT TRIM(TRAILING FROM COALESCE(RDB$PACKAGE_NAME, RDB$FUNCTION_NAME)), RDB$PACKAGE_NAME IS NOT NULL, "
       "TRIM(TRAILING FROM RDB$FIELD_SOURCE) FROM RDB$FUNCTION_ARGUMENTS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 "
       "AND RDB$FIELD_SOURCE IS NOT NULL",
       Kind::Function}};
  for (const auto& [sql, kind] : routineParameters) {
    run(q, sql);
    while (q.next())
      c.parameterDomains.emplace(std::make_pair(q.value(1).toBool() ? Kind::Package : kind, text(q, 0)), text(q, 2));
  }
  run(q, "SELECT TRIM(TRAILING FROM RDB$DEPENDENT_NAME), RDB$DEPENDENT_TYPE, TRIM(TRAILING FROM "
         "RDB$DEPENDED_ON_NAME), RDB$DEPENDED_ON_TYPE, TRIM(TRAILING FROM RDB$FIELD_NAME), "
         "TRIM(TRAILING FROM RDB$PACKAGE_NAME) FROM RDB$DEPENDENCIES "
         "WHERE RDB$DEPENDENT_TYPE IN (0, 1, 3, 4, 5, 15, 18, 19)");
  while (q.next())
    c.dependencies.emplace(std::make_pair(q.value(1).toInt(), text(q, 0)),
                           Dependency{text(q, 2), q.value(3).toInt(), text(q, 4), text(q, 5)});
  return c;
}

// The dependent types under which the engine records what a node depends on.
std::vector<int> dependentTypes(Kind k) {
  switch (k) {
    case Kind::Relation: return {kTable, kView};
    case Kind::Procedure: return {kProcedure};
    case Kind::Function: return {kFunction};
    case Kind::Package: return {kPackageHeader, kPackageBody};
    case Kind::Computed: return {kComputed};
    case Kind::Domain: return {kDomainCheck};
  }
  return {};
}

}  // namespace

void checkReportQuery(QSqlDatabase db, const QString& sql) {
  // Counted before the text is converted: a statement many times longer than the engine takes is
  // refused without reading it (each character is at least one byte; a definition's reader stops
  // one byte past the bound, so no length is told).
  if (std::size_t(sql.size()) > SQLParse::kMaxStatementBytes)
    refuse("o comando tem mais bytes do que o banco de dados aceita (" + std::to_string(SQLParse::kMaxStatementBytes) +
               ")",
           sql);
  // In the form the statement goes to the database (toPositional): what is checked is what the engine
  // reads, however the driver reads it on the way.
  SQLParse::TReportQueryCheck check = SQLParse::CheckReportQuery(toPositional(sql, nullptr).toStdString());
  if (!check.refusal.empty()) refuse(check.refusal, sql);
  const Catalog c = readCatalog(db);

  // Every name of the statement that is an object of the database, by its exact name.
  std::vector<Node> pending;
  for (const std::string& name : check.names) {
    if (c.relations.count(name)) pending.push_back({Kind::Relation, name, name});
    if (c.procedures.count(name)) pending.push_back({Kind::Procedure, name, name});
    if (c.functions.count(name)) pending.push_back({Kind::Function, name, name});
    if (c.packages.count(name)) pending.push_back({Kind::Package, name, name});
    if (c.domains.count(name)) pending.push_back({Kind::Domain, name, name});  // CAST(x AS name)
  }
  std::set<Node> seen;
  auto reach = [&](const Node& n, const std::string& why) {
    if (!why.empty()) refuse("o relatório não pode usar " + n.shown + ", que " + why, sql);
  };
  while (!pending.empty()) {
    const Node n = pending.back();
    pending.pop_back();
    if (!seen.insert(n).second) continue;
    // What the record does not tell: whether a routine writes or steps a sequence. A computed
    // column's expression is read the same way. One the catalog does not hold has no source.
    auto body = [&n](const std::map<std::string, std::string>& sources) {
      const auto it = sources.find(n.name);
      SQLParse::TStrings unused;
      return SQLParse::RoutineBodyRefusal(it == sources.end() ? std::string() : it->second, unused);
    };
    switch (n.kind) {
      case Kind::Procedure: reach(n, body(c.procedures)); break;
      case Kind::Function: reach(n, body(c.functions)); break;
      case Kind::Package: reach(n, body(c.packages)); break;
      case Kind::Computed:
        if (!c.viewExpressions.count(n.name)) reach(n, body(c.computedSources));
        break;
      case Kind::Domain: reach(n, body(c.domains)); break;
      case Kind::Relation: {
        // A table's computed columns run whenever its rows are read, named or not.
        const auto [from, to] = c.computed.equal_range(n.name);
        for (auto it = from; it != to; ++it)
          pending.push_back({Kind::Computed, it->second.fieldSource, n.name + "." + it->second.column});
        break;
      }
    }
    // The domains of a routine's parameters and outputs, as the routine declares them.
    const auto [pFrom, pTo] = c.parameterDomains.equal_range({n.kind, n.name});
    for (auto it = pFrom; it != pTo; ++it)
      if (c.domains.count(it->second)) pending.push_back({Kind::Domain, it->second, it->second});
    for (const int type : dependentTypes(n.kind)) {
      const auto [from, to] = c.dependencies.equal_range({type, n.name});
      for (auto it = from; it != to; ++it) {
        const Dependency& d = it->second;
        switch (d.onType) {
          case kTable:
          case kView:
            if (SQLParse::IsSecretName(d.on) || SQLParse::IsSecretName(d.field))
              reach(n, "lê senhas, chaves ou o certificado digital (" + d.on +
                           (d.field.empty() ? "" : "." + d.field) + ")");
            if (SQLParse::IsMonitoringName(d.on))
              reach(n, "lê as tabelas de monitoramento do banco de dados (" + d.on + ")");
            pending.push_back({Kind::Relation, d.on, d.on});
            break;
          // A sequence behind a routine, view or computed column: its step cannot be told from the
          // record, and none is read by a report.
          case kGenerator: reach(n, "usa sequências (" + d.on + ")"); break;
          case kProcedure:
          case kFunction:
            if (!d.package.empty())
              pending.push_back({Kind::Package, d.package, d.package});
            else
              pending.push_back({d.onType == kProcedure ? Kind::Procedure : Kind::Function, d.on, d.on});
            break;
          case kPackageHeader:
          case kPackageBody: pending.push_back({Kind::Package, d.on, d.on}); break;
          // Only a domain with a CHECK or a default runs anything.
          case kDomain:
            if (c.domains.count(d.on)) pending.push_back({Kind::Domain, d.on, d.on});
            break;
          default: break;  // exceptions, collations: nothing a report can misuse
        }
      }
    }
  }
}

}  // namespace pk::data
