// Lookup of clients: answers the chosen client's code and name.
#include "standin/standin.h"

#include "pk/format.h"

VX_MODULE_EXPORT vx::TModuleObject* CreateModule() {
  return new vx::TResearchModule(
      [](QObject*, vx::TModuleInstance* module, vx::TResearchResult* result, const QString& start) {
        standin::OpenLookup(result, module, QStringLiteral("Localizar Cliente"),
                            QStringLiteral("SELECT CD_CLI, NM_CLI, NR_CPF FROM CLIENTES "
                                           "WHERE COALESCE(TF_DEL, 'N') = 'N'"),
                            QStringLiteral("NM_CLI"),
                            {QStringLiteral("Código"), QStringLiteral("Nome"), QStringLiteral("CPF/CNPJ")}, start,
                            {{2, [](const QVariant& v) {
                                return pk::format::maskedNumber(pk::format::NumberKind::CpfCnpj, v.toString().trimmed());
                              }}});
      });
}
