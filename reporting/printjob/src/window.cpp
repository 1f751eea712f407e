#include "window.h"

namespace printjob {

Window::Window(RunSettings settings, QString programDir)
    : RunWindow(QStringLiteral("Gerando o Relatório"), QSize(327, 93), true),
      settings_(std::move(settings)),
      dir_(std::move(programDir)) {}

int Window::run() { return Runner(settings_, dir_, *this).run(); }

}  // namespace printjob
