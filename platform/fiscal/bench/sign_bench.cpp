// Signing and verifying a batch of N RPS (each RPS signed, then the batch): the cost per signature
// should not grow with the batch size. BM_BareRsa does only the RSA operations such a batch needs
// (N + 1 RSA-SHA1 signatures and as many verifications, with the same key): the goal is a signed and
// verified batch within 1.4 times that (vs_bare_rsa; vs_bare_rsa_cpu is the same ratio in processor time).
#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <chrono>
#include <ctime>

#include "fiscal/certificate.h"
#include "fiscal/ssl.h"
#include "fiscal/testkit/pki.h"

namespace {

// Processor time of this thread: the ratio on it is what a loaded machine changes least.
double ThreadCpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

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

// The RSA operations a batch of n RPS needs: n + 1 RSA-SHA1 signatures and as many verifications.
void BareRsa(EVP_PKEY* priv, EVP_PKEY* pub, int n) {
  static const unsigned char dados[] = "SignedInfo canonicalizado de uma assinatura";
  unsigned char sig[512];
  for (int i = 0; i <= n; ++i) {
    size_t len = sizeof sig;
    EVP_MD_CTX* s = EVP_MD_CTX_new();
    EVP_DigestSignInit(s, nullptr, EVP_sha1(), nullptr, priv);
    EVP_DigestSign(s, sig, &len, dados, sizeof dados);
    EVP_MD_CTX_free(s);
    EVP_MD_CTX* v = EVP_MD_CTX_new();
    EVP_DigestVerifyInit(v, nullptr, EVP_sha1(), nullptr, pub);
    EVP_DigestVerify(v, sig, len, dados, sizeof dados);
    EVP_MD_CTX_free(v);
  }
}

// Signs and verifies the batch, and after each round (off the clock) does only the bare RSA
// operations with the same key: the counter vs_bare_rsa is the ratio of the two, measured side by
// side so that the load of the machine weighs on both alike.
void BM_SignAndVerifyBatch(benchmark::State& state) {
  fiscal::TDFeSSL ssl;
  ssl.SetDadosPFX(Pki().clientPfx);
  ssl.SetSenha(Pki().password);
  ssl.CarregarCertificado();
  EVP_PKEY* pub = X509_get_pubkey(ssl.Certificado()->Certificate());
  const int n = static_cast<int>(state.range(0));
  std::string msg;
  double lote = 0, rsa = 0, loteCpu = 0, rsaCpu = 0;
  using relogio = std::chrono::steady_clock;
  for (auto _ : state) {
    const double c0 = ThreadCpuSeconds();
    auto t0 = relogio::now();
    std::string xml = SignBatch(ssl, n);
    if (!ssl.VerificarAssinatura(xml, msg)) state.SkipWithError(msg.c_str());
    auto t1 = relogio::now();
    const double c1 = ThreadCpuSeconds();
    state.PauseTiming();
    const double c2 = ThreadCpuSeconds();
    auto t2 = relogio::now();
    BareRsa(ssl.Certificado()->PrivateKey(), pub, n);
    auto t3 = relogio::now();
    const double c3 = ThreadCpuSeconds();
    state.ResumeTiming();
    lote += std::chrono::duration<double>(t1 - t0).count();
    rsa += std::chrono::duration<double>(t3 - t2).count();
    loteCpu += c1 - c0;
    rsaCpu += c3 - c2;
  }
  EVP_PKEY_free(pub);
  state.counters["vs_bare_rsa"] = rsa > 0 ? lote / rsa : 0;
  state.counters["vs_bare_rsa_cpu"] = rsaCpu > 0 ? loteCpu / rsaCpu : 0;
}

void BM_BareRsa(benchmark::State& state) {
  auto cert = fiscal::TFiscalCertificate::LoadPfx(Pki().clientPfx, Pki().password);
  EVP_PKEY* pub = X509_get_pubkey(cert->Certificate());
  for (auto _ : state) BareRsa(cert->PrivateKey(), pub, static_cast<int>(state.range(0)));
  EVP_PKEY_free(pub);
}

}  // namespace

BENCHMARK(BM_BareRsa)->Arg(1)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SignBatch)->Arg(1)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VerifyBatch)->Arg(1)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SignAndVerifyBatch)->Arg(1)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
