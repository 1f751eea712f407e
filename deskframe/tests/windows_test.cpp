// Every module window the host opens, at 1024 x 768: big enough for all its fields, no label or
// caption clipped, inside the main window. A screenshot of each goes under the build folder.
#include "fixture.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QToolButton>

using namespace desktest;

namespace {

// Labels shown narrower (or, when they wrap, lower) than their text needs.
QStringList clippedLabels(QWidget* window) {
  QStringList out;
  for (QLabel* l : window->findChildren<QLabel*>()) {
    if (!l->isVisibleTo(window) || l->text().trimmed().isEmpty()) continue;
    const QSize hint = l->sizeHint();
    const bool clipped = l->wordWrap() ? l->height() < l->heightForWidth(l->width()) : l->width() < hint.width();
    if (clipped)
      out << QStringLiteral("%1 \"%2\" %3x%4 < %5x%6")
                 .arg(l->objectName(), l->text())
                 .arg(l->width())
                 .arg(l->height())
                 .arg(hint.width())
                 .arg(hint.height());
  }
  return out;
}

class ModuleWindows : public DeskTest {
 protected:
  void SetUp() override {
    DeskTest::SetUp();
    makeFolder();
    startAsDemo(QSize(1024, 768));
  }
  QMdiArea* area() const { return mainWindow()->findChild<QMdiArea*>(); }
  // The window in front inside the main window.
  QWidget* front() const {
    QMdiSubWindow* s = area()->activeSubWindow();
    return s ? s->widget() : nullptr;
  }
  // Checks the window in front and saves a picture of the main window with it.
  void check(const QString& name) {
    QWidget* w = front();
    ASSERT_NE(w, nullptr) << name.toStdString();
    QCoreApplication::processEvents();  // the layouts it posted
    pk::qttest::saveShot(mainWindow(), "window-" + name + ".png");
    EXPECT_EQ(clippedLabels(w), QStringList()) << name.toStdString();
    // Every field of the page shown lies inside the window.
    for (QWidget* f : w->findChildren<QWidget*>()) {
      if (!f->isVisibleTo(w) || !(qobject_cast<QLineEdit*>(f) || qobject_cast<QComboBox*>(f))) continue;
      const QRect r(f->mapTo(w, QPoint(0, 0)), f->size());
      EXPECT_TRUE(w->rect().contains(r)) << name.toStdString() << ": " << f->objectName().toStdString() << " cut off";
    }
    QWidget* frame = w->parentWidget();
    const QRect room = area()->viewport()->rect();
    EXPECT_TRUE(room.contains(frame->geometry())) << name.toStdString() << " goes past the main window";
    // At least as big as its contents ask for.
    EXPECT_GE(frame->width(), std::min(frame->sizeHint().width(), room.width())) << name.toStdString();
    EXPECT_GE(frame->height(), std::min(frame->sizeHint().height(), room.height())) << name.toStdString();
  }
};

}  // namespace

TEST_F(ModuleWindows, OpenBigEnoughWithNoClippedLabelAt1024x768) {
  EXPECT_TRUE(clippedLabels(mainWindow()).isEmpty()) << clippedLabels(mainWindow()).join('\n').toStdString();
  struct Module {
    const char* name;
    bool record;  // also its record window ("Novo")
  } modules[] = {{"custbook", true}, {"jobcards", true}, {"Reports", false}, {"Search", false}};
  for (const Module& m : modules) {
    vx::TModuleInstance* module = reg->ModuleByName(m.name);
    ASSERT_NE(module, nullptr) << m.name;
    module->Execute();
    ASSERT_TRUE(waitFor([&] { return module->deskframe() != nullptr && front() == module->deskframe(); })) << m.name;
    check(m.name);
    if (m.record) {
      QWidget* list = module->deskframe();
      auto* novo = list->findChild<QToolButton*>("BtnNovo");
      ASSERT_NE(novo, nullptr) << m.name;
      QTest::mouseClick(novo, Qt::LeftButton);
      ASSERT_TRUE(waitFor([&] { return front() && front() != list; })) << m.name;
      check(QString::fromLatin1(m.name) + "-record");
      pk::qttest::MessageBoxRecorder yes(QMessageBox::Yes);
      front()->close();
      ASSERT_TRUE(waitFor([&] { return front() == list || !front() || !list->isHidden(); }));
    }
    pk::qttest::MessageBoxRecorder yes(QMessageBox::Yes);
    for (QMdiSubWindow* s : area()->subWindowList())
      if (s->widget()) s->widget()->close();
    ASSERT_TRUE(waitFor([&] { return area()->subWindowList().isEmpty(); })) << m.name;
  }
}
