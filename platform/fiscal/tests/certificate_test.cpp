#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <memory>
#include <filesystem>
#include <thread>
#include <vector>

#include "pk/endswithin.h"
#include "fiscal/certificate.h"
#include "fiscal/exception.h"
#include "fiscal/ssl.h"
#include "fixture.h"

using namespace fiscal;
using fiscaltest::Pki;

namespace {

std::string ErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const EFiscalDFeException& e) {
    return e.what();
  }
  return "(no error)";
}

TEST(Certificate, ModernAndLegacyPkcs12Load) {
  struct Case { const char* name; std::string bytes; };
  for (const Case& c : {Case{"modern", Pki().clientPfx}, Case{"legacy", Pki().clientLegacyPfx}}) {
    auto cert = TFiscalCertificate::LoadPfx(c.bytes, Pki().password);
    EXPECT_EQ(cert->CNPJ(), Pki().clientCnpj) << c.name;
    EXPECT_EQ(cert->RazaoSocial(), "EMPRESA TESTE LTDA") << c.name;
    EXPECT_EQ(cert->NumeroSerie(), "05") << c.name;
    EXPECT_FALSE(cert->Chain().empty()) << c.name;
    EXPECT_FALSE(cert->Expirado(ClockNow())) << c.name;
  }
  auto fromFile = TFiscalCertificate::LoadPfxFile(Pki().clientLegacyPfxFile, Pki().password);
  EXPECT_EQ(fromFile->CNPJ(), Pki().clientCnpj);
}

TEST(Certificate, LoadErrorsAreClear) {
  EXPECT_EQ(ErrorOf([] { TFiscalCertificate::LoadPfx(Pki().clientPfx, "errada"); }), "Senha do certificado inválida");
  EXPECT_EQ(ErrorOf([] { TFiscalCertificate::LoadPfx("lixo", "1234"); }),
            "Certificado inválido ou corrompido (não é um arquivo PKCS#12)");
  EXPECT_EQ(ErrorOf([] { TFiscalCertificate::LoadPfxFile("/nao/existe.pfx", "1234"); }),
            "Arquivo do certificado não encontrado: /nao/existe.pfx");
  // A pipe or an endless device where the certificate should be: said at once, not waited on.
  const std::string dir = testkit::MakeTempDir("certificado");
  const std::string fifo = dir + "/canal.pfx", zero = dir + "/zero.pfx";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::filesystem::create_symlink("/dev/zero", zero);
  for (const auto& [path, reason] : {std::pair{fifo, "é um canal (FIFO)"}, std::pair{zero, "é um dispositivo"}}) {
    auto error = std::make_shared<std::string>();
    ASSERT_TRUE(pk::testmain::endsWithin(std::chrono::seconds(10),
                                         [error, p = path] { *error = ErrorOf([&] { TFiscalCertificate::LoadPfxFile(p, "1234"); }); }))
        << path;
    EXPECT_EQ(*error, "O arquivo do certificado \"" + path + "\" não pôde ser lido (não é um arquivo comum, " + reason + ").");
  }
  std::filesystem::remove_all(dir);
}

