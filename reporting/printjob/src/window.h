#pragma once
// The small "Gerando o Relatório" window: it posts itself the run message and ends the
// application when the run is over; until then it cannot be closed.
#include <QWidget>

#include "runner.h"

namespace printjob {

// The private window message that starts the run once the event loop runs.
inline constexpr int kRunEvent = 1690;

class Window : public QWidget, private Ui {
 public:
  Window(RunSettings settings, QString programDir);
  int exitCode() const { return exit_; }

 protected:
  bool event(QEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  void error(const QString& m) override { ui_.error(m); }
  void info(const QString& m) override { ui_.info(m); }
  void warning(const QString& m) override { ui_.warning(m); }
  void openDocument(const QString& p) override { ui_.openDocument(p); }
  QString askSaveFile(const QString& f, const QString& s) override { return ui_.askSaveFile(f, s); }
  void print(pk::report::Report& r) override { ui_.print(r); }
  void beforeMessage() override;

  RunSettings settings_;
  QString dir_;
  DesktopUi ui_;
  bool finished_ = false;
  int exit_ = 0;
};

}  // namespace printjob
