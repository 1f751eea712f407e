// Reports: the report repository with its filter dialogs and the chart preview. An ordinary
// module; the rights treat the name "Reports" specially (the user sees it with a visible report).
#include "reports/UListReports.h"

VX_MODULE_EXPORT vx::TModuleObject* CreateModule() {
  return new vx::TModule(&reports::CreateListReports, QStringLiteral("Relatórios"),
                         QStringLiteral("Repositório de Relatórios"), QStringLiteral("Relatórios"), 0,
                         QStringLiteral("1.0"), QStringLiteral("ICO32_Reports"), QString(), false, false);
}
