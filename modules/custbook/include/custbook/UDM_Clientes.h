#pragma once
// TDM_Clientes: the data module of the client register. FDQClientes lists the clients with their
// city names and is the row the record window edits; DSEstados and DSCidades are the system's
// lists of states and of the current state's cities (from the connection data module).
#include "shared/UFrmBase.h"
#include "vx/PkDataSet.h"

#include <QSqlDatabase>

#include <memory>

namespace custbook {

class TDM_Clientes : public shared::TDM_Base {
  Q_OBJECT
 public:
  TDM_Clientes(QObject* owner, vx::TModuleInstance* module);
  ~TDM_Clientes() override;

  vx::TPkDataSet* FDQClientes = nullptr;
  vx::TPkDataSet* DSEstados = nullptr;
  vx::TPkDataSet* DSCidades = nullptr;

  // NR_CPF shows its digits through FormatCPF while the handler is attached.
  void SetCPFGetText(bool attached);
  bool CPFGetTextAttached() const { return FCPFGetText; }
  static QString FDQClientesNR_CPFGetText(const QVariant& value);
  static QString FDQClientesTF_DELGetText(const QVariant& value);
  void FDQClientesNewRecord();

 private:
  void DescribeFields();
  // What the data-set layer forgets when the query re-opens: table prefixes and text events.
  void ApplyFieldEvents();
  void BeforePost();
  QSqlDatabase FDb;
  bool FCPFGetText = true;
  bool FApplying = false;
};

// The module's data module while its list window is open.
extern TDM_Clientes* DM_Clientes;

}  // namespace custbook
