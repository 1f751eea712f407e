// Whether a statement only reads, and what a report's statement may not do. Both work on the
// statement's tokens as the engine reads them: comments passed over ("--" to the end of the line and
// "/* ... */"; "//" is no comment to the engine), quoted texts ('...' and q'{...}') and quoted names
// kept whole, so nothing the engine runs can hide from the check inside what the check takes for a
// text or a comment.
#include <algorithm>
#include <set>
#include <string_view>
#include <vector>

#include "Scan.h"
#include "pk/SQLParse.h"

namespace SQLParse {

using detail::uc;
using detail::upperChar;

bool IsSecretName(const std::string& name);
bool IsMonitoringName(const std::string& name);

namespace {

struct Token {
  enum Kind { Word, Name, Text, Symbol } kind;
  // Names as the engine names them: a Word in capitals, a Name (quoted) as written without its
  // trailing blanks; a Text as written; a Symbol the character.
  std::string text;
  int depth = 0;     // parentheses around it
};

bool wordChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '$' ||
         uc(c) >= 0x80;
}

// The closing character of a q'<c>...<c>' text.
char qTextEnd(char start) {
  switch (start) {
    case '(': return ')';
    case '[': return ']';
    case '{': return '}';
    case '<': return '>';
    default: return start;
  }
}

bool digit(char c) { return c >= '0' && c <= '9'; }
bool hexDigit(char c) { return digit(c) || ((c | 0x20) >= 'a' && (c | 0x20) <= 'f'); }

// Where the number that starts at `i` ends: 0x and hexadecimal digits, or digits, a point and
// digits, and an exponent (e or E, a sign, digits).
size_t numberEnd(const std::string& s, size_t i) {
  const size_t n = s.size();
  if (s[i] == '0' && i + 2 < n && (s[i + 1] | 0x20) == 'x' && hexDigit(s[i + 2])) {
    i += 2;
    while (i < n && hexDigit(s[i])) ++i;
    return i;
  }
  while (i < n && digit(s[i])) ++i;
  if (i < n && s[i] == '.')
    for (++i; i < n && digit(s[i]);) ++i;
  if (i + 1 < n && (s[i] | 0x20) == 'e') {
    const size_t sign = s[i + 1] == '+' || s[i + 1] == '-' ? 1 : 0;
    if (i + 1 + sign < n && digit(s[i + 1 + sign]))
      for (i += 1 + sign; i < n && digit(s[i]);) ++i;
  }
  return i;
}

std::vector<Token> tokenize(const std::string& sql) {
  std::vector<Token> out;
  const size_t n = sql.size();
  int depth = 0;
  size_t i = 0;
  while (i < n) {
    const char c = sql[i];
    if (uc(c) <= ' ') {
      ++i;
    } else if (c == '-' && i + 1 < n && sql[i + 1] == '-') {
      while (i < n && sql[i] != '\n' && sql[i] != '\r') ++i;
    } else if (c == '/' && i + 1 < n && sql[i + 1] == '*') {
      const size_t end = sql.find("*/", i + 2);
      i = end == std::string::npos ? n : end + 2;
    } else if ((c == 'q' || c == 'Q') && i + 2 < n && sql[i + 1] == '\'') {
      // q'<c>text<c>': no quote inside ends it, only its closing character followed by a quote.
      const char close = qTextEnd(sql[i + 2]);
      size_t j = i + 3;
      while (j < n && !(sql[j] == close && j + 1 < n && sql[j + 1] == '\'')) ++j;
      out.push_back({Token::Text, sql.substr(i, std::min(n, j + 2) - i), depth});
      i = std::min(n, j + 2);
    } else if (c == '\'' || c == '"') {
      // A doubled quote stands for one inside.
      std::string inside;
      size_t j = i + 1;
      for (; j < n; ++j) {
        if (sql[j] == c) {
          if (j + 1 < n && sql[j + 1] == c) {
            inside += c;
            ++j;
            continue;
          }
          break;
        }
        inside += sql[j];
      }
      if (c == '"')
        while (!inside.empty() && inside.back() == ' ') inside.pop_back();
      out.push_back({c == '"' ? Token::Name : Token::Text, std::move(inside), depth});
      i = std::min(n, j + 1);
    } else if (c >= '0' && c <= '9') {
      // A number ends where the engine ends it, at the first character that cannot go on with it:
      // "1SIMILAR" is the number 1 and the word SIMILAR.
      std::string number;
      for (const size_t end = numberEnd(sql, i); i < end;) number += upperChar(sql[i++]);
      out.push_back({Token::Word, std::move(number), depth});
    } else if (wordChar(c)) {
      std::string word;
      while (i < n && wordChar(sql[i])) word += upperChar(sql[i++]);
      out.push_back({Token::Word, std::move(word), depth});
    } else {
      if (c == ')' && depth > 0) --depth;
      out.push_back({Token::Symbol, std::string(1, c), depth});
      if (c == '(') ++depth;
      ++i;
    }
  }
  return out;
}

bool isWord(const Token& t, const char* w) { return t.kind == Token::Word && t.text == w; }
bool isSymbol(const Token& t, char c) { return t.kind == Token::Symbol && t.text[0] == c; }
bool isName(const Token& t) { return t.kind == Token::Word || t.kind == Token::Name; }

// Columns that hold a secret: the certificate's passwords and file, the web-service password, phrase
// and keys, the proxy password and the users' password hashes. The certificate's table as a whole.
const std::set<std::string>& secretNames() {
  static const std::set<std::string> names = {
      "CERTIFICADO_DIGITAL", "BB_ARQ_CRT_PFX",  "NM_SNH_ARQ_CRT_PFX", "TX_SNH",         "NM_SNH",
      "NM_NFS_WEB_SNH",      "TX_NFS_FRS_SEC",  "TX_NFS_CHV_AUT",     "TX_NFS_CHV_ACE", "NM_PRX_SNH"};
  return names;
}
// Tables holding such columns: a "*" over them would read the secrets without naming them.
const std::set<std::string>& secretTables() {
  static const std::set<std::string> names = {"CERTIFICADO_DIGITAL", "USUARIOS", "NFSE_PARAMETROS"};
  return names;
}

// A name compared with the lists above without regard to case: a quoted lower-case spelling names
// another object, but refusing it costs a report nothing.
std::string upper(const std::string& s) {
  std::string u = s;
  for (char& c : u) c = upperChar(c);
  return u;
}

const char* const kWriteWords[] = {"INSERT", "UPDATE", "DELETE", "MERGE", "EXECUTE", "POST_EVENT", "AUTONOMOUS"};

std::string stripped(const std::string& s) {
  size_t a = 0, b = s.size();
  while (a < b && uc(s[a]) <= ' ') ++a;
  while (b > a && uc(s[b - 1]) <= ' ') --b;
  return s.substr(a, b - a);
}

// What the tokens may not do in a report (empty: nothing). For a statement, the reason as "o relatório
// não pode ..."; for the `body` of a routine the report calls, what it does ("altera dados ..."),
// any word that writes refused as well. Every name goes to `names` once (a procedure is called by its
// bare name as often as with arguments).
std::string refusal(const std::vector<Token>& t, bool body, TStrings& names) {
  auto why = [body](const char* statement, const char* routine, const std::string& what) {
    return std::string(body ? routine : statement) + " (" + what + ")";
  };
  std::set<std::string> seen(names.begin(), names.end());
  std::string secretTable;
  bool star = false;
  for (size_t i = 0; i < t.size(); ++i) {
    const Token& k = t[i];
    const bool call = i + 1 < t.size() && isSymbol(t[i + 1], '(');
    if (isName(k)) {
      const bool number = k.kind == Token::Word && k.text[0] >= '0' && k.text[0] <= '9';
      if (!number && seen.insert(k.text).second) names.push_back(k.text);
      const std::string u = upper(k.text);
      if (IsSecretName(u))
        return why("o relatório não pode ler senhas, chaves nem o certificado digital",
                   "lê senhas, chaves ou o certificado digital", u);
      // The engine's own tables of what runs now: another connection's statements and their texts.
      if (IsMonitoringName(u))
        return why("o relatório não pode ler as tabelas de monitoramento do banco de dados",
                   "lê as tabelas de monitoramento do banco de dados", u);
      if (secretTables().count(u)) secretTable = u;
      if (body)
        for (const char* w : kWriteWords)
          if (isWord(k, w)) return why("", "altera dados", k.text);
    }
    // A sequence is only read by a step of 0: any other step stays, whatever becomes of the run.
    if (isWord(k, "GEN_ID") && call) {
      const bool readOnly = i + 5 < t.size() && isName(t[i + 2]) && isSymbol(t[i + 3], ',') &&
                            isWord(t[i + 4], "0") && isSymbol(t[i + 5], ')');
      if (!readOnly) return why("o relatório não pode avançar sequências", "avança sequências", "GEN_ID");
    } else if (isWord(k, "NEXT") && i + 2 < t.size() && isWord(t[i + 1], "VALUE") && isWord(t[i + 2], "FOR")) {
      return why("o relatório não pode avançar sequências", "avança sequências", "NEXT VALUE FOR");
    } else if (isWord(k, "LOCK") && i > 0 && isWord(t[i - 1], "WITH")) {
      return why("o relatório não pode travar registros", "trava registros", "WITH LOCK");
    }
    // A "*" of a select list (qualified, or followed by FROM or another column), not a product.
    if (isSymbol(k, '*') && ((i > 0 && isSymbol(t[i - 1], '.')) ||
                             (i + 1 < t.size() && (isWord(t[i + 1], "FROM") || isSymbol(t[i + 1], ','))))) {
      star = true;
    }
  }
  if (star && !secretTable.empty())
    return body ? "lê todas as colunas (*) de " + secretTable + ", que guarda senhas"
                : "o relatório não pode ler todas as colunas (*) de " + secretTable +
                      ", que guarda senhas: nomeie as colunas que quer ler";
  return {};
}

// An operator that chains: each one nests the expression a node deeper to the engine. "||" counts
// once; a comparison does not chain.
bool isOperator(const std::vector<Token>& t, size_t i) {
  const Token& k = t[i];
  if (k.kind == Token::Symbol) {
    if (k.text[0] == '|') return i == 0 || !isSymbol(t[i - 1], '|');
    return std::string_view("+-*/").find(k.text[0]) != std::string_view::npos;
  }
  return isWord(k, "AND") || isWord(k, "OR") || isWord(k, "NOT") || isWord(k, "WHEN");
}

int expressionDepth(const std::vector<Token>& t) {
  // One entry per open level: the operators of the list item read so far, the deepest level
  // closed inside that item, and the deepest finished item of the level.
  struct Level {
    int ops = 0, inner = 0, items = 0;
    bool caseBlock = false;
  };
  std::vector<Level> open(1);
  auto endItem = [](Level& l) {
    l.items = std::max(l.items, l.ops + l.inner);
    l.ops = l.inner = 0;
  };
  auto close = [&] {
    Level l = open.back();
    open.pop_back();
    endItem(l);
    open.back().inner = std::max(open.back().inner, l.items + 1);
  };
  for (size_t i = 0; i < t.size(); ++i) {
    const Token& k = t[i];
    if (isSymbol(k, '(') || isWord(k, "CASE")) {
      open.push_back({});
      open.back().caseBlock = k.kind == Token::Word;
    } else if (isSymbol(k, ')')) {
      while (open.size() > 1 && open.back().caseBlock) close();
      if (open.size() > 1) close();
    } else if (isWord(k, "END")) {
      if (open.size() > 1 && open.back().caseBlock) close();
    } else if (isSymbol(k, ',')) {
      endItem(open.back());
    } else if (isOperator(t, i)) {
      ++open.back().ops;
    }
  }
  while (open.size() > 1) close();  // an unbalanced text is measured as if closed at its end
  endItem(open.back());
  return open.back().items;
}

// A statement word that ends the pattern operand of a SIMILAR TO.
bool endsOperand(const Token& k) {
  static const std::set<std::string> words = {"AND",  "OR",    "ESCAPE", "THEN",   "WHEN",  "ELSE", "END", "FROM",
                                              "WHERE", "GROUP", "ORDER", "HAVING", "UNION", "IS",   "AS"};
  return k.kind == Token::Word && words.count(k.text) > 0;
}

// Whether a pattern of "x SIMILAR TO <pattern>" or "SUBSTRING(x SIMILAR <pattern> ESCAPE c)" is anything
// but texts written in the statement, joined by "||" and in parentheses: computed, or taken from a
// parameter or a column, it cannot be measured before it runs (a pattern of 6,000 "(" made by RPAD
// ended the engine all the same).
bool computedSimilarPattern(const std::vector<Token>& t) {
  for (size_t i = 0; i + 1 < t.size(); ++i) {
    if (!isWord(t[i], "SIMILAR")) continue;
    const int level = t[i].depth;
    const size_t first = isWord(t[i + 1], "TO") ? i + 2 : i + 1;
    for (size_t k = first; k < t.size(); ++k) {
      const Token& o = t[k];
      const bool ends = o.depth < level || (o.depth == level && (isSymbol(o, ',') || isSymbol(o, ';') || endsOperand(o)));
      if (ends && (k > first || o.depth < level || o.kind == Token::Symbol)) break;
      if (o.kind != Token::Text && !isSymbol(o, '(') && !isSymbol(o, ')') && !isSymbol(o, '|')) return true;
    }
  }
  return false;
}

// How deep a SIMILAR TO pattern of the statement may nest its groups, never less: the engine parses a
// pattern recursively on the stack, a level for each group, and a group can open at any "(" of the
// pattern, escaped or not, in a class or not (how the engine reads an escape, a class or a quantifier
// is its own affair). Every "(" of a statement that holds the word SIMILAR (in any case, anywhere) is
// counted: its texts and the statement's own parentheses alike, so no reading of where a text begins
// or ends, nor a parameter's placeholder put in by the driver, can hide one. 0 without SIMILAR.
int similarOpenings(const std::string& sql) {
  if (!detail::containsNoCase(sql, "SIMILAR")) return 0;
  return int(std::count(sql.begin(), sql.end(), '('));
}

}  // namespace

