#pragma once
// The designer's drawing surface: the pages to scale, their bands stacked under captions, the
// objects, the grid, the selection with its handles; mouse and keys edit through the window.
#include <vector>

#include <QFont>
#include <QImage>
#include <QSizeF>
#include <QHash>
#include <QWidget>

#include "pk/reportdesigner.h"

namespace pk::designer {

class Canvas : public QWidget {
 public:
  explicit Canvas(DesignerWindow* window);

  // The document changed: places the pages and bands again and repaints.
  void relayout();
  void setZoom(double zoom);
  double zoom() const { return zoom_; }
  double scale() const;  // pixels per millimetre

  // Where an object or a band's body is drawn (widget pixels); empty for a reference that is not there.
  QRectF objectRect(Ref ref) const;
  QRectF bandRect(Ref ref) const;
  // Which object or band lies under a point (objects first, the topmost one); none when neither.
  Ref refAt(QPointF p) const;

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  struct BandGeom {
    Ref ref;
    QRectF caption, body;
  };
  struct PageGeom {
    QRectF sheet, content;
  };
  enum class Drag { None, Move, Resize, BandHeight };

  QRectF mmRect(const pk::report::TemplateNode& o) const;  // x, y, width, height
  int handleAt(QPointF p) const;
  bool onBandEdge(const BandGeom& g, QPointF p) const;                           // handle of the selection under p, or -1
  std::vector<QRectF> handles(const QRectF& r) const;
  QRectF liveRect() const;  // the dragged object's rectangle in mm
  double snap(double mm) const;
  void commitDrag(QPointF at);
  void drawObject(QPainter& p, const pk::report::TemplateNode& page, const pk::report::TemplateNode& o, const QRectF& r);
  const QImage& picture(const QString& file);

  DesignerWindow* w_;
  double zoom_ = 1.0;
  std::vector<PageGeom> pages_;
  std::vector<BandGeom> bands_;
  QHash<QString, QImage> pictures_;

  Drag drag_ = Drag::None;
  int handle_ = -1;
  QPointF pressAt_, lastAt_;
  QRectF startMm_;
  double startBandHeight_ = 0;
  bool moved_ = false;
};

}  // namespace pk::designer

namespace pk::designer {
// The caption of a band kind ("Dados mestre", ...), for the canvas and the menus.
QString bandCaption(const QString& element);
// A page's paper in millimetres as the engine reads it (size, width, height, orientation).
QSizeF pageSize(const pk::report::TemplateNode& page);
// An object's font (its own attributes over the page's) at a drawing scale of `pxPerMm`.
QFont objectFont(const pk::report::TemplateNode& page, const pk::report::TemplateNode& o, double pxPerMm);
}  // namespace pk::designer
