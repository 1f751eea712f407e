// The ABRASF version 2 layout at volume: writing and reading back RPS (no signing), and a batch whose
// RPS and whole message are signed and then verified, against the bare RSA operations it needs
// (counter vs_bare_rsa, measured side by side as in the signing layer's benchmark).
#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <chrono>
#include <ctime>

#include "fiscal/certificate.h"
#include "fiscal/testkit/pki.h"
#include "nfse/abrasf2/provedor.h"
#include "nfse/fiscal_nfse.h"
#include "nfse/gerenciador_provedor.h"
#include "nfse/testkit/nota_fixture.h"

namespace {

// Processor time of this thread: the ratio on it is what a loaded machine changes least.
double ThreadCpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

using namespace nfse;

class TProvedorBench : public TFiscalNFSeProviderABRASFv2 {
 public:
  using TFiscalNFSeProviderABRASFv2::TFiscalNFSeProviderABRASFv2;

 protected:
  std::unique_ptr<TFiscalNFSeWebservice> InstanciarWebservice(TMetodo metodo) override {
    return CriarWebservice<TFiscalNFSeWebserviceSoap11>(metodo);
  }
};

// The tests' fixture invoice, one taker per RPS.
void Preencher(TNFSe& n, int numero) {
  nfse::testkit::PreencherNotaFixture(n, std::to_string(numero));
  n.OptanteSimplesNacional = snSim;
  n.Tomador.RazaoSocial = "Cliente " + std::to_string(numero);
}

struct Componente {
  Componente() {
    TFiscalNFSeProviderManager::RegistrarClasse("Fiorilli200", &CriarProvedor<TProvedorBench>);
    nfse.Configuracoes().Geral().Salvar = false;
    nfse.Configuracoes().WebServices().Salvar = false;
    nfse.Configuracoes().Arquivos().Salvar = false;
    nfse.Configuracoes().Geral().Emitente.CNPJ = "11222333000181";
    nfse.SetProvedor(proFiorilli, ve202);
  }
  TFiscalNFSe nfse;
};

void BM_EscreverELerRpsV2(benchmark::State& state) {
  Componente c;
  auto& p = *c.nfse.Provider();
  const int n = static_cast<int>(state.range(0));
  std::vector<std::unique_ptr<TNFSe>> notas;
  for (int i = 0; i < n; ++i) {
    notas.push_back(std::make_unique<TNFSe>());
    Preencher(*notas.back(), i + 1);
  }
  std::string xml, alertas, tratado;
  TtpXML tipo;
  for (auto _ : state) {
    for (const auto& nota : notas) {
      p.GerarXml(*nota, xml, alertas);
      TNFSe lida;
      p.LerXML(xml, lida, tipo, tratado);
      benchmark::DoNotOptimize(lida.Servico.Valores.ValorLiquidoNfse);
    }
  }
}

void RsaPuro(EVP_PKEY* priv, EVP_PKEY* pub, int assinaturas) {
  static const unsigned char dados[] = "SignedInfo canonicalizado de uma assinatura";
  unsigned char sig[512];
  for (int i = 0; i < assinaturas; ++i) {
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

// The signing part of a synchronous batch of n version 2 RPS: each RPS (as the layout's writer wrote
// it) signed, the batch built from them and signed, and every signature verified.
void BM_AssinarEVerificarLoteV2(benchmark::State& state) {
  Componente c;
  const auto& pki = fiscal::testkit::TestPki::Get(std::string(PK_BENCH_PKI_DIR));
  auto& ssl = c.nfse.SSL();
  ssl.SetDadosPFX(pki.clientPfx);
  ssl.SetSenha(pki.password);
  auto& p = *c.nfse.Provider();
  const int n = static_cast<int>(state.range(0));
  std::vector<std::string> rps;
  for (int i = 0; i < n; ++i) {
    TNFSe nota;
    Preencher(nota, i + 1);
    std::string xml, alertas;
    p.GerarXml(nota, xml, alertas);
    rps.push_back("<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + xml);
  }
  auto cert = ssl.Certificado();
  EVP_PKEY* pub = X509_get_pubkey(cert->Certificate());
  std::string msg;
  double lote = 0, rsa = 0, loteCpu = 0, rsaCpu = 0;
  using relogio = std::chrono::steady_clock;
  for (auto _ : state) {
    const double c0 = ThreadCpuSeconds();
    auto t0 = relogio::now();
    std::string lista;
    for (const auto& r : rps) {
      std::string assinado = ssl.Assinar(r, "Rps", "InfDeclaracaoPrestacaoServico");
      lista += "<Rps>" + assinado.substr(assinado.find('>', assinado.find("<Rps")) + 1);
    }
    const std::string assinado = ssl.Assinar(
        "<EnviarLoteRpsSincronoEnvio xmlns=\"" + std::string(kNameSpaceABRASFv2) +
            "\"><LoteRps Id=\"Lote_1\" versao=\"2.00\"><NumeroLote>1</NumeroLote><CpfCnpj><Cnpj>11222333000181"
            "</Cnpj></CpfCnpj><QuantidadeRps>" + std::to_string(n) + "</QuantidadeRps><ListaRps>" + lista +
            "</ListaRps></LoteRps></EnviarLoteRpsSincronoEnvio>",
        "EnviarLoteRpsSincronoEnvio", "LoteRps");
    const bool ok = ssl.VerificarAssinatura(assinado, msg);
    auto t1 = relogio::now();
    const double c1 = ThreadCpuSeconds();
    if (!ok) {
      state.SkipWithError(msg.c_str());
      break;
    }
    state.PauseTiming();
    const double c2 = ThreadCpuSeconds();
    auto t2 = relogio::now();
    RsaPuro(cert->PrivateKey(), pub, n + 1);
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

}  // namespace

BENCHMARK(BM_EscreverELerRpsV2)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AssinarEVerificarLoteV2)->Arg(1)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
