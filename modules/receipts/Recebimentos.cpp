// Receipts: an extended module that other modules call with a parameter string; it answers the
// receipt window's modal result (1 when the receipt was confirmed).
#include "receipts/UEnt_Recebimentos.h"

VX_MODULE_EXPORT vx::TModuleObject* CreateModule() {
  return new vx::TExtendedModule(&receipts::CreateEntRecebimentos, QStringLiteral("Recebimentos"),
                                 QStringLiteral("Recebimentos"), QStringLiteral("ICO32_Recebimentos"));
}
