// Search result window; the full window with the search engine's results replaces it later.
#include "standin/standin.h"

#include <QLabel>
#include <QVBoxLayout>

VX_MODULE_EXPORT vx::TModuleObject* CreateModule() {
  return new vx::TModule(
      [](vx::TModuleInstance* module) -> QWidget* {
        auto* w = new QWidget;
        w->setAttribute(Qt::WA_DeleteOnClose);
        w->setWindowTitle(QStringLiteral("Resultado da Pesquisa"));
        auto* layout = new QVBoxLayout(w);
        layout->addWidget(new QLabel(QStringLiteral("Nenhum resultado."), w));
        w->resize(480, 320);
        w->show();
        return w;
      },
      QStringLiteral("Search"), QString(), QString(), 0, QStringLiteral("1.0"), QString(), QString(), false, false);
}
