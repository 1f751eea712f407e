#pragma once
// TVXListView: a self-drawn vertical list of items (caption and picture, each with its own
// height) with a selected item, a hover item, an optional indicator bar, a thin scroll thumb of its
// own, smooth pixel-wise scrolling and animated showing and hiding of single items.
//
// Smooth scrolling: the wheel and Page Up/Down queue amounts of pixels; a worker thread that lives
// as long as the view takes them off the queue in growing steps (5 pixels, then one more each
// round up to 40). The worker never touches the view: each step, the check whether the list is
// already at its top or end included, runs on the main thread through a blocking hand-over, so
// every change of offset, hover item and painting happens there.
//
// Item animation: TVXListItem::SetShowing(show) grows or shrinks the item's shown height to its
// full height or to 0 in a worker thread; the calling thread keeps processing events until the
// animation ends, and every height change is again handed to the main thread.
#include <QColor>
#include <QFont>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

namespace vx {

class TVXListView;
class TVXListItems;
class TVXSmoothScrollThread;
class TVXListItemAnimation;

// A list of pictures of one size, shared by views; a view repaints when the list changes and
// forgets it when it is destroyed.
class TImageList : public QObject {
  Q_OBJECT
 public:
  TImageList(int width, int height, QObject* parent = nullptr);
  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  int Count() const { return int(FImages.size()); }
  // Adds a picture scaled to the list's size; returns its index.
  int Add(const QPixmap& picture);
  void Clear();
  QPixmap Image(int index) const { return FImages.value(index); }

 signals:
  void Changed();

 private:
  int FWidth, FHeight;
  QList<QPixmap> FImages;
};

class TVXListItem {
 public:
  TVXListItem(TVXListItems* collection);
  ~TVXListItem();
  TVXListItem(const TVXListItem&) = delete;
  TVXListItem& operator=(const TVXListItem&) = delete;

  QString Caption() const { return FCaption; }
  void SetCaption(const QString& v);
  QStringList SubItems;
  int ImageIndex() const { return FImageIndex; }
  void SetImageIndex(int v);
  quint8 Level() const { return FLevel; }
  void SetLevel(quint8 v);
  int State = 0;
  int Tag = 0;
  int Height() const { return FHeight; }
  void SetHeight(int v);
  bool Expanded() const { return FExpanded; }
  void SetExpanded(bool v);
  // The height the item takes in the list now (0: hidden).
  int DisplayHeight() const { return FDisplayHeight; }
  bool Showing() const { return FDisplayHeight > 0; }
  // Shows or hides the item with an animation of its height; returns when the animation ended.
  // Nothing happens when the item is already so or an animation of it is running.
  void SetShowing(bool show);
  bool Animating() const { return FAnimating; }
  int Index() const;
  TVXListView* ListView() const;

  // Re-lays out and repaints the view (unless the collection is inside an update).
  void DoChange();

 private:
  friend class TVXListItems;
  friend class TVXListItemAnimation;
  friend class TVXListView;
  TVXListItems* FCollection;
  QString FCaption;
  int FImageIndex = -1;
  quint8 FLevel = 0;
  int FHeight = 48;
  bool FExpanded = false;
  int FDisplayHeight = 48;
  bool FAnimating = false;
  TVXListItemAnimation* FRunning = nullptr;
  std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
};

class TVXListItems {
 public:
  explicit TVXListItems(TVXListView* owner);
  ~TVXListItems();
  TVXListItems(const TVXListItems&) = delete;
  TVXListItems& operator=(const TVXListItems&) = delete;

  TVXListItem* Add();
  TVXListItem* Items(int index) const { return FItems.at(std::size_t(index)).get(); }
  TVXListItem* operator[](int index) const { return Items(index); }
  int Count() const { return int(FItems.size()); }
  void Delete(int index);
  void Clear();
  // Copies captions, pictures, levels, heights and the other fields of another collection.
  void Assign(const TVXListItems& source);
  void BeginUpdate() { ++FUpdateCount; }
  // Ends an update; the last one re-lays out the view.
  void EndUpdate();
  bool Updating() const { return FUpdateCount > 0; }
  TVXListView* Owner() const { return FOwner; }

  int GetDisplayHeight() const;  // sum of the shown heights
  int GetHeight() const;         // sum of the full heights
  int GetItemTop(int index) const;
  int GetLastHeight() const;     // shown height of the last showing item; 0 when none
  // The first item whose cumulative shown height passes `top` (hidden items skipped). None: -1,
  // except that with `abs` false and a content lower than the view the last item is answered.
  int GetTopItemAt(int top, bool abs) const;

 private:
  friend class TVXListItem;
  TVXListView* FOwner;
  std::vector<std::unique_ptr<TVXListItem>> FItems;
  int FUpdateCount = 0;
};

// OnDrawItem: may change the colours, draw the item itself and set defaultDraw false.
using TVXEventDrawItem = std::function<void(TVXListView* sender, int itemIndex, QPainter& canvas, const QRect& rect,
                                            QColor& bgColor, QColor& indicatorColor, bool& defaultDraw, bool isHover)>;
using TVXEventChange = std::function<void(TVXListView* sender, int itemIndex)>;

class TVXListView : public QWidget {
  Q_OBJECT
 public:
  explicit TVXListView(QWidget* parent = nullptr);
  ~TVXListView() override;

  TVXListItems& Items() { return *FItems; }
  const TVXListItems& Items() const { return *FItems; }
  void SetItems(const TVXListItems& items);

  int ItemIndex() const { return FItemIndex; }
  // Outside -1 .. count - 1 throws std::out_of_range "Invalid index".
  void SetItemIndex(int index);
  int ItemHeight() const { return FItemHeight; }
  void SetItemHeight(int v);
  int ItemLines() const { return FItemLines; }
  void SetItemLines(int v);  // kept within 1..5
  TImageList* Images() const { return FImages; }
  void SetImages(TImageList* images);
  TImageList* HotImages() const { return FHotImages; }
  void SetHotImages(TImageList* images);

