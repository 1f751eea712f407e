// The reply clean-up step that takes CDATA off (C), over a reply whose documents nest in CDATA, each
// level's section not split at the "]]>" of the level inside it (the outer section ends at the "]]>"
// that closes it). A section split at each "]]>" doubles them at each level, so a reply nests only a
// few levels that way. The time per level should stay flat as the levels grow.
#include <benchmark/benchmark.h>

#include <string>

#include "nfse/kit/ligacao.h"

namespace {

// `niveis` documents, each `<a>` holding the next in CDATA; the innermost holds a text in CDATA.
std::string Aninhado(int niveis) {
  std::string d = "<a><![CDATA[CV&amp;901 < 2]]></a>";
  for (int i = 0; i < niveis; ++i) d = "<a><![CDATA[" + d + "]]></a>";
  return d;
}

void BM_SemCdataAninhado(benchmark::State& st) {
  const std::string resposta = Aninhado(static_cast<int>(st.range(0)));
  for (auto _ : st) benchmark::DoNotOptimize(nfse::PassoLimpeza('C', resposta, nullptr));
  st.SetLabel(std::to_string(resposta.size()) + " bytes");
}
BENCHMARK(BM_SemCdataAninhado)->Arg(10)->Arg(100)->Arg(300)->Arg(1000)->Arg(3000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
