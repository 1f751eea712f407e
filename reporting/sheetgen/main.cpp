// sheetgen: prints the rows a list window handed over (repvw.dat, repvwi.dat) as a fixed-width
// report and opens the PDF (see the library in src/). Started only by the system's own list
// windows: without the start switch it ends at once, showing nothing.
#include <QApplication>

#include "pk/app.h"
#include "pk/locale.h"
#include "window.h"

int main(int argc, char** argv) {
  QStringList args;
  for (int i = 1; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
  int company = 0;
  try {
    if (!sheetgen::parseCommandLine(args, &company)) return sheetgen::ExitRefused;
  } catch (const std::exception& e) {
    pk::app::Application app(argc, argv);
    pk::locale::installPortuguese(app);
    sheetgen::DesktopUi().error(QString::fromUtf8(e.what()));
    return sheetgen::ExitError;
  }
  pk::app::Application app(argc, argv);
  pk::locale::installPortuguese(app);
  pk::app::EndOnSignals();  // before the engine loads
  sheetgen::Window w(QCoreApplication::applicationDirPath(), company);
  w.show();
  return app.exec();
}
