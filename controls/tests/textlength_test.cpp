// A text never outgrows its column in any data control: typed, pasted or dropped, what would pass the
// column's length stops where it goes in, and the user is told once, in a notice naming the field by
// its label (a grid cell by its column's title); a memo counts a line break as its column stores it.
#include "pk/qttest.h"
#include "vx/DBControls.h"
#include "vx/PkDataSet.h"
#include "vx/VXDBGrid.h"

#include "drop.h"

#include "pk/data/connection.h"
#include "pk/db/testdb.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

using namespace vx;

namespace {

const QString kTold = QStringLiteral("O campo \"%1\" aceita no máximo 10 caracteres: o que passou disso ficou de fora.");
const QString kToldCrLf = QStringLiteral(
    "O campo \"%1\" aceita no máximo 10 caracteres, cada quebra de linha contando 2: o que passou disso ficou de fora.");

// A memo of a column that keeps its line breaks as CR LF (as the issuing program's note does).
class CrLfMemo : public TTextMemo {
 public:
  CrLfMemo() { SetLineBreakLength(2); }
  int MaxLength() const override { return 10; }

 protected:
  QString Caption() const override { return QStringLiteral("Observação"); }
};

class TextLengthTest : public pk::db::TestDatabase {
 protected:
  void SetUp() override {
    pk::db::TestDatabase::SetUp();
    pk::data::exec(database(), "CREATE TABLE LEN_T (ID INTEGER NOT NULL PRIMARY KEY, TX VARCHAR(10))");
    pk::data::exec(database(), "INSERT INTO LEN_T (ID, TX) VALUES (1, 'abcdefgh')");
  }
  // The notices the window shows, by their text.
  static QStringList notices(QWidget* window) {
    QStringList out;
    for (QLabel* l : window->findChildren<QLabel*>("AvisoCaracteres"))
      if (l->isVisible()) out << l->text();
    return out;
  }
};

}  // namespace

TEST_F(TextLengthTest, WhatPassesTheColumnStopsWhereItGoesInAndTheUserIsToldOnce) {
  enum Kind { Edit, Combo, Cell, Memo, MemoCrLf };
  enum Gesture { Typed, Pasted, Dropped };
  struct Control {
    const char* what;
    Kind kind;
    QString caption;
  };
  const Control controls[] = {{"edit", Edit, "Observação"},       {"combo", Combo, "Observação"},
                              {"grid cell", Cell, "Obs."},         {"memo", Memo, "Observação"},
                              {"memo of CR LF", MemoCrLf, "Observação"}};
  struct Case {
    const char* what;
    Gesture gesture;
    QString added, after;  // added to "abcdefgh" at its end
  };
  const Case cases[] = {
      {"typed past the length", Typed, "12345", "abcdefgh12"},
      {"pasted past the length", Pasted, "12345", "abcdefgh12"},
      {"dropped past the length", Dropped, "12345", "abcdefgh12"},
      {"typed within it", Typed, "1", "abcdefgh1"},
      {"pasted within it", Pasted, "12", "abcdefgh12"},
  };
  for (const Control& k : controls)
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(k.what) + ", " + c.what);
      TPkDataSet ds(database(), "LEN_T", "SELECT * FROM LEN_T");
      ds.Open();
      ds.SetKeyFields({"ID"});
      ds.FieldRef(ds.FieldByName("TX")).SetDisplayLabel("Observação");
      QWidget window;
      window.resize(700, 300);
      QWidget* target = nullptr;        // where the keys, the paste and the drop go
      std::function<QString()> shown;
      switch (k.kind) {
        case Edit: {
          auto* e = new TDBEdit(&window);
          e->SetDataSource(&ds, "TX");
          e->setGeometry(10, 10, 500, 24);
          target = e;
          shown = [e] { return e->text(); };
          break;
        }
        case Combo: {
          auto* b = new TDBComboBox(&window);
          b->SetDataSource(&ds, "TX");
          b->setEditable(true);  // as the record windows make theirs: after binding
          b->setGeometry(10, 10, 500, 24);
          target = b->lineEdit();
          shown = [b] { return b->currentText(); };
          break;
        }
        case Cell: {
          auto* g = new TVXDBGrid(&window);
          g->SetOptions(g->Options() | dgEditing);
          g->SetDataSet(&ds);
          g->AddColumn("TX", "Obs.", 400);
          g->setGeometry(10, 10, 600, 200);
          break;
        }
        case Memo: {
          auto* m = new TDBMemo(&window);
          m->SetDataSource(&ds, "TX");
          m->setGeometry(10, 10, 500, 80);
          target = m;
          shown = [m] { return m->toPlainText(); };
          break;
        }
        case MemoCrLf: {
          auto* m = new CrLfMemo;
          m->setParent(&window);
          m->setGeometry(10, 10, 500, 80);
          target = m;
          shown = [m] { return m->toPlainText(); };
          break;
        }
      }
      window.show();
      ASSERT_TRUE(pk::qttest::activate(&window));
      ds.Edit();
      ds.SetValueOf("TX", "abcdefgh");  // shown as a record's value is (an editable combo shows it so)
      if (k.kind == Cell) {
        auto* editor = FirstCellEditor(window.findChild<TVXDBGrid*>());
        ASSERT_NE(editor, nullptr);
        target = editor;
        shown = [editor] { return editor->text(); };
      }
      target->setFocus();
      ASSERT_TRUE(QTest::qWaitFor([&] { return target->hasFocus(); }));
      if (k.kind == MemoCrLf) QTest::keyClicks(target, "abcdefgh");  // (no record behind it: typed)
      ASSERT_EQ(shown(), "abcdefgh");
      // To the end of the text, as the user goes there.
      QTest::keyClick(target, Qt::Key_End, k.kind == Memo || k.kind == MemoCrLf ? Qt::ControlModifier : Qt::NoModifier);
      switch (c.gesture) {
        case Typed:
          QTest::keyClicks(target, c.added);
          break;
        case Pasted:
          QApplication::clipboard()->setText(c.added);
          QTest::keyClick(target, Qt::Key_V, Qt::ControlModifier);
          break;
        case Dropped:
          Drop(k.kind == Memo || k.kind == MemoCrLf ? static_cast<QPlainTextEdit*>(target)->viewport() : target, c.added);
          break;
      }
      EXPECT_EQ(shown(), c.after);
      const QString told = (k.kind == MemoCrLf ? kToldCrLf : kTold).arg(k.caption);
      EXPECT_EQ(notices(&window), c.after.size() < 8 + c.added.size() ? QStringList{told} : QStringList{});
      // Kept at it, the user is told in the same one notice.
      if (c.after.size() == 10) {
        QTest::keyClicks(target, "xyz");
        EXPECT_EQ(shown(), c.after);
        EXPECT_EQ(notices(&window), QStringList{told});
      }
      ds.Cancel();
    }
}

