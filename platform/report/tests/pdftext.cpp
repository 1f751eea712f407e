#include "pdftext.h"

#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <algorithm>
#include <cmath>
#include <limits>

#include "pk/report/report.h"

namespace pk::report::testing {

QString runTool(const QString& program, const QStringList& args, int* exitCode) {
  QProcess p;
  p.start(program, args);
  p.waitForFinished(60000);
  if (exitCode) *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  return QString::fromUtf8(p.readAllStandardOutput());
}

QString pdfText(const QString& pdfPath) {
  return runTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdfPath, QStringLiteral("-")});
}

QString zipEntry(const QString& zipPath, const QString& entry) {
  return runTool(QStringLiteral("unzip"), {QStringLiteral("-p"), zipPath, entry});
}

PdfWords pdfWords(const QString& pdfPath) {
  PdfWords out;
  QXmlStreamReader x(runTool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdfPath, QStringLiteral("-")}));
  constexpr double mm = 25.4 / 72;
  auto at = [&](const char* name) { return x.attributes().value(QLatin1String(name)).toDouble() * mm; };
  while (!x.atEnd()) {
    if (!x.readNextStartElement()) continue;
    if (x.name() == u"page") {
      out.pageHeights.push_back(at("height"));
    } else if (x.name() == u"word") {
      PdfWord w;
      w.page = int(out.pageHeights.size()) - 1;
      w.left = at("xMin"), w.top = at("yMin"), w.right = at("xMax"), w.bottom = at("yMax");
      w.text = x.readElementText();
      out.words.push_back(std::move(w));
    }
  }
  return out;
}

namespace {
// Reading order: page, then line (the words whose tops lie within a fraction of a millimetre), then
// left to right.
bool readsBefore(const PdfWord& a, const PdfWord& b) {
  if (a.page != b.page) return a.page < b.page;
  if (std::abs(a.top - b.top) > 0.5) return a.top < b.top;
  return a.left < b.left;
}
}  // namespace

QString checkPrintedInOrder(const PdfWords& pdf, const QStringList& markers, double limit) {
  QHash<QString, int> order;
  for (int i = 0; i < markers.size(); ++i) order.insert(markers[i], i);
  // A marker may stand inside a word, joined to the template's own text ("teste/T0201").
  struct Found {
    const PdfWord* word;
    int index;
  };
  static const QRegularExpression token(QStringLiteral("[A-Za-z0-9]+"));
  std::vector<Found> found;
  for (const PdfWord& w : pdf.words)
    for (auto t = token.globalMatch(w.text); t.hasNext();)
      if (const auto it = order.constFind(t.next().captured()); it != order.cend()) found.push_back({&w, *it});
  std::stable_sort(found.begin(), found.end(), [](const Found& x, const Found& y) { return readsBefore(*x.word, *y.word); });
  QStringList wrong;
  std::vector<int> seen(size_t(markers.size()), 0);
  int last = -1;
  for (const auto& [w, i] : found) {
    ++seen[size_t(i)];
    if (i < last) wrong << QStringLiteral("\"%1\" after \"%2\" (page %3)").arg(markers[i], markers[last]).arg(w->page + 1);
    last = std::max(last, i);
    if (w->bottom > limit + 0.05)
      wrong << QStringLiteral("\"%1\" below the footer's top, at %2 mm of %3 (page %4)")
                   .arg(markers[i])
                   .arg(w->bottom, 0, 'f', 1)
                   .arg(limit, 0, 'f', 1)
                   .arg(w->page + 1);
  }
  for (int i = 0; i < markers.size(); ++i)
    if (seen[size_t(i)] != 1) wrong << QStringLiteral("\"%1\" printed %2 times").arg(markers[i]).arg(seen[size_t(i)]);
  return wrong.join(u'\n');
}

namespace {
QString pastEdge(const PdfWord& w, double edge, const char* what) {
  return QStringLiteral("\"%1\" reaches %2 mm, past %3 at %4 mm (page %5)")
      .arg(w.text)
      .arg(w.right, 0, 'f', 1)
      .arg(QLatin1String(what))
      .arg(edge, 0, 'f', 1)
      .arg(w.page + 1);
}
}  // namespace