int ExpressionDepth(const std::string& sql) { return expressionDepth(tokenize(sql)); }

bool IsSecretName(const std::string& name) { return secretNames().count(upper(name)) > 0; }
bool IsMonitoringName(const std::string& name) { return upper(name).rfind("MON$", 0) == 0; }

bool IsReadOnlyQuery(const std::string& sql) {
  // The words of the top level, and the ";" there.
  std::vector<std::string> words;
  for (const Token& t : tokenize(sql)) {
    if (t.depth != 0) continue;
    if (t.kind == Token::Word) words.push_back(t.text);
    else if (isSymbol(t, ';')) words.emplace_back(";");
  }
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

TReportQueryCheck CheckReportQuery(const std::string& sql) {
  TReportQueryCheck r;
  if (sql.size() > kMaxStatementBytes) {
    r.refusal = "o comando tem " + std::to_string(sql.size()) + " bytes, mais do que o banco de dados aceita (" +
                std::to_string(kMaxStatementBytes) + ")";
    return r;
  }
  if (!IsReadOnlyQuery(sql)) {
    r.refusal = "somente consultas que leem dados (SELECT) podem ser executadas aqui";
    return r;
  }
  const std::vector<Token> tokens = tokenize(sql);
  // Before the engine parses it: too deep a nesting would end the program there, not fail the statement.
  if (const int depth = expressionDepth(tokens); depth > kMaxExpressionDepth) {
    r.refusal = "o comando encadeia expressões em " + std::to_string(depth) +
                " níveis, mais do que o banco de dados aceita (" + std::to_string(kMaxExpressionDepth) + ")";
    return r;
  }
  if (computedSimilarPattern(tokens)) {
    r.refusal = "o padrão de SIMILAR TO deve ser um texto escrito no comando: um padrão calculado, de um parâmetro "
                "ou de uma coluna não pode ser verificado antes de chegar ao banco de dados";
    return r;
  }
  if (const int openings = similarOpenings(sql); openings > kMaxExpressionDepth) {
    r.refusal = "o comando usa SIMILAR TO e abre " + std::to_string(openings) +
                " parênteses, mais do que o banco de dados aceita num padrão (" + std::to_string(kMaxExpressionDepth) + ")";
    return r;
  }
  r.refusal = refusal(tokens, false, r.names);
  return r;
}

std::string RoutineBodyRefusal(const std::string& source, TStrings& names) {
  if (stripped(source).empty()) return "não tem o código disponível para verificação";
  return refusal(tokenize(source), true, names);
}

}  // namespace SQLParse
