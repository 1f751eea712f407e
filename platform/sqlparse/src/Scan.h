#pragma once
// Internals shared by the SQLParse sources: characters, comment signs and clause ranges.
#include <string>

namespace SQLParse::detail {

inline unsigned char uc(char c) { return static_cast<unsigned char>(c); }

// Ends of words for keyword matching.
inline bool isWordDelim(char c) { return uc(c) < 33 || c == '(' || c == ')' || c == ';'; }

inline char upperChar(char c) { return c >= 'a' && c <= 'z' ? char(c - 32) : c; }

// 1 when a line comment ("//" or "--") starts at 1-based position i, 2 for a block comment, else 0.
inline int commentStart(const std::string& s, int i) {
  if (i >= int(s.size())) return 0;
  char a = s[i - 1], b = s[i];
  if ((a == '/' && b == '/') || (a == '-' && b == '-')) return 1;
  if (a == '/' && b == '*') return 2;
  return 0;
}

// Moves a scan's quote and nesting state over one character outside comments: quotes toggle unless
// inside the other kind; parentheses and brackets count only outside quotes and never below zero.
inline void stepQuotesAndNesting(char c, bool& single, bool& dbl, int& paren, int& bracket) {
  if (c == '\'' && !dbl) {
    single = !single;
  } else if (c == '"' && !single) {
    dbl = !dbl;
  } else if (!single && !dbl) {
    if (c == '(') ++paren;
    else if (c == ')' && paren > 0) --paren;
    else if (c == '[') ++bracket;
    else if (c == ']' && bracket > 0) --bracket;
  }
}

bool containsNoCase(const std::string& text, const std::string& upperWord);

// A clause found in a statement: 1-based start of its keyword and the position where it ends
// (the end keyword, or one past the text). start == 0: not found.
struct Range {
  int start = 0;
  int end = 0;
  bool found() const { return start > 0; }
};

Range findSelect(const std::string& sql, bool firstWordOnly);
Range findForUpdate(const std::string& sql);

}  // namespace SQLParse::detail
