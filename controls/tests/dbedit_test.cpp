// What a data edit does with a text its field refuses when the user leaves it: a warning, the
// focus back in the edit, the text kept, the field untouched; a text that fits then goes through.
#include "vx/DBControls.h"
#include "vx/PkDataSet.h"

#include "pk/qttest.h"

#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

TEST(DBEdit, LeavingWithATextTheFieldRefusesWarnsAndKeepsIt) {
  struct Case {
    QMetaType::Type type;
    QString editMask, typed, shown, message, good;
    QVariant stored;
  };
  const QList<Case> cases = {
      {QMetaType::Int, "", "12a", "12a", "'12a' não é um número inteiro válido.", "12", 12},
      {QMetaType::Double, "", "1,2,3", "1,2,3", "'1,2,3' não é um valor numérico válido.", "1,5", 1.5},
      {QMetaType::QDate, "!99/99/9999;1;  ", "31022026", "31/02/2026", "'31/02/2026' não é uma data válida.",
       "28022026", QDate(2026, 2, 28)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed.toStdString());
    pk::data::DataSet raw;
    pk::data::Field f;
    f.name = "VALOR";
    f.type = c.type;
    f.editMask = c.editMask;
    pk::data::Field g;
    g.name = "NOME";
    g.type = QMetaType::QString;
    g.size = 50;
    raw.createTable({f, g});
    raw.append();
    vx::TPkDataSet ds(&raw);
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* edit = new vx::TDBEdit;
    auto* next = new vx::TDBEdit;
    layout->addWidget(edit);
    layout->addWidget(next);
    edit->SetDataSource(&ds, "VALOR");
    next->SetDataSource(&ds, "NOME");
    window.show();
    ASSERT_TRUE(pk::qttest::activate(&window));
    QTest::mouseClick(edit, Qt::LeftButton);  // an empty masked edit starts at its first position
    QTest::keyClicks(edit, c.typed);
    pk::qttest::MessageBoxRecorder boxes;
    QTest::keyClick(edit, Qt::Key_Tab);
    // The refusal shows once the focus change is over; the edit then takes the focus back.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !boxes.isEmpty() && edit->hasFocus(); }));
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().text, c.message);
    EXPECT_EQ(boxes.last().caption, "Aviso");
    EXPECT_TRUE(edit->hasFocus());
    EXPECT_EQ(edit->displayText(), c.shown);
    EXPECT_TRUE(raw.value("VALOR").isNull());
    // Asked to write it again (a window's Confirmar), the refusal is raised again.
    EXPECT_EQ(pk::qttest::errorOf([&] { edit->UpdateRecord(); }), c.message);
    // Put right, it goes through without a word.
    boxes.clear();
    edit->selectAll();
    QTest::keyClicks(edit, c.good);
    QTest::keyClick(edit, Qt::Key_Tab);
    QCoreApplication::processEvents();  // a refusal would have been shown by now
    EXPECT_TRUE(boxes.isEmpty());
    EXPECT_TRUE(next->hasFocus());
    EXPECT_EQ(raw.value("VALOR"), c.stored);
  }
}

// A text longer than its column is stopped at the column's size while it is typed, instead of
// failing at the database when the record is saved.
TEST(DBEdit, TypingStopsAtTheColumnSize) {
  pk::data::DataSet raw;
  pk::data::Field f;
  f.name = "NM_CPL";
  f.type = QMetaType::QString;
  f.size = 10;
  raw.createTable({f});
  raw.append();
  vx::TPkDataSet ds(&raw);
  vx::TDBEdit edit;
  edit.SetDataSource(&ds, "NM_CPL");
  edit.show();
  QTest::keyClicks(&edit, "apartamento 101 bloco c");
  EXPECT_EQ(edit.text(), "apartament");
  edit.UpdateRecord();
  EXPECT_EQ(raw.value("NM_CPL").toString(), "apartament");
}
