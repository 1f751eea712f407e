#include "fiscal/testkit/pki.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/rsa.h>
#include <openssl/x509v3.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <mutex>
#include <stdexcept>

#include "fiscal/testkit/golden.h"

namespace fiscal::testkit {

namespace fs = std::filesystem;

namespace {

void check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string("test PKI: ") + what);
}

EVP_PKEY* newKey() {
  EVP_PKEY* k = EVP_RSA_gen(2048);
  check(k != nullptr, "key generation");
  return k;
}

void addExt(X509* cert, X509* issuer, int nid, const char* value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
  check(ext != nullptr, "extension");
  X509_add_ext(cert, ext, -1);
  X509_EXTENSION_free(ext);
}

enum class Kind { CA, Server, Client };

// Certificate valid from now+startDays to now+endDays (negative = in the past).
X509* newCert(const std::string& cn, EVP_PKEY* key, X509* issuer, EVP_PKEY* issuerKey, Kind kind, long startDays,
              long endDays, long serial) {
  X509* c = X509_new();
  X509_set_version(c, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(c), serial);
  X509_gmtime_adj(X509_getm_notBefore(c), startDays * 86400L);
  X509_gmtime_adj(X509_getm_notAfter(c), endDays * 86400L);
  X509_set_pubkey(c, key);
  X509_NAME* n = X509_get_subject_name(c);
  X509_NAME_add_entry_by_txt(n, "C", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("BR"), -1, -1, 0);
  X509_NAME_add_entry_by_txt(n, "O", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("Teste"), -1, -1, 0);
  X509_NAME_add_entry_by_txt(n, "CN", MBSTRING_UTF8, reinterpret_cast<const unsigned char*>(cn.c_str()), -1, -1, 0);
  X509_set_issuer_name(c, issuer ? X509_get_subject_name(issuer) : n);
  X509* iss = issuer ? issuer : c;
  addExt(c, iss, NID_subject_key_identifier, "hash");
  if (kind == Kind::CA) {
    addExt(c, iss, NID_basic_constraints, "critical,CA:TRUE");
    addExt(c, iss, NID_key_usage, "critical,keyCertSign,cRLSign");
  } else {
    addExt(c, iss, NID_authority_key_identifier, "keyid");
    addExt(c, iss, NID_basic_constraints, "critical,CA:FALSE");
    addExt(c, iss, NID_key_usage, "critical,digitalSignature,keyEncipherment,nonRepudiation");
    if (kind == Kind::Server) {
      addExt(c, iss, NID_ext_key_usage, "serverAuth");
      addExt(c, iss, NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost");
    } else {
      addExt(c, iss, NID_ext_key_usage, "clientAuth,emailProtection");
    }
  }
  check(X509_sign(c, issuerKey ? issuerKey : key, EVP_sha256()) > 0, "signing a certificate");
  return c;
}

std::string pem(X509* c) {
  BIO* b = BIO_new(BIO_s_mem());
  PEM_write_bio_X509(b, c);
  char* d;
  long n = BIO_get_mem_data(b, &d);
  std::string s(d, static_cast<size_t>(n));
  BIO_free(b);
  return s;
}

std::string pemKey(EVP_PKEY* k) {
  BIO* b = BIO_new(BIO_s_mem());
  PEM_write_bio_PrivateKey(b, k, nullptr, nullptr, 0, nullptr, nullptr);
  char* d;
  long n = BIO_get_mem_data(b, &d);
  std::string s(d, static_cast<size_t>(n));
  BIO_free(b);
  return s;
}

std::string modernPfx(EVP_PKEY* k, X509* c, X509* ca, const std::string& pass) {
  STACK_OF(X509)* chain = sk_X509_new_null();
  sk_X509_push(chain, ca);
  PKCS12* p12 = PKCS12_create(pass.c_str(), "cert", k, c, chain, NID_aes_256_cbc, NID_aes_256_cbc, 2048, 2048, 0);
  sk_X509_free(chain);
  check(p12 != nullptr, "PKCS#12");
  unsigned char* buf = nullptr;
  int len = i2d_PKCS12(p12, &buf);
  std::string s(reinterpret_cast<char*>(buf), static_cast<size_t>(len));
  OPENSSL_free(buf);
  PKCS12_free(p12);
  return s;
}

// Everything is made in a scratch folder and then moved into place, so parallel test processes
// either see a complete set or make their own and keep the first one that lands.
void make(const std::string& dir, const std::string& pass, const std::string& cnpj) {
  std::string tmp = dir + ".tmp" + std::to_string(getpid());
  fs::create_directories(tmp);
  EVP_PKEY* caKey = newKey();
  X509* ca = newCert("AC Teste Pelruk", caKey, nullptr, nullptr, Kind::CA, -1, 3650, 1);
  EVP_PKEY* otherKey = newKey();
  X509* other = newCert("AC Desconhecida", otherKey, nullptr, nullptr, Kind::CA, -1, 3650, 2);
  EVP_PKEY* srvKey = newKey();
  X509* srv = newCert("127.0.0.1", srvKey, ca, caKey, Kind::Server, -1, 3650, 3);
  X509* srv2 = newCert("127.0.0.1", srvKey, other, otherKey, Kind::Server, -1, 3650, 4);
  EVP_PKEY* cliKey = newKey();
  X509* cli = newCert("EMPRESA TESTE LTDA:" + cnpj, cliKey, ca, caKey, Kind::Client, -1, 3650, 5);
  X509* expired = newCert("EMPRESA VENCIDA LTDA:" + cnpj, cliKey, ca, caKey, Kind::Client, -400, -30, 6);

  WriteFile(tmp + "/ca.pem", pem(ca));
  WriteFile(tmp + "/other-ca.pem", pem(other));
  WriteFile(tmp + "/server.pem", pem(srv));
  WriteFile(tmp + "/other-server.pem", pem(srv2));
  WriteFile(tmp + "/server.key", pemKey(srvKey));
  WriteFile(tmp + "/client.pem", pem(cli));
  WriteFile(tmp + "/client.key", pemKey(cliKey));
  WriteFile(tmp + "/client.pfx", modernPfx(cliKey, cli, ca, pass));
  WriteFile(tmp + "/expired.pfx", modernPfx(cliKey, expired, ca, pass));
  // The legacy form is written by the openssl tool, so the test process itself never loaded the
  // legacy provider before it reads the file.
  std::string out;
  int rc = RunProgram({"openssl", "pkcs12", "-export", "-legacy", "-in", tmp + "/client.pem", "-inkey",
                       tmp + "/client.key", "-certfile", tmp + "/ca.pem", "-out", tmp + "/client-legacy.pfx",
                       "-passout", "pass:" + pass},
                      &out);
  check(rc == 0, ("openssl pkcs12 -legacy: " + out).c_str());
  for (X509* c : {ca, other, srv, srv2, cli, expired}) X509_free(c);
  for (EVP_PKEY* k : {caKey, otherKey, srvKey, cliKey}) EVP_PKEY_free(k);
  std::error_code ec;
  fs::rename(tmp, dir, ec);
  if (ec) fs::remove_all(tmp, ec);  // another process got there first
}

}  // namespace

