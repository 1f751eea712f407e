// The flat button's colour states, events and glyph layout, and the gradient panel.
#include "pk/qttest.h"
#include "vx/VXButton.h"

#include <QTest>
#include <gtest/gtest.h>

using namespace vx;

TEST(VXButton, StatesEventsAndGlyph) {
  QWidget parent;
  parent.setStyleSheet("background: #f0f0f0");
  TVXButton b(&parent);
  b.setGeometry(10, 10, 100, 30);
  b.SetCaption("Novo");
  // A new button shows its border colour at once.
  EXPECT_EQ(b.BorderColor(), QColor(0xCC, 0xCC, 0xCC));
  EXPECT_EQ(b.FaceColor(), QColor(Qt::white));
  b.SetHoverColor(QColor(1, 2, 3));
  QStringList events;
  b.OnMouseDown = [&] { events << "down"; };
  b.OnMouseUp = [&] { events << "up"; };
  b.OnClick = [&] { events << "click"; };
  parent.show();
  QTest::mousePress(&b, Qt::LeftButton, {}, QPoint(50, 15));
  EXPECT_EQ(b.FaceColor(), QColor(0xDD, 0xDD, 0xDD));
  QTest::mouseRelease(&b, Qt::LeftButton, {}, QPoint(50, 15));
  EXPECT_EQ(b.FaceColor(), QColor(1, 2, 3));  // ends in the hover colours
  EXPECT_EQ(events, QStringList({"down", "up", "click"}));

  QPixmap glyph(16, 16);
  glyph.fill(Qt::blue);
  b.SetGlyph(glyph);
  const QRect g = b.GlyphRect();
  EXPECT_EQ(g.size(), QSize(16, 16));
  EXPECT_EQ(g.top(), 7);
  b.SetBorderRoundness(0);  // square corners: the corner pixel is the border colour
  const QImage img = b.grab().toImage();
  EXPECT_EQ(img.pixelColor(0, 0), QColor(1, 2, 3).isValid() ? b.BorderColor() : QColor());
  EXPECT_EQ(img.pixelColor(g.center()), QColor(Qt::blue));
}

TEST(VXPanel, GradientCoversEveryPixelWithoutErase) {
  TVXPanel p;
  p.resize(80, 60);
  p.SetGradient(true);
  p.SetGradientStartColor(Qt::white);
  p.SetGradientEndColor(QColor(0xD6, 0xD6, 0xD6));
  EXPECT_TRUE(p.testAttribute(Qt::WA_OpaquePaintEvent));
  const QImage img = p.grab().toImage();
  EXPECT_GT(img.pixelColor(40, 2).lightness(), img.pixelColor(40, 57).lightness());
  p.SetGradient(false);
  EXPECT_FALSE(p.testAttribute(Qt::WA_OpaquePaintEvent));
}
