// Lookup of products and services: answers the chosen item's code, description and cash price.
// Only what an order can take is offered (products and services not deleted).
#include "standin/standin.h"

#include "pk/format.h"

VX_MODULE_EXPORT vx::TModuleObject* CreateModule() {
  return new vx::TResearchModule(
      [](QObject*, vx::TModuleInstance* module, vx::TResearchResult* result, const QString& start) {
        standin::OpenLookup(
            result, module, QStringLiteral("Localizar Produto/Serviço"),
            QStringLiteral("SELECT CD_PRD, DS_PRD, NR_VLR_VST, TP_PRD FROM PRODUTOS "
                           "WHERE COALESCE(TP_PRD, 'P') IN ('P', 'S') AND COALESCE(TF_DEL, 'N') = 'N'"),
            QStringLiteral("DS_PRD"),
            {QStringLiteral("Código"), QStringLiteral("Descrição"), QStringLiteral("Valor"), QStringLiteral("Tipo")},
            start,
            {{2, [](const QVariant& v) { return v.isNull() ? QString() : pk::format::formatFloat(QStringLiteral(",0.00"), v.toDouble()); }},
             {3, [](const QVariant& v) {
                return v.toString().trimmed() == QLatin1String("S") ? QStringLiteral("SERVIÇO") : QStringLiteral("PRODUTO");
              }}});
      });
}
