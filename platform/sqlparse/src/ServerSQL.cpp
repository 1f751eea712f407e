#include "pk/SQLParse.h"

#include "Scan.h"
#include "pk/ini.h"

namespace SQLParse {

using namespace detail;

namespace {

// A parameter name ends at a delimiter, and also at any other ASCII sign that cannot be part of a
// name (":A||'x'" must not swallow the text literal into the name).
bool endsParamName(char c) {
  if (CharIsDelimiter(c)) return true;
  if (uc(c) >= 0x80) return false;
  return !((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '$' ||
           c == '"');
}

// Removes a leading DISTINCT or ALL (and the blanks after it) from the first column's text.
void dropSetQuantifier(std::string& col) {
  for (const char* word : {"DISTINCT", "ALL"}) {
    std::string w(word);
    if (col.size() < w.size() || pk::upperAscii(col.substr(0, w.size())) != w) continue;
    if (col.size() > w.size() && !CharIsDelimiter(col[w.size()])) continue;
    size_t k = w.size();
    while (k < col.size() && uc(col[k]) <= ' ') ++k;
    col.erase(0, k);
    return;
  }
}

}  // namespace

int MakeServerSQL(const std::string& sql, TStrings* paramNames, TStrings* columns, std::string& serverSQL,
                  char paramChar, bool keepComments, int& commentCount) {
  serverSQL.clear();
  commentCount = 0;
  if (sql.empty()) return 0;
  if (paramNames) paramNames->clear();
  if (columns) columns->clear();

  const int n = int(sql.size());
  Range sel = findSelect(sql, false);
  const int selStart = sel.found() ? sel.start : 0;
  const int selEnd = sel.found() ? sel.end : -1;
  const int colStart = sel.found() ? sel.start + 7 : n + 2;
  auto inSelect = [&](int pos) { return sel.found() && pos >= selStart && pos <= selEnd; };

  TStrings names, selectNames;
  bool lineComment = false, blockComment = false, single = false, dbl = false;
  int paren = 0, bracket = 0;
  bool inParam = false, paramQuoted = false;
  std::string paramName;
  int ordinal = 0, paramOrdinal = 0;
  std::string column;
  bool firstColumn = true, columnsClosed = !columns || !sel.found();
  char beforeComment = 0;  // last character before a dropped comment; 0 when none is pending

  auto endParam = [&](int pos) {
    std::string name = paramName.empty() ? "PRM_" + std::to_string(paramOrdinal) : paramName;
    serverSQL += " /* " + name + " */ ";
    (inSelect(pos) ? selectNames : names).push_back(std::move(name));
    inParam = false;
  };
  auto closeColumn = [&] {
    if (firstColumn) dropSetQuantifier(column);
    columns->push_back(SetCharValues(column));
    column.clear();
    firstColumn = false;
  };

  for (int i = 1; i <= n; ++i) {
    const char c = sql[i - 1];
    if (lineComment) {
      if (c == '\r' || c == '\n') lineComment = false;  // the CR or LF that ends it goes with it
      continue;
    }
    if (blockComment) {
      const bool closes = c == '*' && i < n && sql[i] == '/';
      if (keepComments) {
        serverSQL += closes ? "*/" : std::string(1, c);
        commentCount += closes ? 2 : 1;
      }
      if (closes) {
        blockComment = false;
        ++i;
      }
      continue;
    }
    if (inParam) {
      if (paramQuoted || !endsParamName(c)) {
        if (c == '"') paramQuoted = !paramQuoted;
        paramName += c;
        if (!columnsClosed && i >= colStart && i < selEnd) column += c;
        continue;
      }
      endParam(i);  // and the delimiter is handled below like any other character
    }
    const bool inQuote = single || dbl;
    if (!inQuote) {
      if (int cs = commentStart(sql, i)) {
        const bool kept = cs == 2 && keepComments;
        if (cs == 1) lineComment = true;
        else blockComment = true;
        if (kept) {
          serverSQL += "/*";
          commentCount += 2;
        } else if (i > 1) {
          beforeComment = sql[i - 2];
        }
        ++i;
        continue;
      }
    }
    // Words on both sides of a dropped comment must not run together.
    if (beforeComment) {
      if (!CharIsDelimiter(beforeComment) && !CharIsDelimiter(c)) {
        serverSQL += ' ';
        if (!columnsClosed && !column.empty() && i < selEnd) column += ' ';
      }
      beforeComment = 0;
    }

    const bool quotedOrBracketed = inQuote || bracket > 0;
    if (!quotedOrBracketed && (c == '?' || (paramChar != '\0' && c == paramChar))) {
      serverSQL += '?';
      inParam = true;
      paramQuoted = false;
      paramName.clear();
      paramOrdinal = ordinal++;
      if (!columnsClosed && i >= colStart && i < selEnd) column += c;
      continue;
    }
    serverSQL += c;

    if (!columnsClosed && i >= colStart) {
      const bool top = paren == 0 && !inQuote;
      if (i == selEnd || (top && c == ',')) {
        closeColumn();
        if (i == selEnd) columnsClosed = true;
      } else {
        if (top && c == '*') columns->push_back("<*>");
        column += c;
      }
    }

    stepQuotesAndNesting(c, single, dbl, paren, bracket);
  }
  if (inParam) endParam(n + 1);
  if (!columnsClosed && colStart <= n) closeColumn();

  const int inSelectList = int(selectNames.size());
  if (paramNames) {
    *paramNames = std::move(names);
    paramNames->insert(paramNames->end(), selectNames.begin(), selectNames.end());
  }
  return inSelectList;
}

void GetSQLForUpdateColumns(const std::string& sql, TStrings& columns) {
  columns.clear();
  std::string server;
  int comments = 0;
  MakeServerSQL(sql, nullptr, nullptr, server, '\0', false, comments);
  std::string forUpdate = GetSQLForUpdate(server);
  int start = 0, end = 0;
  std::string found;
  if (!ParseStr(forUpdate, "UPDATE", false, {"OF"}, start, end, found, false, true)) return;
  std::string item;
  bool quoted = false;
  for (size_t k = size_t(end - 1) + 2; k < forUpdate.size(); ++k) {
    char c = forUpdate[k];
    if (c == '"') quoted = !quoted;
    if (!quoted && uc(c) <= ' ') continue;
    if (!quoted && c == ',') {
      if (!item.empty()) columns.push_back(item);
      item.clear();
      continue;
    }
    item += c;
  }
  if (!item.empty()) columns.push_back(item);
}

}  // namespace SQLParse
