#pragma once
// The client register's record window: one client inserted, edited, deleted or shown.
#include "shared/UCad_Master.h"
#include "shared/UFrameRichText.h"

#include "vx/DBControls.h"

#include <QLabel>

namespace custbook {

class TFrmCad_Clientes : public shared::TFrmCad_Master {
  Q_OBJECT
 public:
  TFrmCad_Clientes(shared::TFrmViz_Master* owner, vx::TModuleInstance* module, quint8 operacao,
                   shared::TKeyType keyType, bool hideParent);
  bool FormCreate() override;

  vx::TDBEdit *DBEdtCodigo, *DBEdit1, *DBEdtFantasia, *DBEdtContato, *DBEdit5, *DBEdtNumero, *DBEdtComplemento,
      *DBEdtBairro, *DBEdtCEP, *DBEdtTelefone, *DBEdtCelular, *DBEdit2, *DBEdtIdentidade, *DBEdtEmail;
  vx::TVXDBLookupComboTree *DBLkpEstado, *DBLkpCidade;
  QWidget* TabSheet5;
  shared::TFrameRichText* FrameRichText1;

 protected:
  bool event(QEvent* e) override;
  void FormClose() override;

 private:
  // Message 1025: NR_CPF raw while its edit has the focus in edit or insert state, else formatted.
  void GetText();
  QList<QLabel*> FLabels;
};

}  // namespace custbook
