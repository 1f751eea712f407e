#pragma once
// Start-up of the host program PelrukOS: everything main() does, callable from tests.
#include "vx/ModuleInterface.h"

#include <QDate>
#include <QStringList>

#include <functional>
#include <memory>

namespace pelrukos {

// The message shown when the screen is too small (caption "Aviso").
QString SmallScreenText();
bool ScreenNeedsWarning(int screenHeight);

// yyMMdd of the day as a number (12 December 2026: 261212).
int BuildNumberFor(const QDate& day);

// Starts <folder>/selfpatch with its switch and the host's file name and waits for it; nothing
// happens when it is not there. Answers whether it ran.
bool RunSelfpatch(const QString& folder, const QString& hostFileName);

// The host procedure "CreateBorderComp": decorates a form unless `args` holds "-nohelper".
void CreateBorderComp(vx::TModule* module, QObject* sender, const QStringList& args);

// The modules the host registers, in order.
struct Registration {
  enum Kind { Ordinary, Research, Extended } kind;
  const char* name;
};
const std::vector<Registration>& Registrations();

struct StartOptions {
  QStringList args;       // the command line (without the program name)
  QString programFolder;  // empty: the folder of the running program
  int screenHeight = -1;  // -1: the primary screen's height
  std::function<void(const QString&)> warn;  // unset: a warning box
};

// Steps of the start-up after the application object exists: screen check, updater, registry,
// resource libraries, identity, host procedure, the registrations and the main module.
// Registration errors are raised (vx::Exception) before any window opens.
std::unique_ptr<vx::TModuleInterface> StartUp(const StartOptions& options);

// SIGTERM, SIGINT and SIGHUP end the program cleanly at any point, also at its log-in window: the
// signal is taken in the event loop and runs EndNow. Needs the application object.
void EndOnSignals();
// Ends the program now: no question is asked, open dialogs are left unanswered, windows close
// (a record being edited is cancelled, never half-written) and every event loop is left.
void EndNow();
// The signal that ended the program (0: none).
int EndSignal();

// The whole program: returns the exit code; a start-up error is shown and ends the program.
int Run(int argc, char** argv);

}  // namespace pelrukos
