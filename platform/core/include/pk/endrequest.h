#pragma once
// The program has been asked to end (SIGTERM, SIGINT or SIGHUP: see pk::app::EndOnSignals). Its main
// thread may be inside a call that takes minutes (a report's query) and sees the request only when
// that call returns; what can cut such a call short is registered here by the layer that owns it
// (the data layer: the statements running on its connections) and runs at once, on the thread that
// takes the request, never on the main thread.
#include <functional>

namespace pk::os {

// Registers `hook`. Hooks must not wait for the main thread.
void onEndRequest(std::function<void()> hook);
// Notes the request and runs every hook, in the order registered (the first request only).
void requestEnd();
// True once the program was asked to end: a long job checks it between its steps and stops.
bool endRequested();

}  // namespace pk::os
