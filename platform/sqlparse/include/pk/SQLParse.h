#pragma once
// SQLParse: Firebird SQL worked on as text, without a server. Finds and replaces the clauses of a
// SELECT, joins conditions to a WHERE clause, names the first table, tells trigger and procedure
// definitions apart, splits scripts, builds the server form of a statement with "?" placeholders,
// and quotes literals and identifiers. Free functions without state: safe on any thread.
//
// Text is UTF-8 std::string. Positions are 1-based byte indexes, 0 meaning "not found"; every
// character the scanner cares about is ASCII, so multi-byte characters pass through untouched.
// Keyword matching and upper-casing fold only the letters a to z.
//
// Lexical rules while scanning: "//" and "--" start a line comment (ended by CR or LF), "/*" ... "*/"
// a block comment; single and double quotes delimit texts; parentheses and brackets nest. Keywords
// are not matched inside comments, quoted texts, parentheses or brackets.
//
// Values from outside must never reach SQL through these routines: bind them as parameters and use
// the routines here only on text that comes from definitions (see mkLitCriteria).
#include <cstddef>
#include <string>
#include <vector>

namespace SQLParse {

using TStrings = std::vector<std::string>;

// ---- The clause scanner ----
// Looks for `keyword` (at most 31 characters; empty: the clause begins at the scan's first position)
// and then for the first of `endKeywords`, in list order, at the same nesting level.
//   start, end    in: the scan range (0 = from 1 / to the end of the text); out: the clause range,
//                 end being the position of the end keyword found, or one past the scan limit.
//   firstWordOnly the keyword has to be the first word (comments before it are passed over).
//   looseEnd      once the clause has begun, end keywords match anywhere, even inside a word.
//   adjacent      the keyword must be followed directly by one of the end keywords.
// An end keyword "(" / ")" turns parenthesis counting off, "[" / "]" bracket counting; a quoted end
// keyword may be found inside quoted texts. Returns true when an end keyword was found; a clause
// that runs to the end of the text returns false with start set.
bool ParseStr(const std::string& text, const std::string& keyword, bool firstWordOnly,
              const TStrings& endKeywords, int& start, int& end, std::string& foundEndKeyword,
              bool looseEnd = false, bool adjacent = false);

// ---- Clause access ----
// Getters return the clause from its keyword on, trimmed, or "" when the statement has none.
// Setters replace the clause in place; a missing clause is inserted after the nearest earlier one
// (WHERE after FROM, ORDER after PLAN/UNION/HAVING/GROUP/WHERE/FROM/SELECT...). The result is the
// trimmed text before, CR LF, the trimmed clause, CR LF and the trimmed text after. An empty clause
// removes the old one and leaves an empty line.
std::string GetSQLSelect(const std::string& sql);
std::string GetSQLFrom(const std::string& sql);
std::string GetSQLWhere(const std::string& sql);
std::string GetSQLGroup(const std::string& sql);
std::string GetSQLHaving(const std::string& sql);
std::string GetSQLUnion(const std::string& sql);
std::string GetSQLPlan(const std::string& sql);
std::string GetSQLOrder(const std::string& sql);
std::string GetSQLForUpdate(const std::string& sql);

void SetSQLSelect(std::string& sql, const std::string& clause);
void SetSQLFrom(std::string& sql, const std::string& clause);
void SetSQLWhere(std::string& sql, const std::string& clause);
void SetSQLGroup(std::string& sql, const std::string& clause);
void SetSQLHaving(std::string& sql, const std::string& clause);
void SetSQLUnion(std::string& sql, const std::string& clause);
void SetSQLPlan(std::string& sql, const std::string& clause);
void SetSQLOrder(std::string& sql, const std::string& clause);
// Without a FOR clause the new one is appended on a line of its own.
void SetSQLForUpdate(std::string& sql, const std::string& clause);

// The column names after FOR UPDATE OF (blanks outside double-quoted names removed); empty without OF.
void GetSQLForUpdateColumns(const std::string& sql, TStrings& columns);

// The first table name of the FROM clause (up to the first blank, CR or LF); "" without FROM.
std::string GetPrimaryTableName(const std::string& sql);

// True when the text begins with CREATE or ALTER followed directly by TRIGGER or PROCEDURE.
bool GetIsTriggerOrProcedureDDL(const std::string& sql);

// ---- Statements that only read ----
// True when the text is one statement that reads: SELECT, or WITH ... SELECT (comments around it and
// one closing ";" allowed). Anything else (an empty text, INSERT, UPDATE, DELETE, MERGE, EXECUTE
// BLOCK or PROCEDURE, DDL, SET, a second statement, SELECT ... INTO, a row lock WITH LOCK) is false.
// A selectable procedure may still write: run what passes in a transaction that cannot.
bool IsReadOnlyQuery(const std::string& sql);

// ---- Statements of reports ----
// A report's statement runs without a log-in (printjob) in a transaction that is never committed,
// so it may read only what anyone may read and change nothing that a rollback leaves changed.
// The longest statement text the engine takes (longer ones are refused before being read).
inline constexpr std::size_t kMaxStatementBytes = 10 * 1024 * 1024;
// The deepest expression a statement may nest (ExpressionDepth). The engine walks an expression
// recursively on the stack of the thread that runs it: with the usual 8 MiB a chain of about 6,900
// "||" (24,000 AND, 8,000 nested COALESCE, 11,000 nested CASE) ends the whole program, and 8,000
// nested parentheses take it 2.4 GB to parse; a SIMILAR TO pattern whose groups nest about 5,080
// parentheses deep ends it as well (the server too, for every connection). Far below any of these,
// far above any real report (whose statements open some 30 parentheses, and whose patterns nest
// fewer than 10 groups); a statement with SIMILAR is held to it in every "(" it opens.
inline constexpr int kMaxExpressionDepth = 1000;
// How deep the engine nests the statement's expressions, told from its tokens: every parenthesis
// and CASE ... END opens a level; within a level, each item of a list (between commas) counts its
// chaining operators (AND, OR, NOT, WHEN, "||", "+", "-", "*", "/": a chain of them is a chain of
// nested nodes) plus the deepest level inside it.
int ExpressionDepth(const std::string& sql);
struct TReportQueryCheck {
  // Why the statement may not run (Portuguese, lower-case start, no full stop); empty: it may.
  std::string refusal;
  // Every name of the statement as the engine names it (an unquoted one in capitals, a quoted one
  // as written less its trailing blanks), once each in order: the caller looks them up among the
  // database's tables, views, procedures, functions and packages by their exact stored names.
  TStrings names;
};
// Refused: a text longer than kMaxStatementBytes; expressions nested deeper than
// kMaxExpressionDepth; a text that holds SIMILAR (in any case, anywhere) and more than
// kMaxExpressionDepth "(" in all (a SIMILAR TO or SUBSTRING ... SIMILAR pattern can open a group at
// every "(" of it, escaped, in a class or after a quantifier, and the engine nests them on its stack),
// and a SIMILAR pattern that is not written in the statement (computed, a parameter, a column: it
// cannot be measured before it runs); anything IsReadOnlyQuery refuses; a name of the
// certificate table or of a column holding a secret (passwords, keys, the certificate, password
// hashes), compared without regard to case; a select-list "*" in a statement naming a table that
// holds such columns; a monitoring table (MON$...); a sequence step (GEN_ID with a step other than
// 0, NEXT VALUE FOR); a row lock.
TReportQueryCheck CheckReportQuery(const std::string& sql);
// Whether a table or column name (as the engine names it) is the certificate table or a column that
// holds a secret, and whether it is a monitoring table: for what a view or routine reads, as the
// engine records it. Without regard to case.
bool IsSecretName(const std::string& name);
bool IsMonitoringName(const std::string& name);
// The same for the source of a procedure, function or view a report names, where also every word that
// writes (INSERT, UPDATE, DELETE, MERGE, EXECUTE, POST_EVENT, AUTONOMOUS) is refused, as is a
// missing source. Its names are added to `names` (those not there yet).
std::string RoutineBodyRefusal(const std::string& source, TStrings& names);

// ---- WHERE conditions ----
// `where` is a WHERE clause as the getters return it ("WHERE ..." or ""); `condition` is SQL built
// by the program (column names from definitions, values as :parameters). AddWhereClause appends
// the condition ("WHERE a\r\n  AND c"); AddWhereClauseHigh puts it first. An old condition holding
// OR (or a "//" comment) is enclosed in parentheses so the new one narrows all of it.
void AddWhereClause(std::string& where, std::string condition);
void AddWhereClauseHigh(std::string& where, std::string condition);

// ---- Scripts ----
// The next statement of `script` from `position` on, ended by `terminator` (";" when empty).
// SET TERM changes the terminator and is never returned; the other SET commands of the script
// dialect (AUTODDL, NAMES, SQL DIALECT, ...) come back with `command` and `parameter` filled.
// Line comments are dropped, block comments kept. Returns false when no statement is left.
bool GetNextScriptStatement(const std::string& script, std::string& statement, std::string& command,
                            std::string& parameter, int& position, int& end, std::string& terminator);

// ---- Server form ----
// Replaces every "?" and, when `paramChar` is not '\0', every `paramChar`name by
// "? /* name */ " (a nameless one is PRM_<n>, n its 0-based ordinal). Line comments are dropped;
// block comments are kept when `keepComments` (counted in `commentCount`), else dropped, with a
// blank in their place where the words around them would otherwise run together.
// `paramNames` (optional) gets the names in order, those of the select list last; `columns`
// (optional) the select-list columns escaped with SetCharValues, "<*>" for each "*". Returns the
// number of parameters in the select list.
int MakeServerSQL(const std::string& sql, TStrings* paramNames, TStrings* columns, std::string& serverSQL,
                  char paramChar, bool keepComments, int& commentCount);

// ---- Literals and characters ----
// Whether the trimmed text is a literal in quote q (longer than one character, begins and ends
// with q; for a q other than ' and ", with either of those).
bool isLitCriteria(const std::string& text, char q);
// Every q doubled.
std::string cvLitCriteria(const std::string& text, char q);
// The text quoted in q (left as it is when already a literal). A quoting tool for values that come
// from definitions; a value typed or read from a file is bound as a parameter instead.
std::string mkLitCriteria(const std::string& text, char q);
// The inner text of a ' or " literal with doubled quotes collapsed; other texts unchanged.
std::string stLitCriteria(const std::string& text);
// First position at or after `from` of c / of sub outside double-quoted names; 0 when none.
int getLitSafePos(char c, const std::string& text, int from);
int getLitSafeStrPos(const std::string& sub, const std::string& text, int from);
// Escapes a value for a name=value list: control characters as "\" + (code + 65), "\", "=", "#"
// and ";" with a backslash, code points 129 to 255 as "#" + decimal code.
std::string SetCharValues(const std::string& text);
// Delimiters of parameter names and column lists: control characters, blank and !()*,/:;<=>?
bool CharIsDelimiter(char c);

// ---- Identifiers ----
// The 267 reserved words (one, LENGTH, listed twice), in table order.
const TStrings& ReservedWords();
bool IsReservedWord(const std::string& name);
// A name as the dialect wants it: under 3 upper case; from 3 on plain names upper-cased, anything
// else (reserved word, blank, accent, leading digit...) in double quotes with inner ones doubled.
std::string mkIdent(int dialect, const std::string& name);
// As mkIdent, for names taken as given: in dialect 3 not trimmed, lower case kept by quoting, and a
// name already in double quotes is quoted again.
std::string mkVARIdent(int dialect, const std::string& name);

}  // namespace SQLParse
