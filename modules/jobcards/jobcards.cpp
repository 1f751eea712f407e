// Service orders: the list of the working company's orders, their record window and workflow.
#include "jobcards/UViz_OrdensServico.h"

VX_MODULE_EXPORT vx::TModuleObject* CreateModule() {
  auto* m = new vx::TModule(&jobcards::CreateVizOrdensServico, QStringLiteral("OS"), QStringLiteral("Ordens de Serviço"),
                            QStringLiteral("Movimento"), 0, QStringLiteral("1.0"), QStringLiteral("ICO32_OrdensServico"),
                            QStringLiteral("Read;New;Edit;Delete;"), false, false);
  m->AddRightOption(QStringLiteral("Alterar Preço Produtos/Serviços"));
  m->AddRightOption(QStringLiteral("Terceirizar Serviços"));
  return m;
}
