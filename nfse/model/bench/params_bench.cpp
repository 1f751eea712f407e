// Parsing the built-in municipality parameter text and selecting a municipality.
#include <benchmark/benchmark.h>

#include "nfse/configuracoes.h"
#include "nfse/ini_params.h"

namespace {

class Componente : public fiscal::TFiscalDFe, public nfse::INFSeComponente {
 public:
  nfse::TConfiguracoesNFSe& Conf() { return static_cast<nfse::TConfiguracoesNFSe&>(Configuracoes()); }
  void LerCidades() override { LerParamsIni(); }
  void SetProvider() override {}
  void LiberarProvider() override {}
  nfse::TConfigGeral* ConfigGeralProvider() override { return nullptr; }

 protected:
  std::unique_ptr<fiscal::TConfiguracoes> CriarConfiguracoes() override {
    return std::make_unique<nfse::TConfiguracoesNFSe>(this);
  }
};

void BM_ParseParams(benchmark::State& st) {
  std::string_view texto = nfse::RecursoNFSe("FiscalNFSeServicos");
  for (auto _ : st) {
    nfse::TIniParams ini;
    ini.Carregar(texto);
    benchmark::DoNotOptimize(ini);
  }
  st.SetLabel(std::to_string(texto.size()) + " bytes");
}
BENCHMARK(BM_ParseParams)->Unit(benchmark::kMillisecond);

// One municipality change through the configuration (the text already loaded), followed by the
// adapter's reading of its endpoints with the platform fall-back.
void BM_SelecionarMunicipio(benchmark::State& st) {
  Componente c;
  auto& g = c.Conf().Geral();
  g.LayoutNFSe = nfse::lnfsPadraoNacionalv1;
  g.SetCodigoMunicipio(3550308);
  const int codigos[] = {3550308, 3304557, 4106902, 5300108, 1100015};
  size_t i = 0;
  for (auto _ : st) {
    g.SetCodigoMunicipio(codigos[i++ % 5]);
    nfse::TConfigWebServices ws;
    nfse::TConfigGeral geral;
    nfse::CarregarConfigWebServices(g.PIniParams, std::to_string(g.CodigoMunicipio()), g.xProvedor, g.Provedor, ws,
                                    geral);
    benchmark::DoNotOptimize(ws);
  }
}
BENCHMARK(BM_SelecionarMunicipio)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
