// 10 million look-ups each way over a mix of codes with and without a pair (goal: under 0.5 s each).

#include "nfse/municipios.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

using namespace nfse::municipios;

constexpr int kLookups = 10'000'000;

// Every key of the table plus codes near and between the states' ranges, in a scattered order.
std::vector<std::int32_t> ibgeCodes() {
  std::vector<std::int32_t> codes;
  for (int t = 1; t <= 9997; ++t) {
    const std::string ibge = MunicipioTomToIbge(std::to_string(t));
    if (ibge != "-1") codes.push_back(std::stoi(ibge));
  }
  for (std::int32_t c : {0, 33, 1100014, 1200012, 5300109, 2999999, -1, 530020}) codes.push_back(c);
  for (std::size_t i = 0; i < codes.size(); ++i) std::swap(codes[i], codes[(i * 7919) % codes.size()]);
  return codes;
}

// Four-digit TOM codes 0000..9999, some with fewer digits and a few with a sign or blank.
std::vector<std::string> tomTexts() {
  std::vector<std::string> texts;
  for (int t = 0; t <= 9999; ++t) {
    std::string s = std::to_string(t);
    texts.push_back(t % 5 == 0 ? s : std::string(4 - s.size(), '0') + s);
  }
  texts.insert(texts.end(), {" 33", "+33", "-1", "4294967296"});
  for (std::size_t i = 0; i < texts.size(); ++i) std::swap(texts[i], texts[(i * 7919) % texts.size()]);
  return texts;
}

void BM_IbgeToTom_10M(benchmark::State& state) {
  const auto codes = ibgeCodes();
  for (auto _ : state) {
    std::size_t i = 0;
    for (int n = 0; n < kLookups; ++n) {
      benchmark::DoNotOptimize(MunicipioIbgeToTom(codes[i]));
      if (++i == codes.size()) i = 0;
    }
  }
}
BENCHMARK(BM_IbgeToTom_10M)->Unit(benchmark::kMillisecond);

void BM_TomToIbge_10M(benchmark::State& state) {
  const auto texts = tomTexts();
  for (auto _ : state) {
    std::size_t i = 0;
    for (int n = 0; n < kLookups; ++n) {
      benchmark::DoNotOptimize(MunicipioTomToIbge(texts[i]));
      if (++i == texts.size()) i = 0;
    }
  }
}
BENCHMARK(BM_TomToIbge_10M)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
