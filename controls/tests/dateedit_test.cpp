// The filter and search date takes typing as a record window's date does: a click into it, Tab or
// Ctrl+A choose the whole date and the digits typed make a new one; a later click places the cursor
// and the digits replace the ones after it; the arrows move between its parts and step them; the
// calendar picks a day. What was typed stays as typed: a date no search can mean is refused in
// Portuguese naming the field, the part at fault chosen to be typed again.
#include "vx/DateEdit.h"

#include "pk/qttest.h"

#include <QCalendarWidget>
#include <QLineEdit>
#include <QSignalSpy>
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

struct Window {
  QWidget window;
  QLineEdit* before = new QLineEdit;
  vx::TDateEdit* edit = new vx::TDateEdit(QDate(2026, 12, 31));
  Window() {
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(before);
    layout->addWidget(edit);
    window.show();
    EXPECT_TRUE(pk::qttest::activate(&window));
    before->setFocus();
  }
};

}  // namespace

TEST(DateEdit, EveryWayOfTypingADateGivesTheDateTyped) {
  enum Keys { None, CtrlA, End1Back, HomeRight3Up, HomeUp };
  const struct {
    const char* what;
    int click1, click2;  // cursor positions clicked (-1 none; click1 -1: Tab from the field before)
    Keys keys;
    const char* typed;
    QDate want;
  } cases[] = {
      {"a click on the day", 1, -1, None, "19122026", QDate(2026, 12, 19)},
      {"a click on the month", 4, -1, None, "19122026", QDate(2026, 12, 19)},
      {"a click on the year", 8, -1, None, "19122026", QDate(2026, 12, 19)},
      {"a click past its end", 10, -1, None, "19122026", QDate(2026, 12, 19)},
      {"Tab into it", -1, -1, None, "19122026", QDate(2026, 12, 19)},
      // The focus already there (Tab, the window opening on it): the first click takes it whole too.
      {"Tab, then a click on the year", -1, 8, None, "19122026", QDate(2026, 12, 19)},
      {"Ctrl+A after a click", 4, -1, CtrlA, "19122026", QDate(2026, 12, 19)},
      // A second click places the cursor: the year typed there replaces the year.
      {"a second click on the year", 1, 6, None, "2025", QDate(2025, 12, 31)},
      // End, Left and BackSpace take the year's third digit: the one typed goes in its place.
      {"one digit corrected", 1, -1, End1Back, "5", QDate(2056, 12, 31)},
      // The arrows: Right to the month, Up steps it; Home to the day.
      {"the month stepped", 1, -1, HomeRight3Up, "", QDate(2027, 1, 31)},
      {"the day stepped", 1, -1, HomeUp, "", QDate(2027, 1, 1)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Window w;
    QSignalSpy edited(w.edit, &vx::TDateEdit::dateEdited);
    if (c.click1 < 0) QTest::keyClick(w.before, Qt::Key_Tab);
    else QTest::mouseClick(w.edit, Qt::LeftButton, {}, At(w.edit, c.click1));
    ASSERT_TRUE(w.edit->hasFocus());
    if (c.click2 >= 0) QTest::mouseClick(w.edit, Qt::LeftButton, {}, At(w.edit, c.click2));
    switch (c.keys) {
      case CtrlA: QTest::keyClick(w.edit, Qt::Key_A, Qt::ControlModifier); break;
      case End1Back:
        QTest::keyClick(w.edit, Qt::Key_End);
        QTest::keyClick(w.edit, Qt::Key_Left);
        QTest::keyClick(w.edit, Qt::Key_Backspace);
        break;
      case HomeRight3Up:
        QTest::keyClick(w.edit, Qt::Key_Home);
        for (int i = 0; i < 3; ++i) QTest::keyClick(w.edit, Qt::Key_Right);
        QTest::keyClick(w.edit, Qt::Key_Up);
        break;
      case HomeUp:
        QTest::keyClick(w.edit, Qt::Key_Home);
        QTest::keyClick(w.edit, Qt::Key_Up);
        break;
      case None: break;
    }
    QTest::keyClicks(w.edit, c.typed);
    QTest::mouseClick(w.before, Qt::LeftButton);
    EXPECT_EQ(w.edit->date(), c.want) << w.edit->displayText().toStdString();
    EXPECT_EQ(w.edit->displayText(), c.want.toString("dd/MM/yyyy"));
    // Made by the user, told once: when its last place was typed, a part stepped, or when left.
    EXPECT_EQ(edited.count(), 1);
  }
}

TEST(DateEdit, TheCalendarPicksADay) {
  Window w;
  QSignalSpy edited(w.edit, &vx::TDateEdit::dateEdited);
  QTest::mouseClick(w.edit, Qt::LeftButton, {}, At(w.edit, 1));
  QTest::keyClick(w.edit, Qt::Key_Down, Qt::AltModifier);
  QCalendarWidget* calendar = w.edit->Calendar();
  ASSERT_TRUE(calendar);
  EXPECT_EQ(calendar->selectedDate(), QDate(2026, 12, 31));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);  // the day before
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  ASSERT_TRUE(QTest::qWaitFor([&] { return w.edit->Calendar() == nullptr; }));
  EXPECT_EQ(w.edit->date(), QDate(2026, 12, 30));
  EXPECT_EQ(edited.count(), 1);
  EXPECT_TRUE(QTest::qWaitFor([&] { return w.edit->hasFocus(); })) << QApplication::focusWidget();
  // Esc closes it and leaves the date as it was.
  QTest::keyClick(w.edit, Qt::Key_F4);
  ASSERT_TRUE(w.edit->Calendar());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  ASSERT_TRUE(QTest::qWaitFor([&] { return w.edit->Calendar() == nullptr; }));
  EXPECT_EQ(w.edit->date(), QDate(2026, 12, 30));
}

