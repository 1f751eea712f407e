#pragma once
// The generated code table (municipios_table.cpp in the build folder). Internal to the library and its tests.

#include <cstddef>
#include <cstdint>

namespace nfse::municipios::table {

struct Par {
  std::int32_t ibge;
  std::int16_t tom;
};

inline constexpr std::size_t kPares = 5570;
inline constexpr int kTomMax = 9997;

// Every pair, in increasing IBGE order.
extern const Par kPorIbge[kPares];
// Slot t holds the IBGE code whose TOM code is t, or -1; slots 0..kTomMax.
extern const std::int32_t kPorTom[kTomMax + 1];

}  // namespace nfse::municipios::table
