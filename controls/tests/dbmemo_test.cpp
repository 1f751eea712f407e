// A memo bound to a text column of limited length takes only what fits, whether typed, pasted or
// dropped, and its undo history keeps matching its text.
#include "vx/DBControls.h"
#include "vx/PkDataSet.h"

#include "drop.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Qt's complaints about the text (a cursor set past its end) caught while a test runs.
struct TextWarnings {
  static inline QStringList seen;
  QtMessageHandler previous;
  TextWarnings() {
    seen.clear();
    previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& m) {
      if (m.contains(QLatin1String("QTextCursor")) || m.contains(QLatin1String("out of range"))) seen << m;
    });
  }
  ~TextWarnings() { qInstallMessageHandler(previous); }
};

class DBMemoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pk::data::Field f;
    f.name = "TX_DEF";
    f.type = QMetaType::QString;
    f.size = 10;
    raw.createTable({f});
    raw.append();
    memo.SetDataSource(&ds, "TX_DEF");
    memo.show();
    memo.setFocus();
  }
  void start(const QString& text, int selStart, int selEnd) {
    memo.setPlainText(text);
    QTextCursor c = memo.textCursor();
    c.setPosition(selStart);
    c.setPosition(selEnd, QTextCursor::KeepAnchor);
    memo.setTextCursor(c);
  }
  pk::data::DataSet raw;
  vx::TPkDataSet ds{&raw};
  vx::TDBMemo memo;
};

