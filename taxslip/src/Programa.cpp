#include "Programa.h"

#include <QApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QMessageBox>
#include <QThread>

#include <cstdio>
#include <cstdlib>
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
  if (argc < 2 || std::strcmp(argv[1], vx::switches::kTaxslip) != 0) return 0;
  pk::os::SingleInstance instancia("PKNFSE");

  pk::app::Application app(argc, argv);
  pk::locale::installPortuguese(app);
  pk::app::EndOnSignals();  // before the engine loads (its warm-up below)
  if (!instancia.acquired()) {
    // Another copy holds the lock (or there is no private folder for it): the user who asked for
    // this one is told why nothing opens.
    const QString msg =
        !instancia.problem().empty()
            ? QString::fromStdString(instancia.problem())
            : QStringLiteral("O Emissor de Nota Fiscal de Serviço já está aberto. Conclua a nota em andamento e "
                             "feche-o antes de abrir outra.");
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))  // nobody to answer a window
      std::fprintf(stderr, "%s\n", msg.toUtf8().constData());
    else
      QMessageBox::information(nullptr, QStringLiteral("Emissor de Nota Fiscal de Serviço"), msg);
    return 1;
  }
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
      // Ending on a signal: the engine closed the connection on its way out, nothing failed. Its own
      // handler runs before ours (on whichever thread took the signal): a shutdown waits for ours.
      if (QString::fromUtf8(e.what()).contains(QLatin1String("shutdown"), Qt::CaseInsensitive)) {
        const QDeadlineTimer prazo(2000);
        while (!pk::app::EndSignal() && !prazo.hasExpired()) QThread::msleep(10);
      }
      if (pk::app::EndSignal()) {
        QCoreApplication::quit();
        return;
      }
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
  // Ended by a signal while a worker still runs: it would reach into the window being destroyed.
  // What it sends was marked on the note before it left, so the next start asks the platform.
  if (pk::app::EndSignal() && janela.OperacoesEmAndamento() > 0) {
    std::fflush(nullptr);
    std::_Exit(0);
  }
  return 0;
}

}  // namespace taxslip