TEST(DateEdit, ADateNoSearchCanMeanIsRefusedInPortugueseAndKeptAsTyped) {
  const QString range = QStringLiteral("informe uma data de 01/01/1900 a 31/12/2100.");
  const struct {
    const char* typed;  // after a click into the date
    QString message;
    const char* chosen;  // the part chosen for the user to type again
    const char* again;
    QDate fixed;
  } cases[] = {
      {"31022026", "A data 31/02/2026 de \"Até\" não existe: fevereiro de 2026 tem 28 dias.", "31", "28",
       QDate(2026, 2, 28)},
      {"17132026", "A data 17/13/2026 de \"Até\" não existe: o mês vai de 01 a 12.", "13", "12", QDate(2026, 12, 17)},
      {"18121812", "A data 18/12/1812 de \"Até\" está fora do intervalo aceito: " + range, "1812", "2026",
       QDate(2026, 12, 18)},
      {"17123112", "A data 17/12/3112 de \"Até\" está fora do intervalo aceito: " + range, "3112", "2026",
       QDate(2026, 12, 17)},
      {"1912", "\"19/12/____\" não é um valor válido para o campo \"Até\". Informe a data como dd/mm/aaaa.",
       "19/12/____", "19122026", QDate(2026, 12, 19)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    Window w;
    EXPECT_EQ(pk::qttest::errorOf([&] { w.edit->CheckRange("Até"); }), "(no error)");
    QTest::mouseClick(w.edit, Qt::LeftButton, {}, At(w.edit, 8));
    QTest::keyClicks(w.edit, c.typed);
    const QString shown = w.edit->displayText();
    EXPECT_FALSE(w.edit->date().isValid() && w.edit->date().year() >= 1900 && w.edit->date().year() <= 2100);
    QTest::mouseClick(w.before, Qt::LeftButton);
    EXPECT_EQ(pk::qttest::errorOf([&] { w.edit->CheckRange("Até"); }), c.message);
    // Back in the date, what was typed kept, the part at fault chosen: typed again, it is replaced.
    EXPECT_TRUE(w.edit->hasFocus());
    EXPECT_EQ(w.edit->displayText(), shown);
    EXPECT_EQ(w.edit->selectedText(), QString::fromLatin1(c.chosen));
    QTest::keyClicks(w.edit, c.again);
    EXPECT_EQ(w.edit->date(), c.fixed);
    EXPECT_EQ(pk::qttest::errorOf([&] { w.edit->CheckRange("Até"); }), "(no error)");
  }
}
