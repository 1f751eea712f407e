#include "window.h"

namespace sheetgen {

Window::Window(QString programDir, int company)
    : RunWindow(QStringLiteral("Gerando Relatório"), QSize(327, 92), false),
      dir_(std::move(programDir)),
      company_(company) {}

int Window::run() { return Runner(dir_, company_, ui_).run(); }

}  // namespace sheetgen
