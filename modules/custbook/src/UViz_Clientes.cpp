#include "custbook/UViz_Clientes.h"

#include "custbook/UCad_Clientes.h"
#include "custbook/UDM_Clientes.h"

#include <QApplication>

namespace custbook {

TFrmViz_Clientes::TFrmViz_Clientes(QWidget* owner, vx::TModuleInstance* module, shared::TClassCad_Master cadForm,
                                   shared::TVizsualizationType visType, shared::TKeyType keyType)
    : TFrmViz_Master(owner, module, std::move(cadForm), visType, keyType) {
  setWindowTitle(QStringLiteral("Cadastro de Clientes"));
  resize(900, 520);
}

TFrmViz_Clientes::~TFrmViz_Clientes() = default;

bool TFrmViz_Clientes::FormCreate() {
  // The data module belongs to the window; a failure here is reported as the base reports its own.
  const bool made = CreateOrRelease([this] {
    auto* dm = new TDM_Clientes(this, Module);
    FDM = dm;
    DM_Clientes = dm;
    SetMainDS(dm->FDQClientes);
    struct Column {
      const char* field;
      int width;
      Qt::Alignment align;
    };
    const Column columns[] = {
        {"CD_CLI", 80, Qt::AlignHCenter}, {"NM_CLI", 300, Qt::AlignLeft}, {"NM_FNT", 300, Qt::AlignLeft},
        {"NM_CNT", 300, Qt::AlignLeft},   {"NR_CPF", 150, Qt::AlignLeft}, {"NR_IDE", 150, Qt::AlignLeft},
        {"NM_RUA", 300, Qt::AlignLeft},   {"NR_CSA", 70, Qt::AlignLeft},  {"NM_CPL", 80, Qt::AlignLeft},
        {"NM_BAI", 200, Qt::AlignLeft},   {"NM_CID", 200, Qt::AlignLeft}, {"NM_EST", 40, Qt::AlignHCenter},
        {"NR_CEP", 85, Qt::AlignHCenter}, {"NR_TEL", 100, Qt::AlignHCenter}, {"NR_FAX", 100, Qt::AlignHCenter},
        {"TX_EML", 300, Qt::AlignLeft}};
    for (const Column& c : columns) {
      const QString name = QString::fromLatin1(c.field);
      vx::TColumn& col = DBGrd->AddColumn(name, dm->FDQClientes->Field(dm->FDQClientes->FieldByName(name)).Label(),
                                          c.width);
      col.Alignment = c.align;
    }
    DBGrd->ColumnsChanged();
  });
  if (!made) return false;
  if (!TFrmViz_Master::FormCreate()) return false;
  // The register opens listing its clients (the ordering column's choice closed the list).
  return CreateOrRelease([this] {
    if (!MainDS()->Active()) Locate(QString());
  });
}

shared::TClassCad_Master ClassCadClientes() {
  return [](shared::TFrmViz_Master* owner, vx::TModuleInstance* module, quint8 operacao, shared::TKeyType keyType,
            bool hideParent) -> shared::TFrmCad_Master* {
    return shared::CreateForm<TFrmCad_Clientes>(owner, module, operacao, keyType, hideParent);
  };
}

QWidget* CreateVizClientes(vx::TModuleInstance* module) {
  return shared::CreateForm<TFrmViz_Clientes>(nullptr, module, ClassCadClientes(), shared::vtFilter,
                                              shared::ktFieldProviderFlag);
}

}  // namespace custbook
