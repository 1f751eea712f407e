#include "Programa.h"

#include <QApplication>
#include <QDateTime>
#include <QMessageBox>

#include <cstring>

#include "Rotinas.h"
#include "pk/data/connection.h"
#include "pk/dataconn/connutils.h"
#include "pk/app.h"
#include "pk/locale.h"
#include "pk/process.h"
#include "vx/switches.h"

namespace taxslip {

int RunTaxslip(int argc, char** argv, const TOpcoesPrograma& opcoes) {
  pk::os::SingleInstance instancia("PKNFSE");
  if (!instancia.acquired()) return 0;
  if (argc < 2 || std::strcmp(argv[1], vx::switches::kTaxslip) != 0) return 0;

  pk::app::Application app(argc, argv);
  pk::locale::installPortuguese(app);
  QStringList argumentos;
  for (int i = 0; i < argc; ++i) argumentos << QString::fromLocal8Bit(argv[i]);
  // The window comes first: the engine loads in the background while it is on screen, and the note
  // is read into it then.
  if (!opcoes.criarDM) {
    try {
      const QString pasta =
          opcoes.pastaPrograma.isEmpty() ? QString::fromStdString(pk::os::programDir()) : opcoes.pastaPrograma;
      pk::data::warmUpEmbeddedEngine(pk::dataconn::loadConnection(pasta).params);
    } catch (const std::exception&) {
      // Config.ini cannot be read: the start meets it again and reports it.
    }
  }
  TFrmPrincipal janela(argumentos, opcoes);
  janela.show();
  QApplication::setOverrideCursor(Qt::WaitCursor);
  pk::data::afterEngineWarmUp(&janela, [&janela] {
    try {
      janela.FormCreate();
      QApplication::restoreOverrideCursor();
    } catch (const std::exception& e) {
      QApplication::restoreOverrideCursor();
      janela.hide();
      const QString msg = QString::fromUtf8(e.what());
      try {
        janela.AddErrorLog(msg);
      } catch (const std::exception&) {
        // the box below still tells the user
      }
      QMessageBox::critical(nullptr, QStringLiteral("Erro"), msg);
      QCoreApplication::quit();
    }
  });
  app.exec();
  return 0;
}

}  // namespace taxslip
