#include "vx/VXButton.h"

#include "vx/VXDBGrid.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace vx {

TVXButton::TVXButton(QWidget* parent) : QWidget(parent) {
  FDefaultColor = ColorFromTColor(16777215);
  FHoverColor = ColorFromTColor(15658734);
  FClickColor = ColorFromTColor(14540253);
  FDefaultFontColor = FHoverFontColor = FClickFontColor = QColor(0, 0, 0);
  FDefaultBorderColor = FHoverBorderColor = FClickBorderColor = ColorFromTColor(13421772);
  FBorderColor = FDefaultBorderColor;
  FFontColor = FDefaultFontColor;
  FFaceColor = FDefaultColor;
  setFocusPolicy(Qt::StrongFocus);
  setCursor(Qt::PointingHandCursor);
  setAttribute(Qt::WA_Hover);
}

void TVXButton::SetLook(const QColor& face, const QColor& font, const QColor& border) {
  FFaceColor = face;
  FFontColor = font;
  FBorderColor = border;
  update();
}

void TVXButton::enterEvent(QEnterEvent*) {
  SetLook(FHoverColor, FHoverFontColor, FHoverBorderColor);
  if (OnMouseEnter) OnMouseEnter();
}

void TVXButton::leaveEvent(QEvent*) {
  SetLook(FDefaultColor, FDefaultFontColor, FDefaultBorderColor);
  if (OnMouseLeave) OnMouseLeave();
}

void TVXButton::mousePressEvent(QMouseEvent* e) {
  if (OnMouseDown) OnMouseDown();
  if (e->button() == Qt::LeftButton) FPressed = true;
  SetLook(FClickColor, FClickFontColor, FClickBorderColor);
}

void TVXButton::mouseReleaseEvent(QMouseEvent* e) {
  if (OnMouseUp) OnMouseUp();
  SetLook(FHoverColor, FHoverFontColor, FHoverBorderColor);
  const bool click = FPressed && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint());
  FPressed = false;
  if (click && isEnabled()) {
    if (OnClick) OnClick();
    emit clicked();
  }
}

void TVXButton::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Space || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
    if (OnClick) OnClick();
    emit clicked();
    return;
  }
  QWidget::keyPressEvent(e);
}

QRect TVXButton::GlyphRect() const {
  if (FGlyph.isNull()) return {};
  const int h = height(), w = width();
  int gw = h, gh = h - 4;
  if (FGlyph.height() < gh) gh = FGlyph.height();
  if (FGlyph.width() < gw) gw = FGlyph.width();
  const QString text = FShowCaption ? FCaption : QString();
  const int captionWidth = QFontMetrics(font()).horizontalAdvance(text) + 4;
  const int left = text.isEmpty() ? qRound((w - gw) / 2.0) : qRound((w - captionWidth - gw) / 2.0);
  const int top = qRound((h - gh) / 2.0);
  return QRect(left, top, gw, gh);
}

void TVXButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing, FBorderRoundness > 0);
  // Corners outside the rounded face take the parent's colour.
  const QColor parentColor = parentWidget() ? parentWidget()->palette().color(parentWidget()->backgroundRole())
                                            : palette().color(QPalette::Window);
  p.fillRect(rect(), parentColor);
  p.setPen(QPen(FBorderColor, 1));
  p.setBrush(FFaceColor);
  const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  if (FBorderRoundness > 0)
    p.drawRoundedRect(r, FBorderRoundness / 2.0, FBorderRoundness / 2.0);
  else
    p.drawRect(r);
  p.setFont(font());
  p.setPen(FFontColor);
  const QString text = FShowCaption ? FCaption : QString();
  if (FGlyph.isNull()) {
    p.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text);
    return;
  }
  const QRect g = GlyphRect();
  if (!text.isEmpty()) {
    const int captionWidth = QFontMetrics(font()).horizontalAdvance(text) + 4;
    p.drawText(QRect(g.right() + 1 + 4, 0, captionWidth, height()), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
               text);
  }
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  p.drawPixmap(g, FGlyph);
}

// ---------------------------------------------------------------------------------------------

TVXPanel::TVXPanel(QWidget* parent) : QFrame(parent) {
  FStart = QApplication::palette().color(QPalette::Base);
  FEnd = ColorFromTColor(14079702);
}

void TVXPanel::paintEvent(QPaintEvent* e) {
  if (!FGradient) {
    QFrame::paintEvent(e);
    if (FShowCaption && !FCaption.isEmpty()) {
      QPainter p(this);
      p.drawText(contentsRect(), int(FAlignment) | Qt::TextSingleLine | Qt::TextExpandTabs, FCaption);
    }
    return;
  }
  // The gradient covers every pixel, so the panel never erases its background first.
  QPainter p(this);
  QLinearGradient g(0, 0, FDirection == Qt::Horizontal ? width() : 0, FDirection == Qt::Vertical ? height() : 0);
  g.setColorAt(0, FStart);
  g.setColorAt(1, FEnd);
  p.fillRect(rect(), g);
  if (FShowCaption && !FCaption.isEmpty()) {
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(contentsRect(), int(FAlignment) | Qt::TextSingleLine | Qt::TextExpandTabs, FCaption);
  }
  p.end();
  QFrame::paintEvent(e);  // the frame (bevels and border) over the gradient
}

}  // namespace vx
