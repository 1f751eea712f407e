// The main-window module: the first module the host registers, whose window is the application's
// main window.
#include "UPrincipal.h"

#include "vx/ModuleInterface.h"

#include <QLocale>

namespace deskframe {
TFrmPrincipal* FrmPrincipal = nullptr;
vx::TModule* deskframeModule = nullptr;
}  // namespace deskframe

VX_MODULE_EXPORT vx::TModuleObject* CreateModule() {
  // Every module of the process shows dates as dd/MM/yyyy and numbers with a decimal comma.
  QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
  auto* module = new vx::TModule(
      [](vx::TModuleInstance* instance) -> QWidget* {
        auto* w = new deskframe::TFrmPrincipal(instance);
        if (!w->FormCreate()) {
          delete w;
          return nullptr;
        }
        deskframe::FrmPrincipal = w;
        QObject::connect(w, &QObject::destroyed, [] { deskframe::FrmPrincipal = nullptr; });
        w->show();
        return w;
      },
      QStringLiteral("deskframe"), QStringLiteral("Tela Principal"), QString(), 0, QStringLiteral("1.0"), QString(),
      QString(), false, false);
  deskframe::deskframeModule = module;
  return module;
}
