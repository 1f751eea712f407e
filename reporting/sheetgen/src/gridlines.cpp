#include "gridlines.h"

#include <algorithm>
#include <stdexcept>

#include "pk/data/dataset.h"
#include "pk/ini.h"
#include "pk/format.h"
#include "vx/EditMask.h"
#include "shared/Funcoes.h"

namespace sheetgen {

namespace {

QString fillRight(const QString& text, int width) {
  return QString::fromStdString(Funcoes::FillCharR(text.toStdString(), width, " "));
}
QString fillLeft(const QString& text, int width) {
  return QString::fromStdString(Funcoes::FillCharL(text.toStdString(), width, " "));
}

// Where the piece of `text` that starts at `from` ends in a column of `width` characters, and where
// the next one starts: after the last blank that lets the piece fit, or at the width inside a word
// longer than the column (never between the halves of a surrogate pair); the blanks at a break
// belong to no piece.
void nextPiece(const QString& text, qsizetype from, int width, qsizetype* end, qsizetype* next) {
  const qsizetype size = text.size();
  if (size - from <= width) {
    *end = *next = size;
    return;
  }
  const qsizetype blank = text.lastIndexOf(u' ', from + width);
  if (blank > from) {
    *end = blank;
    while (*end > from && text[*end - 1] == u' ') --*end;
  } else {
    *end = from + width;
    if (text[*end - 1].isHighSurrogate() && *end - 1 > from) --*end;
  }
  *next = *end;
  while (*next < size && text[*next] == u' ') ++*next;
}

QString str(const pk::IniFile& ini, const std::string& section, const char* key, const QString& def = {}) {
  auto v = ini.find(section, key);
  return v ? QString::fromStdString(*v) : def;
}

// The mask's own part: the text before the first field separator that is not escaped.
struct MaskParts {
  QString mask;
  bool keepLiterals = true;
};
MaskParts splitMask(const QString& editMask) {
  MaskParts p;
  int i = 0;
  for (; i < editMask.size(); ++i) {
    if (editMask[i] == u'\\') {
      ++i;
      continue;
    }
    if (editMask[i] == u';') break;
  }
  p.mask = editMask.left(i);
  if (i < editMask.size()) {
    const QString rest = editMask.mid(i + 1);
    p.keepLiterals = !rest.startsWith(u'0');
  }
  return p;
}

bool isInputPlace(QChar c) {
  switch (c.unicode()) {
    case 'L': case 'l': case 'A': case 'a': case 'C': case 'c': case '0': case '9': case '#':
      return true;
    default:
      return false;
  }
}

}  // namespace

PageModel pageModel(int model) {
  if (model == 0) return {126, QStringLiteral("sheetgen_ret.fr3")};
  return {165, QStringLiteral("sheetgen_pai.fr3")};
}

PageModel fitPage(int model, int lineLength) {
  const PageModel asked = pageModel(model);
  if (lineLength <= asked.lineLimit) return asked;
  PageModel wide = pageModel(1);
  if (lineLength > wide.lineLimit) wide.fontScale = double(wide.lineLimit) / double(lineLength);
  return wide;
}

FieldClass classOf(int metaType) {
  switch (metaType) {
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
      return FieldClass::Integer;
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Double:
    case QMetaType::Float:
      return FieldClass::Numeric;
    case QMetaType::QDate:
    case QMetaType::QTime:
    case QMetaType::QDateTime:
      return FieldClass::DateTime;
    default:
      return FieldClass::Other;
  }
}

int maskLength(const QString& editMask) {
  const QString mask = splitMask(editMask).mask;
  int n = 0;
  for (int i = 0; i < mask.size(); ++i) {
    const QChar c = mask[i];
    if (c == u'!' || c == u'>' || c == u'<') continue;
    if (c == u'\\') ++i;  // the next character is a literal
    ++n;
  }
  return n;
}

QString applyMask(const QString& editMask, const QString& value) {
  const MaskParts p = splitMask(editMask);
  QString out;
  int v = 0;
  int caseMode = 0;  // 1 upper, -1 lower
  for (int i = 0; i < p.mask.size(); ++i) {
    QChar c = p.mask[i];
    if (c == u'!') continue;
    if (c == u'>') {
      caseMode = 1;
      continue;
    }
    if (c == u'<') {
      caseMode = i + 1 < p.mask.size() && p.mask[i + 1] == u'>' ? (++i, 0) : -1;
      continue;
    }
    bool literal = true;
    if (c == u'\\' && i + 1 < p.mask.size()) c = p.mask[++i];
    else literal = !isInputPlace(c);
    if (literal) {
      out += c == u'_' ? QChar(u' ') : c;
      if (p.keepLiterals && v < value.size()) ++v;
      continue;
    }
    QChar ch = v < value.size() ? value[v++] : QChar(u' ');
    out += caseMode > 0 ? ch.toUpper() : caseMode < 0 ? ch.toLower() : ch;
  }
  return out;
}

GridLines::GridLines(const pk::data::DataSet& data, const pk::IniFile& layout,
                     const std::function<void(int row, int rows)>& progress)
    : data_(data), model_(pageModel(0)) {
  title_ = str(layout, "INFORMATION", "Name", QString::fromLatin1(kDefaultTitle));
  const int askedModel = int(layout.readInteger("INFORMATION", "Model", 0));
  const int count = int(layout.readInteger("INFORMATION", "Count", 0));

  // Every field starts hidden, in the data's own order; each entry moves its field into place.
  const auto& fields = data.fields();
  for (int i = 0; i < int(fields.size()); ++i) {
    Column c;
    c.field = i;
    c.kind = classOf(fields[std::size_t(i)].type);
    c.caption = fields[std::size_t(i)].label.isEmpty() ? fields[std::size_t(i)].name : fields[std::size_t(i)].label;
    c.displayWidth = c.kind == FieldClass::Integer ? kIntegerDisplayWidth : kDefaultDisplayWidth;
    c.displayFormat = fields[std::size_t(i)].displayFormat;
    c.editMask = fields[std::size_t(i)].editMask;
    c.number = pk::format::numberKindOf(fields[std::size_t(i)].name);
    columns_.push_back(c);
  }
  for (int nn = 0; nn < count; ++nn) {
    const std::string sec = QStringLiteral("FIELD_%1").arg(nn, 2, 10, QLatin1Char('0')).toStdString();
    const QString name = str(layout, sec, "FieldName");
    auto it = std::find_if(columns_.begin(), columns_.end(), [&](const Column& c) {
      return fields[std::size_t(c.field)].name.compare(name, Qt::CaseInsensitive) == 0;
    });
    if (name.isEmpty() || it == columns_.end())
      throw std::runtime_error(QStringLiteral("O campo \"%1\" não existe nos dados da listagem.").arg(name).toStdString());
    Column c = *it;
    const QString label = str(layout, sec, "DisplayLabel");
    c.caption = label.isEmpty() ? fields[std::size_t(c.field)].name : label;
    if (c.kind == FieldClass::Other)
      c.displayWidth = int(layout.readInteger(sec, "DisplayWidth", kDefaultDisplayWidth));
    else
      c.displayFormat = str(layout, sec, "DisplayFormat");
    c.editMask = str(layout, sec, "EditMask");
    c.visible = layout.readBool(sec, "Visible", true);
    columns_.erase(it);
    columns_.insert(columns_.begin() + std::min<std::ptrdiff_t>(nn, std::ptrdiff_t(columns_.size())), c);
  }

  for (Column& c : columns_) {
    c.caption = c.caption.trimmed();
    const int L = int(c.caption.size());
    switch (c.kind) {
      case FieldClass::Integer:
        c.width = std::max(std::min(c.displayWidth, 8), L);
        break;
      case FieldClass::Numeric:
        if (c.displayFormat.isEmpty()) c.displayFormat = QStringLiteral("0.00");
        c.width = std::max(14, L);
        break;
      case FieldClass::DateTime:
        if (c.displayFormat.isEmpty()) c.displayFormat = pk::format::defaultFormatSettings().shortDate;
        c.width = std::max(int(c.displayFormat.size()), L);
        break;
      case FieldClass::Other:
        c.width = std::max({std::min(c.displayWidth, 50), L, maskLength(c.editMask), 1});
        break;
    }
  }
  measure(progress);
  // Numbers and dates are never broken: their columns hold the longest of them, so the columns after
  // them stay in line.
  for (Column& c : columns_)
    if (c.visible && c.kind != FieldClass::Other) c.width = std::max(c.width, c.longest);
  // The room the text columns may widen into, as far as their longest values: on a line too long to
  // read, first freed of what no value uses, up to the readable line; else what the page chosen for the
  // line holds (nothing when its font had to be made smaller).
  int room = lineLength();
  if (lineLength() > kReadableLine) {
    for (Column& c : columns_)
      if (c.visible && c.kind == FieldClass::Other) c.width = std::min(c.width, std::max(textFloor(c), c.longest));
    room = kReadableLine;
  } else if (const PageModel page = fitPage(askedModel, lineLength()); page.fontScale >= 1) {
    room = page.lineLimit;
  }
  widenInto(room);
  narrowToFit();
  for (Column& c : columns_)
    if (c.kind == FieldClass::Other) c.displayWidth = c.width;
  model_ = fitPage(askedModel, std::min(lineLength(), kLineCut));
}

void GridLines::measure(const std::function<void(int row, int rows)>& progress) {
  const int rows = data_.fetchedCount();
  std::vector<Column*> shown;
  for (Column& c : columns_)
    if (c.visible) shown.push_back(&c);
  if (shown.empty()) return;
  for (int row = 0; row < rows; ++row) {
    if (progress && row % 1000 == 0) progress(row, rows);
    for (Column* c : shown) c->longest = std::max(c->longest, int(cell(*c, row).size()));
  }
}

// The line's length without the two blanks after its last column.
int GridLines::lineLength() const {
  int n = 0;
  for (const Column& c : columns_)
    if (c.visible) n += c.width + 2;
  return std::max(0, n - 2);
}

// The narrowest a text column ever gets: a few characters, the width of its edit mask's text, and
// for a CPF/CNPJ, telephone or CEP its longest number as its mask shows it (a number broken over two
// lines misreads).
int GridLines::narrowest(const Column& c) {
  int masked = 0;  // "99.999.999/9999-99", "(99)99999-9999", "99999-999"
  switch (c.number) {
    case pk::format::NumberKind::CpfCnpj: masked = 18; break;
    case pk::format::NumberKind::Phone: masked = 14; break;
    case pk::format::NumberKind::PostalCode: masked = 9; break;
    case pk::format::NumberKind::None: break;
  }
  return std::max({kNarrowestText, maskLength(c.editMask), std::min(c.longest, masked)});
}

// The narrowest a text column gets while its heading still fits it.
int GridLines::textFloor(const Column& c) { return std::max(narrowest(c), int(c.caption.size())); }

void GridLines::narrowToFit() {
  // While the line is too long to read, text columns give up characters, the widest first: down to
  // their heading (values go on over more lines, headings stay on one), then, when that is not
  // enough, further (narrowest), the heading over several lines too. Numbers and dates keep their
  // width.
  for (const bool headingWhole : {true, false}) {
    int excess = lineLength() - kReadableLine;
    while (excess > 0) {
      Column* widest = nullptr;
      for (Column& c : columns_) {
        if (!c.visible || c.kind != FieldClass::Other) continue;
        const int floor = headingWhole ? textFloor(c) : narrowest(c);
        if (c.width > floor && (!widest || c.width > widest->width)) widest = &c;
      }
      if (!widest) break;
      --widest->width;
      --excess;
    }
  }
}

void GridLines::widenInto(int room) {
  // A character at a time to the text column whose longest value takes the most lines, then to the
  // one it lacks the most characters, so that the rows take as few lines as the room allows.
  for (int spare = room - lineLength(); spare > 0; --spare) {
    Column* neediest = nullptr;
    auto lines = [](const Column& c) { return (c.longest + c.width - 1) / c.width; };
    for (Column& c : columns_) {
      if (!c.visible || c.kind != FieldClass::Other || c.longest <= c.width) continue;
      if (!neediest || lines(c) > lines(*neediest) ||
          (lines(c) == lines(*neediest) && c.longest - c.width > neediest->longest - neediest->width))
        neediest = &c;
    }
    if (!neediest) break;
    ++neediest->width;
  }
}

QString GridLines::cell(const Column& c, int row) const {
  const QVariant v = data_.valueAt(row, c.field);
  if (v.isNull()) return {};
  QString text;
  if (c.kind == FieldClass::Other) {
    text = v.typeId() == QMetaType::QByteArray ? QString() : pk::format::formatValue(v, {});
    // A CPF/CNPJ, telephone or CEP as every window shows it: its number of digits picks the mask.
    if (c.number != pk::format::NumberKind::None) text = pk::format::maskedNumber(c.number, text.trimmed());
    else if (!c.editMask.isEmpty() && !text.isEmpty())
      text = applyMask(vx::FitEditMask(c.editMask, int(text.trimmed().size())), text);
  } else {
    text = pk::format::formatValue(v, c.displayFormat);
  }
  // A row is one line of fixed-width columns: a line break inside a value (an observation of several
  // lines) would end the row's line there, and what follows it, this value's rest and the columns after,
  // would not print. Each break (CR LF as one) and tab is a blank instead.
  text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
  for (QChar& ch : text)
    if (ch == u'\r' || ch == u'\n' || ch == u'\t' || ch == QChar::LineSeparator || ch == QChar::ParagraphSeparator)
      ch = u' ';
  return text.trimmed();
}

// The texts of the visible columns, in order, as lines: numbers padded on the left, the rest on the
// right, a text wider than its column going on over the lines below, inside its column.
QStringList GridLines::layOut(const QStringList& texts) const {
  static const QString gap = QStringLiteral("  ");
  QStringList lines(1);
  int at = 0;  // where the column starts
  qsizetype k = 0;
  for (const Column& c : columns_) {
    if (!c.visible) continue;
    const QString& text = texts[k++];
    if (c.kind == FieldClass::Numeric) {
      lines[0] += fillLeft(text, c.width) + gap;
    } else if (c.kind != FieldClass::Other || text.size() <= c.width) {
      lines[0] += fillRight(text, c.width) + gap;
    } else {
      qsizetype from = 0, end = 0, next = 0;
      for (qsizetype line = 0; from < text.size(); ++line, from = next) {
        nextPiece(text, from, c.width, &end, &next);
        if (line == lines.size()) lines.append(QString());
        QString& l = lines[line];
        if (l.size() < at) l += QString(at - l.size(), u' ');  // the columns before, blank on this line
        l += fillRight(text.mid(from, end - from), c.width) + gap;
      }
    }
    at += c.width + 2;
  }
  for (QString& l : lines) {
    if (l.size() < at) l += QString(at - l.size(), u' ');
    if (l.size() > kLineCut) l.truncate(kLineCut);
  }
  return lines;
}

QStringList GridLines::headerLines() const {
  QStringList captions;
  for (const Column& c : columns_)
    if (c.visible) captions << c.caption;
  return layOut(captions);
}

QStringList GridLines::rowLines(int row) const {
  QStringList texts;
  for (const Column& c : columns_)
    if (c.visible) texts << cell(c, row);
  return layOut(texts);
}

}  // namespace sheetgen