const TestPki& TestPki::Get(const std::string& dir) {
  static std::mutex m;
  static std::map<std::string, TestPki> made;
  std::lock_guard<std::mutex> lk(m);
  auto it = made.find(dir);
  if (it != made.end()) return it->second;
  TestPki p;
  p.dir = dir;
  if (!fs::exists(dir + "/client-legacy.pfx")) make(dir, p.password, p.clientCnpj);
  p.caFile = dir + "/ca.pem";
  p.caCertPem = ReadFile(p.caFile);
  p.serverCertFile = dir + "/server.pem";
  p.serverKeyFile = dir + "/server.key";
  p.otherCaFile = dir + "/other-ca.pem";
  p.otherServerCertFile = dir + "/other-server.pem";
  p.otherServerKeyFile = dir + "/server.key";
  p.clientPfxFile = dir + "/client.pfx";
  p.clientPfx = ReadFile(p.clientPfxFile);
  p.clientLegacyPfxFile = dir + "/client-legacy.pfx";
  p.clientLegacyPfx = ReadFile(p.clientLegacyPfxFile);
  p.expiredPfxFile = dir + "/expired.pfx";
  p.expiredPfx = ReadFile(p.expiredPfxFile);
  return made.emplace(dir, std::move(p)).first->second;
}

}  // namespace fiscal::testkit
