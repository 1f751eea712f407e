// The owner-drawn list view: smooth scrolling through its worker, selection, thumb dragging and the
// animated hiding of an item.
#include "pk/qttest.h"
#include "vx/VXListView.h"

#include <QPainter>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

using namespace vx;

namespace {

struct ListFixture {
  TVXListView view;
  QList<int> tops;  // every offset the view took
  bool offMainThread = false;  // an offset set by the worker itself rather than handed over
  explicit ListFixture(int items, int height = 200) {
    view.resize(250, height);
    view.Items().BeginUpdate();
    for (int i = 0; i < items; ++i) view.Items().Add()->SetCaption(QStringLiteral("Item %1").arg(i));
    view.Items().EndUpdate();
    QObject::connect(&view, &TVXListView::ContentTopChanged, [this](int top) {
      tops << top;
      offMainThread = offMainThread || QThread::currentThread() != view.thread();
    });
  }
  bool wheel(int delta) {
    QWheelEvent e(QPointF(50, 50), view.mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, delta), Qt::NoButton,
                  Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&view, &e);
    return e.isAccepted();
  }
};

QList<int> steps(int from, const QList<int>& tops) {
  QList<int> out;
  for (int t : tops) {
    out << std::abs(t - from);
    from = t;
  }
  return out;
}

}  // namespace

TEST(VXListView, WheelNotchScrollsInGrowingStepsToTheExactAmount) {
  ListFixture f(50);
  EXPECT_EQ(f.view.ContentHeight(), 50 * 48);
  f.view.SetContentTop(500);
  f.tops.clear();
  EXPECT_TRUE(f.wheel(120));
  QTRY_COMPARE(f.view.ContentTop(), 380);
  EXPECT_EQ(steps(500, f.tops), QList<int>({5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 10}));

  // Towards the end, and stopping at the top when the amount is larger than the way left.
  f.tops.clear();
  EXPECT_TRUE(f.wheel(-120));
  QTRY_COMPARE(f.view.ContentTop(), 500);
  f.view.SetContentTop(30);
  EXPECT_TRUE(f.wheel(120));
  QTRY_COMPARE(f.view.ContentTop(), 0);
  // The queue is empty again: a further notch starts at 5 pixels.
  f.view.SetContentTop(100);
  f.tops.clear();
  f.wheel(-5);
  QTRY_COMPARE(f.view.ContentTop(), 105);
  EXPECT_EQ(f.tops, QList<int>({105}));
  EXPECT_FALSE(f.offMainThread);
}

TEST(VXListView, WheelOnAShortListIsNotTaken) {
  ListFixture f(2);
  EXPECT_FALSE(f.wheel(120));
  EXPECT_EQ(f.view.ContentTop(), 0);
  EXPECT_TRUE(f.view.GetScrollSize().isEmpty());
}

TEST(VXListView, SelectionAndItemLines) {
  ListFixture f(10);
  QList<int> changes;
  f.view.OnChange = [&](TVXListView*, int i) { changes << i; };
  EXPECT_EQ(f.view.ItemIndex(), 0);  // a list with items selects its first
  EXPECT_THROW(f.view.SetItemIndex(10), std::out_of_range);
  EXPECT_THROW(f.view.SetItemIndex(-2), std::out_of_range);
  f.view.SetItemIndex(9);  // below the view: its bottom comes to the view's bottom
  EXPECT_EQ(f.view.ContentTop(), 480 - 200);
  f.view.SetItemIndex(9);  // unchanged: no event
  f.view.SetItemIndex(-1);
  EXPECT_EQ(changes, QList<int>({9, -1}));
  QTest::keyClick(&f.view, Qt::Key_Down);
  EXPECT_EQ(f.view.ItemIndex(), 0);
  QTest::keyClick(&f.view, Qt::Key_Up);
  EXPECT_EQ(f.view.ItemIndex(), 0);

  for (auto [in, out] : {std::pair{9, 5}, {0, 1}, {3, 3}}) {
    f.view.SetItemLines(in);
    EXPECT_EQ(f.view.ItemLines(), out);
  }
}

TEST(VXListView, ThumbDragFollowsTheMouseAndSnapsBackFarAway) {
  ListFixture f(50);  // view 200, content 2400: thumb 17 pixels high
  f.view.show();
  const QRect thumb = f.view.GetScrollSize();
  ASSERT_EQ(thumb, QRect(242, 0, 8, 17));
  QTest::mousePress(&f.view, Qt::LeftButton, {}, QPoint(245, 5));
  QMouseEvent move(QEvent::MouseMove, QPointF(245, 25), f.view.mapToGlobal(QPointF(245, 25)), Qt::NoButton,
                   Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&f.view, &move);
  EXPECT_EQ(f.view.ContentTop(), 240);  // 20 pixels of thumb = 20 / (200 / 2400)
  QMouseEvent far(QEvent::MouseMove, QPointF(20, 25), f.view.mapToGlobal(QPointF(20, 25)), Qt::NoButton,
                  Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&f.view, &far);
  EXPECT_EQ(f.view.ContentTop(), 0);
  QTest::mouseRelease(&f.view, Qt::LeftButton, {}, QPoint(20, 25));
  // A press left of the bar selects the item under the mouse.
  QTest::mouseClick(&f.view, Qt::LeftButton, {}, QPoint(20, 100));
  EXPECT_EQ(f.view.ItemIndex(), 2);
}

TEST(VXListView, HidingAnItemAnimatesItsHeightAndIgnoresASecondRequest) {
  ListFixture f(5);
  TVXListItem* item = f.view.Items()[1];
  QList<int> heights, nextTops;
  QTimer probe;
  probe.setInterval(0);
  QObject::connect(&probe, &QTimer::timeout, [&] {
    if (heights.isEmpty() || heights.last() != item->DisplayHeight()) {
      heights << item->DisplayHeight();
      nextTops << f.view.Items().GetItemTop(2);
    }
    item->SetShowing(false);  // ignored while the animation runs
  });
  probe.start();
  item->SetShowing(false);
  probe.stop();
  EXPECT_FALSE(item->Showing());
  EXPECT_FALSE(item->Animating());
  EXPECT_EQ(f.view.ContentHeight(), 4 * 48);
  ASSERT_GT(heights.size(), 3);
  for (int i = 1; i < heights.size(); ++i) EXPECT_LT(heights[i], heights[i - 1]);
  for (int i = 0; i < heights.size(); ++i) EXPECT_EQ(nextTops[i], 48 + heights[i]);  // the rest moves up
  // Painting skips the hidden item; showing it again brings back its full height.
  f.view.Items()[0]->SetCaption("Clientes");
  f.view.SetShowIndicator(true);
  pk::qttest::saveShot(&f.view, "listview.png");
  item->SetShowing(true);
  EXPECT_EQ(item->DisplayHeight(), 48);
  EXPECT_EQ(f.view.ContentHeight(), 5 * 48);
}
