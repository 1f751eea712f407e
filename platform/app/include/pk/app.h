#pragma once
// The application object of every program (the host, taxslip, printjob and its designer, sheetgen,
// partfetch). An exception that a window lets escape from an event handler would end the program
// and lose what the user typed; here it is caught where the event is delivered, written to the
// program's log and shown in Portuguese, and the program keeps running. A silent abort
// (pk::SilentAbort) ends its operation quietly.
#include <QApplication>

#include <exception>

namespace pk::app {

class Application : public QApplication {
 public:
  Application(int& argc, char** argv);
  bool notify(QObject* receiver, QEvent* event) override;
};

// What the user is told of an exception that escaped (`e` null: one of no known kind).
QString EscapedText(const std::exception* e);
// Writes the exception to the log and shows it in an "Erro" box over the active window.
void ReportEscaped(const std::exception* e);

}  // namespace pk::app
