#include "pk/SQLParse.h"

#include <functional>

#include "Scan.h"
#include "pk/ini.h"

namespace SQLParse {

using namespace detail;

namespace detail {

bool containsNoCase(const std::string& text, const std::string& upperWord) {
  return pk::upperAscii(text).find(upperWord) != std::string::npos;
}

}  // namespace detail

namespace {

// Whether `word` stands at 1-based position i (no later than `limit`) without regard to case; unless
// `relaxed`, it must also be followed by a word delimiter or reach the limit.
bool matchWord(const std::string& s, int i, int limit, const std::string& word, bool relaxed) {
  int len = int(word.size());
  if (len == 0 || i + len - 1 > limit) return false;
  for (int k = 0; k < len; ++k)
    if (upperChar(s[i - 1 + k]) != upperChar(word[k])) return false;
  int after = i + len;
  return relaxed || after > limit || isWordDelim(s[after - 1]);
}

}  // namespace

bool ParseStr(const std::string& text, const std::string& keywordIn, bool firstWordOnly,
              const TStrings& endKeywords, int& start, int& end, std::string& foundEndKeyword,
              bool looseEnd, bool adjacent) {
  if (text.empty()) return false;
  const int n = int(text.size());
  const int limit = (end <= 0 || end > n) ? n : end;
  const std::string keyword = keywordIn.substr(0, 31);

  bool countParen = true, countBracket = true, endsInQuotes = false;
  for (const std::string& e : endKeywords) {
    if (e == "(" || e == ")") countParen = false;
    if (e == "[" || e == "]") countBracket = false;
    if (isLitCriteria(e, ' ')) endsInQuotes = true;
  }

  int i = start <= 0 ? 1 : start;
  bool begun = keyword.empty();
  if (begun) start = i;

  bool lineComment = false, blockComment = false, single = false, dbl = false;
  int paren = 0, bracket = 0;
  while (i <= limit) {
    const char c = text[i - 1];
    if (lineComment) {
      if (c == '\r' || c == '\n') lineComment = false;
      ++i;
      continue;
    }
    if (blockComment) {
      if (c == '*' && i < n && text[i] == '/') {
        blockComment = false;
        i += 2;
      } else {
        ++i;
      }
      continue;
    }
    const bool inQuote = single || dbl;
    if (!inQuote) {
      if (int cs = commentStart(text, i)) {
        (cs == 1 ? lineComment : blockComment) = true;
        i += 2;
        continue;
      }
    }
    const bool nested = (countParen && paren > 0) || (countBracket && bracket > 0);
    if (!nested && (!inQuote || (endsInQuotes && begun))) {
      const bool wordStart = i == 1 || isWordDelim(c) || isWordDelim(text[i - 2]) || (looseEnd && begun);
      if (wordStart) {
        if (!begun) {
          if (matchWord(text, i, limit, keyword, false)) {
            start = i;
            begun = true;
            i += int(keyword.size());
            continue;
          }
          if (firstWordOnly && !isWordDelim(c)) return false;
        } else {
          for (const std::string& e : endKeywords) {
            if (e.empty()) {
              end = i + 1;
              foundEndKeyword.clear();
              return true;
            }
            const bool relaxed = looseEnd || (e.size() == 1 && isWordDelim(e[0]));
            if (matchWord(text, i, limit, e, relaxed)) {
              end = i;
              foundEndKeyword = e;
              return true;
            }
          }
          if (adjacent && !keyword.empty() && !isWordDelim(c)) {
            begun = false;  // the keyword was not followed by an end keyword: look for it again here
            continue;
          }
        }
      }
    }
    stepQuotesAndNesting(c, single, dbl, paren, bracket);
    ++i;
  }
  end = limit + 1;
  return false;
}

// ---- Clause finders ----

namespace {

Range scan(const std::string& sql, const char* keyword, const TStrings& ends, bool firstWordOnly = false) {
  Range r;
  std::string found;
  ParseStr(sql, keyword, firstWordOnly, ends, r.start, r.end, found);
  if (!r.found()) r.end = 0;
  return r;
}

Range findUnion(const std::string& sql) { return scan(sql, "UNION", {"PLAN", "ORDER", "FOR", ";"}); }

// A FROM or WHERE that lies inside a later UNION branch is not the outer statement's.
Range outsideUnion(const std::string& sql, Range r) {
  if (!r.found()) return r;
  Range u = findUnion(sql);
  if (u.found() && r.start > u.start && r.end <= u.end) return {};
  return r;
}

Range findFrom(const std::string& sql) {
  return outsideUnion(sql, scan(sql, "FROM", {"WHERE", "GROUP", "HAVING", "UNION", "PLAN", "ORDER", "FOR", ";"}));
}
Range findWhere(const std::string& sql) {
  return outsideUnion(sql, scan(sql, "WHERE", {"ORDER", "GROUP", "HAVING", "UNION", "PLAN", "FOR", ";"}));
}
Range findGroup(const std::string& sql) { return scan(sql, "GROUP", {"HAVING", "UNION", "PLAN", "ORDER", "FOR", ";"}); }
Range findHaving(const std::string& sql) { return scan(sql, "HAVING", {"UNION", "PLAN", "ORDER", "FOR", ";"}); }
Range findPlan(const std::string& sql) { return scan(sql, "PLAN", {"ORDER", "FOR", ";"}); }
Range findOrder(const std::string& sql) { return scan(sql, "ORDER", {"FOR", ";"}); }
Range findSelectFirst(const std::string& sql) { return findSelect(sql, true); }

std::string clauseText(const std::string& sql, Range r) {
  if (!r.found()) return {};
  return pk::trimBlanks(std::string_view(sql).substr(r.start - 1, r.end - r.start));
}

// Puts `clause` in place of [start, end): trimmed text before (and CR LF when there is any),
// the trimmed clause, CR LF, the trimmed text after.
void replaceRange(std::string& sql, int start, int end, const std::string& clause) {
  std::string_view s(sql);
  std::string out;
  if (start > 1) out = pk::trimBlanks(s.substr(0, start - 1)) + "\r\n";
  out += pk::trimBlanks(clause) + "\r\n";
  if (end - 1 < int(s.size())) out += pk::trimBlanks(s.substr(end - 1));
  sql = std::move(out);
}

using Finder = Range (*)(const std::string&);

void setClause(std::string& sql, const std::string& clause, Finder self, std::initializer_list<Finder> earlier) {
  Range r = self(sql);
  if (r.found()) return replaceRange(sql, r.start, r.end, clause);
  for (Finder f : earlier) {
    Range e = f(sql);
    if (e.found()) return replaceRange(sql, e.end, e.end, clause);
  }
  replaceRange(sql, 1, 1, clause);
}

}  // namespace

namespace detail {

Range findSelect(const std::string& sql, bool firstWordOnly) {
  Range r = scan(sql, "SELECT", {"FROM", "WHERE", "GROUP", "HAVING", "UNION", "PLAN", "ORDER", "FOR", ";"},
                 firstWordOnly);
  // A SELECT inside a trigger or procedure body is not the statement's select list.
  if (r.found() && r.start > 1 && GetIsTriggerOrProcedureDDL(sql)) return {};
  return r;
}

Range findForUpdate(const std::string& sql) { return scan(sql, "FOR", {";"}); }

}  // namespace detail

std::string GetSQLSelect(const std::string& sql) { return clauseText(sql, findSelect(sql, true)); }
std::string GetSQLFrom(const std::string& sql) { return clauseText(sql, findFrom(sql)); }
std::string GetSQLWhere(const std::string& sql) { return clauseText(sql, findWhere(sql)); }
std::string GetSQLGroup(const std::string& sql) { return clauseText(sql, findGroup(sql)); }
std::string GetSQLHaving(const std::string& sql) { return clauseText(sql, findHaving(sql)); }
std::string GetSQLUnion(const std::string& sql) { return clauseText(sql, findUnion(sql)); }
std::string GetSQLPlan(const std::string& sql) { return clauseText(sql, findPlan(sql)); }
std::string GetSQLOrder(const std::string& sql) { return clauseText(sql, findOrder(sql)); }
std::string GetSQLForUpdate(const std::string& sql) { return clauseText(sql, findForUpdate(sql)); }

void SetSQLSelect(std::string& sql, const std::string& clause) {
  Range r = findSelect(sql, true);
  if (r.found()) return replaceRange(sql, r.start, r.end, clause);
  Range f = findFrom(sql);
  replaceRange(sql, 1, f.found() ? f.start : 1, clause);
}
void SetSQLFrom(std::string& sql, const std::string& clause) { setClause(sql, clause, findFrom, {findSelectFirst}); }
void SetSQLWhere(std::string& sql, const std::string& clause) {
  setClause(sql, clause, findWhere, {findFrom, findSelectFirst});
}
void SetSQLGroup(std::string& sql, const std::string& clause) {
  setClause(sql, clause, findGroup, {findWhere, findFrom, findSelectFirst});
}
void SetSQLHaving(std::string& sql, const std::string& clause) {
  setClause(sql, clause, findHaving, {findGroup, findWhere, findFrom, findSelectFirst});
}
void SetSQLUnion(std::string& sql, const std::string& clause) {
  setClause(sql, clause, findUnion, {findHaving, findGroup, findWhere, findFrom, findSelectFirst});
}
void SetSQLPlan(std::string& sql, const std::string& clause) {
  setClause(sql, clause, findPlan, {findUnion, findHaving, findGroup, findWhere, findFrom, findSelectFirst});
}
void SetSQLOrder(std::string& sql, const std::string& clause) {
  setClause(sql, clause, findOrder,
            {findPlan, findUnion, findHaving, findGroup, findWhere, findFrom, findSelectFirst});
}
void SetSQLForUpdate(std::string& sql, const std::string& clause) {
  Range r = findForUpdate(sql);
  if (r.found()) return replaceRange(sql, r.start, r.end, clause);
  sql += "\r\n" + pk::trimBlanks(clause);
}

std::string GetPrimaryTableName(const std::string& sql) {
  std::string from = GetSQLFrom(sql);
  if (from.size() <= 4) return {};
  std::string name = pk::trimBlanks(std::string_view(from).substr(4));
  return name.substr(0, name.find_first_of("\r\n "));
}

bool GetIsTriggerOrProcedureDDL(const std::string& sql) {
  for (const char* verb : {"CREATE", "ALTER"}) {
    int start = 0, end = 0;
    std::string found;
    if (ParseStr(sql, verb, true, {"TRIGGER", "PROCEDURE"}, start, end, found, false, true)) return true;
  }
  return false;
}

// ---- WHERE conditions ----

namespace {

// Conditions that cannot simply be joined with AND: an OR (any case) would bind looser than the AND,
// and a "//" comment would swallow what follows on its line.
bool needsParentheses(const std::string& text) {
  return text.find("//") != std::string::npos || containsNoCase(text, "OR");
}

std::string restOfWhere(const std::string& where) { return where.size() > 6 ? where.substr(6) : std::string(); }

}  // namespace

void AddWhereClause(std::string& where, std::string condition) {
  where = pk::trimBlanks(where);
  condition = pk::trimBlanks(condition);
  if (condition.empty()) return;
  if (where.empty()) {
    where = "WHERE " + condition;
    return;
  }
  std::string rest = restOfWhere(where);
  if (!needsParentheses(rest) && !needsParentheses(condition)) {
    where += "\r\n  AND " + condition;
    return;
  }
  if (needsParentheses(condition)) condition = "(" + condition + ")";
  where = " WHERE (" + rest + ")\r\n  AND " + condition;
}

void AddWhereClauseHigh(std::string& where, std::string condition) {
  where = pk::trimBlanks(where);
  condition = pk::trimBlanks(condition);
  if (condition.empty()) return;
  if (where.empty()) {
    where = "WHERE " + condition;
    return;
  }
  std::string rest = pk::trimBlanks(restOfWhere(where));
  if (!needsParentheses(rest) && !needsParentheses(condition))
    where = "WHERE " + condition + "\r\n  AND " + rest;
  else
    where = "WHERE ( " + condition + " ) \r\n  AND  ( " + rest + "\r\n)";
}

// ---- Scripts ----

bool GetNextScriptStatement(const std::string& script, std::string& statement, std::string& command,
                            std::string& parameter, int& position, int& end, std::string& terminator) {
  static const TStrings kSetCommands = {"AUTODDL", "BLOBDISPLAY", "COUNT", "ECHO",       "LIST",
                                        "NAMES",   "PLAN",        "STATS", "TERM",       "TIME",
                                        "SQLDIALECT", "SQL",      "IGNOREEXCEPTCNT"};
  if (script.empty()) return false;
  const int n = int(script.size());
  if (position < 1) position = 1;
  while (position <= n) {
    statement.clear();
    command.clear();
    parameter.clear();
    if (terminator.empty()) terminator = ";";
    int start = position;
    end = 0;
    std::string found;
    bool ended = ParseStr(script, "", false, {terminator}, start, end, found, true);
    int stop = ended ? end : n + 1;
    std::string raw = script.substr(position - 1, stop - position);
    end = ended ? end + int(terminator.size()) : n + 1;
    int comments = 0;
    MakeServerSQL(raw, nullptr, nullptr, statement, '\0', true, comments);
    statement = pk::trimBlanks(statement);
    position = end;
    end = 0;
    if (statement.empty()) continue;

    if (int(statement.size()) - comments <= 128) {
      int s = 0, e = 0;
      if (ParseStr(statement, "SET", true, kSetCommands, s, e, found, false, true)) {
        command = found;
        std::string rest = pk::trimBlanks(std::string_view(statement).substr(e - 1 + found.size()));
        if (found == "TERM") {
          terminator = rest;
          continue;
        }
        parameter = rest;
      }
    }
    return true;
  }
  return false;
}

}  // namespace SQLParse
