#include "USelEmpresa.h"

#include "vx/PkDataSet.h"
#include "vx/VXDBGrid.h"

#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace deskframe {

TFrmSelEmpresa::TFrmSelEmpresa(QWidget* owner, QSqlDatabase db) : QDialog(owner) {
  setObjectName(QStringLiteral("FrmSelEmpresa"));
  setWindowTitle(QStringLiteral("Seleção da Empresa"));
  resize(423, 443);
  setStyleSheet(QStringLiteral("TFrmSelEmpresa, QDialog { background: white; }"));
  auto* layout = new QVBoxLayout(this);
  auto* title = new QLabel(QStringLiteral("Empresa"), this);
  title->setStyleSheet(QStringLiteral("font: bold 14pt 'Verdana'; color: rgb(0, 64, 128);"));
  auto* text = new QLabel(QStringLiteral("Selecione a empresa que você deseja trabalhar no sistema."), this);
  text->setWordWrap(true);
  layout->addWidget(title);
  layout->addWidget(text);

  DSEmpresas = std::make_unique<vx::TPkDataSet>(
      db, QStringLiteral("EMITENTE"), QStringLiteral("SELECT * FROM EMITENTE ORDER BY CD_EMP"));
  VXDBGrid1 = new vx::TVXDBGrid(this);
  VXDBGrid1->setObjectName(QStringLiteral("VXDBGrid1"));
  VXDBGrid1->SetReadOnly(true);
  VXDBGrid1->SetOptions(VXDBGrid1->Options() | vx::dgRowSelect | vx::dgAlwaysShowSelection);
  VXDBGrid1->SetDataSet(DSEmpresas.get());
  DSEmpresas->Open();
  if (int f = DSEmpresas->FindField(QStringLiteral("CD_EMP")); f >= 0)
    DSEmpresas->FieldRef(f).SetDisplayFormat(QStringLiteral("000"));
  vx::TColumn& code = VXDBGrid1->AddColumn(QStringLiteral("CD_EMP"), QStringLiteral("Código"), 60);
  code.Alignment = Qt::AlignCenter;
  VXDBGrid1->AddColumn(QStringLiteral("NM_RAZ"), QStringLiteral("Razão Social"), 100);
  VXDBGrid1->ColumnsChanged();
  VXDBGrid1->OnDblClick = [this] { accept(); };
  layout->addWidget(VXDBGrid1, 1);
}

TFrmSelEmpresa::~TFrmSelEmpresa() = default;

void TFrmSelEmpresa::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  VXDBGrid1->FitColumn(1);
  VXDBGrid1->setFocus();
}

int TFrmSelEmpresa::SelectedCompany() const {
  if (!DSEmpresas->Active() || DSEmpresas->IsEmpty()) return 0;
  const int f = DSEmpresas->FindField(QStringLiteral("CD_EMP"));
  return f < 0 ? 0 : DSEmpresas->Value(f).toInt();
}

void TFrmSelEmpresa::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Escape) {
    accept();  // Esc, too, keeps the current row as the choice
    return;
  }
  QDialog::keyPressEvent(e);
}

void TFrmSelEmpresa::reject() { accept(); }

}  // namespace deskframe
