#pragma once
// The embedded engine's search for the ICU library, made short (engineicu.cpp says why).
#include <QString>

namespace pk::data {

// Loads the engine of `engineRoot` (its plugins folder) and sends its requests for ICU versions other
// than the one this process already runs with to that one's folder only. Does nothing when the process
// has no ICU loaded, the engine is not there, or the platform is not one where this applies.
void shortenEngineIcuSearch(const QString& engineRoot);

}  // namespace pk::data
