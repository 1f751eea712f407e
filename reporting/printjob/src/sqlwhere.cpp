#include "sqlwhere.h"

#include <vector>

namespace printjob {

namespace {

struct Word {
  QString upper;
  int start, end;
};

bool identChar(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$'; }

// Top-level words (outside quotes, comments, parentheses and brackets) with their positions.
std::vector<Word> topLevelWords(const QString& s) {
  std::vector<Word> out;
  int depth = 0, i = 0, n = s.size();
  while (i < n) {
    QChar c = s[i];
    if (c == u'\'' || c == u'"') {
      int j = i + 1;
      while (j < n) {
        if (s[j] == c) {
          if (j + 1 < n && s[j + 1] == c) {
            j += 2;
            continue;
          }
          break;
        }
        ++j;
      }
      i = j + 1;
    } else if (c == u'-' && i + 1 < n && s[i + 1] == u'-') {
      while (i < n && s[i] != u'\n') ++i;
    } else if (c == u'/' && i + 1 < n && s[i + 1] == u'*') {
      int j = s.indexOf(QStringLiteral("*/"), i + 2);
      i = j < 0 ? n : j + 2;
    } else if (c == u'(' || c == u'[') {
      ++depth, ++i;
    } else if (c == u')' || c == u']') {
      if (depth > 0) --depth;
      ++i;
    } else if (identChar(c)) {
      int j = i;
      while (j < n && identChar(s[j])) ++j;
      if (depth == 0) out.push_back({s.mid(i, j - i).toUpper(), i, j});
      i = j;
    } else {
      ++i;
    }
  }
  return out;
}

bool endsClause(const QString& w) {
  return w == u"GROUP" || w == u"HAVING" || w == u"UNION" || w == u"PLAN" || w == u"ORDER" || w == u"FOR";
}

// Start and end of the WHERE clause, or of the place after FROM (start == end) when there is none.
bool findWhere(const QString& sql, int& start, int& end) {
  auto words = topLevelWords(sql);
  int from = -1;
  for (size_t k = 0; k < words.size(); ++k) {
    const QString& w = words[k].upper;
    if (w == u"UNION") break;
    if (w == u"FROM" && from < 0) from = int(k);
    if (w == u"WHERE") {
      start = words[k].start;
      end = sql.size();
      for (size_t m = k + 1; m < words.size(); ++m)
        if (endsClause(words[m].upper)) {
          end = words[m].start;
          break;
        }
      return true;
    }
  }
  start = end = sql.size();
  if (from >= 0)
    for (size_t m = size_t(from) + 1; m < words.size(); ++m)
      if (endsClause(words[m].upper)) {
        start = end = words[m].start;
        break;
      }
  return false;
}

}  // namespace

QString getSqlWhere(const QString& sql) {
  int start, end;
  if (!findWhere(sql, start, end)) return {};
  return sql.mid(start, end - start).trimmed();
}

QString setSqlWhere(const QString& sql, const QString& clause) {
  int start, end;
  findWhere(sql, start, end);
  return sql.left(start).trimmed() + u'\n' + clause.trimmed() + u'\n' + sql.mid(end).trimmed();
}

QStringList parameterNames(const QString& sql) {
  QStringList out;
  int i = 0, n = sql.size();
  while (i < n) {
    QChar c = sql[i];
    if (c == u'\'' || c == u'"') {
      int j = i + 1;
      while (j < n && sql[j] != c) ++j;
      i = j + 1;
    } else if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
      while (i < n && sql[i] != u'\n') ++i;
    } else if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
      int j = sql.indexOf(QStringLiteral("*/"), i + 2);
      i = j < 0 ? n : j + 2;
    } else if (c == u':' && i + 1 < n && (sql[i + 1].isLetter() || sql[i + 1] == u'_')) {
      int j = i + 1;
      while (j < n && identChar(sql[j])) ++j;
      QString name = sql.mid(i + 1, j - i - 1);
      bool seen = false;
      for (const QString& o : out) seen = seen || o.compare(name, Qt::CaseInsensitive) == 0;
      if (!seen) out << name;
      i = j;
    } else {
      ++i;
    }
  }
  return out;
}

}  // namespace printjob
