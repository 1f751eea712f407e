// National emission against the loopback stand-in of the service (HTTPS, client certificate
// required, connections kept as the real service keeps them): the time of one emission of the full
// test invoice (write, sign, compress, post, read the reply) in a run of 100 with one component,
// beside two anchors from the same run: the signing of the same DPS alone, and a bare HTTPS POST
// of the same body with a new connection (TLS handshake with the client certificate) each time.
#include "../tests/fixture.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <set>
#include <vector>

#include "fiscal/http.h"
#include "fiscal/ssl.h"

namespace {

using Clock = std::chrono::steady_clock;

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Processor time of the calling thread (the client's side), in ms: on a busy machine the clock
// also counts the time spent waiting for a processor.
double cpuMs() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

// Processor time of the whole process, in ms: less the client thread's, what the stand-in's threads
// spent serving the request (its share of the wall figure).
double processCpuMs() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// A fixture of the provider's tests, run by hand.
class Bancada : public nacionaltest::NacionalFixture {
 public:
  void TestBody() override {}
  using NacionalFixture::SetUp;
  using NacionalFixture::TearDown;
  using NacionalFixture::pedidosPorConexao;
  using NacionalFixture::caFile;
  nfse::TFiscalNFSe& Componente() { return nfse; }
  fiscal::testkit::StandIn& Servidor() { return *server; }
};

std::string Resposta(const std::string& dps) {
  fiscal::json j = fiscal::json::object();
  j["tipoAmbiente"] = 2;
  j["dataHoraProcessamento"] = "2024-03-15T10:31:02-03:00";
  j["idDps"] = "DPS355030821122233300018100001000000000000123";
  j["chaveAcesso"] = nacionaltest::kChave;
  j["nfseXmlGZipB64"] = nfse::CompactarBase64(nacionaltest::NFSeAutorizada(dps, nacionaltest::kChave, "4321"));
  return j.dump();
}

}  // namespace

int main(int argc, char** argv) {
  // "--perfil": only emissions on a kept connection, many of them, for a profiler to look at.
  const bool perfil = argc > 1 && std::string(argv[1]) == "--perfil";
  const int kEmissoes = perfil ? 2000 : 100;
  // A service that closes every connection after its reply (each emission pays a TLS handshake)
  // beside one that keeps them, as the real service does.
  for (const int porConexao : perfil ? std::vector<int>{1000} : std::vector<int>{1, 1000, 1, 1000}) {
    Bancada b;
    b.pedidosPorConexao = porConexao;
    b.SetUp();
    auto& nfse = b.Componente();
    std::string dps;
    {
      auto& nota = nfse.NotasFiscais().New();
      nacionaltest::PreencherNotaCompleta(nota.NFSe());
      dps = nota.GerarXML();
      nfse.NotasFiscais().Clear();
    }
    b.Servidor().SetReply("/SefinNacional/nfse", nacionaltest::Json(Resposta(dps), 201));

    std::vector<double> emissao, assinatura, postNovo, emissaoCpu, assinaturaCpu, postNovoCpu, servidorCpu;
    for (int i = 0; i < kEmissoes; ++i) {
      nfse.NotasFiscais().Clear();
      nacionaltest::PreencherNotaCompleta(nfse.NotasFiscais().New().NFSe());
      const auto t0 = Clock::now();
      const double c0 = cpuMs(), p0 = processCpuMs();
      nfse.Emitir("1", nfse::meUnitario, false);
      emissaoCpu.push_back(cpuMs() - c0);
      servidorCpu.push_back(processCpuMs() - p0 - emissaoCpu.back());
      emissao.push_back(ms(Clock::now() - t0));
      if (!nfse.WebService().Emite.Sucesso) {
        for (const auto& e : nfse.WebService().Emite.Erros) std::fprintf(stderr, "%s %s\n", e.Codigo.c_str(), e.Descricao.c_str());
        return 1;
      }
    }
    if (perfil) {
      std::printf("emission %6.2f ms (cpu %5.2f; stand-in cpu %5.2f) [median of %d]\n", median(emissao),
                  median(emissaoCpu), median(servidorCpu), kEmissoes);
      b.TearDown();
      return 0;
    }
    std::set<int> portas;
    for (const auto& r : b.Servidor().Requests()) portas.insert(r.clientPort);
    const size_t conexoes = portas.size(), pedidos = b.Servidor().Requests().size();
    for (int i = 0; i < kEmissoes; ++i) {
      const auto t0 = Clock::now();
      const double c0 = cpuMs();
      (void)nfse.SSL().Assinar(dps, "DPS", "infDPS", "", "", "", "Id");
      assinaturaCpu.push_back(cpuMs() - c0);
      assinatura.push_back(ms(Clock::now() - t0));
    }
    for (int i = 0; i < kEmissoes; ++i) {
      fiscal::TFiscalHttpClient http;  // a new client: a new connection and TLS handshake
      http.URL = b.Servidor().BaseUrl() + "/SefinNacional/nfse";
      http.CAFile = b.caFile;
      http.ClientCertificate = nfse.SSL().Certificado();
      http.MimeType = "application/json";
      http.Body = "{\"dpsXmlGZipB64\":\"" + nfse::CompactarBase64(dps) + "\"}";
      const auto t0 = Clock::now();
      const double c0 = cpuMs();
      http.Execute();
      postNovoCpu.push_back(cpuMs() - c0);
      postNovo.push_back(ms(Clock::now() - t0));
    }
    double carga[1] = {0};
    getloadavg(carga, 1);
    std::printf("%-28s emission %6.2f ms (cpu %5.2f; stand-in cpu %5.2f)   anchors: signing alone %5.2f ms (cpu "
                "%5.2f), bare HTTPS POST on a new connection %6.2f ms (cpu %5.2f)   [%d connections for %zu "
                "requests; medians of %d; load average %.1f]\n",
                porConexao == 1 ? "connection closed by server:" : "connection kept by server:", median(emissao),
                median(emissaoCpu), median(servidorCpu), median(assinatura), median(assinaturaCpu), median(postNovo),
                median(postNovoCpu), int(conexoes), pedidos, kEmissoes, carga[0]);
    b.TearDown();
  }
  return 0;
}