// A line break counts as the memo's column keeps it: one character where it is stored as LF, two
// where it is stored as CR LF; Enter near the end goes in only where it fits whole.
TEST_F(TextLengthTest, ALineBreakCountsAsItsColumnStoresIt) {
  TPkDataSet ds(database(), "LEN_T", "SELECT * FROM LEN_T");
  ds.Open();
  ds.SetKeyFields({"ID"});
  ds.Edit();
  ds.SetValueOf("TX", QString());
  TDBMemo lf;
  lf.SetDataSource(&ds, "TX");
  CrLfMemo crlf;
  struct Case {
    const char* what;
    QString typed, pasted;  // typed first, then the pasted text at its end
    QString lf, crlf;       // what each shows after
  };
  const Case cases[] = {
      {"Enter with one place left", "abcdefghi\n", "", "abcdefghi\n", "abcdefghi"},
      {"Enter with two places left", "abcdefgh\nx", "", "abcdefgh\nx", "abcdefgh\n"},
      {"a pasted Windows line break", "abcde", "ab\r\ncd\r\nef", "abcdeab\ncd", "abcdeab\nc"},
      {"a pasted lone carriage return", "abcdefg", "a\rb", "abcdefga\nb", "abcdefga\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (TTextMemo* m : {static_cast<TTextMemo*>(&lf), static_cast<TTextMemo*>(&crlf)}) {
      m->show();
      m->setFocus();
      QTest::keyClick(m, Qt::Key_A, Qt::ControlModifier);
      QTest::keyClick(m, Qt::Key_Delete);
      for (const QChar ch : c.typed)
        if (ch == u'\n') QTest::keyClick(m, Qt::Key_Return);
        else QTest::keyClicks(m, QString(ch));
      if (!c.pasted.isEmpty()) {
        QApplication::clipboard()->setText(c.pasted);
        QTest::keyClick(m, Qt::Key_V, Qt::ControlModifier);
      }
      EXPECT_EQ(m->toPlainText(), m == &lf ? c.lf : c.crlf);
      EXPECT_LE(m->StoredLength(m->toPlainText()), 10);
    }
  }
  // The LF memo's text reaches its column as typed.
  lf.UpdateRecord();
  EXPECT_EQ(ds.ValueOf("TX").toString(), "abcdefga\nb");
}
