#include "canvas.h"

#include <algorithm>
#include <cmath>

#include <QFileInfo>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

namespace pk::designer {

using pk::report::TemplateNode;

namespace {

constexpr double kCaption = 18;  // band caption strip, pixels
constexpr double kBandGap = 3;
constexpr double kHandle = 6;
constexpr double kPadX = 0.6, kPadY = 0.4;  // the engine's text padding, mm

double margin(const TemplateNode& page, const char* side) {
  return page.number(QLatin1String(side), page.number(QStringLiteral("margin"), 10));
}

bool flag(const TemplateNode& n, const char* name, bool fallback) {
  QString v = n.attribute(QLatin1String(name)).toLower();
  if (v.isEmpty()) return fallback;
  return v == u"1" || v == u"true" || v == u"yes" || v == u"sim";
}

QColor bandColor(const QString& e) {
  if (e == u"MasterData" || e == u"DetailData" || e == u"DetailHeader") return QColor(0xd6, 0xe6, 0xf7);
  if (e == u"GroupHeader" || e == u"GroupFooter") return QColor(0xe3, 0xf1, 0xdc);
  if (e == u"ReportTitle" || e == u"ReportSummary") return QColor(0xf6, 0xe7, 0xc8);
  return QColor(0xe9, 0xe2, 0xf3);
}

}  // namespace

QString bandCaption(const QString& e) {
  if (e == u"ReportTitle") return QStringLiteral("Título do relatório");
  if (e == u"PageHeader") return QStringLiteral("Cabeçalho de página");
  if (e == u"GroupHeader") return QStringLiteral("Cabeçalho de grupo");
  if (e == u"MasterData") return QStringLiteral("Dados mestre");
  if (e == u"DetailHeader") return QStringLiteral("Cabeçalho de detalhe");
  if (e == u"DetailData") return QStringLiteral("Dados de detalhe");
  if (e == u"GroupFooter") return QStringLiteral("Rodapé de grupo");
  if (e == u"PageFooter") return QStringLiteral("Rodapé de página");
  if (e == u"ReportSummary") return QStringLiteral("Resumo do relatório");
  return e;
}

QFont objectFont(const TemplateNode& page, const TemplateNode& o, double pxPerMm) {
  auto pick = [&](const char* name, const QString& fallback) {
    return o.attribute(QLatin1String(name), page.attribute(QLatin1String(name), fallback));
  };
  QFont f(pick("font", QStringLiteral("DejaVu Sans")));
  bool ok = false;
  double pt = pick("fontSize", QStringLiteral("9")).replace(u',', u'.').toDouble(&ok);
  if (!ok || pt <= 0) pt = 9;
  f.setPixelSize(std::max(1, int(std::lround(pt * 25.4 / 72 * pxPerMm))));
  auto on = [](const QString& v) { return v == u"1" || v.toLower() == u"true" || v.toLower() == u"yes" || v.toLower() == u"sim"; };
  f.setBold(on(pick("bold", {})));
  f.setItalic(on(pick("italic", {})));
  f.setUnderline(on(pick("underline", {})));
  return f;
}

QSizeF pageSize(const TemplateNode& page) {
  QString size = page.attribute(QStringLiteral("size"), QStringLiteral("A4")).toUpper();
  double w = 210, h = 297;
  if (size == u"A5") w = 148, h = 210;
  else if (size == u"LETTER") w = 215.9, h = 279.4;
  else if (size == u"LEGAL") w = 215.9, h = 355.6;
  w = page.number(QStringLiteral("width"), w);
  h = page.number(QStringLiteral("height"), h);
  if (page.attribute(QStringLiteral("orientation")).toLower() == u"landscape" && w < h) std::swap(w, h);
  return {w, h};
}

Canvas::Canvas(DesignerWindow* window) : QWidget(window), w_(window) {
  setFocusPolicy(Qt::StrongFocus);
  setMouseTracking(true);
  setAttribute(Qt::WA_OpaquePaintEvent);
}

double Canvas::scale() const { return zoom_ * 96.0 / 25.4; }

void Canvas::setZoom(double zoom) {
  zoom_ = std::clamp(zoom, 0.25, 4.0);
  relayout();
}

void Canvas::relayout() {
  pages_.clear();
  bands_.clear();
  const double s = scale();
  const TemplateNode& doc = w_->document();
  double y = 16, maxW = 0;
  for (int pi = 0; pi < int(doc.children.size()); ++pi) {
    const TemplateNode& page = doc.children[pi];
    if (page.element != u"Page") continue;
    QSizeF paper = pageSize(page);
    double ml = margin(page, "left"), mt = margin(page, "top"), mr = margin(page, "right"), mb = margin(page, "bottom");
    const double left = 16;
    QRectF content(left + ml * s, y + mt * s, (paper.width() - ml - mr) * s, 0);
    double by = content.top();
    for (int bi = 0; bi < int(page.children.size()); ++bi) {
      const TemplateNode& band = page.children[bi];
      if (!pk::report::isBandElement(band.element)) continue;
      BandGeom g;
      g.ref = {pi, bi, -1};
      g.caption = QRectF(content.left(), by, content.width(), kCaption);
      by += kCaption;
      g.body = QRectF(content.left(), by, content.width(), std::max(0.0, band.number(QStringLiteral("height"), 0)) * s);
      by += g.body.height() + kBandGap;
      bands_.push_back(g);
    }
    content.setBottom(by);
    double sheetH = std::max(paper.height() * s, by - y + mb * s);
    pages_.push_back({QRectF(left, y, paper.width() * s, sheetH), content});
    maxW = std::max(maxW, paper.width() * s);
    y += sheetH + 24;
  }
  setFixedSize(int(maxW + 40), int(y));
  update();
}

QRectF Canvas::mmRect(const TemplateNode& o) const {
  return QRectF(o.number(QStringLiteral("x"), 0), o.number(QStringLiteral("y"), 0), o.number(QStringLiteral("width"), 0),
                o.number(QStringLiteral("height"), 0));
}

QRectF Canvas::bandRect(Ref ref) const {
  for (const BandGeom& g : bands_)
    if (g.ref.page == ref.page && g.ref.band == ref.band) return g.body;
  return {};
}

QRectF Canvas::objectRect(Ref ref) const {
  QRectF body = bandRect(ref);
  if (body.isNull() || !ref.isObject()) return {};
  const TemplateNode& band = w_->document().children[ref.page].children[ref.band];
  if (ref.object >= int(band.children.size())) return {};
  QRectF mm = mmRect(band.children[ref.object]);
  const double s = scale();
  return QRectF(body.left() + mm.x() * s, body.top() + mm.y() * s, mm.width() * s, mm.height() * s);
}

Ref Canvas::refAt(QPointF p) const {
  // Objects first, the last drawn (topmost) of the last band first; lines get a few pixels of slack.
  for (auto g = bands_.rbegin(); g != bands_.rend(); ++g) {
    const TemplateNode& band = w_->document().children[g->ref.page].children[g->ref.band];
    for (int oi = int(band.children.size()) - 1; oi >= 0; --oi) {
      Ref r{g->ref.page, g->ref.band, oi};
      QRectF box = objectRect(r).normalized().adjusted(-3, -3, 3, 3);
      if (box.contains(p)) return r;
    }
  }
  for (const BandGeom& g : bands_)
    if (g.caption.contains(p) || g.body.contains(p)) return g.ref;
  return {};
}

std::vector<QRectF> Canvas::handles(const QRectF& r) const {
  const double h = kHandle;
  auto at = [h](double x, double y) { return QRectF(x - h / 2, y - h / 2, h, h); };
  double l = r.left(), t = r.top(), rr = r.left() + r.width(), b = r.top() + r.height(), cx = l + r.width() / 2,
         cy = t + r.height() / 2;
  // 0 top-left, 1 top, 2 top-right, 3 right, 4 bottom-right, 5 bottom, 6 bottom-left, 7 left
  return {at(l, t), at(cx, t), at(rr, t), at(rr, cy), at(rr, b), at(cx, b), at(l, b), at(l, cy)};
}

// The strip just under a band's body (the gap before the next caption): dragging it sets the height.
// Inside the body the objects come first, so a click low on a row's text still picks the text.
bool Canvas::onBandEdge(const BandGeom& g, QPointF p) const {
  return p.y() >= g.body.bottom() - 1 && p.y() <= g.body.bottom() + kBandGap + 1 && p.x() >= g.body.left() &&
         p.x() <= g.body.right();
}

int Canvas::handleAt(QPointF p) const {
  Ref sel = w_->selection();
  if (!sel.isObject()) return -1;
  auto hs = handles(objectRect(sel));
  for (int i = 0; i < int(hs.size()); ++i)
    if (hs[i].adjusted(-2, -2, 2, 2).contains(p)) return i;
  return -1;
}

double Canvas::snap(double mm) const {
  double g = w_->grid();
  if (g <= 0) return std::round(mm * 100) / 100;
  return std::round(mm / g) * g;
}

QRectF Canvas::liveRect() const {
  const double s = scale();
  const double dx = (lastAt_.x() - pressAt_.x()) / s, dy = (lastAt_.y() - pressAt_.y()) / s;
  const QRectF& r = startMm_;
  if (drag_ == Drag::Move) return QRectF(snap(r.x() + dx), snap(r.y() + dy), r.width(), r.height());
  double l = r.left(), t = r.top(), rr = r.left() + r.width(), b = r.top() + r.height();
  const int h = handle_;
  if (h == 0 || h == 6 || h == 7) l = snap(l + dx);
  if (h == 2 || h == 3 || h == 4) rr = snap(rr + dx);
  if (h == 0 || h == 1 || h == 2) t = snap(t + dy);
  if (h == 4 || h == 5 || h == 6) b = snap(b + dy);
  const TemplateNode* n = w_->selectedNode();
  if (!n || n->element != u"Line") {
    if (rr < l) rr = l;
    if (b < t) b = t;
  }
  return QRectF(l, t, rr - l, b - t);
}

void Canvas::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  setFocus(Qt::MouseFocusReason);
  const QPointF p = e->position();
  pressAt_ = lastAt_ = p;
  moved_ = false;
  drag_ = Drag::None;
  if (w_->isPlacing()) {
    // The object the tool bar armed lands where the band is clicked, on the grid.
    for (const BandGeom& g : bands_)
      if (g.body.contains(p)) {
        const double s = scale();
        w_->placeAt(g.ref, QPointF(snap((p.x() - g.body.left()) / s), snap((p.y() - g.body.top()) / s)));
        return;
      }
    w_->status_->setText(QStringLiteral("Clique dentro de uma banda para colocar o objeto; Esc cancela."));
    return;
  }
  if (int h = handleAt(p); h >= 0) {
    drag_ = Drag::Resize;
    handle_ = h;
    startMm_ = mmRect(*w_->selectedNode());
    return;
  }
  for (const BandGeom& g : bands_)
    if (onBandEdge(g, p)) {
      w_->select(g.ref);
      if (w_->selection() == g.ref) {
        drag_ = Drag::BandHeight;
        startBandHeight_ = g.body.height() / scale();
      }
      return;
    }
  Ref r = refAt(p);
  w_->select(r);
  if (r.isObject() && w_->selection() == r) {
    drag_ = Drag::Move;
    startMm_ = mmRect(*w_->selectedNode());
  }
}

