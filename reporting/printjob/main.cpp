// printjob: runs one report definition and ends (see the library in src/).
// Exit code 0 when the output was produced (or the designer was closed), 1 after an error (shown in
// the "Erro" box and written to standard error).
#include <QApplication>

#include "pk/app.h"
#include "pk/locale.h"
#include "window.h"

int main(int argc, char** argv) {
  pk::app::Application app(argc, argv);
  pk::locale::installPortuguese(app);
  pk::app::EndOnSignals();  // before the engine loads
  printjob::RunSettings settings = printjob::parseCommandLine(app.arguments().mid(1));
  printjob::nameApplication(settings);
  printjob::Window w(settings, QCoreApplication::applicationDirPath());
  if (!printjob::runsHidden(settings)) w.show();
  const int code = app.exec();
  // Ended by a signal (the session's end): whatever the run had reached, the program ends as asked.
  return pk::app::EndSignal() ? 0 : code;
}
