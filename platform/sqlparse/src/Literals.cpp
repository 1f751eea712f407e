#include <algorithm>

#include "pk/SQLParse.h"
#include "Scan.h"
#include "pk/ini.h"

namespace SQLParse {

using namespace detail;

namespace {

// One code point of UTF-8 text at byte k; `len` gets its byte count (1 for a stray byte, which
// then stands for itself).
char32_t decode(const std::string& s, size_t k, size_t& len) {
  unsigned char b = uc(s[k]);
  len = 1;
  if (b < 0x80) return b;
  size_t need = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 0;
  if (need == 0 || k + need > s.size()) return b;
  char32_t cp = b & (0x3F >> (need - 1));
  for (size_t m = 1; m < need; ++m) {
    unsigned char t = uc(s[k + m]);
    if ((t & 0xC0) != 0x80) return b;
    cp = (cp << 6) | (t & 0x3F);
  }
  len = need;
  return cp;
}

void encode(char32_t cp, std::string& out) {
  if (cp < 0x80) {
    out += char(cp);
  } else if (cp < 0x800) {
    out += char(0xC0 | (cp >> 6));
    out += char(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += char(0xE0 | (cp >> 12));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  } else {
    out += char(0xF0 | (cp >> 18));
    out += char(0x80 | ((cp >> 12) & 0x3F));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  }
}

// Upper case by the locale's rules for the letters the database's character set holds (ASCII and
// the accented Latin-1 letters).
std::string upperLocale(const std::string& s) {
  std::string out;
  out.reserve(s.size());
  for (size_t k = 0; k < s.size();) {
    size_t len;
    char32_t cp = decode(s, k, len);
    if (len == 1 && cp >= 0x80) {
      out += s[k];
    } else {
      if ((cp >= U'a' && cp <= U'z') || (cp >= 0xE0 && cp <= 0xFE && cp != 0xF7)) cp -= 0x20;
      encode(cp, out);
    }
    k += len;
  }
  return out;
}

std::string quoted(const std::string& name) { return "\"" + cvLitCriteria(name, '"') + "\""; }

bool asciiLetter(char c, bool upperOnly) { return (c >= 'A' && c <= 'Z') || (!upperOnly && c >= 'a' && c <= 'z'); }

// Starts with a letter and holds only letters, digits, "_" and "$": usable without quotes.
bool plainName(const std::string& s, bool upperOnly) {
  if (s.empty() || !asciiLetter(s[0], upperOnly)) return false;
  return std::all_of(s.begin(), s.end(), [&](char c) {
    return asciiLetter(c, upperOnly) || (c >= '0' && c <= '9') || c == '_' || c == '$';
  });
}

// Whether the trimmed text is quoted in q with every inner q doubled, so it reads as one literal.
bool wellFormedLiteral(const std::string& text, char q) {
  std::string t = pk::trimBlanks(text);
  if (t.size() < 2 || t.front() != q || t.back() != q) return false;
  for (size_t k = 1; k + 1 < t.size(); ++k) {
    if (t[k] != q) continue;
    if (k + 2 < t.size() && t[k + 1] == q) ++k;
    else return false;
  }
  return true;
}

}  // namespace

bool isLitCriteria(const std::string& text, char q) {
  std::string t = pk::trimBlanks(text);
  if (t.size() <= 1) return false;
  auto enclosed = [&](char e) { return t.front() == e && t.back() == e; };
  if (q == '\'' || q == '"') return enclosed(q);
  return enclosed('\'') || enclosed('"');
}

std::string cvLitCriteria(const std::string& text, char q) {
  std::string out;
  out.reserve(text.size() + 2);
  for (char c : text) {
    out += c;
    if (c == q) out += c;
  }
  return out;
}

std::string mkLitCriteria(const std::string& text, char q) {
  // Passed through only when it really is one literal: "'a' OR 'b'" begins and ends with a quote
  // but is not one, and is quoted as a whole like any other text.
  if (isLitCriteria(text, q) && wellFormedLiteral(text, q)) return text;
  return std::string(1, q) + cvLitCriteria(text, q) + q;
}

std::string stLitCriteria(const std::string& text) {
  if (text.size() < 2) return text;
  char q = text.front();
  if ((q != '\'' && q != '"') || text.back() != q) return text;
  std::string out;
  for (size_t k = 1; k + 1 < text.size(); ++k) {
    out += text[k];
    if (text[k] == q && k + 2 < text.size() && text[k + 1] == q) ++k;
  }
  return out;
}

int getLitSafeStrPos(const std::string& sub, const std::string& text, int from) {
  if (sub.empty()) return 0;
  if (from < 1) from = 1;
  bool inName = false;
  for (size_t k = 0; k < text.size(); ++k) {
    if (!inName && int(k) + 1 >= from && text.compare(k, sub.size(), sub) == 0) return int(k) + 1;
    if (text[k] == '"') inName = !inName;
  }
  return 0;
}

int getLitSafePos(char c, const std::string& text, int from) { return getLitSafeStrPos(std::string(1, c), text, from); }

std::string SetCharValues(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t k = 0; k < text.size();) {
    size_t len;
    char32_t cp = decode(text, k, len);
    if (cp < 32) {
      out += '\\';
      out += char(cp + 65);
    } else if (cp == '\\' || cp == '=' || cp == '#' || cp == ';') {
      out += '\\';
      out += char(cp);
    } else if (cp >= 129 && cp <= 255 && len > 1) {
      out += '#' + std::to_string(unsigned(cp));
    } else {
      out.append(text, k, len);
    }
    k += len;
  }
  return out;
}

bool CharIsDelimiter(char c) {
  if (uc(c) < 33) return true;
  switch (c) {
    case '!': case '(': case ')': case '*': case ',': case '/': case ':':
    case ';': case '<': case '=': case '>': case '?':
      return true;
    default:
      return false;
  }
}

const TStrings& ReservedWords() {
  static const TStrings words = {
"ACTION", "ACTIVE", "ADD", "ADMIN", "AFTER", "ALL", "ALTER", "AND", 
"ANY", "AS", "ASC", "ASCENDING", "AT", "AUTO", "AUTODDL", "AVG", 
"BASE_NAME", "BASED", "BASENAME", "BEFORE", "BEGIN", "BETWEEN", "BLOB", "BLOBEDIT", 
"BUFFER", "BY", "CACHE", "CASCADE", "CAST", "CHAR", "CHAR_LENGTH", "CHARACTER", 
"CHARACTER_LENGTH", "CHECK", "CHECK_POINT_LEN", "CHECK_POINT_LENGTH", "CLOSE", "COLLATE", "COLLATION", "COLUMN", 
"COMMIT", "COMMITTED", "COMPILETIME", "COMPUTED", "CONDITIONAL", "CONNECT", "CONSTRAINT", "CONTAINING", 
"CONTINUE", "COUNT", "CREATE", "CSTRING", "CURRENT", "CURSOR", "DATABASE", "DATE", 
"DEBUG", "DEC", "DECIMAL", "DECLARE", "DEFAULT", "DELETE", "DESC", "DESCENDING", 
"DESCRIBE", "DESCRIPTOR", "DISCONNECT", "DISPLAY", "DISTINCT", "DO", "DOMAIN", "DOUBLE", 
"DROP", "ECHO", "EDIT", "ELSE", "END", "ENTRY_POINT", "ESCAPE", "EVENT", 
"EXCEPTION", "EXECUTE", "EXISTS", "EXIT", "EXTERN", "EXTERNAL", "EXTRACT", "FETCH", 
"FILE", "FILTER", "FLOAT", "FOR", "FOREIGN", "FOUND", "FREE_IT", "FROM", 
"FULL", "FUNCTION", "GDSCODE", "GEN_ID", "GENERATOR", "GLOBAL", "GOTO", "GRANT", 
"GROUP", "GROUP_COMMIT_", "GROUP_COMMIT_WAIT", "HAVING", "HELP", "IF", "IMMEDIATE", "IN", 
"INACTIVE", "INDEX", "INDICATOR", "INIT", "INNER", "INPUT", "INPUT_TYPE", "INSERT", 
"INT", "INTEGER", "INTO", "IS", "ISOLATION", "ISQL", "JOIN", "KEY", 
"LC_MESSAGES", "LC_TYPE", "LEFT", "LENGTH", "LENGTH", "LEV", "LEVEL", "LIKE", 
"LOG_BUF_SIZE", "LOG_BUFFER_SIZE", "LOGFILE", "LONG", "MANUAL", "MAX", "MAX_SEGMENT", "MAXIMUM", 
"MAXIMUM_SEGMENT", "MENT", "MERGE", "MESSAGE", "MIN", "MINIMUM", "MODULE_NAME", "NAMES", 
"NATIONAL", "NATURAL", "NCHAR", "NO", "NOAUTO", "NOT", "NULL", "NUM_LOG_BUFFERS", 
"NUM_LOG_BUFS", "NUMERIC", "OCTET_LENGTH", "OF", "ON", "ONLY", "OPEN", "OPTION", 
"OR", "ORDER", "OUTER", "OUTPUT", "OUTPUT_TYPE", "OVERFLOW", "PAGE", "PAGE_SIZE", 
"PAGES", "PARAMETER", "PASSWORD", "PLAN", "POSITION", "POST_EVENT", "PRECISION", "PREPARE", 
"PRIMARY", "PRIVILEGES", "PROCEDURE", "PROTECTED", "PUBLIC", "QUIT", "RAW_PARTITIONS", "READ", 
"REAL", "RECORD_VERSION", "REFERENCES", "RELEASE", "RESERV", "RESERVING", "RESTRICT", "RETAIN", 
"RETURN", "RETURNING_VALUES", "RETURNS", "REVOKE", "RIGHT", "ROLE", "ROLLBACK", "RUNTIME", 
"SCHEMA", "SEGMENT", "SELECT", "SET", "SHADOW", "SHARED", "SHELL", "SHOW", 
"SINGULAR", "SIZE", "SMALLINT", "SNAPSHOT", "SOME", "SORT", "SQL", "SQLCODE", 
"SQLERROR", "SQLWARNING", "STABILITY", "STARTING", "STARTS", "STATE", "STATIC", "STATISTICS", 
"SUB_TYPE", "SUM", "SUSPEND", "TABLE", "TERMINATOR", "THEN", "TO", "TRANSACTION", 
"TRANSLATE", "TRANSLATION", "TRIGGER", "TRIM", "UNCOMMITTED", "UNION", "UNIQUE", "UPDATE", 
"UPPER", "USER", "USING", "VALUE", "VALUES", "VARCHAR", "VARIABLE", "VARYING", 
"VERSION", "VIEW", "WAIT", "WAIT_TIME", "WHEN", "WHENEVER", "WHERE", "WHILE", 
"WITH", "WORK", "WRITE", 
  };
  return words;
}

bool IsReservedWord(const std::string& name) {
  const TStrings& words = ReservedWords();
  std::string u = pk::upperAscii(name);
  return std::find(words.begin(), words.end(), u) != words.end();
}

std::string mkIdent(int dialect, const std::string& name) {
  std::string t = pk::trimBlanks(name);
  if (dialect < 3) return upperLocale(t);
  if (t.empty()) return "\"\"";
  if (t.size() >= 2 && t.front() == '"' && t.back() == '"') return t;
  if (plainName(t, false) && !IsReservedWord(t)) return pk::upperAscii(t);
  return quoted(t);
}

std::string mkVARIdent(int dialect, const std::string& name) {
  if (dialect < 3) return upperLocale(pk::trimBlanks(name));
  if (name.empty()) return "\"\"";
  if (plainName(name, true) && !IsReservedWord(name)) return name;
  return quoted(name);
}

}  // namespace SQLParse
