// Lookup of products and services: answers the chosen item's code, description and cash price.
#include "standin/standin.h"

VX_MODULE_EXPORT vx::TModuleObject* CreateModule() {
  return new vx::TResearchModule(
      [](QObject*, vx::TModuleInstance* module, vx::TResearchResult* result, const QString& start) {
        standin::OpenLookup(result, module, QStringLiteral("Localizar Produto/Serviço"),
                            QStringLiteral("SELECT CD_PRD, DS_PRD, NR_VLR_VST, TP_PRD FROM PRODUTOS"),
                            QStringLiteral("DS_PRD"),
                            {QStringLiteral("Código"), QStringLiteral("Descrição"), QStringLiteral("Valor"),
                             QStringLiteral("Tipo")},
                            start);
      });
}
