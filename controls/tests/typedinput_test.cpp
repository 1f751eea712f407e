// The one rule of a value refused, as the user meets it: a click on a page's tab, on a list's row or on
// another field waits for it (told once, the focus kept); a command's button decides for itself; a box
// that took the release of the click it dropped leaves the next click whole.
#include "vx/DBControls.h"
#include "vx/PkDataSet.h"
#include "vx/TypedInput.h"

#include "pk/qttest.h"

#include <QApplication>
#include <QListWidget>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

struct Window {
  Window() {
    pk::data::Field f;
    f.name = "VALOR";
    f.type = QMetaType::Double;
    f.scale = 2;
    raw.createTable({f});
    raw.append();
    auto* layout = new QVBoxLayout(&w);
    tabs = new QTabBar(&w);
    tabs->addTab("Um");
    tabs->addTab("Dois");
    edit = new vx::TDBEdit(&w);
    edit->SetDataSource(&ds, "VALOR");
    other = new QLineEdit(&w);
    list = new QListWidget(&w);
    list->addItems({"A", "B"});
    list->setCurrentRow(0);
    command = new QToolButton(&w);
    command->setText("Gravar");
    command->setFocusPolicy(Qt::NoFocus);
    QObject::connect(command, &QToolButton::clicked, [this] { ++clicks; });
    for (QWidget* c : std::initializer_list<QWidget*>{tabs, edit, other, list, command}) layout->addWidget(c);
    w.show();
    EXPECT_TRUE(pk::qttest::activate(&w));
  }
  void typeRefused() {
    QTest::mouseClick(edit, Qt::LeftButton);
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, "1.500");
  }
  pk::data::DataSet raw;
  vx::TPkDataSet ds{&raw};
  QWidget w;
  QTabBar* tabs;
  vx::TDBEdit* edit;
  QLineEdit* other;
  QListWidget* list;
  QToolButton* command;
  int clicks = 0;
};

const QString kRefusal = QStringLiteral(
    "O campo \"VALOR\" guarda no máximo 2 casas decimais: \"1.500\" não foi gravado. Informe o valor com até 2 casas "
    "decimais.");

}  // namespace

TEST(TypedInput, TheClickedPlaceWaitsForARefusedValueToldOnce) {
  Window t;
  pk::qttest::MessageBoxRecorder boxes(QMessageBox::Ok);
  const std::pair<const char*, std::function<void()>> places[] = {
      {"a tab", [&] { QTest::mouseClick(t.tabs, Qt::LeftButton, {}, t.tabs->tabRect(1).center()); }},
      {"a list's row",
       [&] { QTest::mouseClick(t.list->viewport(), Qt::LeftButton, {}, t.list->visualItemRect(t.list->item(1)).center()); }},
      {"another field", [&] { QTest::mouseClick(t.other, Qt::LeftButton); }},
  };
  for (const auto& [name, click] : places) {
    SCOPED_TRACE(name);
    t.typeRefused();
    boxes.clear();
    click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !boxes.isEmpty(); }));
    QTest::qWait(10);
    EXPECT_EQ(boxes.texts(), QStringList{kRefusal});
    EXPECT_EQ(t.tabs->currentIndex(), 0);
    EXPECT_EQ(t.list->currentRow(), 0);
    ASSERT_TRUE(pk::qttest::activate(&t.w));
    EXPECT_TRUE(QTest::qWaitFor([&] { return t.edit->hasFocus(); }));
    EXPECT_EQ(t.edit->text(), "1.500");
    EXPECT_EQ(t.edit->selectedText(), "1.500");
  }
  // Put right, the place clicked is reached.
  boxes.clear();
  QTest::keyClicks(t.edit, "1,5");
  QTest::mouseClick(t.tabs, Qt::LeftButton, {}, t.tabs->tabRect(1).center());
  EXPECT_EQ(t.tabs->currentIndex(), 1);
  EXPECT_TRUE(boxes.isEmpty()) << boxes.texts().join(" | ").toStdString();
  EXPECT_DOUBLE_EQ(t.raw.value("VALOR").toDouble(), 1.5);
}

// A command's button is never held back: it takes the value itself (here it does nothing with it).
// The click dropped for a refusal whose release the box took leaves the next click whole: the button
// it presses is clicked.
TEST(TypedInput, ACommandIsClickedAfterADroppedClickWhoseReleaseNeverCame) {
  Window t;
  pk::qttest::MessageBoxRecorder boxes(QMessageBox::Ok);
  t.typeRefused();
  QTest::mouseClick(t.command, Qt::LeftButton);
  EXPECT_EQ(t.clicks, 1);
  EXPECT_TRUE(boxes.isEmpty());
  // A press on the tab, dropped and told; its release lost to the box.
  QTest::mousePress(t.tabs, Qt::LeftButton, {}, t.tabs->tabRect(1).center());
  EXPECT_EQ(boxes.texts(), QStringList{kRefusal});
  EXPECT_EQ(t.tabs->currentIndex(), 0);
  ASSERT_TRUE(pk::qttest::activate(&t.w));
  QTest::mouseClick(t.command, Qt::LeftButton);
  EXPECT_EQ(t.clicks, 2);
}

// What a window holds typed is found without handing it over, and dropped so.
TEST(TypedInput, AWindowsTypingIsFoundAndDroppedUnasked) {
  Window t;
  pk::qttest::MessageBoxRecorder boxes(QMessageBox::Ok);
  t.typeRefused();
  EXPECT_TRUE(vx::HoldsTyped(&t.w));
  EXPECT_TRUE(boxes.isEmpty());
  vx::DropTyped(&t.w);
  EXPECT_FALSE(vx::HoldsTyped(&t.w));
  EXPECT_NE(t.edit->text(), "1.500");
  t.w.hide();
  QTest::qWait(10);
  EXPECT_TRUE(boxes.isEmpty()) << boxes.texts().join(" | ").toStdString();
  EXPECT_TRUE(t.raw.value("VALOR").isNull());
}
