#pragma once
// The fixture invoice the tests of the layouts and of the platform adapters start from: an RPS of
// a repair shop in São Paulo to a person, with free texts holding "&", "<" and a line break. Each
// test fixture fills it and then states its own differences.
#include <string>

#include "nfse/nfse.h"

namespace nfse::testkit {

inline constexpr int kMunicipio = 3550308;  // São Paulo
inline constexpr const char* kCnpjPrestador = "11222333000181";
inline constexpr const char* kInscMunPrestador = "12345678";

// Fills the fixture invoice into `n`, RPS `numeroRps` of series "A1".
void PreencherNotaFixture(TNFSe& n, const std::string& numeroRps = "1");

}  // namespace nfse::testkit
