#pragma once
// Lower-case entry points kept for code written against them; the routines live in SQLParse.h.
#include <string>

#include "shared/SQLParse.h"

namespace pk::sqlparse {

// The clause with its keyword, trimmed; empty when absent.
inline std::string getSQLWhere(const std::string& sql) { return SQLParse::GetSQLWhere(sql); }
inline std::string getSQLOrder(const std::string& sql) { return SQLParse::GetSQLOrder(sql); }
inline std::string getSQLFrom(const std::string& sql) { return SQLParse::GetSQLFrom(sql); }
// Replaces the clause (an empty clause removes it) or inserts it after the nearest earlier clause.
inline std::string setSQLWhere(std::string sql, const std::string& clause) {
  SQLParse::SetSQLWhere(sql, clause);
  return sql;
}
inline std::string setSQLOrder(std::string sql, const std::string& clause) {
  SQLParse::SetSQLOrder(sql, clause);
  return sql;
}

// Joins a condition to a WHERE clause text (empty or beginning with "WHERE ").
inline void addWhereClause(std::string& where, const std::string& condition) {
  SQLParse::AddWhereClause(where, condition);
}

// An identifier for the SQL dialect: dialect 3 quotes names that are not plain or are reserved.
inline std::string mkIdent(int dialect, const std::string& name) { return SQLParse::mkIdent(dialect, name); }

}  // namespace pk::sqlparse
