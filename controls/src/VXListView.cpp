#include "vx/VXListView.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMetaObject>
#include <QMouseEvent>
#include <QPainter>
#include <QThread>
#include <QWheelEvent>

#include <cmath>
#include <deque>
#include <mutex>
#include <stdexcept>

namespace vx {

namespace {

// Runs `f` on the thread of `receiver` and waits for it. The receiver's owner drains such calls
// while it waits for the worker to end, so neither side waits for the other for ever.
template <class F>
void RunOnMain(QObject* receiver, F f) {
  QMetaObject::invokeMethod(receiver, std::move(f), Qt::BlockingQueuedConnection);
}

// Waits for a worker that may be blocked in a hand-over to `sync`, serving those hand-overs.
void StopWorker(QThread* thread, QObject* sync) {
  thread->requestInterruption();
  while (!thread->wait(5)) QCoreApplication::sendPostedEvents(sync, QEvent::MetaCall);
}

}  // namespace

// ---------------------------------------------------------------------------------------------

class TVXSmoothScrollThread : public QThread {
 public:
  explicit TVXSmoothScrollThread(TVXListView* owner) : FOwner(owner) {}

  void AddWheelData(int pixels) {
    std::lock_guard<std::mutex> lock(FLock);
    FWheelData.push_back(pixels);
  }

 protected:
  void run() override {
    while (!isInterruptionRequested()) {
      msleep(1);
      int amount = 0;
      {
        std::lock_guard<std::mutex> lock(FLock);
        if (FWheelData.empty()) {
          FSpeed = 5;
          continue;
        }
        amount = FWheelData.front();
      }
      const int step = amount >= 0 ? std::min(FSpeed, amount) : std::min(FSpeed, -amount);
      bool moved = false;
      TVXListView* view = FOwner;
      RunOnMain(view->FSync, [view, step, &moved, up = amount >= 0] {
        if (!view->FDestroying) moved = view->ScrollStep(up ? step : -step);
      });
      bool done;
      if (amount >= 0) {
        amount = moved ? amount - step : 0;
        done = amount < 1;
      } else {
        amount = moved ? amount + step : 0;
        done = amount >= 0;
      }
      bool emptied = false;
      {
        std::lock_guard<std::mutex> lock(FLock);
        if (done) {
          FWheelData.pop_front();
          emptied = FWheelData.empty();
        } else {
          FWheelData.front() = amount;
        }
      }
      FSpeed = std::min(FSpeed + 1, 40);
      if (emptied)
        RunOnMain(view->FSync, [view] {
          if (!view->FDestroying) view->RefreshHover();
        });
    }
  }

 private:
  TVXListView* FOwner;
  std::mutex FLock;
  std::deque<int> FWheelData;
  int FSpeed = 5;
};

// ---------------------------------------------------------------------------------------------

class TVXListItemAnimation : public QThread {
 public:
  TVXListItemAnimation(TVXListItem* item, QObject* sync, bool show)
      : FItem(item), FSync(sync), FShow(show), FHeight(item->Height()), FStart(item->DisplayHeight()) {}

 protected:
  void run() override {
    const int steps = std::max(1, int(std::lround(double(FAnimationTime) / std::max(1, FHeight))));
    const double delta = double(FHeight) / steps * (FShow ? 1 : -1);
    double running = FStart;
    while (!isInterruptionRequested()) {
      running += delta;
      bool reached = true;
      TVXListItem* item = FItem;
      RunOnMain(FSync, [&, item] {
        if (FStopped) return;
        const int shown = FShow ? std::min(FHeight, int(running)) : std::max(0, int(running));
        item->FDisplayHeight = shown;
        item->DoChange();
        reached = FShow ? shown >= FHeight : shown <= 0;
      });
      if (reached) break;
      msleep(1);
    }
  }

 public:
  bool FStopped = false;  // main thread only: the item is going away

