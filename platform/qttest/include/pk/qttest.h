#pragma once
// The Qt test kit: what every widget test program shares.
//
// A test program gets it with `pk_add_test(NAME my_tests WIDGETS SOURCES ... LIBS ...)`. Its main()
// makes the one QApplication (on the offscreen platform unless QT_QPA_PLATFORM says otherwise)
// before any fixture runs, so tests never create an application object themselves. A message box
// that no test expects is answered (and reported on stderr), so a test fails instead of hanging.
//
//   #include "pk/qttest.h"
//
//   TEST(Grid, Totals) {
//     pk::qttest::MessageBoxRecorder boxes(QMessageBox::No);   // questions are answered No
//     window.deleteRecord();                                    // shows "Tem certeza ...?"
//     EXPECT_EQ(boxes.lastText(), "Tem certeza que deseja excluir esse registro?");
//     EXPECT_EQ(boxes.last().caption, "Confirmação");
//     pk::qttest::saveShot(&window, "grid-totals.png");        // <build>/screenshots/grid-totals.png
//     EXPECT_EQ(pk::qttest::errorOf([&] { window.post(); }), "Campo obrigatório");
//   }
#include <QApplication>
#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include "pk/testmain.h"

#include <exception>
#include <ostream>

class QWidget;

namespace pk::qttest {

// How a program a test ran ended: its exit code (-1 when it did not end, or crashed) and what it wrote
// to standard error. It reads as its exit code; a comparison that fails prints what the program wrote
// as well, so a program ended by a sanitizer's finding (code 86) shows the finding's report.
struct ProgramEnd {
  int code = -1;
  QString err;
  operator int() const { return code; }
};
void PrintTo(const ProgramEnd& end, std::ostream* os);

// Runs a program of the system in another process on the offscreen platform and waits for it (a
// minute at most): how it ended, and what it wrote to standard error in `err` too.
ProgramEnd runProgram(const QString& program, const QStringList& args, QString* err);

// Whether the running process `pid` has mapped a file whose path contains `file` (its /proc maps): how a
// test sees from outside that another program has reached a step (a module or library it loads there).
bool processHasLoaded(qint64 pid, const QByteArray& file);

// Makes `widget`'s window the active one at once, as the user's click on it would (the focus widget
// gets its focus-in), and shows it when hidden. It does not wait for the window system: activations
// it already queued (by showing windows) are delivered first, so none of them overrides this one later.
// Returns whether the window is the active one.
bool activate(QWidget* widget);

// Types `text` as a keyboard does: each key goes to the widget that has the focus when it is typed
// (a grid's first key opens the cell's editor, and the others go into it). False, with nothing more
// typed, when no widget has the focus.
bool typeKeys(const QString& text);

// Grabs `widget` into <build>/screenshots/<name> (PNG) for review; returns the file's path.
QString saveShot(QWidget* widget, const QString& name);

// Deletes every top-level window of class W a test left open, and the objects their closing posted
// for deletion, so the next test starts without them.
template <class W>
void deleteWindows() {
  QList<QPointer<QWidget>> windows;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (qobject_cast<W*>(w)) windows << w;
  for (const auto& w : windows) delete w.data();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The message of what `call` throws (any std::exception), or "(no error)" when it returns.
template <class F>
QString errorOf(F&& call) {
  return QString::fromStdString(pk::testmain::errorOf(std::forward<F>(call)));
}

struct ShownBox {
  QString caption, text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  // The button Enter presses, where the code chose one before showing the box.
  QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
};

// While alive, records every QMessageBox the code shows (modal or not, through the static helpers
// or a box of its own) and answers it: with the given button where the box has it, otherwise with
// its only button, its default button (for Yes, OK and the like) or its escape button (for No,
// Cancel and the like). One recorder at a time per test; the newest one answers.
class MessageBoxRecorder : public QObject {
 public:
  explicit MessageBoxRecorder(QMessageBox::StandardButton answer = QMessageBox::Yes);
  ~MessageBoxRecorder() override;

  void setAnswer(QMessageBox::StandardButton answer) { answer_ = answer; }

  const QList<ShownBox>& boxes() const { return boxes_; }
  bool isEmpty() const { return boxes_.isEmpty(); }
  qsizetype count() const { return boxes_.size(); }
  const ShownBox& first() const { return boxes_.first(); }
  const ShownBox& last() const { return boxes_.last(); }
  QString lastText() const { return boxes_.isEmpty() ? QString() : boxes_.last().text; }
  QStringList texts() const;
  void clear() { boxes_.clear(); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  // Called for each box as it is shown, after it is recorded.
  virtual void shown(const ShownBox&) {}

 private:
  QMessageBox::StandardButton answer_;
  QList<ShownBox> boxes_;
};

// While alive, no widget paints (nor grabs: a screenshot taken meanwhile is blank), and a window shown
// meanwhile never reaches the screen (it stays off it after). For a test that drives windows through
// many operations and looks only at what they leave behind, in the data and in the controls' state;
// widgets still show, lay out, take events and run their dialogs, modal ones included.
class NoPainting : public QObject {
 public:
  NoPainting();
  ~NoPainting() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace pk::qttest

// Failures print texts as text.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }
