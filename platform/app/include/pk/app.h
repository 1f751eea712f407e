#pragma once
// The application object of every program (the host, taxslip, printjob and its designer, sheetgen,
// partfetch). An exception that a window lets escape from an event handler would end the program
// and lose what the user typed; here it is caught where the event is delivered, written to the
// program's log and shown in Portuguese, and the program keeps running. One box at a time, and a
// timer that keeps failing shows its box once: its repeats are only logged. A silent abort
// (pk::SilentAbort) ends its operation quietly.
#include <QApplication>

#include <exception>
#include <functional>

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

// ---- Ending on a signal (every program: the host, taxslip, printjob and its designer) ----
// SIGTERM, SIGINT and SIGHUP end the program cleanly at any point: the signal is taken in the event
// loop and runs EndNow. Call it once the application object exists and before the first database
// connection: the data layer keeps the handlers it finds then, so the engine's client library never
// puts its own (which would shut the connections down under the running program) in their place.
// The signal is also taken at once off the main thread: what was registered with pk::os::onEndRequest
// runs (the statements running on the data layer's connections are cancelled, so a main thread held
// in a long query comes back to its loop) and the grace period of EndNow starts then.
void EndOnSignals();
// Ends the program now: the OnEnding hooks run, open dialogs are left unanswered, every window closes
// and every event loop is left; whatever still holds the program 10 seconds later (counted from the
// signal, when one ended it; the environment's PK_END_GRACE_MS, in milliseconds, replaces the 10
// seconds) ends with it.
// From then on Ending() is true: windows close without their questions and save nothing.
void EndNow();
bool Ending();
// The signal that ended the program (0: none).
int EndSignal();
// Runs `hook` first when the program ends.
void OnEnding(std::function<void()> hook);

}  // namespace pk::app
