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

// A text in a column of `width` characters: padded on the right, or, when longer, cut with "…" as
// its last character so that a cut value never reads as a whole one.
QString fitRight(const QString& text, int width) {
  if (text.size() <= width) return fillRight(text, width);
  return width > 0 ? text.left(width - 1) + QChar(0x2026) : QString();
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
        c.width = std::max({std::min(c.displayWidth, 50), L, maskLength(c.editMask)});
        c.displayWidth = c.width;
        break;
    }
  }
  narrowToFit(progress);
  // The header's length without the two blanks after its last column.
  const qsizetype header = headerLine().size();
  model_ = fitPage(askedModel, int(std::min<qsizetype>(header >= 2 ? header - 2 : header, kLineCut)));
}

void GridLines::narrowToFit(const std::function<void(int row, int rows)>& progress) {
  auto length = [&] {
    int n = 0;
    for (const Column& c : columns_)
      if (c.visible) n += c.width + 2;
    return std::max(0, n - 2);
  };
  if (length() <= kReadableLine) return;
  // Text columns give up characters, the widest first: first the room no value uses (nothing is
  // lost), then down to their heading (values cut, headings whole), then, when that is not enough,
  // down to a few characters with the heading cut too. A masked value and numbers and dates are
  // never cut.
  std::vector<int> longest(columns_.size(), 0);
  const int rows = data_.fetchedCount();
  for (int row = 0; row < rows; ++row) {
    if (progress && row % 1000 == 0) progress(row, rows);
    for (std::size_t i = 0; i < columns_.size(); ++i)
      if (columns_[i].visible && columns_[i].kind == FieldClass::Other)
        longest[i] = std::max(longest[i], int(cell(columns_[i], row).size()));
  }
  for (const int pass : {0, 1, 2}) {
    int excess = length() - kReadableLine;
    while (excess > 0) {
      Column* widest = nullptr;
      for (std::size_t i = 0; i < columns_.size(); ++i) {
        Column& c = columns_[i];
        if (!c.visible || c.kind != FieldClass::Other) continue;
        int floor = std::max(kNarrowestText, maskLength(c.editMask));
        if (pass < 2) floor = std::max(floor, int(c.caption.size()));
        if (pass < 1) floor = std::max(floor, longest[i]);
        if (c.width > floor && (!widest || c.width > widest->width)) widest = &c;
      }
      if (!widest) break;
      --widest->width;
      widest->displayWidth = widest->width;
      --excess;
    }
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

QString GridLines::headerLine() const {
  QString line;
  for (const Column& c : columns_) {
    if (!c.visible) continue;
    // A text column narrowed below its heading cuts the heading too, so the columns stay in line.
    line += (c.kind == FieldClass::Numeric ? fillLeft(c.caption, c.width) : fitRight(c.caption, c.width)) +
            QStringLiteral("  ");
  }
  return line;
}

QString GridLines::rowLine(int row) const {
  QString line;
  for (const Column& c : columns_) {
    if (!c.visible) continue;
    const QString text = cell(c, row);
    QString piece;
    switch (c.kind) {
      case FieldClass::Numeric: piece = fillLeft(text, c.width); break;
      case FieldClass::Other: piece = fitRight(text, c.width); break;
      default: piece = fillRight(text, c.width); break;
    }
    line += piece + QStringLiteral("  ");
  }
  return line.left(kLineCut);
}

QStringList GridLines::rowLines() const {
  QStringList lines;
  for (int row = 0; row < data_.fetchedCount(); ++row) lines << rowLine(row).left(kLineFieldSize);
  return lines;
}

}  // namespace sheetgen
