#include <gtest/gtest.h>

#include <filesystem>

#include <openssl/evp.h>
#include <openssl/pkcs12.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include "fiscal/certificate.h"
#include "fiscal/codec.h"
#include "fiscal/exception.h"
#include "fiscal/ssl.h"
#include "fiscal/xml.h"
#include "fixture.h"

using namespace fiscal;
using fiscaltest::Pki;

namespace {

std::string SignedBatch(TDFeSSL& ssl, int count) {
  std::string lista;
  for (int i = 1; i <= count; ++i) {
    std::string rps = ssl.Assinar(fiscaltest::RpsXml(i), "Rps", "InfRps");
    // The batch takes each signed RPS as an element (root tag without its namespace declaration).
    lista += "<Rps>" + rps.substr(rps.find('>') + 1);
  }
  std::string batch = std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><EnviarLoteRpsEnvio xmlns=\"") +
                      fiscaltest::kNs + "\"><LoteRps Id=\"Lote_7\"><NumeroLote>7</NumeroLote><QuantidadeRps>" +
                      std::to_string(count) + "</QuantidadeRps><ListaRps>" + lista +
                      "</ListaRps></LoteRps></EnviarLoteRpsEnvio>";
  return ssl.Assinar(batch, "EnviarLoteRpsEnvio", "LoteRps");
}

// A self-signed certificate on a key of its own (the test PKI's client certificates share one key).
std::string PfxWithItsOwnKey(const std::string& senha) {
  EVP_PKEY* key = EVP_RSA_gen(2048);
  X509* x = X509_new();
  ASN1_INTEGER_set(X509_get_serialNumber(x), 7);
  X509_gmtime_adj(X509_getm_notBefore(x), -3600);
  X509_gmtime_adj(X509_getm_notAfter(x), 3600L * 24 * 365);
  X509_set_pubkey(x, key);
  X509_NAME* nome = X509_get_subject_name(x);
  X509_NAME_add_entry_by_txt(nome, "CN", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>("OUTRA EMPRESA LTDA:11222333000181"), -1, -1, 0);
  X509_set_issuer_name(x, nome);
  X509_sign(x, key, EVP_sha256());
  PKCS12* p12 = PKCS12_create(senha.c_str(), "outra", key, x, nullptr, 0, 0, 0, 0, 0);
  unsigned char* der = nullptr;
  const int n = i2d_PKCS12(p12, &der);
  std::string bytes(reinterpret_cast<const char*>(der), n > 0 ? n : 0);
  OPENSSL_free(der);
  PKCS12_free(p12);
  X509_free(x);
  EVP_PKEY_free(key);
  return bytes;
}

class Signing : public ::testing::TestWithParam<TSSLDigestAssinatura> {};

TEST_P(Signing, BatchOfRpsVerifiesIndependently) {
  TDFeSSL ssl;
  ssl.SetDadosPFX(Pki().clientPfx);
  ssl.SetSenha(Pki().password);
  ssl.DigestAssinatura = GetParam();
  std::string signedXml = SignedBatch(ssl, 3);

  // No whitespace added, Base64 on one line, declaration kept, certificate carried.
  EXPECT_EQ(signedXml.find('\n'), std::string::npos);
  EXPECT_EQ(signedXml.rfind("<?xml", 0), 0u);
  EXPECT_NE(signedXml.find(ssl.Certificado()->Base64DER()), std::string::npos);
  const char* method = GetParam() == dgstAssinaturaSHA256 ? "xmldsig-more#rsa-sha256" : "xmldsig#rsa-sha1";
  EXPECT_NE(signedXml.find(method), std::string::npos);
  TFiscalXmlDocument doc;
  doc.LoadFromXml(signedXml);
  auto root = doc.Root();
  ASSERT_EQ(root.Childs().size(), 2u);  // LoteRps, then the batch signature as the last child
  EXPECT_EQ(root.Childs()[1].LocalName(), "Signature");
  auto rps = root.FindAnyNs("LoteRps").FindAnyNs("ListaRps").FindAllAnyNs("Rps");
  ASSERT_EQ(rps.size(), 3u);
  EXPECT_EQ(rps[0].Childs().back().LocalName(), "Signature");
  EXPECT_EQ(rps[0].Childs().back().FindAnyNs("SignedInfo").FindAnyNs("Reference").GetAttribute("URI"), "#Rps_1A");

  std::string dir = testkit::MakeTempDir("sign");
  testkit::WriteFile(dir + "/batch.xml", signedXml);
  std::string out;
  EXPECT_TRUE(testkit::XmlSecVerify(dir + "/batch.xml", Pki().caFile, &out)) << out;
  std::string msg;
  EXPECT_TRUE(ssl.VerificarAssinatura(signedXml, msg)) << msg;

  // A changed value breaks the RPS signature for both verifiers.
  std::string tampered = signedXml;
  tampered.replace(tampered.find("<Numero>2</Numero>"), 18, "<Numero>9</Numero>");
  testkit::WriteFile(dir + "/tampered.xml", tampered);
  EXPECT_FALSE(testkit::XmlSecVerify(dir + "/tampered.xml", Pki().caFile, &out));
  EXPECT_FALSE(ssl.VerificarAssinatura(tampered, msg));
  EXPECT_NE(msg.find("Rps_2A"), std::string::npos) << msg;
  // So does a changed batch value (that signature covers the whole document).
  tampered = signedXml;
  tampered.replace(tampered.find("<NumeroLote>7<"), 14, "<NumeroLote>8<");
  EXPECT_FALSE(ssl.VerificarAssinatura(tampered, msg));
  EXPECT_NE(msg.find("Lote_7"), std::string::npos) << msg;
  std::filesystem::remove_all(dir);
}

