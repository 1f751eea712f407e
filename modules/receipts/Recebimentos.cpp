// Receipts (extended module): shows what it was asked to receive and answers OK or Cancel until
// the full module replaces it.
#include "standin/standin.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>

VX_MODULE_EXPORT vx::TModuleObject* CreateModule() {
  return new vx::TExtendedModule(
      [](QObject* owner, vx::TModuleInstance*, const vx::TModuleInfo& info, const QString& params) -> QWidget* {
        auto* d = new QDialog(qobject_cast<QWidget*>(owner));
        d->setAttribute(Qt::WA_DeleteOnClose);
        d->setWindowTitle(info.Description);
        auto* form = new QFormLayout(d);
        form->addRow(QStringLiteral("Parâmetros:"), new QLabel(params, d));
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, d);
        QObject::connect(buttons, &QDialogButtonBox::accepted, d, &QDialog::accept);
        QObject::connect(buttons, &QDialogButtonBox::rejected, d, &QDialog::reject);
        form->addRow(buttons);
        d->show();
        return d;
      },
      QStringLiteral("Recebimentos"), QStringLiteral("Recebimentos"), QStringLiteral("ICO32_Recebimentos"));
}
