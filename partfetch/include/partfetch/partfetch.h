#pragma once
// partfetch, the company-data fetcher that GetParticipante hands a CNPJ to (shared/Upartfetch.h).
//
// It looks the company up in a public CNPJ service over HTTPS (GET <address>/<14 digits>, a JSON
// object in reply) and writes what it found to section [CNPJ] of Config.ini in its folder: the keys
// CNPJ, Razao, Fantasia, Endereco, Numero, Complemento, CEP, Bairro, Cidade and Estado, then
// Usado=1. When nothing was found (a CNPJ that is not valid, an unknown CNPJ, the service out of
// reach or answering something unreadable) it tells the user why and leaves Usado as the caller set
// it, so no old answer passes for this one.
//
// Settings, section [BUSCA_CNPJ] of the same Config.ini:
//   URL      the service's address without the number (https only; default kDefaultServiceUrl)
//   CAFile   trusted CA bundle for the service's certificate (empty: the system's)
//   TimeOut  seconds for the whole exchange (default 20)
//
// Command line: the start switch (vx::switches::kPartfetch), optionally followed by the 14-digit
// CNPJ. Without the switch the program ends at once and silently. Without a CNPJ it asks for one,
// holding the lock "DRAV_PFETCH" while the user works in it, so the caller waits for it.
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <string_view>

namespace partfetch {

inline constexpr const char* kDefaultServiceUrl = "https://brasilapi.com.br/api/cnpj/v1";

// Exit codes of Run.
enum ExitCode : int {
  kAnswered = 0,    // data written to [CNPJ] (or the user cancelled the typed number)
  kNoSwitch = 1,    // not started by the system
  kNotSaved = 2,    // data found but Config.ini could not be written
  kNotFound = 3,    // no data: the user was told why
};

// A company's registration data as [CNPJ] holds it.
struct Company {
  QString cnpj, razao, fantasia, endereco, numero, complemento, cep, bairro, cidade, estado;
};

// The company in the service's JSON reply; nothing when the text is no JSON object or holds no
// corporate name. Texts are trimmed and kept on one line.
std::optional<Company> CompanyFromJson(std::string_view body);

// Runs the program: `args` without the program name; `folder` holds Config.ini. `askCnpj` asks
// the user for a number (empty: cancelled); `tell` shows a message. Returns an ExitCode.
int Run(const QStringList& args, const QString& folder, const std::function<QString()>& askCnpj,
        const std::function<void(const QString&)>& tell);

}  // namespace partfetch
