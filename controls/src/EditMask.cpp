#include "vx/EditMask.h"

#include <QStringList>

#include <vector>

namespace vx {

namespace {

struct Position {
  bool literal;
  QChar ch;  // the literal, or the Qt mask character
};

struct ParsedMask {
  std::vector<Position> positions;
  bool keepLiterals = true;
  QChar blank = QLatin1Char('_');
  std::vector<QString> prefix;  // Qt case marks to emit before position i
};

ParsedMask parse(const QString& editMask) {
  ParsedMask m;
  // The mask ends at the first ';' that is not escaped.
  int end = 0;
  for (; end < editMask.size(); ++end) {
    if (editMask[end] == QLatin1Char('\\')) {
      ++end;
      continue;
    }
    if (editMask[end] == QLatin1Char(';')) break;
  }
  const QString mask = editMask.left(end);
  const QStringList rest = editMask.mid(end + 1).split(QLatin1Char(';'));
  if (end < editMask.size()) {
    if (!rest.value(0).isEmpty()) m.keepLiterals = rest.value(0) != QLatin1String("0");
    if (rest.size() > 1 && !rest[1].isEmpty()) m.blank = rest[1][0];
  }
  QString pendingCase;
  for (int i = 0; i < mask.size(); ++i) {
    const QChar c = mask[i];
    QChar qt;
    bool literal = false;
    switch (c.unicode()) {
      case '!': continue;
      case '>':
        if (i + 1 < mask.size() && mask[i + 1] == QLatin1Char('<')) {
          pendingCase += QLatin1Char('!');
          ++i;
        } else {
          pendingCase += QLatin1Char('>');
        }
        continue;
      case '<':
        if (i + 1 < mask.size() && mask[i + 1] == QLatin1Char('>')) {
          pendingCase += QLatin1Char('!');
          ++i;
        } else {
          pendingCase += QLatin1Char('<');
        }
        continue;
      case '\\':
        if (++i >= mask.size()) continue;
        qt = mask[i];
        literal = true;
        break;
      case 'L': qt = QLatin1Char('A'); break;
      case 'l': qt = QLatin1Char('a'); break;
      case 'A': qt = QLatin1Char('N'); break;
      case 'a': qt = QLatin1Char('n'); break;
      case 'C': qt = QLatin1Char('X'); break;
      case 'c': qt = QLatin1Char('x'); break;
      case '0': qt = QLatin1Char('9'); break;
      case '9': qt = QLatin1Char('0'); break;
      case '#': qt = QLatin1Char('#'); break;
      case '_': qt = QLatin1Char(' '); literal = true; break;
      default: qt = c; literal = true; break;
    }
    m.prefix.push_back(pendingCase);
    pendingCase.clear();
    m.positions.push_back({literal, qt});
  }
  return m;
}

bool qtSpecial(QChar c) {
  static const QString special = QStringLiteral("AaNnXx9D0d#HhBb><!\\[]{};");
  return special.contains(c);
}

}  // namespace

QString InputMaskFromEditMask(const QString& editMask) {
  const ParsedMask m = parse(editMask);
  if (m.positions.empty()) return {};
  QString out;
  for (std::size_t i = 0; i < m.positions.size(); ++i) {
    out += m.prefix[i];
    const Position& p = m.positions[i];
    if (p.literal && qtSpecial(p.ch)) out += QLatin1Char('\\');
    out += p.ch;
  }
  return out + QLatin1Char(';') + m.blank;
}

bool EditMaskKeepsLiterals(const QString& editMask) { return parse(editMask).keepLiterals; }

QString MaskedTextToValue(const QString& editMask, const QString& displayed) {
  const ParsedMask m = parse(editMask);
  if (m.positions.empty()) return displayed;
  QString typed, all;
  for (std::size_t i = 0; i < m.positions.size(); ++i) {
    const QChar c = int(i) < displayed.size() ? displayed[int(i)] : m.blank;
    if (m.positions[i].literal) {
      all += c;
    } else if (c != m.blank) {
      typed += c;
      all += c;
    }
  }
  if (typed.isEmpty()) return {};
  return m.keepLiterals ? all.trimmed() : typed;
}

int EditMaskInputCount(const QString& editMask) {
  int n = 0;
  for (const Position& p : parse(editMask).positions)
    if (!p.literal) ++n;
  return n;
}

QString FitEditMask(const QString& editMask, int count) {
  int spare = EditMaskInputCount(editMask) - count;
  if (spare <= 0) return editMask;
  QString out;
  bool inMask = true;
  for (int i = 0; i < editMask.size(); ++i) {
    const QChar c = editMask[i];
    if (inMask && c == QLatin1Char('\\') && i + 1 < editMask.size()) {
      out += c;
      out += editMask[++i];
      continue;
    }
    if (inMask && c == QLatin1Char(';')) inMask = false;
    if (inMask && c == QLatin1Char('c') && spare > 0) {
      --spare;
      continue;
    }
    out += c;
  }
  return out;
}

}  // namespace vx
