#pragma once
// Ginfes: the version 3 dialect of the platform's ABRASF 1.00 documents, which ISSFortaleza speaks too
// (the same signed messages, schema files, namespaces, prefixes and header; each platform its own
// cancellation).
#include <string>
#include <utility>
#include <vector>

#include "nfse/config_provedor.h"

namespace nfse {
namespace ginfes {

// The platform's schema base.
inline constexpr const char* kSchemas = "http://www.ginfes.com.br";

// The messages signed: the batch, its situation and its query, the queries by RPS and of NFS-e and
// the cancellation.
std::vector<bool TConfigAssinar::*> AssinarV3();
// The schema of each message but the cancellation.
std::vector<std::pair<std::string TConfigSchemas::*, std::string>> SchemasV3();
// The prefixes "ns3" (messages) and "ns4" (RPS types), the "ns2:cabecalho" of version 3 and the
// namespaces of the RPS, the batch, its situation and its query and the queries by RPS and of NFS-e.
void MensagensV3(TConfigMsgDados& m);

}  // namespace ginfes
}  // namespace nfse
