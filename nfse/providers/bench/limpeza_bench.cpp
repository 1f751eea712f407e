// The reply clean-up steps that take a document out of a text. The one that takes CDATA off (C), over a reply whose documents nest in CDATA, each
// level's section not split at the "]]>" of the level inside it (the outer section ends at the "]]>"
// that closes it). A section split at each "]]>" doubles them at each level, so a reply nests only a
// few levels that way. The time per level should stay flat as the levels grow.
#include <benchmark/benchmark.h>

#include <exception>
#include <string>

#include "fiscal/text.h"
#include "nfse/kit/ligacao.h"

namespace {

// `niveis` documents, each `<a>` holding the next in CDATA; the innermost holds a text in CDATA.
std::string Aninhado(int niveis) {
  std::string d = "<a><![CDATA[CV&amp;901 < 2]]></a>";
  for (int i = 0; i < niveis; ++i) d = "<a><![CDATA[" + d + "]]></a>";
  return d;
}

// (A reply nested deeper than a platform sends is refused: the time is that of the refusal.)
void BM_SemCdataAninhado(benchmark::State& st) {
  const std::string resposta = Aninhado(static_cast<int>(st.range(0)));
  bool recusada = false;
  for (auto _ : st) {
    try {
      benchmark::DoNotOptimize(nfse::PassoLimpeza('C', resposta, nullptr));
    } catch (const std::exception&) {
      recusada = true;
    }
  }
  st.SetLabel(std::to_string(resposta.size()) + " bytes" + (recusada ? ", refused" : ""));
}
BENCHMARK(BM_SemCdataAninhado)->Arg(10)->Arg(16)->Arg(100)->Arg(300)->Arg(1000)->Arg(3000)->Unit(benchmark::kMillisecond);

// A reply nested as deep as is read, its innermost text long: the time grows with the reply's length.
void BM_SemCdataLongo(benchmark::State& st) {
  std::string d = "<a><![CDATA[" + std::string(static_cast<size_t>(st.range(0)), 'x') + "]]></a>";
  for (int i = 0; i < 16; ++i) d = "<a><![CDATA[" + d + "]]></a>";
  for (auto _ : st) benchmark::DoNotOptimize(nfse::PassoLimpeza('C', d, nullptr));
  st.SetLabel(std::to_string(d.size()) + " bytes");
}
BENCHMARK(BM_SemCdataLongo)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// A reply of many sections, each holding a bare "<![CDATA[" that no "]]>" of its own closes: form 0,
// one in each message; form 1, all their "]]>" at the reply's end, so that each section's end lies far
// after it (and what it would hold starts as markup). The time should grow as the reply's length.
void BM_SemCdataSecoesAbertas(benchmark::State& st) {
  const int n = static_cast<int>(st.range(0));
  std::string d = "<r>";
  for (int i = 0; i < n; ++i) d += st.range(1) == 0 ? "<m><![CDATA[<![CDATA[x]]></m>" : "<![CDATA[<x><![CDATA[b]]>c";
  for (int i = 0; st.range(1) == 1 && i < n; ++i) d += "]]>";
  d += "</r>";
  for (auto _ : st) benchmark::DoNotOptimize(nfse::PassoLimpeza('C', d, nullptr));
  st.SetLabel(std::to_string(d.size()) + " bytes");
}
BENCHMARK(BM_SemCdataSecoesAbertas)
    ->ArgsProduct({{2000, 20000, 200000}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

// The decoding step (D) over a document in a string escaped 2 and 16 times (read) and 17 times (a text:
// every level is tried), its text growing: the time should grow as the reply's length, each level a
// reading of it.
void BM_DocumentoEscapado(benchmark::State& st) {
  std::string d = "<r><m>" + std::string(static_cast<size_t>(st.range(0)), 'x') + " &amp; y</m></r>";
  for (int i = 0; i < st.range(1); ++i) d = fiscal::EscapeXmlMessage(d);
  d = "<return>" + d + "</return>";
  for (auto _ : st) benchmark::DoNotOptimize(nfse::PassoLimpeza('D', d, nullptr));
  st.SetLabel(std::to_string(d.size()) + " bytes");
}
BENCHMARK(BM_DocumentoEscapado)->ArgsProduct({{10000, 100000, 1000000}, {2, 16, 17}})->Unit(benchmark::kMillisecond);

// Many short texts, each escaped deeper than a document is read: each is tried at every level.
void BM_TextosEscapados(benchmark::State& st) {
  std::string d = "<r>";
  for (int i = 0; i < st.range(0); ++i) d += "<m>&amp;amp;amp;amp;amp;amp;amp;amp;amp;amp;amp;amp;amp;amp;amp;amp;amp;lt;b</m>";
  d += "</r>";
  for (auto _ : st) benchmark::DoNotOptimize(nfse::PassoLimpeza('D', d, nullptr));
  st.SetLabel(std::to_string(d.size()) + " bytes");
}
BENCHMARK(BM_TextosEscapados)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