TEST(SigningOptions, TextKeptAsGivenAndSignatureBelowTheRoot) {
  TDFeSSL ssl;
  ssl.SetDadosPFX(Pki().clientPfx);
  ssl.SetSenha(Pki().password);
  // A signature under the root goes in front of the root's end tag; the rest of the text stays byte
  // for byte as given (quotes, empty-element tags, trailing blanks).
  const std::string rps = std::string("<Rps xmlns='") + fiscaltest::kNs +
                          "'><InfRps Id='R1'><Numero>1</Numero><Vazio/></InfRps></Rps>\r\n";
  std::string s = ssl.Assinar(rps, "Rps", "InfRps");
  const size_t fim = rps.rfind("</Rps>");
  ASSERT_EQ(s.compare(0, fim, rps, 0, fim), 0) << s;
  EXPECT_EQ(s.substr(s.size() - 8), "</Rps>\r\n");
  EXPECT_EQ(s.find("<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\">"), fim);
  // A signature below another element (a cancellation's Pedido) is written with the document.
  const std::string canc = std::string("<CancelarNfseEnvio xmlns=\"") + fiscaltest::kNs +
                           "\"><Pedido><InfPedidoCancelamento Id=\"Canc_1\"><CodigoCancelamento>1</CodigoCancelamento>"
                           "</InfPedidoCancelamento></Pedido></CancelarNfseEnvio>";
  std::string c = ssl.Assinar(canc, "Pedido", "InfPedidoCancelamento");
  EXPECT_NE(c.find("</InfPedidoCancelamento><Signature "), std::string::npos) << c;
  EXPECT_NE(c.find("</Signature></Pedido></CancelarNfseEnvio>"), std::string::npos) << c;
  std::string dir = testkit::MakeTempDir("sign2");
  std::string msg, out;
  for (const auto& [nome, xml] : {std::pair{"rps.xml", s}, std::pair{"canc.xml", c}}) {
    EXPECT_TRUE(ssl.VerificarAssinatura(xml, msg)) << nome << ": " << msg;
    testkit::WriteFile(dir + "/" + nome, xml);
    EXPECT_TRUE(testkit::XmlSecVerify(dir + "/" + nome, Pki().caFile, &out)) << nome << ": " << out;
  }
  std::filesystem::remove_all(dir);
}

// One component signing with one certificate, then another, then the first again (each digest):
// every signature is made with its own key and carries its own certificate, and the first
// certificate's signatures come out again byte for byte. A value moved under the other
// certificate is refused.
TEST(SigningOptions, EachCertificateSignsWithItsOwnKey) {
  TDFeSSL ssl;
  ssl.SetSenha(Pki().password);
  const std::string outro = PfxWithItsOwnKey(Pki().password);
  const std::string rps = fiscaltest::RpsXml(1);
  std::string msg;
  for (TSSLDigestAssinatura metodo : {dgstAssinaturaSHA1, dgstAssinaturaSHA256}) {
    ssl.DigestAssinatura = metodo;
    std::string assinados[3], certificados[3];
    const std::string* pfx[3] = {&Pki().clientPfx, &outro, &Pki().clientPfx};
    for (int i = 0; i < 3; ++i) {
      ssl.SetDadosPFX(*pfx[i]);
      assinados[i] = ssl.Assinar(rps, "Rps", "InfRps");
      certificados[i] = ssl.Certificado()->Base64DER();
      EXPECT_NE(assinados[i].find(certificados[i]), std::string::npos) << i;
      EXPECT_TRUE(ssl.VerificarAssinatura(assinados[i], msg)) << i << ": " << msg;
    }
    EXPECT_NE(certificados[0], certificados[1]);
    EXPECT_EQ(assinados[0], assinados[2]);
    auto valor = [](const std::string& s) {
      const size_t i = s.find("<SignatureValue>") + 16;
      return s.substr(i, s.find("</SignatureValue>") - i);
    };
    EXPECT_NE(valor(assinados[0]), valor(assinados[1]));
    std::string trocado = assinados[1];
    trocado.replace(trocado.find(valor(assinados[1])), valor(assinados[1]).size(), valor(assinados[0]));
    EXPECT_FALSE(ssl.VerificarAssinatura(trocado, msg));
  }
}

