// Whether a statement only reads: the words of its top level, comments and quoted texts passed over.
#include <vector>

#include "Scan.h"
#include "pk/SQLParse.h"

namespace SQLParse {

using detail::uc;
using detail::upperChar;

namespace {

// The words of the statement outside comments, quoted texts, parentheses and brackets, in capitals;
// a ";" at the top level comes as a word of its own.
std::vector<std::string> topLevelWords(const std::string& sql) {
  std::vector<std::string> words;
  std::string word;
  bool single = false, dbl = false;
  int paren = 0, bracket = 0;
  auto flush = [&] {
    if (!word.empty()) words.push_back(word);
    word.clear();
  };
  const int n = int(sql.size());
  for (int i = 1; i <= n; ++i) {
    const char c = sql[i - 1];
    if (!single && !dbl) {
      const int comment = detail::commentStart(sql, i);
      if (comment == 1) {
        flush();
        while (i <= n && sql[i - 1] != '\n' && sql[i - 1] != '\r') ++i;
        continue;
      }
      if (comment == 2) {
        flush();
        const size_t end = sql.find("*/", size_t(i + 1));
        if (end == std::string::npos) break;
        i = int(end) + 2;
        continue;
      }
    }
    const bool outside = !single && !dbl && paren == 0 && bracket == 0;
    detail::stepQuotesAndNesting(c, single, dbl, paren, bracket);
    const bool word_char = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
                           c == '$' || uc(c) >= 0x80;
    if (outside && !single && !dbl && paren == 0 && bracket == 0 && word_char) {
      word += upperChar(c);
      continue;
    }
    flush();
    if (outside && c == ';') words.emplace_back(";");
  }
  flush();
  return words;
}

}  // namespace

bool IsReadOnlyQuery(const std::string& sql) {
  const std::vector<std::string> words = topLevelWords(sql);
  if (words.empty()) return false;
  size_t main = 0;
  if (words[0] == "WITH") {
    // The common table expressions are in parentheses: the first statement word after them is the
    // statement's own.
    for (main = 1; main < words.size(); ++main) {
      const std::string& w = words[main];
      if (w == "SELECT" || w == "INSERT" || w == "UPDATE" || w == "DELETE" || w == "MERGE" || w == "EXECUTE") break;
    }
    if (main == words.size()) return false;
  }
  if (words[main] != "SELECT") return false;
  for (size_t i = main + 1; i < words.size(); ++i) {
    // One statement only (a closing ";" may follow it), and no row locks.
    if (words[i] == ";" && i + 1 < words.size()) return false;
    if (words[i] == "WITH" && i + 1 < words.size() && words[i + 1] == "LOCK") return false;
    if (words[i] == "INTO") return false;
  }
  return true;
}

}  // namespace SQLParse
