#pragma once
// printjob's "Gerando o Relatório" window: above every window until a message is shown.
#include "pk/reportrun.h"
#include "runner.h"

namespace printjob {

class Window : public pk::reportrun::RunWindow, private Ui {
 public:
  Window(RunSettings settings, QString programDir);

 private:
  int run() override;
  void error(const QString& m) override { ui_.error(m); }
  void info(const QString& m) override { ui_.info(m); }
  void warning(const QString& m) override { ui_.warning(m); }
  void openDocument(const QString& p) override { ui_.openDocument(p); }
  QString askSaveFile(const QString& f, const QString& s) override { return ui_.askSaveFile(f, s); }
  void print(pk::report::Report& r) override { ui_.print(r); }
  void design(const QString& t, pk::designer::DesignerData d) override { ui_.design(t, std::move(d)); }
  void beforeMessage() override { RunWindow::beforeMessage(); }

  RunSettings settings_;
  QString dir_;
  DesktopUi ui_;
};

}  // namespace printjob
