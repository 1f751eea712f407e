// Reading a large INI text (the size of the municipality parameter text) and looking keys up in it.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "pk/ini.h"

namespace {

constexpr int kSections = 5600;

// ~700 KB: 5,600 sections of five keys each.
const std::string& sampleFile() {
  static const std::string path = [] {
    std::string text;
    for (int i = 0; i < kSections; ++i) {
      text += "[" + std::to_string(1100000 + i) + "]\r\n";
      text += "Nome=Municipio numero " + std::to_string(i) + "\r\n";
      text += "UF=SP\r\nProvedor=Provedor" + std::to_string(i % 130) + "\r\n";
      text += "Versao=2.04\r\nParams=NaoGerarGrupoIBSCBS:1|Assinar:1\r\n\r\n";
    }
    auto p = (std::filesystem::temp_directory_path() / "pk_ini_bench.ini").string();
    std::ofstream(p, std::ios::binary) << text;
    return p;
  }();
  return path;
}

void BM_IniRead(benchmark::State& state) {
  const std::string& path = sampleFile();
  for (auto _ : state) {
    pk::IniFile ini(path);
    benchmark::DoNotOptimize(ini);
  }
  state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(path));
}
BENCHMARK(BM_IniRead)->Unit(benchmark::kMillisecond);

// 100,000 look-ups per iteration, keys in mixed case, a tenth of them missing.
void BM_IniLookups(benchmark::State& state) {
  pk::IniFile ini(sampleFile());
  std::mt19937 rng(42);
  std::vector<std::pair<std::string, std::string>> queries;
  const char* keys[] = {"nome", "UF", "PROVEDOR", "Versao", "params", "Missing"};
  for (int i = 0; i < 100000; ++i) {
    int section = static_cast<int>(rng() % kSections);
    queries.emplace_back(std::to_string(1100000 + section), keys[rng() % 6]);
  }
  for (auto _ : state) {
    size_t found = 0;
    for (const auto& [s, k] : queries) found += ini.find(s, k).has_value();
    benchmark::DoNotOptimize(found);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<long>(queries.size()));
}
BENCHMARK(BM_IniLookups)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
