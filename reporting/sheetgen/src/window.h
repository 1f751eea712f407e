#pragma once
// The grid printer's only window, "Gerando Relatório".
#include "pk/reportrun.h"
#include "runner.h"

namespace sheetgen {

class Window : public pk::reportrun::RunWindow {
 public:
  Window(QString programDir, int company);

 private:
  int run() override;

  QString dir_;
  int company_;
  DesktopUi ui_;
};

}  // namespace sheetgen
