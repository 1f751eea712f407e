// Signing and verifying a batch of N RPS (each RPS signed, then the batch): the cost per signature
// should not grow with the batch size.
#include <benchmark/benchmark.h>

#include "fiscal/ssl.h"
#include "fiscal/testkit/pki.h"

namespace {

const fiscal::testkit::TestPki& Pki() {
  return fiscal::testkit::TestPki::Get(std::string(PK_BENCH_PKI_DIR));
}

std::string Rps(int n) {
  std::string num = std::to_string(n);
  return "<Rps xmlns=\"http://www.abrasf.org.br/ABRASF/arquivos/nfse.xsd\"><InfRps Id=\"Rps_" + num +
         "A\"><IdentificacaoRps><Numero>" + num +
         "</Numero><Serie>A</Serie><Tipo>1</Tipo></IdentificacaoRps><DataEmissao>2024-05-01T10:00:00</DataEmissao>"
         "<Servico><Valores><ValorServicos>100.00</ValorServicos><ValorIss>5.00</ValorIss></Valores>"
         "<ItemListaServico>14.01</ItemListaServico><Discriminacao>Conserto de equipamento</Discriminacao>"
         "<CodigoMunicipio>3550308</CodigoMunicipio></Servico><Prestador><Cnpj>11222333000181</Cnpj>"
         "<InscricaoMunicipal>12345</InscricaoMunicipal></Prestador><Tomador><RazaoSocial>Cliente " + num +
         "</RazaoSocial></Tomador></InfRps></Rps>";
}

std::string SignBatch(fiscal::TDFeSSL& ssl, int count) {
  std::string lista;
  for (int i = 1; i <= count; ++i) {
    std::string rps = ssl.Assinar(Rps(i), "Rps", "InfRps");
    lista += "<Rps>" + rps.substr(rps.find('>') + 1);
  }
  return ssl.Assinar("<EnviarLoteRpsEnvio xmlns=\"http://www.abrasf.org.br/ABRASF/arquivos/nfse.xsd\">"
                     "<LoteRps Id=\"Lote_1\"><NumeroLote>1</NumeroLote><ListaRps>" + lista +
                         "</ListaRps></LoteRps></EnviarLoteRpsEnvio>",
                     "EnviarLoteRpsEnvio", "LoteRps");
}

void BM_SignBatch(benchmark::State& state) {
  fiscal::TDFeSSL ssl;
  ssl.SetDadosPFX(Pki().clientPfx);
  ssl.SetSenha(Pki().password);
  ssl.CarregarCertificado();
  for (auto _ : state) benchmark::DoNotOptimize(SignBatch(ssl, static_cast<int>(state.range(0))));
  state.counters["per_signature_us"] = benchmark::Counter(
      static_cast<double>(state.range(0) + 1), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_VerifyBatch(benchmark::State& state) {
  fiscal::TDFeSSL ssl;
  ssl.SetDadosPFX(Pki().clientPfx);
  ssl.SetSenha(Pki().password);
  std::string xml = SignBatch(ssl, static_cast<int>(state.range(0)));
  std::string msg;
  for (auto _ : state)
    if (!ssl.VerificarAssinatura(xml, msg)) state.SkipWithError(msg.c_str());
  state.counters["per_signature_us"] = benchmark::Counter(
      static_cast<double>(state.range(0) + 1), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_SignAndVerifyBatch(benchmark::State& state) {
  fiscal::TDFeSSL ssl;
  ssl.SetDadosPFX(Pki().clientPfx);
  ssl.SetSenha(Pki().password);
  ssl.CarregarCertificado();
  std::string msg;
  for (auto _ : state) {
    std::string xml = SignBatch(ssl, static_cast<int>(state.range(0)));
    if (!ssl.VerificarAssinatura(xml, msg)) state.SkipWithError(msg.c_str());
  }
}

}  // namespace

BENCHMARK(BM_SignBatch)->Arg(1)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VerifyBatch)->Arg(1)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SignAndVerifyBatch)->Arg(1)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