QString checkWordInColumn(const PdfWords& pdf, const QString& word, double left, double right, double pageRight) {
  // The words that start in the column, in reading order; joined, they hold each piece of the long
  // word in turn.
  std::vector<const PdfWord*> column;
  for (const PdfWord& w : pdf.words)
    if (w.left >= left - 0.3 && w.left < right) column.push_back(&w);
  std::stable_sort(column.begin(), column.end(), [](const PdfWord* a, const PdfWord* b) { return readsBefore(*a, *b); });
  QString joined;
  std::vector<qsizetype> starts;
  for (const PdfWord* w : column) starts.push_back(joined.size()), joined += w->text;
  QStringList wrong;
  const qsizetype at = joined.indexOf(word);
  if (at < 0) {
    wrong << QStringLiteral("\"%1\" not printed whole, in order, in the column %2..%3 mm").arg(word).arg(left).arg(right);
  } else if (joined.indexOf(word, at + 1) >= 0) {
    wrong << QStringLiteral("\"%1\" printed more than once").arg(word);
  } else {
    for (size_t k = 0; k < column.size(); ++k) {
      const qsizetype end = k + 1 < starts.size() ? starts[k + 1] : joined.size();
      if (end <= at || starts[k] >= at + word.size()) continue;
      if (column[k]->right > right + 0.3) wrong << pastEdge(*column[k], right, "the column's edge");
    }
  }
  for (const PdfWord& w : pdf.words)
    if (w.right > pageRight + 0.05) wrong << pastEdge(w, pageRight, "the page's printing edge");
  return wrong.join(u'\n');
}

namespace {
QString withoutBlanks(const QString& s) {
  QString out;
  for (QChar c : s)
    if (!c.isSpace()) out += c;
  return out;
}
QString shortly(const QString& s) {
  const QString one = s.simplified();
  return one.size() > 40 ? one.left(40) + QStringLiteral("...") : one;
}
QString where(const PdfWord& w) {
  return QStringLiteral("(%1, %2)-(%3, %4) mm, page %5")
      .arg(w.left, 0, 'f', 1)
      .arg(w.top, 0, 'f', 1)
      .arg(w.right, 0, 'f', 1)
      .arg(w.bottom, 0, 'f', 1)
      .arg(w.page + 1);
}
}  // namespace

