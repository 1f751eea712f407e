#include <gtest/gtest.h>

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
