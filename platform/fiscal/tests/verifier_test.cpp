// The test kit's independent signature check (XmlSecVerify), which every signing test relies on: it
// must refuse each way a signed document can be wrong, not only accept the right ones.
#include <gtest/gtest.h>

#include <filesystem>

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>

#include "fiscal/codec.h"
#include "fiscal/ssl.h"
#include "fixture.h"

using namespace fiscal;
using fiscaltest::Pki;
using fiscal::testkit::XmlSecSignatures;

namespace {

// The test PKI's server key with its certificate from the other, untrusted CA, as a PKCS#12.
std::string PfxFromTheOtherCa() {
  BIO* cb = BIO_new_file(Pki().otherServerCertFile.c_str(), "r");
  BIO* kb = BIO_new_file(Pki().otherServerKeyFile.c_str(), "r");
  X509* cert = cb ? PEM_read_bio_X509(cb, nullptr, nullptr, nullptr) : nullptr;
  EVP_PKEY* key = kb ? PEM_read_bio_PrivateKey(kb, nullptr, nullptr, nullptr) : nullptr;
  PKCS12* p12 = cert && key ? PKCS12_create(Pki().password.c_str(), "outra", key, cert, nullptr, NID_aes_256_cbc,
                                            NID_aes_256_cbc, 2048, 2048, 0)
                            : nullptr;
  unsigned char* der = nullptr;
  const int n = p12 ? i2d_PKCS12(p12, &der) : 0;
  std::string bytes(reinterpret_cast<const char*>(der), n > 0 ? n : 0);
  OPENSSL_free(der);
  PKCS12_free(p12);
  EVP_PKEY_free(key);
  X509_free(cert);
  BIO_free(kb);
  BIO_free(cb);
  return bytes;
}

// The server key's public half as a KeyValue element: a bare key, vouched for by no certificate.
std::string ServerKeyValue() {
  BIO* kb = BIO_new_file(Pki().serverKeyFile.c_str(), "r");
  EVP_PKEY* key = kb ? PEM_read_bio_PrivateKey(kb, nullptr, nullptr, nullptr) : nullptr;
  auto part = [&](const char* name) {
    BIGNUM* bn = nullptr;
    if (!key || !EVP_PKEY_get_bn_param(key, name, &bn)) return std::string();
    std::string bytes(static_cast<size_t>(BN_num_bytes(bn)), '\0');
    BN_bn2bin(bn, reinterpret_cast<unsigned char*>(bytes.data()));
    BN_free(bn);
    return EncodeBase64(bytes);
  };
  std::string kv = "<KeyValue><RSAKeyValue><Modulus>" + part(OSSL_PKEY_PARAM_RSA_N) + "</Modulus><Exponent>" +
                   part(OSSL_PKEY_PARAM_RSA_E) + "</Exponent></RSAKeyValue></KeyValue>";
  EVP_PKEY_free(key);
  BIO_free(kb);
  return kv;
}

std::string Signed(const std::string& pfx, const std::string& xml, bool checkExpiry = true,
                   const std::string& idAttr = "Id") {
  TDFeSSL ssl;
  ssl.SetDadosPFX(pfx);
  ssl.SetSenha(Pki().password);
  ssl.VerificarValidade = checkExpiry;
  return ssl.Assinar(xml, "Rps", "InfRps", {}, {}, {}, idAttr);
}

std::string Replaced(std::string s, const std::string& from, const std::string& to) {
  const size_t at = s.find(from);
  if (at == std::string::npos) return "(\"" + from + "\" not found)";
  return s.replace(at, from.size(), to);
}

// A batch of one signed RPS, the batch itself signed after it: two signatures in document order.
// With `breakRps`, the RPS is changed after its signing and before the batch's.
std::string SignedBatch(bool breakRps = false) {
  TDFeSSL ssl;
  ssl.SetDadosPFX(Pki().clientPfx);
  ssl.SetSenha(Pki().password);
  std::string rps = ssl.Assinar(fiscaltest::RpsXml(1), "Rps", "InfRps");
  if (breakRps) rps = Replaced(rps, "<Numero>1<", "<Numero>2<");
  const std::string batch = std::string("<EnviarLoteRpsEnvio xmlns=\"") + fiscaltest::kNs +
                            "\"><LoteRps Id=\"Lote_7\"><NumeroLote>7</NumeroLote><ListaRps><Rps>" +
                            rps.substr(rps.find('>') + 1) + "</ListaRps></LoteRps></EnviarLoteRpsEnvio>";
  return ssl.Assinar(batch, "EnviarLoteRpsEnvio", "LoteRps");
}

std::string KeyInfoReplaced(const std::string& s, const std::string& keyInfoContent) {
  const size_t a = s.find("<KeyInfo>"), b = s.find("</KeyInfo>");
  if (a == std::string::npos || b == std::string::npos) return "(no KeyInfo)";
  return s.substr(0, a + 9) + keyInfoContent + s.substr(b);
}

TEST(XmlSecVerify, AcceptsWhatIsSignedAndRefusesEachFault) {
  const std::string rps = Signed(Pki().clientPfx, fiscaltest::RpsXml(1));
  const std::string lowerId =
      Signed(Pki().clientPfx, Replaced(fiscaltest::RpsXml(2), "InfRps Id=", "InfRps id="), true, "id");
  const std::string batch = SignedBatch();
  const std::string other = Signed(PfxFromTheOtherCa(), fiscaltest::RpsXml(1));
  struct Case {
    const char* name;
    std::string xml;
    std::string idAttr;
    XmlSecSignatures which;
    bool ok;
    std::string reason;  // a part of the reason given on failure
  };
  const auto All = XmlSecSignatures::All;
  const Case cases[] = {
      {"signed", rps, "Id", All, true, ""},
      {"batch", batch, "Id", All, true, ""},
      {"another id attribute", lowerId, "id", All, true, ""},
      {"the id attribute not registered", lowerId, "Id", All, false, "assinatura 1 de 1"},
      {"a value changed", Replaced(rps, "<Numero>1<", "<Numero>2<"), "Id", All, false, "Rps_1A"},
      {"the second of two broken", Replaced(batch, "<NumeroLote>7<", "<NumeroLote>8<"), "Id", All, false,
       "assinatura 2 de 2 (Reference URI=\"#Lote_7\""},
      {"the first of two broken", SignedBatch(true), "Id", All, false, "assinatura 1 de 2 (Reference URI=\"#Rps_1A\""},
      {"the first of two broken, the last alone checked", SignedBatch(true), "Id", XmlSecSignatures::Last, true, ""},
      {"the last alone checked, broken", Replaced(batch, "<NumeroLote>7<", "<NumeroLote>8<"), "Id",
       XmlSecSignatures::Last, false, "assinatura 2 de 2"},
      {"certificate of the other CA", other, "Id", All, false, "assinatura 1 de 1"},
      {"bare key in KeyInfo", KeyInfoReplaced(other, ServerKeyValue()), "Id", All, false, "assinatura 1 de 1"},
      {"expired certificate", Signed(Pki().expiredPfx, fiscaltest::RpsXml(1), false), "Id", All, false,
       "assinatura 1 de 1"},
      {"no signature", fiscaltest::RpsXml(1), "Id", All, false, "nenhuma assinatura"},
      {"an Id twice", Replaced(rps, "<Serie>A</Serie>", "<Serie Id=\"Rps_1A\">A</Serie>"), "Id", All, false,
       "Rps_1A"},
  };
  const std::string dir = testkit::MakeTempDir("verifier");
  for (const Case& c : cases) {
    const std::string file = dir + "/doc.xml";
    testkit::WriteFile(file, c.xml);
    std::string out = "(left over)";
    EXPECT_EQ(testkit::XmlSecVerify(file, Pki().caFile, &out, c.idAttr, c.which), c.ok) << c.name << ": " << out;
    if (c.ok) EXPECT_EQ(out, "") << c.name;
    else EXPECT_NE(out.find(c.reason), std::string::npos) << c.name << ": " << out;
  }
  // The reason carries what the library said about a certificate it does not trust.
  testkit::WriteFile(dir + "/other.xml", other);
  std::string out;
  EXPECT_FALSE(testkit::XmlSecVerify(dir + "/other.xml", Pki().caFile, &out));
  EXPECT_NE(out.find("certificate"), std::string::npos) << out;
  // Trusting the other CA instead accepts that document and refuses the first.
  EXPECT_TRUE(testkit::XmlSecVerify(dir + "/other.xml", Pki().otherCaFile, &out)) << out;
  testkit::WriteFile(dir + "/rps.xml", rps);
  EXPECT_FALSE(testkit::XmlSecVerify(dir + "/rps.xml", Pki().otherCaFile, &out));
  std::filesystem::remove_all(dir);
}

}  // namespace