QString checkMemosInTheirBoxes(const Report& report, const PdfWords& pdf) {
  constexpr double tolerance = 0.1;  // mm: what measuring and drawing resolutions may differ by
  QStringList wrong;
  if (int(pdf.pageHeights.size()) != report.pageCount())
    wrong << QStringLiteral("the PDF has %1 pages, the report %2").arg(pdf.pageHeights.size()).arg(report.pageCount());
  std::vector<std::vector<PlacedMemo>> memos;
  for (int page = 0; page < report.pageCount(); ++page) memos.push_back(report.placedMemos(page));
  auto name = [](const PlacedMemo& m) {
    return QStringLiteral("memo %1 \"%2\"").arg(m.object).arg(shortly(m.text));
  };
  // Each word to the smallest box that holds it.
  std::vector<std::vector<std::vector<const PdfWord*>>> shown(memos.size());
  for (size_t page = 0; page < memos.size(); ++page) shown[page].resize(memos[page].size());
  for (const PdfWord& w : pdf.words) {
    if (w.page < 0 || size_t(w.page) >= memos.size()) continue;
    const std::vector<PlacedMemo>& onPage = memos[size_t(w.page)];
    const PlacedMemo* best = nullptr;
    const PlacedMemo* touched = nullptr;
    for (const PlacedMemo& m : onPage) {
      const QRectF b = m.box.adjusted(-tolerance, -tolerance, tolerance, tolerance);
      if (b.left() <= w.left && w.right <= b.right() && b.top() <= w.top && w.bottom <= b.bottom()) {
        if (!best || m.box.width() * m.box.height() < best->box.width() * best->box.height()) best = &m;
      } else if (b.left() < w.right && w.left < b.right() && b.top() < w.bottom && w.top < b.bottom()) {
        touched = &m;
      }
    }
    if (best) {
      shown[size_t(w.page)][size_t(best - onPage.data())].push_back(&w);
    } else {
      wrong << QStringLiteral("\"%1\" at %2 lies outside every memo's box%3")
                   .arg(w.text, where(w), touched ? QStringLiteral(" (it reaches past the box of %1)").arg(name(*touched)) : QString());
    }
  }
  for (size_t page = 0; page < memos.size(); ++page)
    for (size_t k = 0; k < memos[page].size(); ++k) {
      std::vector<const PdfWord*>& words = shown[page][k];
      std::stable_sort(words.begin(), words.end(), [](const PdfWord* a, const PdfWord* b) { return readsBefore(*a, *b); });
      QString printed;
      for (const PdfWord* w : words) printed += w->text;
      const QString whole = withoutBlanks(memos[page][k].text);
      if (withoutBlanks(printed) != whole)
        wrong << QStringLiteral("%1 on page %2 shows \"%3\" of \"%4\"")
                     .arg(name(memos[page][k]))
                     .arg(page + 1)
                     .arg(printed, whole);
    }
  // No two words over each other (a line of one memo drawn over another's).
  for (size_t i = 0; i < pdf.words.size(); ++i)
    for (size_t j = i + 1; j < pdf.words.size(); ++j) {
      const PdfWord &a = pdf.words[i], &b = pdf.words[j];
      if (a.page != b.page) continue;
      const double across = std::min(a.right, b.right) - std::max(a.left, b.left);
      const double down = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
      if (across > tolerance && down > tolerance)
        wrong << QStringLiteral("\"%1\" at %2 lies over \"%3\" at %4").arg(a.text, where(a), b.text, where(b));
    }
  return wrong.join(u'\n');
}

namespace {
// The words of a page in lines, each line left to right.
std::vector<std::vector<const PdfWord*>> linesOf(const PdfWords& pdf, int page) {
  std::vector<const PdfWord*> words;
  for (const PdfWord& w : pdf.words)
    if (w.page == page) words.push_back(&w);
  std::stable_sort(words.begin(), words.end(), [](const PdfWord* a, const PdfWord* b) { return readsBefore(*a, *b); });
  std::vector<std::vector<const PdfWord*>> lines;
  for (const PdfWord* w : words) {
    if (lines.empty() || std::abs(lines.back().front()->top - w->top) > 0.5) lines.emplace_back();
    lines.back().push_back(w);
  }
  return lines;
}
}  // namespace