void Canvas::mouseMoveEvent(QMouseEvent* e) {
  const QPointF p = e->position();
  if (drag_ == Drag::None) {
    int h = handleAt(p);
    static const Qt::CursorShape shapes[] = {Qt::SizeFDiagCursor, Qt::SizeVerCursor, Qt::SizeBDiagCursor, Qt::SizeHorCursor,
                                             Qt::SizeFDiagCursor, Qt::SizeVerCursor, Qt::SizeBDiagCursor, Qt::SizeHorCursor};
    bool edge = false;
    for (const BandGeom& g : bands_) edge = edge || onBandEdge(g, p);
    setCursor(h >= 0 ? shapes[h] : edge ? Qt::SplitVCursor : Qt::ArrowCursor);
    return;
  }
  lastAt_ = p;
  if ((p - pressAt_).manhattanLength() >= 2) moved_ = true;
  update();
}

void Canvas::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton || drag_ == Drag::None) return;
  lastAt_ = e->position();
  if ((lastAt_ - pressAt_).manhattanLength() >= 2) moved_ = true;
  if (moved_) commitDrag(lastAt_);
  drag_ = Drag::None;
  update();
}

void Canvas::commitDrag(QPointF) {
  const Ref sel = w_->selection();
  const double s = scale();
  if (drag_ == Drag::BandHeight) {
    double h = std::max(0.0, snap(startBandHeight_ + (lastAt_.y() - pressAt_.y()) / s));
    w_->changeSelected([&](TemplateNode& band) { band.setNumber(QStringLiteral("height"), h); });
    return;
  }
  QRectF nr = liveRect();
  Ref target = sel;
  if (drag_ == Drag::Move) {
    // Dropped with its top-left corner over another band of the page: the object moves there.
    QRectF body = bandRect(sel);
    QPointF corner(body.left() + nr.x() * s, body.top() + nr.y() * s);
    for (const BandGeom& g : bands_)
      if (g.ref.page == sel.page && g.ref.band != sel.band && g.body.contains(corner)) {
        target = {g.ref.page, g.ref.band, -1};
        nr.moveTop(snap((corner.y() - g.body.top()) / s));
        break;
      }
  }
  if (target.band == sel.band) {
    w_->changeSelected([&](TemplateNode& o) {
      o.setNumber(QStringLiteral("x"), nr.x());
      o.setNumber(QStringLiteral("y"), nr.y());
      o.setNumber(QStringLiteral("width"), nr.width());
      o.setNumber(QStringLiteral("height"), nr.height());
    });
    return;
  }
  const int count = int(w_->document().children[target.page].children[target.band].children.size());
  Ref after{target.page, target.band, count};
  w_->change(
      [&](TemplateNode& doc) {
        auto& from = doc.children[sel.page].children[sel.band].children;
        TemplateNode o = from[sel.object];
        from.erase(from.begin() + sel.object);
        o.setNumber(QStringLiteral("x"), nr.x());
        o.setNumber(QStringLiteral("y"), nr.y());
        doc.children[target.page].children[target.band].children.push_back(std::move(o));
      },
      &after);
}

