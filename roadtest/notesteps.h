#pragma once
// The issuing program's window as the desk starts it for a note: `type` and `origin` are what the note
// is of ("M" and 0 a note typed by hand, "O" and an order's code the order's note), on the test
// database of `params`, its program folder `prog`. Shown, its note loaded.
#include "DM1.h"
#include "FrmPrincipal.h"

#include <memory>

namespace roadsteps {

inline std::unique_ptr<taxslip::TFrmPrincipal> noteWindow(const QString& prog,
                                                          const pk::data::ConnectionParams& params,
                                                          const QString& type, int origin) {
  taxslip::TOpcoesPrograma op;
  op.pastaPrograma = prog;
  op.criarDM = [params] { return std::make_unique<taxslip::TDM1>(params); };
  auto w = std::make_unique<taxslip::TFrmPrincipal>(
      QStringList{QStringLiteral("taxslip"), QStringLiteral("-TXS734"), type, QStringLiteral("1"),
                  QString::number(origin)},
      op);
  w->FormCreate();
  return w;
}

}  // namespace roadsteps