QString checkListColumns(const PdfWords& pdf, const std::vector<ListColumn>& columns) {
  QStringList wrong;
  if (columns.empty()) return QStringLiteral("no columns to look for");
  const int n = int(columns.size());
  std::vector<QString> shown(columns.size());  // the values' words of each column, over the pages
  for (int page = 0; page < int(pdf.pageHeights.size()); ++page) {
    const auto lines = linesOf(pdf, page);
    const QString first = columns[0].caption.section(u' ', 0, 0);
    const auto header = std::find_if(lines.begin(), lines.end(), [&](const auto& l) {
      return !l.front()->text.isEmpty() && first.startsWith(l.front()->text);
    });
    if (header == lines.end()) {
      wrong << QStringLiteral("page %1 has no header").arg(page + 1);
      continue;
    }
    // The grid: the first column's start and the font's advance, from the header's first line.
    const PdfWord* widest = *std::max_element(header->begin(), header->end(), [](const PdfWord* a, const PdfWord* b) {
      return a->text.size() < b->text.size();
    });
    const double advance = (widest->right - widest->left) / double(widest->text.size());
    const double x0 = header->front()->left;
    struct Place {
      int from, to;  // characters of the line, [from, to)
      bool onGrid;
    };
    auto place = [&](const PdfWord& w) {
      const double at = (w.left - x0) / advance, length = (w.right - w.left) / advance;
      const int from = int(std::lround(at));
      return Place{from, from + int(w.text.size()),
                   std::abs(at - from) < 0.2 && std::abs(length - double(w.text.size())) < 0.3};
    };
    // The columns where the header's first line's groups of words start.
    std::vector<int> starts;
    int end = -2;
    for (const PdfWord* w : *header) {
      const Place p = place(*w);
      if (p.from - end >= 2) starts.push_back(p.from);
      end = p.to;
    }
    if (int(starts.size()) != n) {
      QStringList texts;
      for (const PdfWord* w : *header) texts << w->text;
      wrong << QStringLiteral("page %1: the header's first line \"%2\" has %3 columns, not %4")
                   .arg(page + 1)
                   .arg(texts.join(u' '))
                   .arg(starts.size())
                   .arg(n);
      continue;
    }
    std::vector<QString> headings(columns.size());
    std::vector<const PdfWord*> listed;
    bool inHeader = true;
    for (auto line = header; line != lines.end(); ++line) {
      if (!std::all_of(line->begin(), line->end(), [&](const PdfWord* w) { return place(*w).onGrid; })) break;
      if (line != header && place(*line->front()).from == 0) inHeader = false;
      for (const PdfWord* w : *line) {
        const Place p = place(*w);
        int k = n - 1;
        while (k > 0 && starts[size_t(k)] > p.from) --k;
        const int limit = k + 1 < n ? starts[size_t(k + 1)] - 2 : std::numeric_limits<int>::max();
        if (p.from < starts[size_t(k)] || p.to > limit)
          wrong << QStringLiteral("\"%1\" at %2 crosses the edge of the column \"%3\" (characters %4 to %5, the column %6 to %7)")
                       .arg(w->text, where(*w), columns[size_t(k)].caption)
                       .arg(p.from)
                       .arg(p.to)
                       .arg(starts[size_t(k)])
                       .arg(limit);
        (inHeader ? headings[size_t(k)] : shown[size_t(k)]) += w->text;
        listed.push_back(w);
      }
    }
    for (int k = 0; k < n; ++k)
      if (headings[size_t(k)] != withoutBlanks(columns[size_t(k)].caption))
        wrong << QStringLiteral("page %1: the heading \"%2\" reads \"%3\"").arg(page + 1).arg(columns[size_t(k)].caption, headings[size_t(k)]);
    for (size_t i = 0; i < listed.size(); ++i)
      for (size_t j = i + 1; j < listed.size(); ++j) {
        const PdfWord &a = *listed[i], &b = *listed[j];
        if (std::min(a.right, b.right) - std::max(a.left, b.left) > 0.1 && std::min(a.bottom, b.bottom) - std::max(a.top, b.top) > 0.1)
          wrong << QStringLiteral("\"%1\" at %2 lies over \"%3\" at %4").arg(a.text, where(a), b.text, where(b));
      }
  }
  for (int k = 0; k < n; ++k) {
    const QString whole = withoutBlanks(columns[size_t(k)].values.join(QString()));
    if (shown[size_t(k)] == whole) continue;
    // Where the column first goes wrong, and what it shows there.
    qsizetype at = 0;
    while (at < whole.size() && at < shown[size_t(k)].size() && whole[at] == shown[size_t(k)][at]) ++at;
    wrong << QStringLiteral("the column \"%1\" shows \"%2\" where its values go on \"%3\"")
                 .arg(columns[size_t(k)].caption, shown[size_t(k)].mid(std::max<qsizetype>(0, at - 20), 60),
                      whole.mid(std::max<qsizetype>(0, at - 20), 60));
  }
  return wrong.join(u'\n');
}

QList<int> pagesWithoutBody(const PdfWords& pdf, double top, double limit) {
  std::vector<bool> body(pdf.pageHeights.size(), false);
  for (const PdfWord& w : pdf.words)
    if (w.top >= top - 0.5 && w.bottom <= limit + 0.05) body[size_t(w.page)] = true;
  QList<int> empty;
  for (size_t p = 0; p < body.size(); ++p)
    if (!body[p]) empty << int(p);
  return empty;
}

}  // namespace pk::report::testing
