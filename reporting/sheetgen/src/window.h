#pragma once
// The small "Gerando Relatório" window, the grid printer's only window: it posts itself the run
// message once the event loop runs, does the whole run in its handler and then ends the
// application; until then it cannot be closed.
#include <QWidget>

#include "runner.h"

namespace sheetgen {

// The private window message that starts the run.
inline constexpr int kRunEvent = 1690;

class Window : public QWidget {
 public:
  Window(QString programDir, int company);
  int exitCode() const { return exit_; }

 protected:
  bool event(QEvent* e) override;
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  QString dir_;
  int company_;
  DesktopUi ui_;
  bool posted_ = false;
  bool finished_ = false;
  int exit_ = ExitOk;
};

}  // namespace sheetgen