// Certificates already read are handed out again, but only for exactly the bytes and the password
// that read them: each step runs right after the client certificate was read (a hit at hand).
TEST(Certificate, AReadCertificateIsReusedOnlyForTheSameBytesAndPassword) {
  const std::string& pfx = Pki().clientPfx;
  const std::string& senha = Pki().password;  // "1234"
  const auto cliente = TFiscalCertificate::LoadPfx(pfx, senha);
  const std::string expirado = TFiscalCertificate::LoadPfx(Pki().expiredPfx, senha)->NumeroSerie();
  ASSERT_NE(expirado, cliente->NumeroSerie());
  enum Expect { Same, Expired, Refused };
  struct Case { const char* name; std::string bytes, password; Expect expect; const char* error; };
  const Case cases[] = {
      {"same bytes, same password", pfx, senha, Same, ""},
      {"same bytes, wrong password", pfx, "errada", Refused, "Senha do certificado inválida"},
      {"same bytes, password a prefix", pfx, senha.substr(0, 3), Refused, "Senha do certificado inválida"},
      {"same bytes, no password", pfx, "", Refused, "Senha do certificado inválida"},
      // The split between bytes and password counts: these are the same characters run together.
      {"a byte moved from the password", pfx + senha.substr(0, 1), senha.substr(1), Refused,
       "Senha do certificado inválida"},
      {"other bytes", Pki().expiredPfx, senha, Expired, ""},
      {"no bytes", "", senha, Refused, "Certificado não informado (dados PFX vazios)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(TFiscalCertificate::LoadPfx(pfx, senha), cliente);
    std::shared_ptr<TFiscalCertificate> got;
    const std::string error = ErrorOf([&] { got = TFiscalCertificate::LoadPfx(c.bytes, c.password); });
    if (c.expect == Refused) {
      EXPECT_EQ(error, c.error);
      EXPECT_EQ(got, nullptr);
      continue;
    }
    EXPECT_EQ(error, "(no error)");
    ASSERT_NE(got, nullptr);
    if (c.expect == Same) EXPECT_EQ(got, cliente);
    else EXPECT_EQ(got->NumeroSerie(), expirado);
  }

  // A file is read each time: rewritten with another certificate, it gives that one.
  const std::string arquivo = testkit::MakeTempDir("certificado") + "/cert.pfx";
  testkit::WriteFile(arquivo, pfx);
  EXPECT_EQ(TFiscalCertificate::LoadPfxFile(arquivo, senha), cliente);
  testkit::WriteFile(arquivo, Pki().expiredPfx);
  EXPECT_EQ(TFiscalCertificate::LoadPfxFile(arquivo, senha)->NumeroSerie(), expirado);
  std::filesystem::remove_all(std::filesystem::path(arquivo).parent_path());

  // Emissions on several threads at once share the one certificate.
  std::vector<std::shared_ptr<TFiscalCertificate>> porThread(4);
  std::vector<std::thread> threads;
  for (auto& c : porThread) threads.emplace_back([&c] { c = TFiscalCertificate::LoadPfx(Pki().clientLegacyPfx, "1234"); });
  for (auto& t : threads) t.join();
  for (const auto& c : porThread) EXPECT_EQ(c, porThread[0]);
  EXPECT_EQ(porThread[0]->CNPJ(), Pki().clientCnpj);
}

TEST(Certificate, ExpiredCertificateIsRefusedUnlessCheckIsOff) {
  TDFeSSL ssl;
  ssl.SetDadosPFX(Pki().expiredPfx);
  ssl.SetSenha(Pki().password);
  std::string venc = FormatDateTime("dd/mm/yyyy", ssl.CertDataVenc());
  EXPECT_EQ(ErrorOf([&] { ssl.Assinar(fiscaltest::RpsXml(1), "Rps", "InfRps"); }),
            "Data de Validade do Certificado já expirou: " + venc);
  EXPECT_EQ(ErrorOf([&] { ssl.PrepararHttp(); }), "Data de Validade do Certificado já expirou: " + venc);
  ssl.VerificarValidade = false;
  EXPECT_NO_THROW(ssl.Assinar(fiscaltest::RpsXml(1), "Rps", "InfRps"));

  // The clock decides: a valid certificate is refused once the clock passes its expiry.
  TDFeSSL valid;
  valid.SetDadosPFX(Pki().clientPfx);
  valid.SetSenha(Pki().password);
  testkit::FixedClock clock(valid.Certificado()->NotAfter() + 1);
  EXPECT_NE(ErrorOf([&] { valid.ValidarCertificado(); }).find("já expirou"), std::string::npos);
}

TEST(Certificate, SourcesThatCannotExistHereGiveClearErrors) {
  TDFeSSL ssl;
  EXPECT_EQ(ErrorOf([&] { ssl.CarregarCertificado(); }), "Certificado digital não informado.");
  ssl.SetNumeroSerie("0A1B2C");
  EXPECT_NE(ErrorOf([&] { ssl.CarregarCertificado(); }).find("não disponível neste sistema"), std::string::npos);
  TDFeSSL win;
  win.SetDadosPFX(Pki().clientPfx);
  win.SetSenha(Pki().password);
  win.SSLCryptLib = cryWinCrypt;
  EXPECT_NE(ErrorOf([&] { win.CarregarCertificado(); }).find("WinCrypt"), std::string::npos);
  win.SSLCryptLib = cryOpenSSL;
  win.SSLXmlSignLib = xsMsXml;
  EXPECT_NE(ErrorOf([&] { win.Assinar(fiscaltest::RpsXml(1), "Rps", "InfRps"); }).find("MSXML"), std::string::npos);
  win.SSLHttpLib = httpWinHttp;
  EXPECT_NE(ErrorOf([&] { win.PrepararHttp(); }).find("WinINet/WinHTTP"), std::string::npos);
}

}  // namespace
