#include "Programa.h"

#include <QApplication>
#include <QDateTime>
#include <QMessageBox>

#include <cstring>

#include "Rotinas.h"
#include "pk/locale.h"
#include "pk/process.h"
#include "vx/switches.h"

namespace taxslip {

int RunTaxslip(int argc, char** argv, const TOpcoesPrograma& opcoes) {
  pk::os::SingleInstance instancia("PKNFSE");
  if (!instancia.acquired()) return 0;
  if (argc < 2 || std::strcmp(argv[1], vx::switches::kTaxslip) != 0) return 0;

  QApplication app(argc, argv);
  pk::locale::installPortuguese(app);
  QStringList argumentos;
  for (int i = 0; i < argc; ++i) argumentos << QString::fromLocal8Bit(argv[i]);
  TFrmPrincipal janela(argumentos, opcoes);
  try {
    janela.FormCreate();
  } catch (const std::exception& e) {
    const QString msg = QString::fromUtf8(e.what());
    try {
      janela.AddErrorLog(msg);
    } catch (const std::exception&) {
      // the box below still tells the user
    }
    QMessageBox::critical(nullptr, QStringLiteral("Erro"), msg);
    return 0;
  }
  janela.show();
  app.exec();
  return 0;
}

}  // namespace taxslip
