// Client register: a list of the clients until the full module replaces it.
#include "standin/standin.h"

VX_MODULE_EXPORT vx::TModuleObject* CreateModule() {
  // Searchable through custbook.sqm beside the library.
  return new vx::TModule(
      [](vx::TModuleInstance* module) -> QWidget* {
        auto* w = new standin::ListWindow(
            module, QStringLiteral("Cadastro de Clientes"),
            QStringLiteral("SELECT CD_CLI, NM_CLI, NM_FNT, NR_CPF FROM CLIENTES "
                           "WHERE COALESCE(TF_DEL, 'N') = 'N' ORDER BY NM_CLI"),
            {QStringLiteral("Código"), QStringLiteral("Nome"), QStringLiteral("Fantasia"), QStringLiteral("CPF/CNPJ")});
        w->show();
        return w;
      },
      QStringLiteral("Clientes"), QStringLiteral("Cadastro de Clientes"), QStringLiteral("Cadastros"), 0,
      QStringLiteral("1.0"), QStringLiteral("ICO32_Clientes"), QStringLiteral("Read;New;Edit;Delete;"), false, true);
}
