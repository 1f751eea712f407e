#pragma once
// partfetch, the company-data fetcher that GetParticipante hands a CNPJ to (shared/Upartfetch.h).
//
// This installation has no online source for company data, so the program answers only from the
// answer it already has: when section [CNPJ] of Config.ini in its folder holds data for the asked
// number (keys CNPJ and Razao), it marks that answer fresh (Usado=1); for any other number it tells
// the user that the lookup is not available and leaves Usado as the caller set it.
//
// Command line: the start switch (vx::switches::kPartfetch), optionally followed by the 14-digit
// CNPJ. Without the switch the program ends at once and silently. Without a CNPJ it asks for one,
// holding the lock "DRAV_PFETCH" while the user works in it, so the caller waits for it.
#include <QString>
#include <QStringList>

#include <functional>

namespace partfetch {

// Runs the program: `args` without the program name; `folder` holds Config.ini. `askCnpj` asks
// the user for a number (empty: cancelled); `tell` shows a message. Returns the exit code.
int Run(const QStringList& args, const QString& folder, const std::function<QString()>& askCnpj,
        const std::function<void(const QString&)>& tell);

}  // namespace partfetch
