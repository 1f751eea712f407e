#pragma once
// The few SQL text tools printjob needs: the WHERE clause of the outermost SELECT and the
// parameter names of a statement. Quotes, comments, parentheses and brackets are respected.
#include <QString>
#include <QStringList>

namespace printjob {

// From WHERE (included) to the next GROUP, HAVING, UNION, PLAN, ORDER or FOR clause, trimmed;
// empty when the statement has none (a WHERE of a later UNION branch does not count).
QString getSqlWhere(const QString& sql);

// Replaces the clause found by getSqlWhere, or places it right after the FROM clause; the result
// is the text before, a line break, the clause, a line break and the text after (each trimmed).
QString setSqlWhere(const QString& sql, const QString& clause);

// Names of the :parameters of a statement, in order of first appearance (no duplicates, case kept).
QStringList parameterNames(const QString& sql);

}  // namespace printjob