void Canvas::keyPressEvent(QKeyEvent* e) {
  const bool shift = e->modifiers() & Qt::ShiftModifier;
  const bool fine = e->modifiers() & Qt::ControlModifier;
  const double step = fine || w_->grid() <= 0 ? 0.1 : w_->grid();
  double dx = 0, dy = 0;
  switch (e->key()) {
    case Qt::Key_Left: dx = -step; break;
    case Qt::Key_Right: dx = step; break;
    case Qt::Key_Up: dy = -step; break;
    case Qt::Key_Down: dy = step; break;
    case Qt::Key_Delete: w_->deleteSelection(); return;
    case Qt::Key_Escape:
      if (!w_->isPlacing()) return QWidget::keyPressEvent(e);
      w_->cancelPlacing();  // only the placing, not the window
      return;
    default: QWidget::keyPressEvent(e); return;
  }
  if (shift) w_->nudge(0, 0, dx, dy);
  else w_->nudge(dx, dy, 0, 0);
}

const QImage& Canvas::picture(const QString& file) {
  auto it = pictures_.find(file);
  if (it == pictures_.end()) it = pictures_.insert(file, QImage(file));
  return *it;
}

void Canvas::drawObject(QPainter& p, const TemplateNode& page, const TemplateNode& o, const QRectF& r) {
  const double s = scale();
  auto color = [&](const char* name, QColor fallback) {
    QString v = o.attribute(QLatin1String(name));
    QColor c(v);
    return v.isEmpty() || !c.isValid() ? fallback : c;
  };
  auto pen = [&](const char* widthName, const char* colorName) {
    QPen pen(color(colorName, Qt::black), std::max(1.0, o.number(QLatin1String(widthName), 0.2) * s));
    pen.setCapStyle(Qt::SquareCap);
    return pen;
  };
  p.save();
  if (!flag(o, "visible", true)) p.setOpacity(0.35);
  const QRectF box = r.normalized();
  const QString& e = o.element;
  if (e == u"Memo") {
    QColor fill = color("fill", QColor());
    if (fill.isValid()) p.fillRect(box, fill);
    QString fr = o.attribute(QStringLiteral("frame")).toLower();
    if (fr.isEmpty()) {
      p.setPen(QPen(QColor(0xb0, 0xb8, 0xc4), 1, Qt::DotLine));
      p.drawRect(box.adjusted(0, 0, -1, -1));
    } else {
      p.setPen(pen("frameWidth", "frameColor"));
      bool all = fr == u"all";
      if (all || fr.contains(QStringLiteral("left"))) p.drawLine(box.topLeft(), box.bottomLeft());
      if (all || fr.contains(QStringLiteral("top"))) p.drawLine(box.topLeft(), box.topRight());
      if (all || fr.contains(QStringLiteral("right"))) p.drawLine(box.topRight(), box.bottomRight());
      if (all || fr.contains(QStringLiteral("bottom"))) p.drawLine(box.bottomLeft(), box.bottomRight());
    }
    p.setFont(objectFont(page, o, s));
    QColor pageColor(page.attribute(QStringLiteral("color")));
    p.setPen(color("color", pageColor.isValid() ? pageColor : QColor(Qt::black)));
    QString al = o.attribute(QStringLiteral("align")).toLower(), va = o.attribute(QStringLiteral("valign")).toLower();
    int flags = al == u"center" ? Qt::AlignHCenter : al == u"right" ? Qt::AlignRight : Qt::AlignLeft;
    flags |= va == u"center" ? Qt::AlignVCenter : va == u"bottom" ? Qt::AlignBottom : Qt::AlignTop;
    if (flag(o, "wordWrap", true)) flags |= Qt::TextWordWrap;
    p.setClipRect(box);
    p.drawText(box.adjusted(kPadX * s, kPadY * s, -kPadX * s, -kPadY * s), flags, o.text);
  } else if (e == u"Line") {
    p.setPen(pen("lineWidth", "color"));
    p.drawLine(r.topLeft(), QPointF(r.left() + r.width(), r.top() + r.height()));
  } else if (e == u"Rect") {
    p.setPen(pen("lineWidth", "color"));
    QColor fill = color("fill", QColor());
    p.setBrush(fill.isValid() ? QBrush(fill) : Qt::NoBrush);
    p.drawRect(box);
  } else if (e == u"Picture") {
    QString file = o.attribute(QStringLiteral("file"));
    QImage img;
    if (!file.isEmpty() && !file.contains(u'[')) {
      if (QFileInfo(file).isRelative()) file = QFileInfo(w_->templatePath()).absolutePath() + u'/' + file;
      img = picture(file);
    }
    if (!img.isNull()) {
      QRectF target = box;
      if (flag(o, "keepAspect", true)) {
        QSizeF sz = img.size();
        sz.scale(box.size(), Qt::KeepAspectRatio);
        target = QRectF(box.center().x() - sz.width() / 2, box.center().y() - sz.height() / 2, sz.width(), sz.height());
      }
      p.drawImage(target, img);
    } else {
      p.fillRect(box, QColor(0xee, 0xee, 0xee));
      p.setPen(QPen(Qt::gray, 1, Qt::DashLine));
      p.drawRect(box.adjusted(0, 0, -1, -1));
      p.setPen(Qt::darkGray);
      QString what = o.has(QStringLiteral("field")) ? o.attribute(QStringLiteral("field")) : file.isEmpty() ? QStringLiteral("Imagem") : o.attribute(QStringLiteral("file"));
      p.drawText(box, Qt::AlignCenter | Qt::TextWordWrap, what);
    }
  } else if (e == u"QRCode") {
    // A sketch of a QR code: its three finder squares. The real code is in the preview.
    double side = std::min(box.width(), box.height());
    QRectF q(box.center().x() - side / 2, box.center().y() - side / 2, side, side);
    p.fillRect(q, Qt::white);
    p.setPen(QPen(Qt::black, 1));
    p.drawRect(q);
    double f = side * 0.28;
    for (QPointF at : {q.topLeft(), QPointF(q.right() - f, q.top()), QPointF(q.left(), q.bottom() - f)}) {
      p.fillRect(QRectF(at, QSizeF(f, f)), Qt::black);
      p.fillRect(QRectF(at + QPointF(f / 7, f / 7), QSizeF(f * 5 / 7, f * 5 / 7)), Qt::white);
      p.fillRect(QRectF(at + QPointF(f * 2 / 7, f * 2 / 7), QSizeF(f * 3 / 7, f * 3 / 7)), Qt::black);
    }
    p.setPen(Qt::darkGray);
    p.drawText(q.adjusted(f, f, 0, 0), Qt::AlignCenter, QStringLiteral("QR"));
  }
  p.restore();
}