TEST_F(DBMemoTest, PasteTakesWhatFitsAndUndoRedoFollowTheText) {
  ASSERT_EQ(memo.MaxLength(), 10);
  struct Case {
    const char* what;
    QString text;
    int selStart, selEnd;
    QString pasted, expected;
  };
  const QList<Case> cases = {
      {"past the end", "abc", 3, 3, "0123456789", "abc0123456"},
      {"in front of the text", "abc", 0, 0, "0123456789", "0123456abc"},
      {"into a full text", "abcdefghij", 5, 5, "xyz", "abcdefghij"},
      {"over a selection", "abcdefghij", 2, 5, "123456", "ab123fghij"},
      {"a Windows line break is one character", "abc", 3, 3, "12\r\n34567890", "abc12\n3456"},
      {"a character in two halves is not split", "abcdefghi", 9, 9, QString::fromUtf8("😀"), "abcdefghi"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TextWarnings warnings;
    start(c.text, c.selStart, c.selEnd);
    QApplication::clipboard()->setText(c.pasted);
    QTest::keyClick(&memo, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(memo.toPlainText(), c.expected);
    QTest::keyClick(&memo, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(memo.toPlainText(), c.text);
    memo.redo();
    EXPECT_EQ(memo.toPlainText(), c.expected);
    memo.undo();
    memo.undo();  // nothing older: the text stays
    EXPECT_EQ(memo.toPlainText(), c.text);
    EXPECT_TRUE(warnings.seen.isEmpty()) << warnings.seen.join('\n').toStdString();
  }
  // What was pasted reaches the field whole.
  start("abc", 3, 3);
  QApplication::clipboard()->setText("0123456789");
  QTest::keyClick(&memo, Qt::Key_V, Qt::ControlModifier);
  memo.UpdateRecord();
  EXPECT_EQ(raw.value("TX_DEF").toString(), "abc0123456");
}

TEST_F(DBMemoTest, DroppedTextTakesWhatFits) {
  TextWarnings warnings;
  start("abc", 3, 3);
  QMimeData data;
  data.setText("0123456789");
  const QPointF at = memo.cursorRect().center();
  QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(memo.viewport(), &enter);
  QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(memo.viewport(), &drop);
  EXPECT_EQ(memo.toPlainText(), "abc0123456");
  memo.undo();
  EXPECT_EQ(memo.toPlainText(), "abc");
  EXPECT_TRUE(warnings.seen.isEmpty()) << warnings.seen.join('\n').toStdString();
}

TEST_F(DBMemoTest, TypingStopsAtTheLimit) {
  start("", 0, 0);
  QTest::keyClicks(&memo, "abcdefghijkl");
  EXPECT_EQ(memo.toPlainText(), "abcdefghij");
  QTest::keyClick(&memo, Qt::Key_Return);
  EXPECT_EQ(memo.toPlainText(), "abcdefghij");
  // Typed over a selection, a key replaces it; Backspace makes room for a line break.
  QTest::keyClick(&memo, Qt::Key_Left, Qt::ShiftModifier);
  QTest::keyClick(&memo, Qt::Key_Left, Qt::ShiftModifier);
  QTest::keyClicks(&memo, "XYZ");
  EXPECT_EQ(memo.toPlainText(), "abcdefghXY");
  QTest::keyClick(&memo, Qt::Key_Backspace);
  QTest::keyClick(&memo, Qt::Key_Return);
  EXPECT_EQ(memo.toPlainText(), "abcdefghX\n");
  // A composed text (an input method) takes what fits too.
  start("abcdefg", 7, 7);
  QInputMethodEvent composed;
  composed.setCommitString(QString::fromUtf8("áéíóú"));
  QCoreApplication::sendEvent(&memo, &composed);
  EXPECT_EQ(memo.toPlainText(), QString::fromUtf8("abcdefgáéí"));
  memo.undo();
  EXPECT_EQ(memo.toPlainText(), "abcdefg");
}

// A drop that goes in whole moves the text; one cut to the room left, or refused for want of it, is
// a copy, so the text stays whole where it came from.
TEST(DBMemoDrop, ACutOrRefusedDropLeavesItsSourceWhole) {
  struct Case {
    const char* what;
    bool memo;  // the target: a memo, else an edit box
    QString before, dropped, after;
    Qt::DropAction action;
  };
  const QString line = QStringLiteral("CARREGADOR ORIGINAL 20W");  // 23 characters
  const QList<Case> cases = {
      {"memo, room for all", true, "", line, line, Qt::MoveAction},
      {"memo, room for five", true, "ABCDEFGHIJKLMNOPQRSTUVWXY", line, "ABCDEFGHIJKLMNOPQRSTUVWXYCARRE", Qt::CopyAction},
      {"memo, full", true, QString(30, u'Z'), line, QString(30, u'Z'), Qt::IgnoreAction},
      {"edit, room for all", false, "", line, line, Qt::MoveAction},
      {"edit, room for five", false, "ABCDEFGHIJKLMNOPQRSTUVWXY", line, "ABCDEFGHIJKLMNOPQRSTUVWXYCARRE", Qt::CopyAction},
      {"edit, full", false, QString(30, u'Z'), line, QString(30, u'Z'), Qt::IgnoreAction},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    pk::data::Field f;
    f.name = "TX_OBS";
    f.type = QMetaType::QString;
    f.size = 30;
    pk::data::DataSet raw;
    raw.createTable({f});
    raw.append();
    raw.setValue(0, c.before);
    vx::TPkDataSet ds(&raw);
    vx::TDBMemo memo;
    vx::TDBEdit edit;
    QWidget* target = c.memo ? static_cast<QWidget*>(memo.viewport()) : static_cast<QWidget*>(&edit);
    memo.SetDataSource(&ds, "TX_OBS");
    edit.SetDataSource(&ds, "TX_OBS");
    memo.resize(600, 60);
    edit.resize(600, 24);
    (c.memo ? static_cast<QWidget*>(&memo) : static_cast<QWidget*>(&edit))->show();
    EXPECT_EQ(Drop(target, c.dropped), c.action);
    EXPECT_EQ(c.memo ? memo.toPlainText() : edit.text(), c.after);
  }
}

// Text dropped into a control that does not have the focus is the user's until it is written or the
// record is left: other fields written meanwhile (the drag's source leaving the focus) keep it.
TEST(DBMemoDrop, PendingTextStaysWithoutTheFocusUntilTheRecordIsLeft) {
  pk::data::Field a, b;
  a.name = "TX_PCA";
  b.name = "TX_OBS";
  a.type = b.type = QMetaType::QString;
  a.size = b.size = 100;
  pk::data::DataSet raw;
  raw.createTable({a, b});
  raw.append();
  raw.setValue(0, QStringLiteral("CAPA"));
  raw.post();
  raw.append();
  raw.post();
  raw.first();
  vx::TPkDataSet ds(&raw);
  for (bool memo : {true, false}) {
    SCOPED_TRACE(memo ? "memo" : "edit");
    vx::TDBMemo memoTarget;
    vx::TDBEdit editTarget;
    vx::TFieldLink* link = memo ? static_cast<vx::TFieldLink*>(&memoTarget) : &editTarget;
    QWidget* target = memo ? static_cast<QWidget*>(memoTarget.viewport()) : static_cast<QWidget*>(&editTarget);
    memoTarget.SetDataSource(&ds, "TX_OBS");
    editTarget.SetDataSource(&ds, "TX_OBS");
    memoTarget.resize(600, 60);
    editTarget.resize(600, 24);
    link->Widget()->show();
    ASSERT_FALSE(link->Widget()->hasFocus());
    EXPECT_EQ(Drop(target, QStringLiteral("PELICULA")), Qt::MoveAction);
    ds.SetValueOf("TX_PCA", QStringLiteral("CAPA AZUL"));  // another field written: the text stays
    EXPECT_EQ(link->Text(), "PELICULA");
    link->UpdateRecord();
    EXPECT_EQ(ds.ValueOf("TX_OBS").toString(), "PELICULA");
    ds.Cancel();  // the record cancelled: the control shows what the field holds
    EXPECT_EQ(link->Text(), "");
    EXPECT_EQ(Drop(target, QStringLiteral("PELICULA")), Qt::MoveAction);
    ds.Next();  // another record: what was not written goes with the record left
    EXPECT_EQ(link->Text(), "");
    ds.First();
  }
}

}  // namespace
