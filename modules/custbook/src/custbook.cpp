// The client register module: the list of clients and the window that edits one.
#include "custbook/UViz_Clientes.h"

#include "vx/ModuleInterface.h"

VX_MODULE_EXPORT vx::TModuleObject* CreateModule() {
  // With global search: the registry loads Packages/custbook.sqm beside the program.
  return new vx::TModule(
      [](vx::TModuleInstance* module) -> QWidget* { return custbook::CreateVizClientes(module); },
      QStringLiteral("Clientes"), QStringLiteral("Cadastro de Clientes"), QStringLiteral("Cadastros"), 0,
      QStringLiteral("1.0"), QStringLiteral("ICO32_Clientes"), QStringLiteral("Read;New;Edit;Delete;"), false, true);
}
