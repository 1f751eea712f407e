#include "pk/shared/sqlparse.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <set>
#include <vector>

namespace pk::sqlparse {

namespace {

const std::string kCrLf = "\r\n";

std::string trim(const std::string& s) {
  std::size_t b = 0, e = s.size();
  while (b < e && static_cast<unsigned char>(s[b]) < 33) ++b;
  while (e > b && static_cast<unsigned char>(s[e - 1]) < 33) --e;
  return s.substr(b, e - b);
}

std::string upperAz(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return s;
}

bool isDelim(char c) { return static_cast<unsigned char>(c) < 33 || c == '(' || c == ')' || c == ';'; }

bool wordAt(const std::string& s, std::size_t i, const std::string& w) {
  if (i + w.size() > s.size()) return false;
  for (std::size_t k = 0; k < w.size(); ++k)
    if (std::toupper(static_cast<unsigned char>(s[i + k])) != w[k]) return false;
  if (w.size() == 1 && isDelim(w[0])) return true;
  return i + w.size() == s.size() || isDelim(s[i + w.size()]);
}

struct Range {
  std::size_t start = std::string::npos, end = std::string::npos;  // end: one past
  bool found() const { return start != std::string::npos; }
};

// Finds a clause: its keyword at top level (outside parentheses, quotes and comments), ended by the
// first of `ends` at the same level.
Range findClause(const std::string& s, const std::string& key, const std::vector<std::string>& ends) {
  Range r;
  int depth = 0;
  for (std::size_t i = 0; i < s.size();) {
    const char c = s[i];
    if (c == '/' && i + 1 < s.size() && s[i + 1] == '*') {
      const auto e = s.find("*/", i + 2);
      i = e == std::string::npos ? s.size() : e + 2;
      continue;
    }
    if (c == '/' && i + 1 < s.size() && s[i + 1] == '/') {
      const auto e = s.find_first_of("\r\n", i);
      i = e == std::string::npos ? s.size() : e;
      continue;
    }
    if (c == '\'' || c == '"') {
      const auto e = s.find(c, i + 1);
      i = e == std::string::npos ? s.size() : e + 1;
      continue;
    }
    if (c == '(') { ++depth; ++i; continue; }
    if (c == ')') { --depth; ++i; continue; }
    const bool wordStart = i == 0 || isDelim(s[i - 1]) || isDelim(c);
    if (depth == 0 && wordStart) {
      if (!r.found()) {
        if (wordAt(s, i, key)) {
          r.start = i;
          i += key.size();
          continue;
        }
      } else {
        for (const auto& e : ends)
          if (wordAt(s, i, e)) {
            r.end = i;
            return r;
          }
      }
    }
    ++i;
  }
  if (r.found()) r.end = s.size();
  return r;
}

const std::vector<std::string> kWhereEnds{"ORDER", "GROUP", "HAVING", "UNION", "PLAN", "FOR", ";"};
const std::vector<std::string> kFromEnds{"WHERE", "GROUP", "HAVING", "UNION", "PLAN", "ORDER", "FOR", ";"};
const std::vector<std::string> kOrderEnds{"FOR", ";"};

std::string getClause(const std::string& s, const std::string& key, const std::vector<std::string>& ends) {
  const Range r = findClause(s, key, ends);
  return r.found() ? trim(s.substr(r.start, r.end - r.start)) : std::string();
}

std::string replaceRange(const std::string& s, std::size_t start, std::size_t end, const std::string& clause) {
  std::string out;
  if (start > 0) out = trim(s.substr(0, start)) + kCrLf;
  out += trim(clause) + kCrLf + trim(s.substr(end));
  return out;
}

std::string setClause(const std::string& s, const std::string& key, const std::vector<std::string>& ends,
                      const std::vector<std::pair<std::string, std::vector<std::string>>>& earlier,
                      const std::string& clause) {
  const Range r = findClause(s, key, ends);
  if (r.found()) return replaceRange(s, r.start, r.end, clause);
  for (const auto& [k, e] : earlier) {
    const Range p = findClause(s, k, e);
    if (p.found()) return replaceRange(s, p.end, p.end, clause);
  }
  return replaceRange(s, 0, 0, clause);
}

const std::set<std::string>& reserved() {
  static const std::set<std::string> words{
      "ACTION", "ACTIVE", "ADD", "ADMIN", "AFTER", "ALL", "ALTER", "AND", "ANY", "AS", "ASC", "ASCENDING", "AT",
      "AUTO", "AVG", "BEFORE", "BEGIN", "BETWEEN", "BLOB", "BY", "CASCADE", "CAST", "CHAR", "CHARACTER", "CHECK",
      "CLOSE", "COLLATE", "COLUMN", "COMMIT", "COMPUTED", "CONSTRAINT", "CONTAINING", "COUNT", "CREATE", "CURRENT",
      "CURSOR", "DATABASE", "DATE", "DECIMAL", "DECLARE", "DEFAULT", "DELETE", "DESC", "DESCENDING", "DISTINCT",
      "DO", "DOMAIN", "DOUBLE", "DROP", "ELSE", "END", "ESCAPE", "EXCEPTION", "EXECUTE", "EXISTS", "EXIT",
      "EXTERNAL", "EXTRACT", "FETCH", "FILE", "FILTER", "FLOAT", "FOR", "FOREIGN", "FROM", "FULL", "FUNCTION",
      "GEN_ID", "GENERATOR", "GRANT", "GROUP", "HAVING", "IF", "IN", "INDEX", "INNER", "INSERT", "INT", "INTEGER",
      "INTO", "IS", "JOIN", "KEY", "LEFT", "LENGTH", "LIKE", "MAX", "MIN", "NATURAL", "NO", "NOT", "NULL",
      "NUMERIC", "OF", "ON", "ONLY", "OPEN", "OPTION", "OR", "ORDER", "OUTER", "PLAN", "POSITION", "PRIMARY",
      "PROCEDURE", "REFERENCES", "RETURNS", "REVOKE", "RIGHT", "ROLLBACK", "SELECT", "SET", "SMALLINT", "SOME",
      "SUM", "TABLE", "THEN", "TIME", "TIMESTAMP", "TO", "TRIGGER", "UNION", "UNIQUE", "UPDATE", "UPPER", "USER",
      "VALUE", "VALUES", "VARCHAR", "VARIABLE", "VIEW", "WHEN", "WHERE", "WHILE", "WITH", "WORK"};
  return words;
}

}  // namespace

std::string getSQLWhere(const std::string& sql) { return getClause(sql, "WHERE", kWhereEnds); }
std::string getSQLOrder(const std::string& sql) { return getClause(sql, "ORDER", kOrderEnds); }
std::string getSQLFrom(const std::string& sql) { return getClause(sql, "FROM", kFromEnds); }

std::string setSQLWhere(const std::string& sql, const std::string& clause) {
  return setClause(sql, "WHERE", kWhereEnds, {{"FROM", kFromEnds}}, clause);
}

std::string setSQLOrder(const std::string& sql, const std::string& clause) {
  return setClause(sql, "ORDER", kOrderEnds,
                   {{"WHERE", kWhereEnds}, {"FROM", kFromEnds}}, clause);
}

void addWhereClause(std::string& where, const std::string& condition) {
  where = trim(where);
  const std::string cond = trim(condition);
  if (cond.empty()) return;
  if (where.empty()) {
    where = "WHERE " + cond;
    return;
  }
  const std::string rest = where.size() > 6 ? where.substr(6) : std::string();
  auto risky = [](const std::string& t) {
    return t.find("//") != std::string::npos || t.find("OR") != std::string::npos;
  };
  if (!risky(rest) && !risky(cond))
    where += kCrLf + "  AND " + cond;
  else
    where = " WHERE (" + rest + ")" + kCrLf + "  AND " + cond;
}

std::string mkIdent(int dialect, const std::string& name) {
  const std::string n = trim(name);
  if (dialect < 3) return upperAz(n);
  if (n.empty()) return "\"\"";
  if (n.size() >= 2 && n.front() == '"' && n.back() == '"') return n;
  bool plain = std::isalpha(static_cast<unsigned char>(n[0])) != 0;
  for (char c : n)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '$') plain = false;
  const std::string up = upperAz(n);
  if (plain && !reserved().count(up)) return up;
  std::string q = "\"";
  for (char c : n) {
    if (c == '"') q += '"';
    q += c;
  }
  return q + "\"";
}

}  // namespace pk::sqlparse