 private:
  TVXListItem* FItem;
  QObject* FSync;
  bool FShow;
  int FHeight;
  int FStart;
  const int FAnimationTime = 1000;
};

// ---------------------------------------------------------------------------------------------

TImageList::TImageList(int width, int height, QObject* parent) : QObject(parent), FWidth(width), FHeight(height) {}

int TImageList::Add(const QPixmap& picture) {
  FImages << (picture.size() == QSize(FWidth, FHeight)
                  ? picture
                  : picture.scaled(FWidth, FHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
  emit Changed();
  return int(FImages.size()) - 1;
}

void TImageList::Clear() {
  FImages.clear();
  emit Changed();
}

// ---------------------------------------------------------------------------------------------

TVXListItem::TVXListItem(TVXListItems* collection) : FCollection(collection) {}

TVXListItem::~TVXListItem() {
  *FAlive = false;
  if (FRunning) {
    FRunning->FStopped = true;
    StopWorker(FRunning, ListView()->FSync);
  }
}

int TVXListItem::Index() const {
  for (int i = 0; i < FCollection->Count(); ++i)
    if (FCollection->Items(i) == this) return i;
  return -1;
}

TVXListView* TVXListItem::ListView() const { return FCollection->Owner(); }

void TVXListItem::DoChange() {
  if (!FCollection->Updating() && FCollection->Owner()) FCollection->Owner()->UpdateItems();
}

void TVXListItem::SetCaption(const QString& v) {
  if (v == FCaption) return;
  FCaption = v;
  DoChange();
}

void TVXListItem::SetImageIndex(int v) {
  if (v == FImageIndex) return;
  FImageIndex = v;
  DoChange();
}

void TVXListItem::SetLevel(quint8 v) {
  if (v == FLevel) return;
  FLevel = v;
  DoChange();
}

void TVXListItem::SetHeight(int v) {
  FHeight = v;
  if (Showing()) FDisplayHeight = v;
  DoChange();
}

void TVXListItem::SetExpanded(bool v) {
  FExpanded = v;
  DoChange();
}

void TVXListItem::SetShowing(bool show) {
  if (show == Showing() || FAnimating) return;
  TVXListView* view = ListView();
  if (!view || view->FDestroying) {
    FDisplayHeight = show ? FHeight : 0;
    DoChange();
    return;
  }
  FAnimating = true;
  const std::shared_ptr<bool> alive = FAlive;
  TVXListItemAnimation thread(this, view->FSync, show);
  FRunning = &thread;
  QEventLoop loop;
  QObject::connect(&thread, &QThread::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
  QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, &loop, &QEventLoop::quit);
  thread.start();
  // The animation hands its steps to this thread, so events keep being processed while it runs.
  if (!thread.isFinished()) loop.exec();
  if (!*alive) return;  // the item went away meanwhile; its destructor stopped the animation
  if (!thread.isFinished()) {
    thread.FStopped = true;
    StopWorker(&thread, view->FSync);
  }
  thread.wait();
  FRunning = nullptr;
  FAnimating = false;
}

// ---------------------------------------------------------------------------------------------

TVXListItems::TVXListItems(TVXListView* owner) : FOwner(owner) {}

TVXListItems::~TVXListItems() = default;

TVXListItem* TVXListItems::Add() {
  FItems.push_back(std::make_unique<TVXListItem>(this));
  TVXListItem* item = FItems.back().get();
  item->DoChange();
  return item;
}

void TVXListItems::Delete(int index) {
  if (index < 0 || index >= Count()) throw std::out_of_range("Invalid index");
  FItems.erase(FItems.begin() + index);
  if (!Updating() && FOwner) FOwner->UpdateItems();
}

void TVXListItems::Clear() {
  FItems.clear();
  if (!Updating() && FOwner) FOwner->UpdateItems();
}

void TVXListItems::Assign(const TVXListItems& source) {
  if (&source == this) return;
  BeginUpdate();
  FItems.clear();
  for (const auto& s : source.FItems) {
    auto item = std::make_unique<TVXListItem>(this);
    item->FCaption = s->FCaption;
    item->SubItems = s->SubItems;
    item->FImageIndex = s->FImageIndex;
    item->FLevel = s->FLevel;
    item->State = s->State;
    item->Tag = s->Tag;
    item->FHeight = s->FHeight;
    item->FExpanded = s->FExpanded;
    item->FDisplayHeight = s->FDisplayHeight;
    FItems.push_back(std::move(item));
  }
  EndUpdate();
}

void TVXListItems::EndUpdate() {
  if (FUpdateCount > 0) --FUpdateCount;
  if (FUpdateCount == 0 && FOwner) FOwner->UpdateItems();
}

int TVXListItems::GetDisplayHeight() const {
  int h = 0;
  for (const auto& i : FItems) h += i->FDisplayHeight;
  return h;
}

int TVXListItems::GetHeight() const {
  int h = 0;
  for (const auto& i : FItems) h += i->FHeight;
  return h;
}

int TVXListItems::GetItemTop(int index) const {
  int top = 0;
  for (int i = 0; i < index && i < Count(); ++i) top += FItems[std::size_t(i)]->FDisplayHeight;
  return top;
}

int TVXListItems::GetLastHeight() const {
  for (auto it = FItems.rbegin(); it != FItems.rend(); ++it)
    if ((*it)->FDisplayHeight > 0) return (*it)->FDisplayHeight;
  return 0;
}

int TVXListItems::GetTopItemAt(int top, bool abs) const {
  int sum = 0;
  for (int i = 0; i < Count(); ++i) {
    const int h = FItems[std::size_t(i)]->FDisplayHeight;
    if (h == 0) continue;
    sum += h;
    if (sum > top) return i;
  }
  if (!abs && FOwner && GetDisplayHeight() < FOwner->height()) return Count() - 1;
  return -1;
}

// ---------------------------------------------------------------------------------------------

TVXListView::TVXListView(QWidget* parent) : QWidget(parent), FItems(std::make_unique<TVXListItems>(this)) {
  FSync = new QObject(this);
  setFocusPolicy(Qt::StrongFocus);
  setMouseTracking(true);
  setAttribute(Qt::WA_OpaquePaintEvent);
  resize(250, 105);
  FHighlightFont = font();
  FScrollThread = std::make_unique<TVXSmoothScrollThread>(this);
  FScrollThread->start();
}

TVXListView::~TVXListView() {
  FDestroying = true;
  StopWorker(FScrollThread.get(), FSync);
  // Items go before the view: a running animation is stopped by its own SetShowing loop.
  FItems.reset();
}

void TVXListView::SetItems(const TVXListItems& items) { FItems->Assign(items); }

void TVXListView::SetItemIndex(int index) {
  if (index < -1 || index >= FItems->Count()) throw std::out_of_range("Invalid index");
  if (index == FItemIndex) return;
  FItemIndex = index;
  SetItemVisible(index);
  update();
  if (OnChange) OnChange(this, index);
}

void TVXListView::SetItemHeight(int v) {
  FItemHeight = v;
  for (int i = 0; i < FItems->Count(); ++i) {
    TVXListItem* item = FItems->Items(i);
    if (!item->Showing()) continue;
    item->FHeight = v;
    item->FDisplayHeight = v;
  }
  UpdateItems();
}

void TVXListView::SetItemLines(int v) {
  v = std::clamp(v, 1, 5);
  if (v == FItemLines) return;
  FItemLines = v;
  UpdateItems();
}

void TVXListView::SetImages(TImageList* images) {
  if (FImages) FImages->disconnect(this);
  FImages = images;
  if (images) connect(images, &TImageList::Changed, this, qOverload<>(&QWidget::update));
  update();
}

void TVXListView::SetHotImages(TImageList* images) {
  if (FHotImages) FHotImages->disconnect(this);
  FHotImages = images;
  if (images) connect(images, &TImageList::Changed, this, qOverload<>(&QWidget::update));
  update();
}

// ---- layout and scrolling

void TVXListView::UpdateItems() {
  FContentHeight = FItems->GetDisplayHeight();
  if (FContentHeight > ViewHeight() && FContentTop > LastScrollTop()) FContentTop = LastScrollTop();
  if (FContentHeight <= ViewHeight()) FContentTop = 0;
  if (FItems->Count() == 0) FItemIndex = -1;
  else if (FItemIndex < 0) FItemIndex = 0;
  else if (FItemIndex >= FItems->Count()) FItemIndex = FItems->Count() - 1;
  update();
}

void TVXListView::SetContentTop(int value) {
  const int top = FContentHeight < ViewHeight() ? 0 : std::clamp(value, 0, LastScrollTop());
  const bool changed = top != FContentTop;
  FContentTop = top;
  update();
  if (changed) emit ContentTopChanged(top);
}

int TVXListView::GetContentTop(int delta) {
  if (FContentHeight <= 0) return FMoved = 0;
  FMoved = int(std::lround(delta / (double(ViewHeight()) / FContentHeight)));
  return FMoved;
}

bool TVXListView::ScrollStep(int pixels) {
  if (pixels >= 0) {
    if (FContentTop == 0) return false;
    SetContentTop(FContentTop - pixels);
  } else {
    if (FContentTop >= LastScrollTop()) return false;
    SetContentTop(FContentTop - pixels);
  }
  return true;
}

void TVXListView::AddWheelData(int pixels) { FScrollThread->AddWheelData(pixels); }

void TVXListView::SetItemVisible(int index) {
  if (index < 0 || index >= FItems->Count()) return;
  const int top = FItems->GetItemTop(index);
  const int bottom = top + FItems->Items(index)->DisplayHeight();
  if (top < FContentTop) SetContentTop(top);
  else if (bottom > FContentTop + ViewHeight()) SetContentTop(bottom - ViewHeight());
}

QRect TVXListView::GetScrollSize() const {
  if (FContentHeight < ViewHeight() || FContentHeight <= 0) return {};
  const double r = double(ViewHeight()) / FContentHeight;
  return QRect(width() - 8, int(std::lround(FContentTop * r)), 8, int(std::lround(ViewHeight() * r)));
}

QRect TVXListView::GetItemRect(int index) const {
  const QRect thumb = GetScrollSize();
  return QRect(0, FItems->GetItemTop(index) - FContentTop, width() - (thumb.isEmpty() ? 0 : thumb.width()),
               FItems->Items(index)->DisplayHeight());
}

int TVXListView::GetItemIndexAt(int y, bool abs) const { return FItems->GetTopItemAt(y + FContentTop, abs); }

void TVXListView::SetHoverIndex(int index) {
  if (index == FHoverIndex) return;
  FHoverIndex = index;
  if (FShowHover) {
    setCursor(index >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
    update();
  }
}

void TVXListView::RefreshHover() {
  const QPoint p = mapFromGlobal(QCursor::pos());
  if (!rect().contains(p) || p.x() >= width() - 8) SetHoverIndex(-1);
  else SetHoverIndex(GetItemIndexAt(p.y(), true));
}

// ---- input

void TVXListView::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  FContentHeight = FItems->GetDisplayHeight();
  SetContentTop(FContentTop);
}

bool TVXListView::focusNextPrevChild(bool next) {
  // The arrows belong to the list; Tab still leaves it.
  return QWidget::focusNextPrevChild(next);
}

void TVXListView::keyPressEvent(QKeyEvent* e) {
  if (FItems->Count() > 0) {
    switch (e->key()) {
      case Qt::Key_Up:
        SetItemIndex(std::max(0, FItemIndex - 1));
        return;
      case Qt::Key_Down:
        SetItemIndex(std::min(FItems->Count() - 1, FItemIndex + 1));
        return;
      case Qt::Key_PageUp:
      case Qt::Key_PageDown:
        if (FContentHeight > ViewHeight() && FItemHeight > 0) {
          const int page = FItemHeight * (ViewHeight() / FItemHeight - 1);
          AddWheelData(e->key() == Qt::Key_PageUp ? page : -page);
          return;
        }
        break;
      default:
        break;
    }
  }
  QWidget::keyPressEvent(e);
}

void TVXListView::wheelEvent(QWheelEvent* e) {
  if (FContentHeight < ViewHeight()) {
    e->ignore();
    return;
  }
  AddWheelData(e->angleDelta().y());
  e->accept();
}

void TVXListView::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return QWidget::mousePressEvent(e);
  setFocus(Qt::MouseFocusReason);
  const QPoint p = e->position().toPoint();
  FScrollRect = GetScrollSize();
  if (p.x() >= width() - 8) {
    if (FScrollRect.contains(p)) {
      FScrollClicked = true;
      FContentTopBeforeScrolled = FContentTop;
      FScrollMousePosition = p.y();
    }
    return;
  }
  const int index = GetItemIndexAt(p.y(), true);
  if (index >= 0) SetItemIndex(index);
}

void TVXListView::mouseMoveEvent(QMouseEvent* e) {
  const QPoint p = e->position().toPoint();
  const int barLeft = width() - 8;
  if (FScrollClicked) {
    const bool far = p.x() < barLeft - 100 || p.x() > width() + 100 || p.y() < -100 || p.y() > ViewHeight() + 100;
    if (far) SetContentTop(FContentTopBeforeScrolled);
    else SetContentTop(FContentTopBeforeScrolled + GetContentTop(p.y() - FScrollMousePosition));
    return;
  }
  SetHoverIndex(p.x() < barLeft ? GetItemIndexAt(p.y(), true) : -1);
}

void TVXListView::mouseReleaseEvent(QMouseEvent* e) {
  FScrollClicked = false;
  QWidget::mouseReleaseEvent(e);
}

void TVXListView::enterEvent(QEnterEvent* e) {
  FMouseIn = true;
  QWidget::enterEvent(e);
}

void TVXListView::leaveEvent(QEvent* e) {
  FMouseIn = false;
  SetHoverIndex(-1);
  QWidget::leaveEvent(e);
}

// ---- painting

void TVXListView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  DoDraw(p);
}

void TVXListView::DoDraw(QPainter& p) {
  p.fillRect(rect(), FColor);
  DoDrawItems(p);
  if (GetScrollSize().height() > 0) DoDrawScroll(p);
  if (FShowBorder) {
    p.setPen(FBorderColor);
    p.setBrush(Qt::NoBrush);
    p.drawRect(rect().adjusted(0, 0, -1, -1));
  }
}

void TVXListView::DoDrawScroll(QPainter& p) { p.fillRect(GetScrollSize(), ScrollBarColor); }

void TVXListView::DoDrawItems(QPainter& p) {
  const int first = GetItemIndexAt(0, true);
  const int last = GetItemIndexAt(ViewHeight() - 1, false);
  if ((first < 0 && last < 0) || last < first) return;
  for (int i = last; i >= first && i >= 0; --i)
    if (FItems->Items(i)->DisplayHeight() != 0) DoDrawItem(p, i, GetItemRect(i));
}

void TVXListView::DoDrawItem(QPainter& p, int index, const QRect& r) {
  TVXListItem* item = FItems->Items(index);
  const bool selected = index == FItemIndex;
  p.setFont(font());
  QColor textColor = FFontColor;
  TImageList* images = FHotImages && selected ? FHotImages.data() : FImages.data();
  const int imgW = images ? images->Width() : 0;
  const int imgH = images ? images->Height() : 0;
  const int indent = FShowIndicator ? 16 : 10;
  const QRect imageBox(indent, r.top() + r.height() / 2 - imgH / 2 - 2, images ? imgW + 8 : 0, imgH);
  auto textTop = [&] { return r.top() + r.height() / 2 - p.fontMetrics().height() / 2 - 2; };
  QPoint textPos(indent + imageBox.width(), textTop());

  QColor bg;
  if (selected && FShowHightlight) {
    bg = FHightlightColor;
    p.setFont(FHighlightFont);
    textColor = FHighlightFontColor;
    textPos.setY(textTop());
  } else if (index == FHoverIndex && FShowHover) {
    bg = FHoverColor;
  } else {
    bg = FColor;
  }
  QColor indicator = FIndicatorColor;
  bool defaultDraw = true;
  if (OnDrawItem) OnDrawItem(this, index, p, r, bg, indicator, defaultDraw, index == FHoverIndex && !selected);

  if (defaultDraw) {
    p.fillRect(r, bg);
    p.setPen(textColor);
    p.drawText(QRect(textPos.x(), textPos.y(), std::max(0, r.width() - textPos.x()), p.fontMetrics().height() + 4),
               Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, item->Caption());
    if (FShowIndicator && selected) p.fillRect(QRect(r.left(), r.top(), 6, r.height()), indicator);
    if (images && item->ImageIndex() >= 0 && item->ImageIndex() < images->Count())
      p.drawPixmap(imageBox.left(), imageBox.top(), images->Image(item->ImageIndex()));
  }
  // The last item needs no separator when the list fills the view.
  if (index == FItems->Count() - 1 && FContentHeight >= ViewHeight()) return;
  const bool blend = defaultDraw && FItemIndex >= 0 && (FItemIndex == index || FItemIndex == index + 1);
  p.setPen(blend ? bg : FSeparatorColor);
  p.drawLine(r.left(), r.bottom(), r.right(), r.bottom());
}

}  // namespace vx
