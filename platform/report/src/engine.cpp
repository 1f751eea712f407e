#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <map>

#include <QColor>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTextLayout>
#include <QPdfWriter>
#include <QPrinter>
#include <QTemporaryFile>
#include <QXmlStreamReader>
#include <qrencode.h>

#include "pk/readfile.h"
#include "pk/writefile.h"
#include "expr.h"
#include "pk/report/report.h"
#include "pk/report/template.h"

namespace pk::report {

using pk::format::FormatSettings;
using pk::format::formatFloat;
using pk::format::formatValue;

int DataSource::fieldIndex(const QString& name) const {
  for (int i = 0, n = fieldCount(); i < n; ++i)
    if (field(i).name.compare(name, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

void MemoryTable::appendRow(QVariantList row) {
  while (row.size() < fields_.size()) row << QVariant();
  rows_.push_back(std::move(row));
}

QVariant MemoryTable::value(int index) const {
  if (pos_ < 0 || pos_ >= rows_.size()) return {};
  return rows_[pos_].value(index);
}

using namespace detail;

namespace {

constexpr double kMeasureDpi = 720.0;  // layout measures text at this resolution
const QChar kTotalPagesMark(0xE000);

struct FontSpec {
  QString family = QStringLiteral("DejaVu Sans");
  double size = 9;
  bool bold = false, italic = false, underline = false;
  QColor color = Qt::black;
  FontSpec sized(double points) const {
    FontSpec f = *this;
    f.size = points;
    return f;
  }
  QFont at(double dpi) const {
    QFont f(family);
    f.setPixelSize(std::max(1, int(std::lround(size * dpi / 72.0))));
    f.setBold(bold);
    f.setItalic(italic);
    f.setUnderline(underline);
    f.setKerning(false);  // keeps widths equal between measuring and drawing resolutions
    // Advances at the font's own widths, not rounded to each resolution's pixels, and no letter
    // spacing (a device scales it by its own resolution): a line measured to fit its box at the
    // measuring resolution is no wider where it is drawn.
    f.setHintingPreference(QFont::PreferNoHinting);
    // No ligatures, so "fi" stays two searchable letters in the PDF.
    f.setStyleStrategy(QFont::PreferNoShaping);
    return f;
  }
};

enum Frame { FrameLeft = 1, FrameTop = 2, FrameRight = 4, FrameBottom = 8 };

struct Obj {
  enum Kind { Memo, Line, Rect, Picture, QRCode } kind = Memo;
  QString name;  // the template's name attribute: what a before-print handler sees
  int index = 0;  // its place among the template's objects, in document order
  double x = 0, y = 0, w = 0, h = 0;
  QString text;  // memo text, QR text, picture file
  std::vector<QString> pieces;              // split memo text
  std::vector<NodePtr> exprs;               // parsed pieces (odd indexes)
  QString field;                            // picture from a blob field: Dataset."FIELD"
  NodePtr fieldExpr;
  FontSpec font;
  int halign = 0;  // 0 left 1 center 2 right
  int valign = 0;  // 0 top 1 center 2 bottom
  bool wrap = true, stretch = false, keepAspect = true, clip = false;
  bool shrink = false;  // a memo that does not stretch: its font made smaller until the text fits its box
  bool visible = true;  // a hidden object prints only when a before-print handler shows it
  QString format;
  int frame = 0;
  double frameWidth = 0.2, lineWidth = 0.2;
  QColor frameColor = Qt::black, fill, color = Qt::black;
  int qrLevel = QR_ECLEVEL_M;
};

struct Band {
  enum Kind {
    ReportTitle, PageHeader, MasterData, DetailHeader, DetailData, GroupHeader, GroupFooter, PageFooter, ReportSummary
  };
  Kind kind = MasterData;
  QString element;
  double height = 0;
  QString dataset;
  QString condition;
  NodePtr conditionExpr;
  bool startNewPage = false;
  bool printOnFirstPage = true;
  bool reprintOnNewPage = true;  // a detail header: again at the top of a page its rows go on to
  std::vector<Obj> objects;
  std::vector<Node*> aggregates;
};

struct Chain {
  Band* master = nullptr;
  std::vector<Band*> headers;  // outermost first
  std::vector<Band*> footers;  // footers[i] closes headers[i]
  std::vector<Band*> details;
  std::vector<Band*> detailHeaders;  // detailHeaders[i] heads details[i] (none: nullptr)
};

struct PageTpl {
  QString name;
  double w = 210, h = 297, ml = 10, mt = 10, mr = 10, mb = 10;
  double tplMl = 10, tplMt = 10, tplMr = 10, tplMb = 10;  // as the template gives them
  FontSpec font;
  std::vector<std::unique_ptr<Band>> bands;
  Band *title = nullptr, *header = nullptr, *footer = nullptr, *summary = nullptr;
  std::vector<Chain> chains;
};

struct Item {
  enum Kind { Text, Line, Rect, Image, QR } kind = Text;
  QRectF r;  // mm, page coordinates
  QString text;  // a memo's whole text, its lines broken where the layout broke them
  double fontSize = 0;  // points a shrunk memo prints at; 0: its own
  const Obj* obj = nullptr;
  QImage image;
  QByteArray qr;
  int qrWidth = 0;
};

// A prepared page. The page being laid out holds its items; a finished page is packed into bytes
// (packItems) kept in memory or, past a budget, in a temporary file, so a report of many pages
// holds little more than the page it lays out.
struct OutPage {
  double w = 210, h = 297;
  std::vector<Item> items;  // while the page is laid out
  bool sealed = false;
  QByteArray packed{};      // the packed items, when held in memory
  qint64 offset = -1;       // where they stand in the spill file; -1: in memory
  qint64 size = 0;
};

// Packed form of a page's items (native byte order; read only by the process that wrote it):
// per item u8 kind, the object's address, the rectangle (four doubles), then for a text its font
// size (a double), u32 length and the UTF-16 units, for an image u32 index into the report's
// images, for a QR code i32 width, u32 length and the module bytes.
template <typename T>
void pack(QByteArray& b, const T& v) {
  b.append(reinterpret_cast<const char*>(&v), sizeof v);
}

template <typename T>
T unpack(const char*& p, const char* end) {
  T v;
  if (end - p < qsizetype(sizeof v)) throw ReportError(QStringLiteral("Página preparada do relatório danificada."));
  std::memcpy(&v, p, sizeof v);
  p += sizeof v;
  return v;
}

struct Acc {
  double sum = 0;
  qlonglong count = 0;
  QVariant min, max;
  bool integral = true;
  QString format;
};

double attrD(const QXmlStreamAttributes& a, const char* name, double def) {
  QStringView v = a.value(QLatin1String(name));
  if (v.isEmpty()) return def;
  bool ok = false;
  double d = v.toString().replace(u',', u'.').toDouble(&ok);
  return ok ? d : def;
}
bool attrB(const QXmlStreamAttributes& a, const char* name, bool def) {
  QString v = a.value(QLatin1String(name)).toString().toLower();
  if (v.isEmpty()) return def;
  return v == u"1" || v == u"true" || v == u"yes" || v == u"sim";
}
QString attrS(const QXmlStreamAttributes& a, const char* name, const QString& def = {}) {
  return a.hasAttribute(QLatin1String(name)) ? a.value(QLatin1String(name)).toString() : def;
}

}  // namespace

struct Report::Impl : Evaluator {
  QString baseDir;
  QString title;
  bool isLoaded = false;
  std::vector<std::unique_ptr<PageTpl>> pages;
  std::map<QString, DataSource*> sources;  // upper-case name
  std::map<QString, QString> variables;    // upper-case name -> expression
  std::map<QString, QString> variableNames;  // upper-case name -> the name as the caller wrote it
  std::map<QString, QString> defaultVariables;
  std::map<QString, Function> functions;
  QHash<QString, NodePtr> exprCache;
  FormatSettings fs;
  BeforePrint beforePrint;
  Progress progress;
  PageMargins marginOverride;

  // layout state
  std::vector<OutPage> out;
  // Finished pages past this many packed bytes in memory go to a temporary file.
  qint64 pagesInMemory = qint64(32) << 20;
  qint64 packedInMemory = 0;
  std::unique_ptr<QTemporaryFile> spill;
  qint64 spillEnd = 0;
  std::vector<QImage> images;            // images of the prepared pages, each once
  std::map<qint64, quint32> imageIndex;  // QImage::cacheKey -> position in images
  std::map<QString, QImage> pictureFiles;  // picture files read during a preparation
  int pageNo = 0;
  double curY = 0, bottom = 0;
  PageTpl* curTpl = nullptr;
  std::map<Node*, Acc> accs;
  std::map<DataSource*, QVariantList> frozen;
  // The master record of the running chain, and the rows the last band put on the page was printed
  // with: a page that ends when the next record begins still names, in its footer, the one it holds.
  DataSource* chainMaster = nullptr;
  std::map<DataSource*, QVariantList> pageRows;
  std::map<QString, int> varDepth;
  QDateTime now;
  int lineNo = 0;

  // ---------- loading ----------
  NodePtr compile(const QString& text) {
    auto it = exprCache.find(text);
    if (it != exprCache.end()) return *it;
    NodePtr n = parseExpression(text);
    exprCache.insert(text, n);
    return n;
  }

  FontSpec readFont(const QXmlStreamAttributes& a, const FontSpec& base) {
    FontSpec f = base;
    f.family = attrS(a, "font", f.family);
    f.size = attrD(a, "fontSize", f.size);
    f.bold = attrB(a, "bold", f.bold);
    f.italic = attrB(a, "italic", f.italic);
    f.underline = attrB(a, "underline", f.underline);
    if (a.hasAttribute(QLatin1String("color"))) f.color = QColor(attrS(a, "color"));
    return f;
  }

  void readObject(QXmlStreamReader& x, Band& band, const PageTpl& page) {
    QString name = x.name().toString();
    auto a = x.attributes();
    Obj o;
    if (name == u"Memo") o.kind = Obj::Memo;
    else if (name == u"Line") o.kind = Obj::Line;
    else if (name == u"Rect") o.kind = Obj::Rect;
    else if (name == u"Picture") o.kind = Obj::Picture;
    else if (name == u"QRCode") o.kind = Obj::QRCode;
    else
      throw ReportError(QStringLiteral("Objeto desconhecido \"%1\" na banda \"%2\" (linha %3 do modelo).")
                            .arg(name, band.element)
                            .arg(x.lineNumber()));
    o.name = attrS(a, "name");
    o.index = objectCount++;
    o.x = attrD(a, "x", 0);
    o.y = attrD(a, "y", 0);
    o.w = attrD(a, "width", 0);
    o.h = attrD(a, "height", 0);
    o.font = readFont(a, page.font);
    QString al = attrS(a, "align").toLower();
    o.halign = al == u"center" ? 1 : al == u"right" ? 2 : 0;
    QString va = attrS(a, "valign").toLower();
    o.valign = va == u"center" ? 1 : va == u"bottom" ? 2 : 0;
    o.wrap = attrB(a, "wordWrap", true);
    o.stretch = attrB(a, "stretch", false);
    o.clip = attrB(a, "clip", false);
    o.shrink = attrB(a, "shrink", false);
    o.visible = attrB(a, "visible", true);
    o.keepAspect = attrB(a, "keepAspect", true);
    o.format = attrS(a, "format");
    QString fr = attrS(a, "frame").toLower();
    if (fr == u"all") o.frame = FrameLeft | FrameTop | FrameRight | FrameBottom;
    else
      for (const QString& s : fr.split(u',', Qt::SkipEmptyParts)) {
        QString t = s.trimmed();
        if (t == u"left") o.frame |= FrameLeft;
        else if (t == u"top") o.frame |= FrameTop;
        else if (t == u"right") o.frame |= FrameRight;
        else if (t == u"bottom") o.frame |= FrameBottom;
      }
    o.frameWidth = attrD(a, "frameWidth", 0.2);
    if (a.hasAttribute(QLatin1String("frameColor"))) o.frameColor = QColor(attrS(a, "frameColor"));
    if (a.hasAttribute(QLatin1String("fill"))) o.fill = QColor(attrS(a, "fill"));
    o.lineWidth = attrD(a, "lineWidth", 0.2);
    if (a.hasAttribute(QLatin1String("color"))) o.color = QColor(attrS(a, "color"));
    QString lvl = attrS(a, "level", QStringLiteral("M")).toUpper();
    o.qrLevel = lvl == u"L" ? QR_ECLEVEL_L : lvl == u"Q" ? QR_ECLEVEL_Q : lvl == u"H" ? QR_ECLEVEL_H : QR_ECLEVEL_M;
    o.field = attrS(a, "field");
    if (o.kind == Obj::Picture) o.text = attrS(a, "file");
    if (o.kind == Obj::QRCode) o.text = attrS(a, "text");
    QString body = x.readElementText(QXmlStreamReader::IncludeChildElements);
    if (o.kind == Obj::Memo) o.text = body;
    else if (o.kind == Obj::QRCode && o.text.isEmpty()) o.text = body.trimmed();
    if (o.kind == Obj::Memo || o.kind == Obj::QRCode || o.kind == Obj::Picture) {
      o.pieces = splitMemo(o.text);
      o.exprs.resize(o.pieces.size());
      for (size_t i = 1; i < o.pieces.size(); i += 2) {
        // Own nodes per object: aggregates keep their running totals on the node.
        o.exprs[i] = parseExpression(o.pieces[i]);
        collectAggregates(*o.exprs[i], band.aggregates);
      }
    }
    if (!o.field.isEmpty()) o.fieldExpr = parseExpression(o.field);
    band.objects.push_back(std::move(o));
  }

  Band* pendingDetailHeader = nullptr;  // read, waiting for the DetailData it heads
  int objectCount = 0;  // objects read so far

  void readBand(QXmlStreamReader& x, PageTpl& page, std::vector<Band*>& pendingHeaders, Chain*& lastChain) {
    static const std::pair<const char*, Band::Kind> kinds[] = {
        {"ReportTitle", Band::ReportTitle},   {"PageHeader", Band::PageHeader},   {"MasterData", Band::MasterData},
        {"DetailHeader", Band::DetailHeader}, {"DetailData", Band::DetailData},   {"GroupHeader", Band::GroupHeader},
        {"GroupFooter", Band::GroupFooter},   {"PageFooter", Band::PageFooter},   {"ReportSummary", Band::ReportSummary}};
    QString name = x.name().toString();
    auto band = std::make_unique<Band>();
    bool known = false;
    for (auto& [n, k] : kinds)
      if (name == QLatin1String(n)) band->kind = k, known = true;
    if (!known)
      throw ReportError(QStringLiteral("Banda desconhecida \"%1\" (linha %2 do modelo).").arg(name).arg(x.lineNumber()));
    auto a = x.attributes();
    band->element = name;
    band->height = attrD(a, "height", 0);
    band->dataset = attrS(a, "dataset");
    band->condition = attrS(a, "condition");
    band->startNewPage = attrB(a, "startNewPage", false);
    band->printOnFirstPage = attrB(a, "printOnFirstPage", true);
    band->reprintOnNewPage = attrB(a, "reprintOnNewPage", true);
    if (!band->condition.isEmpty()) band->conditionExpr = parseExpression(band->condition);
    Band* b = band.get();
    page.bands.push_back(std::move(band));
    while (x.readNextStartElement()) readObject(x, *b, page);
    if ((b->kind == Band::MasterData || b->kind == Band::DetailData) && b->dataset.isEmpty())
      throw ReportError(QStringLiteral("A banda \"%1\" precisa do atributo dataset.").arg(name));
    if (b->kind == Band::GroupHeader && !b->conditionExpr)
      throw ReportError(QStringLiteral("A banda GroupHeader precisa do atributo condition."));
    if (pendingDetailHeader && b->kind != Band::DetailData)
      throw ReportError(QStringLiteral("DetailHeader sem DetailData logo depois dela."));
    switch (b->kind) {
      case Band::ReportTitle: page.title = b; break;
      case Band::PageHeader: page.header = b; break;
      case Band::PageFooter: page.footer = b; break;
      case Band::ReportSummary: page.summary = b; break;
      case Band::GroupHeader: pendingHeaders.push_back(b); break;
      case Band::MasterData:
        page.chains.push_back({});
        lastChain = &page.chains.back();
        lastChain->master = b;
        lastChain->headers = pendingHeaders;
        lastChain->footers.assign(pendingHeaders.size(), nullptr);
        pendingHeaders.clear();
        break;
      case Band::DetailHeader:
        if (!lastChain) throw ReportError(QStringLiteral("DetailHeader sem MasterData antes dela."));
        pendingDetailHeader = b;
        break;
      case Band::DetailData:
        if (!lastChain) throw ReportError(QStringLiteral("DetailData sem MasterData antes dela."));
        lastChain->details.push_back(b);
        lastChain->detailHeaders.push_back(pendingDetailHeader);
        pendingDetailHeader = nullptr;
        break;
      case Band::GroupFooter: {
        if (!lastChain) throw ReportError(QStringLiteral("GroupFooter sem MasterData antes dela."));
        // Footers close the innermost open group first.
        int i = int(lastChain->footers.size()) - 1;
        while (i >= 0 && lastChain->footers[i]) --i;
        if (i < 0) throw ReportError(QStringLiteral("GroupFooter sem GroupHeader correspondente."));
        lastChain->footers[i] = b;
        break;
      }
    }
  }

  void load(const QString& xml) {
    pages.clear();
    exprCache.clear();
    defaultVariables.clear();
    isLoaded = false;
    objectCount = 0;
    QXmlStreamReader x(xml);
    if (!x.readNextStartElement() || x.name() != u"Report")
      throw ReportError(QStringLiteral("Modelo de relatório inválido: o elemento raiz deve ser Report."));
    title = attrS(x.attributes(), "title");
    while (x.readNextStartElement()) {
      if (x.name() == u"Variables") {
        while (x.readNextStartElement()) {
          if (x.name() != u"Variable")
            throw ReportError(QStringLiteral("Elemento desconhecido \"%1\" em Variables.").arg(x.name().toString()));
          auto a = x.attributes();
          defaultVariables[attrS(a, "name").toUpper()] = attrS(a, "value");
          x.skipCurrentElement();
        }
      } else if (x.name() == u"Page") {
        auto page = std::make_unique<PageTpl>();
        auto a = x.attributes();
        QString size = attrS(a, "size", QStringLiteral("A4")).toUpper();
        if (size == u"A5") page->w = 148, page->h = 210;
        else if (size == u"LETTER") page->w = 215.9, page->h = 279.4;
        else if (size == u"LEGAL") page->w = 215.9, page->h = 355.6;
        page->w = attrD(a, "width", page->w);
        page->h = attrD(a, "height", page->h);
        if (attrS(a, "orientation").toLower() == u"landscape" && page->w < page->h) std::swap(page->w, page->h);
        double m = attrD(a, "margin", 10);
        page->ml = attrD(a, "left", m);
        page->mt = attrD(a, "top", m);
        page->mr = attrD(a, "right", m);
        page->mb = attrD(a, "bottom", m);
        page->tplMl = page->ml, page->tplMt = page->mt, page->tplMr = page->mr, page->tplMb = page->mb;
        page->name = attrS(a, "name");
        page->font = readFont(a, FontSpec{});
        std::vector<Band*> pending;
        Chain* last = nullptr;
        pendingDetailHeader = nullptr;
        while (x.readNextStartElement()) readBand(x, *page, pending, last);
        if (!pending.empty()) throw ReportError(QStringLiteral("GroupHeader sem MasterData depois dela."));
        if (pendingDetailHeader) throw ReportError(QStringLiteral("DetailHeader sem DetailData logo depois dela."));
        pages.push_back(std::move(page));
      } else {
        throw ReportError(QStringLiteral("Elemento desconhecido \"%1\" (linha %2 do modelo).")
                              .arg(x.name().toString())
                              .arg(x.lineNumber()));
      }
    }
    if (x.hasError())
      throw ReportError(QStringLiteral("Modelo de relatório inválido (linha %1): %2").arg(x.lineNumber()).arg(x.errorString()));
    isLoaded = true;
  }

  // ---------- evaluation hooks ----------
  DataSource* source(const QString& name) override {
    auto it = sources.find(name.toUpper());
    return it == sources.end() ? nullptr : it->second;
  }
  QVariant fieldValue(DataSource* src, int index) override {
    auto it = frozen.find(src);
    if (it != frozen.end()) return it->second.value(index);
    return src->eof() ? QVariant() : src->value(index);
  }
  bool variable(const QString& name, Value& out) override {
    QString u = name.toUpper();
    if (u == u"PAGE" || u == u"PAGE#") return out = {pageNo, {}}, true;
    if (u == u"TOTALPAGES" || u == u"TOTALPAGES#") return out = {QString(kTotalPagesMark), {}}, true;
    if (u == u"DATE") return out = {now.date(), {}}, true;
    if (u == u"TIME") return out = {now.time(), {}}, true;
    if (u == u"LINE" || u == u"LINE#") return out = {lineNo, {}}, true;
    auto it = variables.find(u);
    if (it == variables.end()) {
      it = defaultVariables.find(u);
      if (it == defaultVariables.end()) return false;
    }
    const QString& expr = it->second;
    if (expr.contains(u'\n') || expr.contains(u'\r')) return out = {expr, {}}, true;
    if (expr.trimmed().isEmpty()) return out = {QString(), {}}, true;
    if (++varDepth[u] > 8) throw ReportError(QStringLiteral("Variável \"%1\" refere-se a si mesma.").arg(name));
    try {
      out = eval(*compile(expr));
    } catch (...) {
      --varDepth[u];
      throw;
    }
    --varDepth[u];
    return true;
  }
  Value aggregate(Node& n) override {
    Acc& a = accs[&n];
    QString u = n.name.toUpper();
    // With no rows yet the total still shows in its field's format (0,00 rather than 0).
    if (a.count == 0 && a.format.isEmpty() && !n.args.empty() && n.args[0]->kind == Node::Field) {
      Node& f = *n.args[0];
      if (DataSource* s = source(f.name)) {
        int idx = s->fieldIndex(f.fieldName);
        if (idx >= 0) {
          a.format = s->field(idx).displayFormat;
          a.integral = s->field(idx).kind != FieldKind::Float;
        }
      }
    }
    if (u == u"COUNT") return {a.count, {}};
    if (u == u"SUM") return {a.integral ? QVariant(qlonglong(std::llround(a.sum))) : QVariant(a.sum), a.format};
    if (u == u"AVG") return {a.count ? QVariant(a.sum / a.count) : QVariant(0.0), a.format};
    if (u == u"MIN") return {a.min, a.format};
    return {a.max, a.format};
  }
  bool function(const QString& u, const QVariantList& args, QVariant& out) override {
    if (u == u"FORMATFLOAT" && args.size() == 2) return out = formatFloat(args[0].toString(), args[1].toDouble(), fs), true;
    if (u == u"FORMATDATETIME" && args.size() == 2)
      return out = formatValue(args[1], args[0].toString(), fs), true;
    if (u == u"UPPERCASE" && args.size() == 1) return out = args[0].toString().toUpper(), true;
    if (u == u"FORMATMASK" && args.size() == 2)
      return out = pk::format::maskedNumber(args[0].toString(), args[1].toString().trimmed()), true;
    if (u == u"TRIM" && args.size() == 1) return out = args[0].toString().trimmed(), true;
    auto it = functions.find(u);
    if (it == functions.end()) return false;
    out = it->second(args);
    return true;
  }

  void accumulate(Node* n) {
    Acc& a = accs[n];
    if (n->name.toUpper() == u"COUNT" && n->args.empty()) {
      ++a.count;
      return;
    }
    if (n->args.empty()) throw ReportError(QStringLiteral("%1 precisa de um argumento.").arg(n->name));
    Value v = eval(*n->args[0]);
    if (v.v.isNull()) return;
    ++a.count;
    if (a.format.isEmpty()) a.format = v.format;
    int t = v.v.typeId();
    if (t == QMetaType::Double || t == QMetaType::Float) a.integral = false;
    a.sum += v.v.toDouble();
    if (!a.min.isValid() || QVariant::compare(v.v, a.min) == QPartialOrdering::Less) a.min = v.v;
    if (!a.max.isValid() || QVariant::compare(v.v, a.max) == QPartialOrdering::Greater) a.max = v.v;
  }

  // ---------- layout ----------
  QString memoText(const Obj& o) {
    QString s;
    for (size_t i = 0; i < o.pieces.size(); ++i) {
      if (i % 2 == 0) {
        s += o.pieces[i];
      } else {
        Value v = eval(*o.exprs[i]);
        s += formatValue(v.v, o.format.isEmpty() ? v.format : o.format, fs);
      }
    }
    return s;
  }

  static int textFlags(const Obj& o) {
    int f = o.halign == 1 ? Qt::AlignHCenter : o.halign == 2 ? Qt::AlignRight : Qt::AlignLeft;
    f |= o.valign == 1 ? Qt::AlignVCenter : o.valign == 2 ? Qt::AlignBottom : Qt::AlignTop;
    if (o.wrap) f |= Qt::TextWordWrap;
    return f;
  }

  static constexpr double kPadX = 0.6, kPadY = 0.4;

  // A growing memo is laid out once, at the measuring resolution: its text comes with its lines
  // broken there (breakLines) and each line is drawn where the measure put it, whatever the
  // resolution it is drawn at (fonts round their sizes and spacing to the device's pixels, and over
  // a page of lines the difference grew to a line that wrapped anew or ran into the footer).
  struct LineGrid {
    double top = 0, step = 0, height = 0;  // mm: where the first line starts, from line to line, one line
  };
  static LineGrid lineGrid(const FontSpec& font) {
    const QFontMetricsF fm(font.at(kMeasureDpi));
    const double mm = 25.4 / kMeasureDpi;
    return {kPadY, (fm.height() + fm.leading()) * mm, fm.height() * mm};
  }
  static FontSpec fontOf(const Item& it) { return it.fontSize > 0 ? it.obj->font.sized(it.fontSize) : it.obj->font; }

  // The height of a memo's text as breakLines left it: one line per line break.
  static double measure(const FontSpec& font, const QString& text) {
    const LineGrid g = lineGrid(font);
    const qsizetype n = text.count(u'\n') + 1;
    return (n - 1) * g.step + g.height + 2 * kPadY;
  }

  // How many of `lines` lines a box `height` mm tall holds whole, below its top padding (the
  // bottom's may go). A box lower than one line still shows its first.
  static qsizetype linesHeld(const LineGrid& g, double height, qsizetype lines) {
    constexpr double eps = 0.01;
    if (g.top + g.height > height + eps) return std::min<qsizetype>(lines, 1);
    return std::min<qsizetype>(lines, 1 + qsizetype(std::floor((height + eps - g.top - g.height) / g.step)));
  }

  // The start of a line that fits `width` mm: the characters past the edge of a memo that does not
  // wrap are not printed (a memo prints nothing outside its box).
  static QString fitWidth(const FontSpec& font, const QString& line, double width) {
    const QFontMetricsF fm(font.at(kMeasureDpi));
    const double room = width * kMeasureDpi / 25.4;
    if (fm.horizontalAdvance(line) <= room) return line;
    qsizetype lo = 0, hi = line.size();  // lo fits, hi does not
    while (hi - lo > 1) {
      const qsizetype mid = (lo + hi) / 2;
      (fm.horizontalAdvance(line.left(mid)) <= room ? lo : hi) = mid;
    }
    if (lo > 0 && line[lo - 1].isHighSurrogate()) --lo;
    return line.left(lo);
  }

  // Whether a memo's text, laid out at `font`, fits its box: wrapped at its width (or on its own
  // lines), every line inside the width and all of them inside the height.
  static bool fits(const Obj& o, const FontSpec& font, const QString& text) {
    const QString broken = breakLines(o, font, text);
    const LineGrid g = lineGrid(font);
    const qsizetype lines = broken.count(u'\n') + 1;
    if (g.top + (lines - 1) * g.step + g.height > o.h + 0.01) return false;
    if (o.wrap) return true;  // (broken at the width, a word wider than it too)
    const QFontMetricsF fm(font.at(kMeasureDpi));
    const double room = (o.w - 2 * kPadX) * kMeasureDpi / 25.4;
    for (QStringView line : QStringView(broken).split(u'\n'))
      if (fm.horizontalAdvance(line.toString()) > room) return false;
    return true;
  }

  // The size a memo that shrinks prints its text at: 0 (its own) when the text fits its box as it
  // stands, else the largest, in tenths of a point down to one point, at which it does.
  static double shrunkSize(const Obj& o, const QString& text) {
    if (fits(o, o.font, text)) return 0;
    int lo = 10, hi = int(std::floor(o.font.size * 10)) - 1;  // tenths of a point
    while (lo < hi) {
      const int mid = (lo + hi + 1) / 2;
      if (fits(o, o.font.sized(mid / 10.0), text)) lo = mid;
      else hi = mid - 1;
    }
    return std::max(lo, 10) / 10.0;
  }

  struct Placed {
    std::vector<Item> items;
    double height = 0;
  };

  // Runs the caller's before-print handler on a named object; false hides it for this printing.
  bool askBeforePrint(const Obj& o, ObjectPrint& op) {
    if (!beforePrint || o.name.isEmpty()) return op.visible;
    static const char* const kinds[] = {"Memo", "Line", "Rect", "Picture", "QRCode"};
    op.name = o.name;
    op.kind = QLatin1String(kinds[o.kind]);
    beforePrint(op);
    return op.visible;
  }

  Placed build(const Band& b) {
    Placed p;
    p.height = b.height;
    bool grew = false;
    for (const Obj& o : b.objects) {
      Item it;
      it.obj = &o;
      it.r = QRectF(o.x, o.y, o.w, o.h);
      ObjectPrint op;
      op.visible = o.visible;
      if (!o.visible && (!beforePrint || o.name.isEmpty())) continue;
      if (o.kind == Obj::Memo || o.kind == Obj::QRCode) op.text = memoText(o);
      if (!askBeforePrint(o, op)) continue;
      switch (o.kind) {
        case Obj::Memo:
          it.kind = Item::Text;
          if (o.shrink && !o.stretch) it.fontSize = shrunkSize(o, op.text);
          // Broken into its lines here, once, and drawn as broken: what is measured is what prints.
          it.text = breakLines(o, fontOf(it), op.text);
          if (o.stretch) {
            double need = measure(o.font, it.text);
            if (need > o.h) {
              it.r.setHeight(need);
              grew = true;
            }
          }
          break;
        case Obj::Line: it.kind = Item::Line; break;
        case Obj::Rect: it.kind = Item::Rect; break;
        case Obj::QRCode: {
          it.kind = Item::QR;
          QByteArray data = op.text.toUtf8();
          if (data.isEmpty()) continue;
          QRcode* q = QRcode_encodeData(data.size(), reinterpret_cast<const unsigned char*>(data.constData()), 0,
                                        QRecLevel(o.qrLevel));
          if (!q) throw ReportError(QStringLiteral("Não foi possível gerar o QR Code."));
          it.qrWidth = q->width;
          it.qr = QByteArray(reinterpret_cast<const char*>(q->data), q->width * q->width);
          QRcode_free(q);
          break;
        }
        case Obj::Picture: {
          it.kind = Item::Image;
          if (!op.image.isNull()) {
            it.image = op.image;
          } else if (o.fieldExpr) {
            QVariant v = eval(*o.fieldExpr).v;
            it.image = QImage::fromData(v.toByteArray());
          } else {
            QString file = memoText(o);
            if (file.isEmpty()) continue;
            if (QFileInfo(file).isRelative() && !baseDir.isEmpty()) file = baseDir + u'/' + file;
            // Read once per preparation: a logo on every page is then one image.
            auto cached = pictureFiles.find(file);
            if (cached == pictureFiles.end()) cached = pictureFiles.emplace(file, QImage(file)).first;
            it.image = cached->second;
            if (it.image.isNull()) continue;  // a missing logo leaves the space empty
          }
          if (it.image.isNull()) continue;
          break;
        }
      }
      p.items.push_back(std::move(it));
    }
    if (grew) shiftBelowGrownMemos(b, p);
    for (const Item& it : p.items)
      if (it.kind == Item::Text) p.height = std::max(p.height, it.r.bottom());
    return p;
  }

  // The rows below a memo that grew move down with it: an object whose top lies at or below the
  // memo's bottom, as the template places them, moves by what the memo grew plus what the memo
  // itself moved. The band grows by the most any object moved.
  static void shiftBelowGrownMemos(const Band& b, Placed& p) {
    constexpr double eps = 0.01;
    const size_t n = b.objects.size();
    std::vector<double> grow(n, 0), shift(n, 0);
    for (const Item& it : p.items)
      if (it.kind == Item::Text && it.obj->stretch) grow[size_t(it.obj - b.objects.data())] = it.r.height() - it.obj->h;
    std::vector<size_t> byTop(n);
    for (size_t k = 0; k < n; ++k) byTop[k] = k;
    std::stable_sort(byTop.begin(), byTop.end(), [&](size_t l, size_t r) { return b.objects[l].y < b.objects[r].y; });
    double most = 0;
    for (size_t i = 0; i < n; ++i) {
      const Obj& o = b.objects[byTop[i]];
      double by = 0;
      // Only stretched memos of some height push: they lie wholly above, so come first in byTop.
      for (size_t j = 0; j < i; ++j) {
        const Obj& above = b.objects[byTop[j]];
        if (above.kind == Obj::Memo && above.stretch && above.h > eps && above.y + above.h <= o.y + eps)
          by = std::max(by, shift[byTop[j]] + grow[byTop[j]]);
      }
      shift[byTop[i]] = by;
      most = std::max(most, by);
    }
    for (Item& it : p.items) {
      const size_t k = size_t(it.obj - b.objects.data());
      it.r.translate(0, shift[k]);
      // A box or an upright line around a grown memo grows with it: its bottom moves as an object
      // lying there would.
      if (it.kind != Item::Rect && !(it.kind == Item::Line && std::abs(it.obj->w) < 1e-6)) continue;
      const Obj& o = *it.obj;
      double bottom = shift[k];
      for (size_t j = 0; j < n; ++j) {
        const Obj& m = b.objects[j];
        if (m.kind == Obj::Memo && m.stretch && m.h > eps && m.y + m.h <= o.y + o.h + eps && m.y + m.h > o.y + eps)
          bottom = std::max(bottom, shift[j] + grow[j]);
      }
      it.r.setHeight(it.r.height() + bottom - shift[k]);
    }
    p.height = std::max(p.height, b.height + most);
  }

  void put(Placed& p, double y, double left) {
    for (Item& it : p.items) {
      it.r.translate(left, y);
      out.back().items.push_back(std::move(it));
    }
  }

  double footerHeight() {
    if (!curTpl->footer) return 0;
    return curTpl->footer->height;
  }

  void printPageHeader() {
    if (curTpl->header && (pageNo > 1 || curTpl->header->printOnFirstPage)) {
      Placed p = build(*curTpl->header);
      put(p, curY, curTpl->ml);
      curY += p.height;
    }
  }

  // ---------- prepared pages ----------
  QByteArray packItems(const std::vector<Item>& items) {
    QByteArray b;
    for (const Item& it : items) {
      pack(b, quint8(it.kind));
      pack(b, quintptr(it.obj));
      pack(b, it.r.x());
      pack(b, it.r.y());
      pack(b, it.r.width());
      pack(b, it.r.height());
      switch (it.kind) {
        case Item::Text:
          pack(b, it.fontSize);
          pack(b, quint32(it.text.size()));
          b.append(reinterpret_cast<const char*>(it.text.utf16()), it.text.size() * qsizetype(sizeof(char16_t)));
          break;
        case Item::Image: {
          auto [at, added] = imageIndex.emplace(it.image.cacheKey(), quint32(images.size()));
          if (added) images.push_back(it.image);
          pack(b, at->second);
          break;
        }
        case Item::QR:
          pack(b, qint32(it.qrWidth));
          pack(b, quint32(it.qr.size()));
          b.append(it.qr);
          break;
        case Item::Line:
        case Item::Rect: break;
      }
    }
    return b;
  }

  std::vector<Item> unpackItems(const QByteArray& b) const {
    std::vector<Item> items;
    const char* p = b.constData();
    const char* end = p + b.size();
    while (p < end) {
      Item it;
      it.kind = Item::Kind(unpack<quint8>(p, end));
      it.obj = reinterpret_cast<const Obj*>(unpack<quintptr>(p, end));
      const double x = unpack<double>(p, end), y = unpack<double>(p, end);
      const double w = unpack<double>(p, end), h = unpack<double>(p, end);
      it.r = QRectF(x, y, w, h);
      switch (it.kind) {
        case Item::Text: {
          it.fontSize = unpack<double>(p, end);
          const quint32 n = unpack<quint32>(p, end);
          if (end - p < qsizetype(n) * 2) throw ReportError(QStringLiteral("Página preparada do relatório danificada."));
          it.text.resize(n);
          std::memcpy(it.text.data(), p, size_t(n) * 2);
          p += qsizetype(n) * 2;
          break;
        }
        case Item::Image: it.image = images.at(unpack<quint32>(p, end)); break;
        case Item::QR: {
          it.qrWidth = unpack<qint32>(p, end);
          const quint32 n = unpack<quint32>(p, end);
          if (end - p < qsizetype(n)) throw ReportError(QStringLiteral("Página preparada do relatório danificada."));
          it.qr = QByteArray(p, n);
          p += n;
          break;
        }
        case Item::Line:
        case Item::Rect: break;
      }
      items.push_back(std::move(it));
    }
    return items;
  }

  // A finished page gives its items up for their packed form.
  void seal(OutPage& page) {
    if (page.sealed) return;
    QByteArray b = packItems(page.items);
    std::vector<Item>().swap(page.items);
    page.sealed = true;
    page.size = b.size();
    if (packedInMemory + b.size() <= pagesInMemory) {
      packedInMemory += b.size();
      page.packed = std::move(b);
      return;
    }
    if (!spill) {
      spill = std::make_unique<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/pk-report-pages-XXXXXX"));
      spillEnd = 0;
      if (!spill->open())
        throw ReportError(QStringLiteral("Não foi possível criar o arquivo temporário das páginas do relatório: %1")
                              .arg(spill->errorString()));
    }
    page.offset = spillEnd;
    if (!spill->seek(page.offset) || spill->write(b) != b.size())
      throw ReportError(QStringLiteral("Não foi possível gravar as páginas do relatório no arquivo temporário: %1")
                            .arg(spill->errorString()));
    spillEnd += b.size();
  }

  std::vector<Item> pageItems(int index) const {
    const OutPage& page = out[size_t(index)];
    if (!page.sealed) return page.items;
    if (page.offset < 0) return unpackItems(page.packed);
    if (!spill->flush() || !spill->seek(page.offset))
      throw ReportError(QStringLiteral("Não foi possível ler as páginas do relatório do arquivo temporário."));
    QByteArray b = spill->read(page.size);
    if (b.size() != page.size)
      throw ReportError(QStringLiteral("Não foi possível ler as páginas do relatório do arquivo temporário."));
    return unpackItems(b);
  }

  void clearPages() {
    out.clear();
    packedInMemory = 0;
    spill.reset();
    images.clear();
    imageIndex.clear();
  }

  void startPage(bool withHeader = true) {
    if (!out.empty()) seal(out.back());
    out.push_back({curTpl->w, curTpl->h, {}});
    ++pageNo;
    curY = curTpl->mt;
    bottom = curTpl->h - curTpl->mb - footerHeight();
    if (withHeader) printPageHeader();
  }

  void endPage() {
    if (curTpl->footer && (pageNo > 1 || curTpl->footer->printOnFirstPage)) {
      Placed p = build(*curTpl->footer);
      put(p, curTpl->h - curTpl->mb - p.height, curTpl->ml);
      for (Node* n : curTpl->footer->aggregates) accs.erase(n);
    }
  }

  bool pageEmpty = true;  // nothing but the page header on the page yet

  // The heading of the detail rows being printed, printed again at the top of every page they go
  // on to (the column headings of an order's items).
  const Band* runningHeader = nullptr;

  // Room for bands on a page of the current template that is still empty.
  double freshRoom() {
    double top = curTpl->mt;
    if (curTpl->header) top += curTpl->header->height;
    if (runningHeader) top += runningHeader->height;
    return curTpl->h - curTpl->mb - footerHeight() - top;
  }

  void breakPage() {
    // The footer names the record the page holds, not the one that no longer fit on it.
    if (curTpl->footer && !pageRows.empty()) {
      std::swap(frozen, pageRows);
      endPage();
      std::swap(frozen, pageRows);
    } else {
      endPage();
    }
    startPage();
    pageEmpty = true;
    if (runningHeader) {
      // Part of the page's head, as the page header is: the page still counts as empty.
      Placed h = build(*runningHeader);
      put(h, curY, curTpl->ml);
      curY += h.height;
    }
  }

  void place(Placed& p) {
    // A band that puts nothing on the page (a group header of no height) leaves it empty: a band
    // that does not fit after it goes on that page, not on the next one.
    if (!p.items.empty() || p.height > 1e-6) pageEmpty = false;
    put(p, curY, curTpl->ml);
    curY += p.height;
    if (curTpl->footer) {
      pageRows = frozen;
      if (chainMaster && !frozen.count(chainMaster) && !chainMaster->eof()) pageRows[chainMaster] = snapshot(chainMaster);
    }
  }

  // A band that does not fit what is left of the page goes to the next page whole when it fits
  // there; one taller than a page is split over as many pages as it takes, between two lines of
  // its grown memos, so every line prints once and none below the page footer.
  void printBand(const Band& b) {
    constexpr double eps = 1e-6;
    Placed p = build(b);
    if (!pageEmpty && (b.startNewPage || (curY + p.height > bottom + eps && p.height <= freshRoom() + eps))) {
      breakPage();
      p = build(b);  // page number may have changed
    }
    while (curY + p.height > bottom + eps) {
      Placed rest;
      if (!splitBand(p, bottom - curY, rest)) {
        if (pageEmpty) break;  // not even a fresh page holds its first row: printed as it stands
        breakPage();
        continue;
      }
      place(p);
      // Only the band's blank foot left over: no page for it.
      if (std::none_of(rest.items.begin(), rest.items.end(), draws)) return;
      breakPage();
      p = std::move(rest);
    }
    place(p);
  }

  // Where each line of a memo's text begins (a line feed breaks the line, a carriage return reads
  // as a blank, as when it is drawn); with `wrap`, long lines wrap between words at the memo's width,
  // and a word wider than the memo (a link, an e-mail address, a serial code) is broken at that
  // width, so every character prints, in order, inside the memo.
  static std::vector<qsizetype> lineStarts(const Obj& o, const FontSpec& font, const QString& text, bool wrap) {
    QString t = text;
    for (QChar& c : t)
      if (c == u'\n') c = QChar::LineSeparator;
      else if (c == u'\r') c = u' ';
    QTextLayout layout(t, font.at(kMeasureDpi));
    QTextOption option;
    option.setWrapMode(wrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::ManualWrap);
    layout.setTextOption(option);
    const double width = std::max(1.0, (o.w - 2 * kPadX) * kMeasureDpi / 25.4);
    std::vector<qsizetype> starts;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
      line.setLineWidth(width);
      starts.push_back(line.textStart());
    }
    layout.endLayout();
    return starts;
  }

  // A memo's text with a line break wherever it wraps at the measuring resolution, the one routine
  // that lays a memo's lines out for both measuring and drawing: drawn at another resolution (the
  // PDF's, a printer's) by the painter's own wrapping, a line that only just fits here could wrap once
  // more there and the text run past the height it was given, and a long word would run past the
  // memo's edge.
  static QString breakLines(const Obj& o, const FontSpec& font, const QString& text) {
    if (!o.wrap) return text;
    // One line that fits as it stands (most memos of a report) needs no layout to say so.
    if (!text.contains(u'\n') && !text.contains(u'\r') &&
        QFontMetricsF(font.at(kMeasureDpi)).horizontalAdvance(text) <= (o.w - 2 * kPadX) * kMeasureDpi / 25.4)
      return text;
    const std::vector<qsizetype> starts = lineStarts(o, font, text, true);
    QStringList lines;
    for (size_t k = 0; k < starts.size(); ++k) {
      QString line = text.mid(starts[k], k + 1 < starts.size() ? starts[k + 1] - starts[k] : -1);
      while (!line.isEmpty() && (line.back() == u'\n' || line.back() == u'\r' || line.back() == u' ')) line.chop(1);
      lines << line;
    }
    return lines.join(u'\n');
  }

  // The first lines of a memo's text that fit `room` (mm, with the memo's padding), and the rest.
  struct TextCut {
    QString head, tail;
    double height = 0;  // of the head; 0: not even the first line fits
  };
  TextCut cutText(const Obj& o, const QString& text, double room) {
    TextCut c;
    const std::vector<qsizetype> starts = lineStarts(o, o.font, text, false);  // (its lines are broken already)
    for (size_t k = 1; k <= starts.size(); ++k) {
      QString head = k < starts.size() ? text.left(starts[k]) : text;
      while (k < starts.size() && (head.endsWith(u'\n') || head.endsWith(u'\r'))) head.chop(1);
      const double h = measure(o.font, head);
      if (h > room + 1e-6) break;
      c.head = head;
      c.tail = k < starts.size() ? text.mid(starts[k]) : QString();
      c.height = h;
    }
    return c;
  }

  // Whether an item puts anything on the page (a memo left without text draws only its box).
  static bool draws(const Item& it) {
    if (it.kind != Item::Text) return true;
    return !it.text.trimmed().isEmpty() || it.obj->frame || it.obj->fill.isValid();
  }

  // How an object across the cut of a band splits: a grown memo between two of its lines, a box or
  // an upright line anywhere; anything else does not (it moves on whole).
  enum class Split { Whole, Lines, Anywhere };
  static Split splitOf(const Item& it) {
    if (it.kind == Item::Text && it.obj->stretch && !it.obj->clip && !it.text.isEmpty()) return Split::Lines;
    if (it.kind == Item::Rect || (it.kind == Item::Line && std::abs(it.r.width()) < 1e-6)) return Split::Anywhere;
    return Split::Whole;
  }

  // Cuts a band (its items at band positions) where it leaves `room`: what lies above stays in `p`,
  // the rest goes to `rest`, moved up to its top. A grown memo across the cut keeps above it the
  // lines that fit there and continues with the others; a box or an upright line is cut where the
  // cut falls; any other object across it moves down whole, and the cut with it. What lay below a
  // cut memo stays below its continuation. False when nothing of the band fits.
  bool splitBand(Placed& p, double room, Placed& rest) {
    constexpr double eps = 0.01;
    double cut = room;
    for (bool moved = true; moved && cut > eps;) {
      moved = false;
      for (const Item& it : p.items)
        if (it.r.top() < cut - eps && it.r.bottom() > cut + eps && splitOf(it) == Split::Whole)
          cut = it.r.top(), moved = true;
    }
    if (cut <= eps) return false;
    std::vector<Item> above, moved, continued;
    double overrun = 0;  // how far a memo's continuation reaches below where the memo ended
    for (const Item& item : p.items) {
      Item it = item;
      if (it.r.bottom() <= cut + eps || (it.r.height() <= eps && it.r.top() < cut - eps)) {
        above.push_back(std::move(it));
        continue;
      }
      if (it.r.top() >= cut - eps) {
        it.r.translate(0, -cut);
        moved.push_back(std::move(it));
        continue;
      }
      Item tail = it;
      const double left = it.r.bottom() - cut;
      tail.r = QRectF(it.r.x(), 0, it.r.width(), left);
      if (splitOf(it) == Split::Lines) {
        // Not even its first line above the cut: all of it continues.
        const TextCut c = cutText(*it.obj, it.text, cut - it.r.top());
        if (c.height > 0) it.text = c.head, tail.text = c.tail;
        else it.text.clear();
        if (!tail.text.isEmpty()) tail.r.setHeight(std::max(left, measure(it.obj->font, tail.text)));
        overrun = std::max(overrun, tail.r.height() - left);
      }
      it.r.setBottom(cut);
      above.push_back(std::move(it));
      continued.push_back(std::move(tail));
    }
    if (cut - overrun <= eps) return false;  // it would start over as tall as it is
    // What followed a cut memo stays below the memo's continuation; boxes cut with it reach as far.
    for (Item& it : moved) it.r.translate(0, overrun);
    for (Item& it : continued)
      if (splitOf(it) != Split::Lines) it.r.setHeight(it.r.height() + overrun);
    for (Item& it : continued)
      if (draws(it)) rest.items.push_back(std::move(it));
    for (Item& it : moved) rest.items.push_back(std::move(it));
    rest.height = p.height - cut + overrun;
    p.items = std::move(above);
    p.height = cut;
    return true;
  }

  DataSource* need(const QString& name) {
    DataSource* s = source(name);
    if (!s) throw ReportError(QStringLiteral("Conjunto de dados \"%1\" não encontrado.").arg(name));
    return s;
  }

  // Aggregates of a band sum over the rows of the data set they name (or of the master).
  void accumulateRow(const Chain& c, DataSource* rowSource, DataSource* master) {
    auto feed = [&](Band* b) {
      if (!b) return;
      for (Node* n : b->aggregates) {
        std::vector<QString> names;
        if (!n->args.empty()) collectSources(*n->args[0], names);
        DataSource* target = names.empty() ? master : source(names.front());
        if (target == rowSource) accumulate(n);
      }
    };
    for (Band* f : c.footers) feed(f);
    feed(curTpl->summary);
    feed(curTpl->footer);
  }

  QVariantList snapshot(DataSource* s) {
    QVariantList v;
    for (int i = 0, n = s->fieldCount(); i < n; ++i) v << s->value(i);
    return v;
  }

  void runChain(const Chain& c) {
    DataSource* m = need(c.master->dataset);
    frozen.clear();  // an earlier chain's last row
    chainMaster = m;
    std::vector<DataSource*> det;
    for (Band* d : c.details) det.push_back(need(d->dataset));
    size_t levels = c.headers.size();
    std::vector<QVariant> groupValues(levels);
    m->first();
    int row = 0;
    lineNo = 0;
    std::vector<QVariantList> previous;  // rows of the last master record, for footers
    auto printFooters = [&](size_t from) {
      for (size_t k = levels; k-- > from;) {
        if (!c.footers[k]) continue;
        printBand(*c.footers[k]);
        for (Node* n : c.footers[k]->aggregates) accs.erase(n);
      }
    };
    while (!m->eof()) {
      size_t changed = levels;
      for (size_t k = 0; k < levels; ++k) {
        QVariant v = eval(*c.headers[k]->conditionExpr).v;
        if (row == 0 || changed < levels || v != groupValues[k]) {
          if (changed == levels) changed = k;
        }
        groupValues[k] = v;
      }
      if (row > 0 && changed < levels) {
        frozen[m] = previous.front();
        printFooters(changed);
        frozen.clear();
      }
      for (size_t k = changed; k < levels; ++k) printBand(*c.headers[k]);
      ++lineNo;
      accumulateRow(c, m, m);
      printBand(*c.master);
      for (size_t i = 0; i < det.size(); ++i) {
        det[i]->first();
        int dl = 0;
        if (const Band* h = c.detailHeaders[i]; h && !det[i]->eof()) {
          // With its first row: a heading alone at the foot of a page heads nothing.
          const double together = build(*h).height + build(*c.details[i]).height;
          if (!pageEmpty && curY + together > bottom + 1e-6 && together <= freshRoom() + 1e-6) breakPage();
          printBand(*h);
          if (h->reprintOnNewPage) runningHeader = h;
        }
        while (!det[i]->eof()) {
          accumulateRow(c, det[i], m);
          std::swap(lineNo, dl);
          ++lineNo;
          printBand(*c.details[i]);
          std::swap(lineNo, dl);
          det[i]->next();
        }
        runningHeader = nullptr;
      }
      previous = {snapshot(m)};
      m->next();
      ++row;
    }
    // The last row's values stay for what prints after it: the footers, the summary and the footer
    // of the last page (which would otherwise name nothing of the record it ends).
    if (row > 0) {
      frozen[m] = previous.front();
      printFooters(0);
    }
  }

  void layout(bool append) {
    if (!isLoaded) throw ReportError(QStringLiteral("Nenhum modelo de relatório foi carregado."));
    if (!append) {
      clearPages();
      pageNo = 0;
    }
    pictureFiles.clear();
    accs.clear();
    frozen.clear();
    runningHeader = nullptr;
    now = QDateTime::currentDateTime();
    for (auto& tpl : pages) {
      curTpl = tpl.get();
      const PageMargins& m = marginOverride;
      tpl->ml = m.left >= 0 ? m.left : tpl->tplMl;
      tpl->mt = m.top >= 0 ? m.top : tpl->tplMt;
      tpl->mr = m.right >= 0 ? m.right : tpl->tplMr;
      tpl->mb = m.bottom >= 0 ? m.bottom : tpl->tplMb;
      // The title opens the first page, above the page header.
      startPage(false);
      pageEmpty = true;
      const int titlePage = pageNo;
      if (tpl->title) printBand(*tpl->title);
      if (pageNo == titlePage) printPageHeader();  // a title that ran on to other pages found theirs there
      for (const Chain& c : tpl->chains) runChain(c);
      if (tpl->summary) printBand(*tpl->summary);
      endPage();
      frozen.clear();
      pageRows.clear();
      chainMaster = nullptr;
    }
    if (!out.empty()) seal(out.back());
    pictureFiles.clear();
  }

  // ---------- rendering ----------
  static void drawItem(QPainter& p, const Item& it, double dpi, int totalPages) {
    auto px = [dpi](double mm) { return mm * dpi / 25.4; };
    QRectF r(px(it.r.x()), px(it.r.y()), px(it.r.width()), px(it.r.height()));
    const Obj& o = *it.obj;
    switch (it.kind) {
      case Item::Text: {
        if (o.fill.isValid()) p.fillRect(r, o.fill);
        QString text = it.text;
        if (text.contains(kTotalPagesMark)) text.replace(kTotalPagesMark, QString::number(totalPages));
        const FontSpec font = fontOf(it);
        p.save();
        if (o.clip) p.setClipRect(r);
        // Drawn at the measuring resolution, scaled to the device's: a font at the device's own
        // whole number of pixels would be a little wider or narrower than the one measured.
        const double scale = dpi / kMeasureDpi;
        p.scale(scale, scale);
        auto at = [](double mm) { return mm * kMeasureDpi / 25.4; };
        p.setFont(font.at(kMeasureDpi));
        p.setPen(font.color);
        // Line by line, where the measure put each one: the lines the box holds whole (a grown box
        // holds them all), a line that does not wrap cut at the box's edge; nothing is drawn past
        // the box, not even into a PDF's text.
        const LineGrid g = lineGrid(font);
        QStringList lines = text.split(u'\n');
        lines.resize(linesHeld(g, it.r.height(), lines.size()));
        const double used = (lines.size() - 1) * g.step + g.height;
        const double free = it.r.height() - 2 * kPadY - used;
        const double shift = o.valign == 1 ? free / 2 : o.valign == 2 ? free : 0;
        const int flags = (textFlags(o) & Qt::AlignHorizontal_Mask) | Qt::AlignTop | Qt::TextDontClip;
        const double width = it.r.width() - 2 * kPadX;
        for (qsizetype i = 0; i < lines.size(); ++i) {
          QString line = lines[i];
          if (line.endsWith(u'\r')) line.chop(1);
          if (!o.wrap) line = fitWidth(font, line, width);
          const QRectF box(it.r.x() + kPadX, it.r.y() + g.top + std::max(0.0, shift) + i * g.step, width, g.height);
          p.drawText(QRectF(at(box.x()), at(box.y()), at(box.width()), at(box.height())), flags, line);
        }
        p.restore();
        if (o.frame) {
          QPen pen(o.frameColor, px(o.frameWidth));
          pen.setCapStyle(Qt::SquareCap);
          p.setPen(pen);
          if (o.frame & FrameLeft) p.drawLine(r.topLeft(), r.bottomLeft());
          if (o.frame & FrameTop) p.drawLine(r.topLeft(), r.topRight());
          if (o.frame & FrameRight) p.drawLine(r.topRight(), r.bottomRight());
          if (o.frame & FrameBottom) p.drawLine(r.bottomLeft(), r.bottomRight());
        }
        break;
      }
      case Item::Line:
        p.setPen(QPen(o.color, px(o.lineWidth)));
        p.drawLine(r.topLeft(), QPointF(r.x() + r.width(), r.y() + r.height()));
        break;
      case Item::Rect:
        p.setPen(QPen(o.color, px(o.lineWidth)));
        p.setBrush(o.fill.isValid() ? QBrush(o.fill) : Qt::NoBrush);
        p.drawRect(r);
        p.setBrush(Qt::NoBrush);
        break;
      case Item::Image: {
        QSizeF s = it.image.size();
        QRectF target = r;
        if (o.keepAspect && !s.isEmpty()) {
          s.scale(r.size(), Qt::KeepAspectRatio);
          target = QRectF(r.x() + (r.width() - s.width()) / 2, r.y() + (r.height() - s.height()) / 2, s.width(), s.height());
        }
        p.drawImage(target, it.image);
        break;
      }
      case Item::QR: {
        double side = std::min(r.width(), r.height());
        double cell = side / it.qrWidth;
        double x0 = r.x() + (r.width() - side) / 2, y0 = r.y() + (r.height() - side) / 2;
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        for (int yy = 0; yy < it.qrWidth; ++yy)
          for (int xx = 0; xx < it.qrWidth; ++xx)
            if (it.qr[yy * it.qrWidth + xx] & 1) p.drawRect(QRectF(x0 + xx * cell, y0 + yy * cell, cell, cell));
        p.setBrush(Qt::NoBrush);
        break;
      }
    }
  }

  void writePdf(QIODevice& device, const PdfInfo& info, const QString& what);

  void renderAll(QPagedPaintDevice& dev, QPainter& p, double dpi, bool setSizes) {
    int total = int(out.size());
    for (int i = 0; i < total; ++i) {
      if (i > 0) {
        if (setSizes) dev.setPageSize(QPageSize(QSizeF(out[i].w, out[i].h), QPageSize::Millimeter));
        dev.newPage();
      }
      for (const Item& it : pageItems(i)) drawItem(p, it, dpi, total);
      if (progress) progress(i + 1, total);
    }
  }
};

Report::Report() : d(std::make_unique<Impl>()) {}
Report::~Report() = default;

void Report::loadFromFile(const QString& path) {
  const QString xml = readTemplateText(path);
  d->baseDir = QFileInfo(path).absolutePath();
  d->load(xml);
}

void Report::loadFromString(const QString& xml, const QString& baseDir) {
  d->baseDir = baseDir;
  d->load(xml);
}

bool Report::loaded() const { return d->isLoaded; }
QString Report::title() const { return d->title; }

void Report::addDataSource(const QString& name, DataSource* source) { d->sources[name.toUpper()] = source; }
void Report::clearVariables() {
  d->variables.clear();
  d->variableNames.clear();
}
void Report::setVariable(const QString& name, const QString& expression) {
  d->variables[name.toUpper()] = expression;
  d->variableNames[name.toUpper()] = name;
}
QString Report::variable(const QString& name) const {
  auto it = d->variables.find(name.toUpper());
  return it == d->variables.end() ? QString() : it->second;
}
bool Report::hasVariable(const QString& name) const { return d->variables.count(name.toUpper()) > 0; }
QStringList Report::variableNames() const {
  QStringList names;
  for (const auto& [upper, name] : d->variableNames) names << name;
  return names;
}
void Report::registerFunction(const QString& name, Function fn) { d->functions[name.toUpper()] = std::move(fn); }
void Report::setFormatSettings(const FormatSettings& settings) { d->fs = settings; }

void Report::setBeforePrint(BeforePrint handler) { d->beforePrint = std::move(handler); }
void Report::setProgress(Progress progress) { d->progress = std::move(progress); }
void Report::setPageMargins(const PageMargins& margins) { d->marginOverride = margins; }

bool Report::hasObject(const QString& name) const {
  for (const auto& page : d->pages)
    for (const auto& band : page->bands)
      for (const Obj& o : band->objects)
        if (o.name.compare(name, Qt::CaseInsensitive) == 0) return true;
  return false;
}

bool Report::walksOnce(const QString& sourceName) const {
  int masters = 0;
  for (const auto& page : d->pages)
    for (const auto& band : page->bands) {
      if (band->dataset.compare(sourceName, Qt::CaseInsensitive) != 0) continue;
      if (band->kind == Band::DetailData) return false;
      if (band->kind == Band::MasterData) ++masters;
    }
  return masters == 1;
}

bool Report::hasPage(const QString& name) const {
  for (const auto& page : d->pages)
    if (page->name.compare(name, Qt::CaseInsensitive) == 0) return true;
  return false;
}

void Report::prepare(bool append) {
  // Expressions cache their field positions; sources may have been swapped since the last run.
  std::function<void(Node&)> reset = [&](Node& x) {
    x.source = nullptr;
    for (auto& a : x.args) reset(*a);
  };
  for (auto& n : d->exprCache) reset(*n);
  for (auto& page : d->pages)
    for (auto& band : page->bands) {
      if (band->conditionExpr) reset(*band->conditionExpr);
      for (Obj& o : band->objects) {
        for (auto& e : o.exprs)
          if (e) reset(*e);
        if (o.fieldExpr) reset(*o.fieldExpr);
      }
    }
  d->layout(append);
}

int Report::pageCount() const { return int(d->out.size()); }
void Report::setPagesInMemory(qint64 bytes) { d->pagesInMemory = std::max<qint64>(0, bytes); }

void Report::exportPdf(const QString& path, const PdfInfo& info) {
  if (d->out.empty()) throw ReportError(QStringLiteral("O relatório não foi preparado."));
  // Written aside and renamed when whole: a viewer or a program waiting for the file never opens
  // half of it, a failed run leaves no broken file behind, and a link standing in a shared preview
  // folder is replaced, never written through.
  pk::ReplacingFile out(QFile::encodeName(path).toStdString());
  auto failed = [&](int error) {
    return ReportError(QStringLiteral("Não foi possível gravar o arquivo %1 (%2).")
                           .arg(path, QString::fromStdString(pk::fileErrorText(error))));
  };
  if (out.error()) throw failed(out.error());
  int error = 0;
  {
    QFile file;
    if (!file.open(out.fd(), QIODevice::WriteOnly, QFileDevice::DontCloseHandle)) throw failed(EBADF);
    d->writePdf(file, info, path);
    errno = 0;
    if (!file.flush() || file.error() != QFileDevice::NoError) error = errno ? errno : EIO;
  }
  if (const int e = out.commit(error)) throw failed(e);
}

void Report::exportPdf(QIODevice* device, const PdfInfo& info) {
  if (d->out.empty()) throw ReportError(QStringLiteral("O relatório não foi preparado."));
  d->writePdf(*device, info, QStringLiteral("PDF"));
}

void Report::Impl::writePdf(QIODevice& device, const PdfInfo& info, const QString& what) {
  const double dpi = 1200;
  QPdfWriter w(&device);
  w.setPdfVersion(QPagedPaintDevice::PdfVersion_1_6);
  w.setResolution(int(dpi));
  w.setPageMargins(QMarginsF(0, 0, 0, 0));
  w.setPageSize(QPageSize(QSizeF(out[0].w, out[0].h), QPageSize::Millimeter));
  QString title = info.title.isEmpty() ? this->title : info.title;
  w.setTitle(title);
  w.setCreator(info.creator);
  auto esc = [](const QString& s) { return s.toHtmlEscaped(); };
  QString xmp = QStringLiteral(
                    "<?xpacket begin='' id='W5M0MpCehiHzreSzNTczkc9d'?>"
                    "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>"
                    "<rdf:Description rdf:about='' xmlns:dc='http://purl.org/dc/elements/1.1/' "
                    "xmlns:xmp='http://ns.adobe.com/xap/1.0/' xmlns:pdf='http://ns.adobe.com/pdf/1.3/'>"
                    "<dc:title><rdf:Alt><rdf:li xml:lang='x-default'>%1</rdf:li></rdf:Alt></dc:title>"
                    "<dc:creator><rdf:Seq><rdf:li>%2</rdf:li></rdf:Seq></dc:creator>"
                    "<dc:description><rdf:Alt><rdf:li xml:lang='x-default'>%3</rdf:li></rdf:Alt></dc:description>"
                    "<xmp:CreatorTool>%4</xmp:CreatorTool>"
                    "</rdf:Description></rdf:RDF></x:xmpmeta><?xpacket end='w'?>")
                    .arg(esc(title), esc(info.author), esc(info.subject), esc(info.creator));
  w.setDocumentXmpMetadata(xmp.toUtf8());
  QPainter p;
  if (!p.begin(&w)) throw ReportError(QStringLiteral("Não foi possível gravar o arquivo %1.").arg(what));
  renderAll(w, p, dpi, true);
  p.end();
}

void Report::print(QPrinter& printer) {
  if (d->out.empty()) throw ReportError(QStringLiteral("O relatório não foi preparado."));
  printer.setFullPage(true);
  printer.setPageSize(QPageSize(QSizeF(d->out[0].w, d->out[0].h), QPageSize::Millimeter));
  QPainter p;
  if (!p.begin(&printer)) throw ReportError(QStringLiteral("Não foi possível iniciar a impressão."));
  d->renderAll(printer, p, printer.resolution(), true);
  p.end();
}

std::vector<PlacedMemo> Report::placedMemos(int page) const {
  std::vector<PlacedMemo> memos;
  if (page < 0 || page >= int(d->out.size())) return memos;
  for (const Item& it : d->pageItems(page)) {
    if (it.kind != Item::Text) continue;
    QString text = it.text;
    text.replace(kTotalPagesMark, QString::number(d->out.size()));
    memos.push_back({it.obj->index, it.r, Impl::fontOf(it).size, std::move(text)});
  }
  return memos;
}

QImage Report::renderPage(int page, int dpi) const {
  if (page < 0 || page >= int(d->out.size())) return {};
  const OutPage& op = d->out[page];
  QImage img(int(op.w * dpi / 25.4), int(op.h * dpi / 25.4), QImage::Format_RGB32);
  img.fill(Qt::white);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  for (const Item& it : d->pageItems(page)) Impl::drawItem(p, it, dpi, int(d->out.size()));
  return img;
}

}  // namespace pk::report
