#pragma once
// SQL text tools: clauses of a SELECT found and replaced as text, with parentheses (subqueries),
// quoted texts and comments passed over; WHERE conditions joined; identifiers quoted.
#include <string>

namespace pk::sqlparse {

// The clause with its keyword, trimmed; empty when absent.
std::string getSQLWhere(const std::string& sql);
std::string getSQLOrder(const std::string& sql);
std::string getSQLFrom(const std::string& sql);
// Replaces the clause (an empty clause removes it) or inserts it after the nearest earlier clause.
std::string setSQLWhere(const std::string& sql, const std::string& clause);
std::string setSQLOrder(const std::string& sql, const std::string& clause);

// Joins a condition to a WHERE clause text (empty or beginning with "WHERE ").
void addWhereClause(std::string& where, const std::string& condition);

// An identifier for the SQL dialect: dialect 3 quotes names that are not plain or are reserved.
std::string mkIdent(int dialect, const std::string& name);

}  // namespace pk::sqlparse
