#pragma once
// The built-in texts generated at build time (see tools/params_gen.cpp).
#include <string_view>

namespace nfse::recursos {
std::string_view FiscalNFSeServicos();
std::string_view TabServicos();
}  // namespace nfse::recursos
