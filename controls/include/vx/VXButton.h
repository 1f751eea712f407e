#pragma once
// TVXButton: a flat rounded button with colours for rest, hover and press and an optional picture
// left of its caption. TVXPanel: a panel with an optional two-colour gradient background.
#include <QColor>
#include <QFrame>
#include <QPixmap>
#include <QWidget>

#include <functional>

namespace vx {

class TVXButton : public QWidget {
  Q_OBJECT
 public:
  explicit TVXButton(QWidget* parent = nullptr);

  QString Caption() const { return FCaption; }
  void SetCaption(const QString& c) { FCaption = c; update(); }
  bool ShowCaption() const { return FShowCaption; }
  void SetShowCaption(bool v) { FShowCaption = v; update(); }

  QColor DefaultColor() const { return FDefaultColor; }
  void SetDefaultColor(const QColor& c) { FDefaultColor = c; FFaceColor = c; update(); }
  QColor HoverColor() const { return FHoverColor; }
  void SetHoverColor(const QColor& c) { FHoverColor = c; }
  QColor ClickColor() const { return FClickColor; }
  void SetClickColor(const QColor& c) { FClickColor = c; }
  QColor DefaultFontColor() const { return FDefaultFontColor; }
  void SetDefaultFontColor(const QColor& c) { FDefaultFontColor = c; }
  QColor HoverFontColor() const { return FHoverFontColor; }
  void SetHoverFontColor(const QColor& c) { FHoverFontColor = c; }
  QColor ClickFontColor() const { return FClickFontColor; }
  void SetClickFontColor(const QColor& c) { FClickFontColor = c; }
  QColor DefaultBorderColor() const { return FDefaultBorderColor; }
  void SetDefaultBorderColor(const QColor& c) { FDefaultBorderColor = c; FBorderColor = c; update(); }
  QColor HoverBorderColor() const { return FHoverBorderColor; }
  void SetHoverBorderColor(const QColor& c) { FHoverBorderColor = c; update(); }
  QColor ClickBorderColor() const { return FClickBorderColor; }
  void SetClickBorderColor(const QColor& c) { FClickBorderColor = c; update(); }
  int BorderRoundness() const { return FBorderRoundness; }
  void SetBorderRoundness(int v) { FBorderRoundness = v; update(); }
  QPixmap Glyph() const { return FGlyph; }
  void SetGlyph(const QPixmap& p) { FGlyph = p; update(); }

  // State as painted now.
  QColor FaceColor() const { return FFaceColor; }
  QColor FontColor() const { return FFontColor; }
  QColor BorderColor() const { return FBorderColor; }
  // Where the glyph is drawn (empty without a glyph).
  QRect GlyphRect() const;

  std::function<void()> OnMouseEnter, OnMouseLeave, OnMouseDown, OnMouseUp, OnClick;

 signals:
  void clicked();

 protected:
  void paintEvent(QPaintEvent*) override;
  void enterEvent(QEnterEvent*) override;
  void leaveEvent(QEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;
  void keyPressEvent(QKeyEvent*) override;

 private:
  void SetLook(const QColor& face, const QColor& font, const QColor& border);
  QString FCaption;
  bool FShowCaption = true;
  QColor FDefaultColor, FHoverColor, FClickColor;
  QColor FDefaultFontColor, FHoverFontColor, FClickFontColor;
  QColor FDefaultBorderColor, FHoverBorderColor, FClickBorderColor;
  QColor FFaceColor, FFontColor, FBorderColor;
  int FBorderRoundness = 8;
  QPixmap FGlyph;
  bool FPressed = false;
};

class TVXPanel : public QFrame {
  Q_OBJECT
 public:
  explicit TVXPanel(QWidget* parent = nullptr);

  bool Gradient() const { return FGradient; }
  void SetGradient(bool v) { FGradient = v; setAttribute(Qt::WA_OpaquePaintEvent, v); update(); }
  Qt::Orientation GradientDirection() const { return FDirection; }
  void SetGradientDirection(Qt::Orientation o) { FDirection = o; update(); }
  QColor GradientStartColor() const { return FStart; }
  void SetGradientStartColor(const QColor& c) { FStart = c; update(); }
  QColor GradientEndColor() const { return FEnd; }
  void SetGradientEndColor(const QColor& c) { FEnd = c; update(); }
  QString Caption() const { return FCaption; }
  void SetCaption(const QString& c) { FCaption = c; update(); }
  bool ShowCaption() const { return FShowCaption; }
  void SetShowCaption(bool v) { FShowCaption = v; update(); }
  Qt::Alignment Alignment() const { return FAlignment; }
  void SetAlignment(Qt::Alignment a) { FAlignment = a; update(); }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  bool FGradient = false;
  Qt::Orientation FDirection = Qt::Vertical;
  QColor FStart, FEnd;
  QString FCaption;
  bool FShowCaption = true;
  Qt::Alignment FAlignment = Qt::AlignCenter;
};

}  // namespace vx
