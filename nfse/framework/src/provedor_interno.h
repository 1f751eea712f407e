#pragma once
// Small helpers shared by the sources of the provider base (not part of its interface).
#include <string>

#include "nfse/tipos.h"

namespace nfse::interno {

// The folder with a trailing "/" (an empty one stays empty).
inline std::string ComBarra(std::string p) {
  if (!p.empty() && p.back() != '/') p += '/';
  return p;
}

inline constexpr const char* kDeclaracaoUtf8 = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

}  // namespace nfse::interno
