#include "vx/EditMask.h"

#include <QStringList>

#include <algorithm>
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

// Whether the Qt mask character of an input position takes `c` (as the line edit's mask does).
bool Takes(QChar mask, QChar c, QChar blank) {
  switch (mask.unicode()) {
    case 'A': case 'a': return c.isLetter();
    case 'N': case 'n': return c.isLetterOrNumber();
    case 'X': case 'x': return c.isPrint() && c != blank;
    case '9': case '0': return c.isDigit();
    case 'D': case 'd': return c.isDigit() && c != QLatin1Char('0');
    case '#': return c.isDigit() || c == QLatin1Char('+') || c == QLatin1Char('-');
    case 'H': case 'h': return c.isDigit() || QStringLiteral("abcdefABCDEF").contains(c);
    case 'B': case 'b': return c == QLatin1Char('0') || c == QLatin1Char('1');
    default: return false;
  }
}

// The first character of `value` that the input position it falls on in the form of `editMask`
// that fits it does not take; -1 when each goes in.
int FirstMisfit(const QString& editMask, const QString& value) {
  const ParsedMask m = parse(FitEditMask(editMask, int(value.size())));
  int next = 0;
  for (const Position& p : m.positions) {
    if (p.literal) continue;
    if (next == value.size()) return -1;
    if (!Takes(p.ch, value[next], m.blank)) return next;
    ++next;
  }
  return next == value.size() ? -1 : next;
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

bool EditMaskHasForms(const QString& editMask) {
  return !EditMaskKeepsLiterals(editMask) && FitEditMask(editMask, 0) != editMask;
}

QList<int> EditMaskInputPositions(const QString& editMask) {
  QList<int> out;
  const ParsedMask m = parse(editMask);
  for (int i = 0; i < int(m.positions.size()); ++i)
    if (!m.positions[std::size_t(i)].literal) out << i;
  return out;
}

QString WithoutEditMaskLiterals(const QString& editMask, const QString& text) {
  const ParsedMask m = parse(editMask);
  QString literals(m.blank);
  for (const Position& p : m.positions)
    if (p.literal) literals += p.ch;
  QString out;
  for (const QChar c : text)
    if (!literals.contains(c)) out += c;
  return out;
}

TMaskedValue TypeIntoEditMask(const QString& editMask, const QString& value, int from, int to, const QString& text) {
  const int room = EditMaskInputCount(editMask);
  TMaskedValue out{value, std::clamp(from, 0, int(value.size()))};
  out.value.remove(out.caret, std::clamp(to, out.caret, int(value.size())) - out.caret);
  // The mask's own punctuation, written with a number ("(41)98888-7777"), is no character of it.
  const QString typedText = WithoutEditMaskLiterals(editMask, text);
  for (qsizetype i = 0; i < typedText.size(); ++i) {
    const QChar c = typedText[i];
    QString typed = out.value;
    if (typed.size() < room) typed.insert(out.caret, c);
    else if (out.caret < typed.size()) typed[out.caret] = c;  // full: over the next one, as a mask types
    else {
      // No room left after the caret: what a position could still take stays out.
      for (const QChar rest : QStringView(typedText).mid(i))
        if (rest.isLetterOrNumber()) ++out.leftOut;
      break;
    }
    if (FirstMisfit(editMask, typed) >= 0) continue;
    out.value = typed;
    ++out.caret;
  }
  return out;
}

TMaskedValue RemoveFromEditMask(const QString& editMask, const QString& value, int from, int to) {
  TMaskedValue out{value, std::clamp(from, 0, int(value.size()))};
  out.value.remove(out.caret, std::clamp(to, out.caret, int(value.size())) - out.caret);
  // What moved onto a position that does not take it (a letter the optional position held) goes.
  for (int misfit = FirstMisfit(editMask, out.value); misfit >= 0; misfit = FirstMisfit(editMask, out.value)) {
    out.value.remove(misfit, 1);
    if (misfit < out.caret) --out.caret;
  }
  return out;
}

}  // namespace vx
