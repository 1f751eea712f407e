#pragma once
// The client register's list window and the module's execute procedure.
#include "shared/UViz_Master.h"

namespace custbook {

class TDM_Clientes;

class TFrmViz_Clientes : public shared::TFrmViz_Master {
  Q_OBJECT
 public:
  TFrmViz_Clientes(QWidget* owner, vx::TModuleInstance* module, shared::TClassCad_Master cadForm,
                   shared::TVizsualizationType visType, shared::TKeyType keyType);
  ~TFrmViz_Clientes() override;
  bool FormCreate() override;
  // The window's data module.
  TDM_Clientes* DM() const { return FDM; }

 private:
  TDM_Clientes* FDM = nullptr;
};

// The execute procedure of the module: creates and returns the list window.
QWidget* CreateVizClientes(vx::TModuleInstance* module);
// The record-window class of the list.
shared::TClassCad_Master ClassCadClientes();

}  // namespace custbook
