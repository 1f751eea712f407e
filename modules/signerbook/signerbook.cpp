// A small register of employees (FUNCIONARIOS).
#include "standin/standin.h"

#include "vx/User.h"

#include <QPushButton>

namespace {

QWidget* OpenEmployees(vx::TModuleInstance* module) {
  auto* w = new standin::ListWindow(
      module, QStringLiteral("Funcionários"),
      QStringLiteral("SELECT CD_FNC, NM_FNC, NR_CPF, NR_TEL FROM FUNCIONARIOS "
                     "WHERE COALESCE(TF_DEL, 'N') = 'N' ORDER BY NM_FNC"),
      {QStringLiteral("Código"), QStringLiteral("Nome"), QStringLiteral("CPF"), QStringLiteral("Telefone")});
  QObject::connect(w->AddButton(QStringLiteral("Novo")), &QPushButton::clicked, w, [w, module] {
    QSqlDatabase db = standin::Connection(module);
    // The name stops at its column's length where it is typed, as in the record windows.
    const QString name = standin::AskText(w, QStringLiteral("Novo Funcionário"), QStringLiteral("Nome:"),
                                          standin::TextLength(db, QStringLiteral("FUNCIONARIOS"), QStringLiteral("NM_FNC")));
    if (name.isEmpty()) return;
    const int id = standin::NextId(w, db, QStringLiteral("GEN_FUNCIONARIOS"));
    const vx::TCompany* company = module->ModuleInterface()->Company();
    if (id >= 0 && standin::Exec(w, db,
                                 QStringLiteral("INSERT INTO FUNCIONARIOS (CD_FNC, CD_EMP, NM_FNC, TF_ATV, TF_DEL) "
                                                "VALUES (?, ?, ?, 'S', 'N')"),
                                 {id, company ? QVariant(company->Id) : QVariant(QMetaType(QMetaType::Int)), name}))
      w->Reload();
  });
  w->show();
  return w;
}

}  // namespace

VX_MODULE_EXPORT vx::TModuleObject* CreateModule() {
  return new vx::TModule(OpenEmployees, QStringLiteral("Funcionários"), QStringLiteral("Cadastro de Funcionários"),
                         QStringLiteral("Cadastros"), 0, QStringLiteral("1.0"),
                         QStringLiteral("ICO32_Funcionarios"), QStringLiteral("Read;New;"), false, false);
}
