// Service orders: a list of the orders until the full module replaces it.
#include "standin/standin.h"

VX_MODULE_EXPORT vx::TModuleObject* CreateModule() {
  auto* m = new vx::TModule(
      [](vx::TModuleInstance* module) -> QWidget* {
        auto* w = new standin::ListWindow(
            module, QStringLiteral("Ordens de Serviço"),
            QStringLiteral("SELECT V.CD_VND, V.DT_VND, C.NM_CLI, V.NR_VLR_TOT FROM VENDAS V "
                           "LEFT JOIN CLIENTES C ON C.CD_CLI = V.CD_CLI WHERE V.TP_VND = 'S' ORDER BY V.CD_VND DESC"),
            {QStringLiteral("Número"), QStringLiteral("Data"), QStringLiteral("Cliente"), QStringLiteral("Total")});
        w->show();
        return w;
      },
      QStringLiteral("OS"), QStringLiteral("Ordens de Serviço"), QStringLiteral("Movimento"), 0, QStringLiteral("1.0"),
      QStringLiteral("ICO32_OrdensServico"), QStringLiteral("Read;New;Edit;Delete;"), false, false);
  m->AddRightOption(QStringLiteral("Alterar Preço Produtos/Serviços"));
  m->AddRightOption(QStringLiteral("Terceirizar Serviços"));
  return m;
}
