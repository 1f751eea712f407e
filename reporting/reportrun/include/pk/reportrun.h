#pragma once
// What the report programs share: the small "Gerando o Relatório..." window, which runs the job in
// the handler of a message it posts itself (so the event loop already runs), then ends the
// application with the job's exit code; until then it cannot be closed. And their message boxes
// and preview-folder clean-up.
#include <QElapsedTimer>
#include <QMessageBox>
#include <QSize>
#include <QString>
#include <QWidget>

class QLabel;
class QProgressBar;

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
  // Says how far the job got in place of "Aguarde enquanto o relatório é gerado." (with a bar when
  // `total` is known) and lets the window paint meanwhile: the job runs in the window's own thread.
  // A caller may ask often: the window is brought up to date at most ten times a second, and at the end.
  void showProgress(const QString& text, qint64 done = 0, qint64 total = 0);
  QString progressText() const;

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
  QLabel* waitText_ = nullptr;
  QProgressBar* bar_ = nullptr;
  QElapsedTimer sinceShown_;
};

}  // namespace pk::reportrun