// Documents whose canonical form depends on their surroundings: namespaces and xml:lang declared
// above the signed element, comments, character references, CDATA, a signature inside the element
// it signs. The signature library's own verifier must accept what is signed here, and a changed
// byte anywhere in the signed part or the signature must be refused by ours.
TEST_P(Signing, CanonicalFormAgreesWithTheSignatureLibrary) {
  TDFeSSL ssl;
  ssl.SetDadosPFX(Pki().clientPfx);
  ssl.SetSenha(Pki().password);
  ssl.DigestAssinatura = GetParam();
  const std::string inf =
      "<InfRps Id=\"R1\"><Numero>1</Numero><!-- nota --><D>a &amp; b &#13; &lt;c&gt; \"q\"\t</D>"
      "<X a=\"1&#10;2&#9;&quot;\" b='x' xmlns:w=\"urn:w\"/><![CDATA[ <cd> ]]></InfRps>";
  struct Case {
    const char* name;
    std::string xml, doc, element, change;
  };
  const Case cases[] = {
      {"ancestors.xml",
       std::string("<Rps xmlns=\"") + fiscaltest::kNs +
           "\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xml:lang=\"pt\">" + inf + "</Rps>",
       "Rps", "InfRps", "<Numero>1<"},
      {"inside.xml",
       "<a:Envio xmlns:a=\"urn:a\" xmlns:b=\"urn:b\"><a:Pedido Id=\"P1\"><b:C>1</b:C></a:Pedido></a:Envio>", "Pedido",
       "Pedido", "<b:C>1<"},
  };
  const std::string dir = testkit::MakeTempDir("sign3");
  std::string msg, out;
  for (const Case& c : cases) {
    const std::string s = ssl.Assinar(c.xml, c.doc, c.element);
    testkit::WriteFile(dir + "/" + c.name, s);
    EXPECT_TRUE(testkit::XmlSecVerify(dir + "/" + c.name, Pki().caFile, &out)) << c.name << ": " << out;
    EXPECT_TRUE(ssl.VerificarAssinatura(s, msg)) << c.name << ": " << msg;
    std::string changed = s;
    changed.replace(changed.find(c.change), c.change.size(), std::string(c.change).replace(c.change.size() - 2, 1, "2"));
    EXPECT_FALSE(ssl.VerificarAssinatura(changed, msg)) << c.name;
    for (const char* part : {"<DigestValue>", "<SignatureValue>"}) {
      changed = s;
      const size_t at = changed.find(part) + std::string(part).size();
      changed[at] = changed[at] == 'A' ? 'B' : 'A';
      EXPECT_FALSE(ssl.VerificarAssinatura(changed, msg)) << c.name << " " << part;
    }
  }
  std::filesystem::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Methods, Signing, ::testing::Values(dgstAssinaturaSHA1, dgstAssinaturaSHA256));

TEST(SigningOptions, PrefixedSignatureIdAndMissingElement) {
  TDFeSSL ssl;
  ssl.SetDadosPFX(Pki().clientPfx);
  ssl.SetSenha(Pki().password);
  std::string s = ssl.Assinar(fiscaltest::RpsXml(1), "Rps", "InfRps", "ds:Signature", {}, "Ass_1");
  EXPECT_NE(s.find("<ds:Signature xmlns:ds=\"http://www.w3.org/2000/09/xmldsig#\" Id=\"Ass_1\"><ds:SignedInfo>"),
            std::string::npos) << s;
  std::string msg;
  EXPECT_TRUE(ssl.VerificarAssinatura(s, msg)) << msg;
  EXPECT_FALSE(ssl.VerificarAssinatura(fiscaltest::RpsXml(1), msg));
  try {
    ssl.Assinar(fiscaltest::RpsXml(1), "Rps", "InfDeclaracaoPrestacaoServico");
    FAIL();
  } catch (const EFiscalDFeException& e) {
    EXPECT_STREQ(e.what(), "Elemento para assinatura não encontrado: InfDeclaracaoPrestacaoServico");
  }
}

TEST(SigningText, RsaSha1SignatureChecksWithThePublicKey) {
  TDFeSSL ssl;
  ssl.SetDadosPFX(Pki().clientPfx);
  ssl.SetSenha(Pki().password);
  std::string sig = DecodeBase64(ssl.AssinarTexto("texto a assinar"));
  EXPECT_EQ(sig.size(), 256u);
  EVP_PKEY* pub = X509_get_pubkey(ssl.Certificado()->Certificate());
  EVP_MD_CTX* mc = EVP_MD_CTX_new();
  ASSERT_EQ(EVP_DigestVerifyInit(mc, nullptr, EVP_sha1(), nullptr, pub), 1);
  std::string text = "texto a assinar";
  EXPECT_EQ(EVP_DigestVerify(mc, reinterpret_cast<const unsigned char*>(sig.data()), sig.size(),
                             reinterpret_cast<const unsigned char*>(text.data()), text.size()), 1);
  EVP_MD_CTX_free(mc);
  EVP_PKEY_free(pub);
  // Plain digests need no certificate.
  TDFeSSL plain;
  EXPECT_EQ(plain.CalcHash("abc", TSSLDgst::dgstSHA512).substr(0, 16), "ddaf35a193617aba");
}

}  // namespace