  QColor ScrollBarColor = QColor(0x99, 0x99, 0x99);
  QColor SeparatorColor() const { return FSeparatorColor; }
  void SetSeparatorColor(const QColor& c) { SetAndRepaint(FSeparatorColor, c); }
  QColor BorderColor() const { return FBorderColor; }
  void SetBorderColor(const QColor& c) { FBorderColor = c; update(); }
  bool ShowBorder() const { return FShowBorder; }
  void SetShowBorder(bool v) { SetAndRepaint(FShowBorder, v); }
  QColor HightlightColor() const { return FHightlightColor; }
  void SetHightlightColor(const QColor& c) { SetAndRepaint(FHightlightColor, c); }
  bool ShowHightlight() const { return FShowHightlight; }
  void SetShowHightlight(bool v) { SetAndRepaint(FShowHightlight, v); }
  QFont HighlightFont() const { return FHighlightFont; }
  void SetHighlightFont(const QFont& f) { FHighlightFont = f; update(); }
  QColor HighlightFontColor() const { return FHighlightFontColor; }
  void SetHighlightFontColor(const QColor& c) { FHighlightFontColor = c; update(); }
  QColor HoverColor() const { return FHoverColor; }
  void SetHoverColor(const QColor& c) { SetAndRepaint(FHoverColor, c); }
  bool ShowHover() const { return FShowHover; }
  void SetShowHover(bool v) { SetAndRepaint(FShowHover, v); }
  QColor IndicatorColor() const { return FIndicatorColor; }
  void SetIndicatorColor(const QColor& c) { SetAndRepaint(FIndicatorColor, c); }
  bool ShowIndicator() const { return FShowIndicator; }
  void SetShowIndicator(bool v) { SetAndRepaint(FShowIndicator, v); }
  QColor Color() const { return FColor; }
  void SetColor(const QColor& c) { FColor = c; update(); }
  QColor FontColor() const { return FFontColor; }
  void SetFontColor(const QColor& c) { FFontColor = c; update(); }

  TVXEventChange OnChange;
  TVXEventDrawItem OnDrawItem;

  // ---- layout and scrolling
  int ContentHeight() const { return FContentHeight; }
  int ContentTop() const { return FContentTop; }
  // Scroll offset clamped to 0 .. content height - view height (0 when the content is lower).
  void SetContentTop(int value);
  // The offset a thumb drag of `delta` pixels stands for.
  int GetContentTop(int delta);
  // Queues a smooth scroll: positive towards the top, negative towards the end.
  void AddWheelData(int pixels);
  // Scrolls item `index` into view (its top to the top, or its bottom to the bottom).
  void SetItemVisible(int index);
  QRect GetItemRect(int index) const;
  int GetItemIndexAt(int y, bool abs) const;
  int HoverIndex() const { return FHoverIndex; }
  // Recomputes the content height, keeps the offset and the selection valid and repaints.
  void UpdateItems();
  void RefreshHover();
  // The scroll thumb: 8 pixels wide at the right edge; empty when everything fits.
  QRect GetScrollSize() const;

 signals:
  void ContentTopChanged(int top);

 protected:
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void enterEvent(QEnterEvent* e) override;
  void leaveEvent(QEvent* e) override;
  bool focusNextPrevChild(bool next) override;

  virtual void DoDraw(QPainter& p);
  virtual void DoDrawItems(QPainter& p);
  virtual void DoDrawItem(QPainter& p, int index, const QRect& r);
  virtual void DoDrawScroll(QPainter& p);

 private:
  friend class TVXSmoothScrollThread;
class TVXListItemAnimation;
  friend class TVXListItem;
  template <class T>
  void SetAndRepaint(T& field, const T& value) {
    if (field == value) return;
    field = value;
    update();
  }
  void SetHoverIndex(int index);
  // One smooth-scroll step on the main thread; false when the list is already at that end.
  bool ScrollStep(int pixels);
  int ViewHeight() const { return height(); }
  int LastScrollTop() const { return FContentHeight - ViewHeight(); }

  std::unique_ptr<TVXListItems> FItems;
  int FItemIndex = -1;
  int FItemHeight = 48;
  int FItemLines = 1;
  QPointer<TImageList> FImages, FHotImages;
  QColor FSeparatorColor = QColor(0xF2, 0xF2, 0xF2);
  QColor FBorderColor = QColor(0xE4, 0xE4, 0xE4);
  bool FShowBorder = true;
  QColor FHightlightColor = QColor(0xE9, 0xEB, 0xEB);
  bool FShowHightlight = true;
  QFont FHighlightFont;
  QColor FHighlightFontColor = QColor(0x55, 0x55, 0x55);
  QColor FHoverColor = QColor(0xF5, 0xF5, 0xF5);
  bool FShowHover = true;
  QColor FIndicatorColor = QColor(0x00, 0x78, 0xD7);
  bool FShowIndicator = false;
  QColor FColor = Qt::white;
  QColor FFontColor = QColor(0x55, 0x55, 0x55);

  QRect FScrollRect;
  bool FScrollClicked = false;
  bool FMouseIn = false;
  int FContentHeight = 0;
  int FContentTop = 0;
  int FContentTopBeforeScrolled = 0;
  int FMoved = 0;
  int FScrollMousePosition = 0;
  int FHoverIndex = -1;
  QObject* FSync = nullptr;  // receiver of the workers' hand-overs
  bool FDestroying = false;
  std::unique_ptr<TVXSmoothScrollThread> FScrollThread;
};

}  // namespace vx
