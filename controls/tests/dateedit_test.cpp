// The filter dialogs' date picker takes typing where the user puts it: a click on a part of the date
// and digits typed replace that part and go on into the next ones; over the whole date selected the
// digits make a new date; a date no report can mean is refused in Portuguese.
#include "vx/DateEdit.h"

#include "pk/qttest.h"

#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// Where a click puts the cursor at `position` of the date's text (inside a part, not on a slash).
QPoint At(QLineEdit* edit, int position) {
  for (int x = 0; x < edit->width(); ++x)
    if (edit->cursorPositionAt(QPoint(x, edit->height() / 2)) == position) return QPoint(x, edit->height() / 2);
  ADD_FAILURE() << "no place for position " << position;
  return {};
}

}  // namespace

TEST(DateEdit, DigitsTypedAfterAClickReplaceThePartClickedAndGoOn) {
  struct Case {
    const char* what;
    int clicks;       // clicks at `position`
    int position;     // 1 inside the day, 4 inside the month, 8 inside the year
    bool selectAll;   // Ctrl+A after the clicks
    const char* typed;
    QDate want;
  };
  const Case cases[] = {
      {"a click on the day", 1, 1, false, "17122026", QDate(2026, 12, 17)},
      {"a click on the month", 1, 4, false, "062027", QDate(2027, 6, 1)},
      {"a click on the year", 1, 8, false, "2030", QDate(2030, 12, 1)},
      {"a second click on the day chosen", 2, 1, false, "05", QDate(2026, 12, 5)},
      {"the whole date selected", 1, 4, true, "17122026", QDate(2026, 12, 17)},
      // A whole date typed from the month or the year goes on as far as the date goes: the year
      // is what was typed there, for the dialog to refuse, never the year shown before.
      {"a whole date typed after a click on the month", 1, 4, false, "05112026", QDate(1120, 5, 1)},
      {"a whole date typed after a click on the year", 1, 8, false, "09102025", QDate(910, 12, 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* before = new QLineEdit;
    auto* edit = new vx::TDateEdit(QDate(2026, 12, 1));
    layout->addWidget(before);
    layout->addWidget(edit);
    window.show();
    ASSERT_TRUE(pk::qttest::activate(&window));
    EXPECT_EQ(edit->findChild<QLineEdit*>()->text(), "01/12/2026");
    for (int i = 0; i < c.clicks; ++i)
      QTest::mouseClick(edit->findChild<QLineEdit*>(), Qt::LeftButton, {}, At(edit->findChild<QLineEdit*>(), c.position));
    if (c.selectAll) QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, c.typed);
    EXPECT_EQ(edit->date(), c.want) << edit->findChild<QLineEdit*>()->text().toStdString();
  }
}

TEST(DateEdit, ADateNoReportCanMeanIsRefusedInPortuguese) {
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* edit = new vx::TDateEdit(QDate(2026, 12, 1));
  auto* other = new QLineEdit;
  layout->addWidget(edit);
  layout->addWidget(other);
  window.show();
  ASSERT_TRUE(pk::qttest::activate(&window));
  EXPECT_EQ(pk::qttest::errorOf([&] { edit->CheckRange("Período"); }), "(no error)");
  for (const auto& [typed, shown] : {std::pair{"3112", "01/12/3112"}, std::pair{"1899", "01/12/1899"}}) {
    QTest::mouseClick(edit->findChild<QLineEdit*>(), Qt::LeftButton, {}, At(edit->findChild<QLineEdit*>(), 8));
    QTest::keyClicks(edit, typed);
    ASSERT_EQ(edit->findChild<QLineEdit*>()->text(), shown);
    QTest::mouseClick(other, Qt::LeftButton);
    EXPECT_EQ(pk::qttest::errorOf([&] { edit->CheckRange("Período"); }),
              QStringLiteral("A data %1 de \"Período\" está fora do intervalo aceito: informe uma data de 01/01/1900 a "
                             "31/12/2100.")
                  .arg(shown));
    // Back in the picker with the year chosen: the year typed again replaces it.
    EXPECT_TRUE(edit->hasFocus());
    QTest::keyClicks(edit, "2026");
    EXPECT_EQ(edit->date(), QDate(2026, 12, 1));
  }
  EXPECT_EQ(pk::qttest::errorOf([&] { edit->CheckRange("Período"); }), "(no error)");
}
