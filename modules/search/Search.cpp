// The search result window module: opened by the main window's search bar when it has more results
// than it shows. No category and no description: no menu entry, never a search result itself.
#include "USearchResult.h"

VX_MODULE_EXPORT vx::TModuleObject* CreateModule() {
  return new vx::TModule(
      [](vx::TModuleInstance* module) -> QWidget* {
        return shared::CreateForm<searchwin::TFrmSearchResult>(nullptr, module, module->ModuleInfo());
      },
      QStringLiteral("Search"), QString(), QString(), 0, QStringLiteral("1.0"), QString(), QString(), false, false);
}
