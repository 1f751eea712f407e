#pragma once
// What the report programs share: the small "Gerando o Relatório..." window, which runs the job in
// the handler of a message it posts itself (so the event loop already runs), then ends the
// application with the job's exit code; until then it cannot be closed. And their message boxes
// and preview-folder clean-up.
#include <QMessageBox>
#include <QSize>
#include <QString>
#include <QWidget>

namespace pk::reportrun {

// No one could answer a message box or look at a document (offscreen or minimal platform).
bool headless();

// Writes "<caption>: <message>" to standard error, then shows the box on top of every window
// unless headless().
void showMessage(QMessageBox::Icon icon, const QString& caption, const QString& message);

// Deletes every file (not folder) directly in `folder`, creating the folder when it is missing.
// Throws pk::report::ReportError when it cannot be created.
void clearFolder(const QString& folder);

// The private window message that starts the run.
inline constexpr int kRunEvent = 1690;

class RunWindow : public QWidget {
 public:
  // `stayOnTop`: above every window until a message is about to be shown (beforeMessage).
  RunWindow(const QString& caption, QSize size, bool stayOnTop);
  int exitCode() const { return exit_; }

 protected:
  // The whole job; its exit code ends the application.
  virtual int run() = 0;
  // A message box is about to be shown: an ordinary window again, so the box is not hidden behind it.
  void beforeMessage();

  bool event(QEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  bool finished_ = false;
  int exit_ = 0;
};

}  // namespace pk::reportrun