void Canvas::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), QColor(0x7d, 0x84, 0x8f));
  const double s = scale();
  const TemplateNode& doc = w_->document();
  const Ref sel = w_->selection();
  for (const PageGeom& pg : pages_) {
    p.fillRect(pg.sheet.translated(3, 3), QColor(0, 0, 0, 60));
    p.fillRect(pg.sheet, Qt::white);
    p.setPen(QPen(QColor(0xc8, 0xcc, 0xd2), 1, Qt::DashLine));
    p.drawRect(QRectF(pg.content.left(), pg.content.top(), pg.content.width(), pg.sheet.bottom() - pg.content.top() - 8));
  }
  // Grid: every grid step when the dots stay apart, else every fifth.
  double g = w_->grid() > 0 ? w_->grid() : 1;
  while (g * s < 6) g *= 5;
  for (const BandGeom& bg : bands_) {
    const TemplateNode& band = doc.children[bg.ref.page].children[bg.ref.band];
    const bool bandSel = sel.page == bg.ref.page && sel.band == bg.ref.band && sel.isBand();
    p.fillRect(bg.caption, bandSel ? QColor(0x4a, 0x7d, 0xc4) : bandColor(band.element));
    p.setPen(bandSel ? Qt::white : QColor(0x30, 0x30, 0x30));
    QFont f = font();
    f.setPixelSize(11);
    p.setFont(f);
    QString caption = bandCaption(band.element);
    if (band.has(QStringLiteral("dataset"))) caption += QStringLiteral(": ") + band.attribute(QStringLiteral("dataset"));
    else if (band.has(QStringLiteral("condition"))) caption += QStringLiteral(": ") + band.attribute(QStringLiteral("condition"));
    p.drawText(bg.caption.adjusted(6, 0, -6, 0), Qt::AlignVCenter | Qt::AlignLeft, caption);
    p.setPen(QPen(QColor(0xa0, 0xa8, 0xb4), 1, Qt::DotLine));
    p.drawLine(bg.body.bottomLeft(), bg.body.bottomRight());
    p.setPen(QColor(0xd0, 0xd5, 0xdc));
    for (double y = 0; y * s <= bg.body.height(); y += g)
      for (double x = 0; x * s <= bg.body.width(); x += g) p.drawPoint(QPointF(bg.body.left() + x * s, bg.body.top() + y * s));
  }
  for (const BandGeom& bg : bands_) {
    const TemplateNode& band = doc.children[bg.ref.page].children[bg.ref.band];
    for (int oi = 0; oi < int(band.children.size()); ++oi) {
      Ref r{bg.ref.page, bg.ref.band, oi};
      QRectF px = objectRect(r);
      if (r == sel && (drag_ == Drag::Move || drag_ == Drag::Resize) && moved_) {
        QRectF mm = liveRect();
        px = QRectF(bg.body.left() + mm.x() * s, bg.body.top() + mm.y() * s, mm.width() * s, mm.height() * s);
      }
      drawObject(p, doc.children[bg.ref.page], band.children[oi], px);
    }
  }
  if (sel.isObject()) {
    QRectF r = objectRect(sel);
    if ((drag_ == Drag::Move || drag_ == Drag::Resize) && moved_) {
      QRectF body = bandRect(sel), mm = liveRect();
      r = QRectF(body.left() + mm.x() * s, body.top() + mm.y() * s, mm.width() * s, mm.height() * s);
    }
    p.setPen(QPen(QColor(0x1e, 0x64, 0xc8), 1, Qt::DashLine));
    p.setBrush(Qt::NoBrush);
    p.drawRect(r.normalized());
    p.setPen(QColor(0x1e, 0x64, 0xc8));
    p.setBrush(Qt::white);
    for (const QRectF& h : handles(r)) p.drawRect(h);
  } else if (drag_ == Drag::BandHeight && moved_ && sel.isBand()) {
    QRectF body = bandRect(sel);
    double h = std::max(0.0, snap(startBandHeight_ + (lastAt_.y() - pressAt_.y()) / s)) * s;
    p.setPen(QPen(QColor(0x1e, 0x64, 0xc8), 1, Qt::DashLine));
    p.drawLine(QPointF(body.left(), body.top() + h), QPointF(body.right(), body.top() + h));
  }
}

}  // namespace pk::designer
