#include "window.h"

namespace sheetgen {

Window::Window(QString programDir, int company)
    : RunWindow(QStringLiteral("Gerando Relatório"), QSize(327, 92), false),
      dir_(std::move(programDir)),
      company_(company) {
  ui_.onProgress = [this](const QString& text, qint64 done, qint64 total) { showProgress(text, done, total); };
}

int Window::run() { return Runner(dir_, company_, ui_).run(); }

}  // namespace sheetgen
