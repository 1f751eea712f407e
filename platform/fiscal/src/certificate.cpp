#include "fiscal/certificate.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/provider.h>
#include <openssl/x509v3.h>

#include <openssl/evp.h>

#include <cstdint>
#include <fstream>
#include <list>
#include <mutex>
#include <sstream>
#include <utility>

#include "fiscal/codec.h"
#include "fiscal/exception.h"
#include "fiscal/text.h"
#include "pk/readfile.h"

namespace fiscal {

bool EnsureLegacyProvider() {
  static std::once_flag once;
  static bool ok = false;
  std::call_once(once, [] {
    // Loading "legacy" explicitly stops the implicit default provider, so load both.
    OSSL_PROVIDER* legacy = OSSL_PROVIDER_load(nullptr, "legacy");
    OSSL_PROVIDER* def = OSSL_PROVIDER_load(nullptr, "default");
    ok = legacy && def;
    ERR_clear_error();
  });
  return ok;
}

namespace {

std::string lastSslError() {
  unsigned long e = ERR_peek_last_error();
  char buf[256];
  ERR_error_string_n(e, buf, sizeof buf);
  ERR_clear_error();
  return buf;
}

std::time_t asn1ToTime(const ASN1_TIME* t) {
  std::tm tm{};
  if (!t || ASN1_TIME_to_tm(t, &tm) != 1) return 0;
  return timegm(&tm);
}

std::string nameText(X509_NAME* n) {
  BIO* b = BIO_new(BIO_s_mem());
  X509_NAME_print_ex(b, n, 0, XN_FLAG_RFC2253 & ~ASN1_STRFLGS_ESC_MSB);
  char* data = nullptr;
  long len = BIO_get_mem_data(b, &data);
  std::string s(data, static_cast<size_t>(len));
  BIO_free(b);
  return s;
}

std::string bioToString(BIO* b) {
  char* data = nullptr;
  long len = BIO_get_mem_data(b, &data);
  return std::string(data, static_cast<size_t>(len));
}

// ICP-Brasil otherName values in the subject alternative name: 2.16.76.1.3.3 = CNPJ,
// 2.16.76.1.3.1 = person data (birth date + CPF).
std::string otherName(X509* cert, const char* oid) {
  std::string out;
  auto* names = static_cast<GENERAL_NAMES*>(X509_get_ext_d2i(cert, NID_subject_alt_name, nullptr, nullptr));
  if (!names) return out;
  for (int i = 0; i < sk_GENERAL_NAME_num(names) && out.empty(); ++i) {
    GENERAL_NAME* g = sk_GENERAL_NAME_value(names, i);
    if (g->type != GEN_OTHERNAME) continue;
    char buf[80];
    OBJ_obj2txt(buf, sizeof buf, g->d.otherName->type_id, 1);
    if (std::string(buf) != oid) continue;
    ASN1_TYPE* v = g->d.otherName->value;
    if (v && (v->type == V_ASN1_OCTET_STRING || v->type == V_ASN1_UTF8STRING || v->type == V_ASN1_PRINTABLESTRING ||
              v->type == V_ASN1_IA5STRING))
      out.assign(reinterpret_cast<const char*>(ASN1_STRING_get0_data(v->value.asn1_string)),
                 static_cast<size_t>(ASN1_STRING_length(v->value.asn1_string)));
  }
  GENERAL_NAMES_free(names);
  return out;
}

}  // namespace

TFiscalCertificate::~TFiscalCertificate() {
  EVP_PKEY_free(key_);
  X509_free(cert_);
  for (X509* c : chain_) X509_free(c);
}

// Reading a PKCS#12 costs its key derivations, MAC check and key decryption, and every emission
// sets up its own component: certificates already read are kept, a few at most, and handed out
// again to whoever gives the same bytes with the same password. The key is a SHA-256 digest of
// both (the password is never kept in the clear here); a hit only ever follows a successful read
// of exactly those bytes with exactly that password, so a wrong password or other bytes still go
// through the full read and its errors, and a failed read is not kept. Keeping the decrypted key
// in memory exposes nothing new: the program already holds the PFX bytes and the password for as
// long as it uses the certificate. The objects are read-only once loaded, so sharing them between
// components and threads is safe. Never destroyed, like the other key caches of this layer
// (OpenSSL's own clean-up at exit may run before static destructors).
namespace {

constexpr size_t kMaxCachedCertificates = 4;

struct CertificateCache {
  std::mutex mutex;
  std::list<std::pair<std::string, std::shared_ptr<TFiscalCertificate>>> entries;  // most recent first
};
CertificateCache& g_certificates = *new CertificateCache;

std::string cacheKey(std::string_view pfx, std::string_view password) {
  // The length first: the split between bytes and password is part of what is digested.
  const std::uint64_t size = pfx.size();
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  EVP_MD_CTX* mc = EVP_MD_CTX_new();
  const bool ok = mc && EVP_DigestInit_ex(mc, EVP_sha256(), nullptr) == 1 &&
                  EVP_DigestUpdate(mc, &size, sizeof size) == 1 && EVP_DigestUpdate(mc, pfx.data(), pfx.size()) == 1 &&
                  EVP_DigestUpdate(mc, password.data(), password.size()) == 1 &&
                  EVP_DigestFinal_ex(mc, digest, &len) == 1;
  EVP_MD_CTX_free(mc);
  return ok ? std::string(reinterpret_cast<const char*>(digest), len) : std::string();
}

}  // namespace

std::shared_ptr<TFiscalCertificate> TFiscalCertificate::LoadPfx(std::string_view pfx, std::string_view password) {
  const std::string key = pfx.empty() ? std::string() : cacheKey(pfx, password);
  if (!key.empty()) {
    std::lock_guard<std::mutex> lk(g_certificates.mutex);
    auto& entries = g_certificates.entries;
    for (auto it = entries.begin(); it != entries.end(); ++it)
      if (it->first == key) {
        entries.splice(entries.begin(), entries, it);
        return it->second;
      }
  }
  auto cert = ParsePfx(pfx, password);  // throws: nothing kept
  if (!key.empty()) {
    std::lock_guard<std::mutex> lk(g_certificates.mutex);
    auto& entries = g_certificates.entries;
    for (auto it = entries.begin(); it != entries.end(); ++it)
      if (it->first == key) return it->second;  // read meanwhile by another thread
    entries.emplace_front(key, cert);
    if (entries.size() > kMaxCachedCertificates) entries.pop_back();
  }
  return cert;
}

std::shared_ptr<TFiscalCertificate> TFiscalCertificate::ParsePfx(std::string_view pfx, std::string_view password) {
  if (pfx.empty()) throw EFiscalDFeException("Certificado não informado (dados PFX vazios)");
  std::string pass(password);
  const auto* p = reinterpret_cast<const unsigned char*>(pfx.data());
  PKCS12* p12 = d2i_PKCS12(nullptr, &p, static_cast<long>(pfx.size()));
  if (!p12) {
    ERR_clear_error();
    throw EFiscalDFeException("Certificado inválido ou corrompido (não é um arquivo PKCS#12)");
  }
  if (PKCS12_mac_present(p12) && !PKCS12_verify_mac(p12, pass.c_str(), static_cast<int>(pass.size()))) {
    PKCS12_free(p12);
    ERR_clear_error();
    throw EFiscalDFeException("Senha do certificado inválida");
  }
  EVP_PKEY* key = nullptr;
  X509* cert = nullptr;
  STACK_OF(X509)* ca = nullptr;
  bool ok = PKCS12_parse(p12, pass.c_str(), &key, &cert, &ca) == 1;
  if (!ok) {
    // Old files use ciphers that live in OpenSSL's legacy provider.
    ERR_clear_error();
    if (EnsureLegacyProvider()) ok = PKCS12_parse(p12, pass.c_str(), &key, &cert, &ca) == 1;
  }
  PKCS12_free(p12);
  if (!ok || !key || !cert) {
    std::string why = lastSslError();
    EVP_PKEY_free(key);
    X509_free(cert);
    if (ca) sk_X509_pop_free(ca, X509_free);
    throw EFiscalDFeException("Não foi possível ler o certificado PKCS#12: " + why);
  }
  auto out = std::shared_ptr<TFiscalCertificate>(new TFiscalCertificate());
  out->key_ = key;
  out->cert_ = cert;
  if (ca) {
    while (sk_X509_num(ca) > 0) out->chain_.push_back(sk_X509_shift(ca));
    sk_X509_free(ca);
  }
  return out;
}

std::shared_ptr<TFiscalCertificate> TFiscalCertificate::LoadPfxFile(const std::string& path, std::string_view password) {
  // Only a regular file of a certificate's size: a pipe or a device in its place is refused at once.
  const pk::FileBytes f = pk::readRegularFile(path, kMaxPfxFileBytes);
  if (f.status == pk::FileBytes::Status::Missing) throw EFiscalDFeException("Arquivo do certificado não encontrado: " + path);
  if (!f.read()) throw EFiscalDFeException("O arquivo do certificado \"" + path + "\" não pôde ser lido (" + f.reason + ").");
  return LoadPfx(f.bytes, password);
}

std::time_t TFiscalCertificate::NotAfter() const { return asn1ToTime(X509_get0_notAfter(cert_)); }
std::time_t TFiscalCertificate::NotBefore() const { return asn1ToTime(X509_get0_notBefore(cert_)); }
TDateTime TFiscalCertificate::DataVenc() const { return FromTimeT(NotAfter()); }
TDateTime TFiscalCertificate::DataInicio() const { return FromTimeT(NotBefore()); }
std::string TFiscalCertificate::SubjectName() const { return nameText(X509_get_subject_name(cert_)); }
std::string TFiscalCertificate::IssuerName() const { return nameText(X509_get_issuer_name(cert_)); }

std::string TFiscalCertificate::CommonName() const {
  X509_NAME* n = X509_get_subject_name(cert_);
  int i = X509_NAME_get_index_by_NID(n, NID_commonName, -1);
  if (i < 0) return {};
  ASN1_STRING* s = X509_NAME_ENTRY_get_data(X509_NAME_get_entry(n, i));
  unsigned char* utf8 = nullptr;
  int len = ASN1_STRING_to_UTF8(&utf8, s);
  if (len < 0) return {};
  std::string out(reinterpret_cast<char*>(utf8), static_cast<size_t>(len));
  OPENSSL_free(utf8);
  return out;
}

std::string TFiscalCertificate::RazaoSocial() const {
  std::string cn = CommonName();
  size_t c = cn.find(':');
  return c == std::string::npos ? cn : cn.substr(0, c);
}

std::string TFiscalCertificate::CNPJ() const {
  std::string v = OnlyNumber(otherName(cert_, "2.16.76.1.3.3"));
  if (v.size() == 14) return v;
  std::string cn = CommonName();
  size_t c = cn.rfind(':');
  if (c != std::string::npos) {
    std::string d = OnlyNumber(cn.substr(c + 1));
    if (d.size() == 14) return d;
  }
  return {};
}

std::string TFiscalCertificate::CPF() const {
  std::string v = OnlyNumber(otherName(cert_, "2.16.76.1.3.1"));
  if (v.size() >= 19) return v.substr(8, 11);  // ddmmaaaa + CPF
  std::string cn = CommonName();
  size_t c = cn.rfind(':');
  if (c != std::string::npos) {
    std::string d = OnlyNumber(cn.substr(c + 1));
    if (d.size() == 11) return d;
  }
  return {};
}

std::string TFiscalCertificate::NumeroSerie() const {
  BIGNUM* bn = ASN1_INTEGER_to_BN(X509_get0_serialNumber(cert_), nullptr);
  char* hex = BN_bn2hex(bn);
  std::string s = hex ? hex : "";
  OPENSSL_free(hex);
  BN_free(bn);
  return s;
}

std::string TFiscalCertificate::DER() const {
  unsigned char* buf = nullptr;
  int len = i2d_X509(cert_, &buf);
  if (len <= 0) return {};
  std::string s(reinterpret_cast<char*>(buf), static_cast<size_t>(len));
  OPENSSL_free(buf);
  return s;
}

std::string TFiscalCertificate::Base64DER() const { return EncodeBase64(DER()); }

std::string TFiscalCertificate::PemCertificate() const {
  BIO* b = BIO_new(BIO_s_mem());
  PEM_write_bio_X509(b, cert_);
  std::string s = bioToString(b);
  BIO_free(b);
  return s;
}

std::string TFiscalCertificate::PemPrivateKey() const {
  BIO* b = BIO_new(BIO_s_mem());
  PEM_write_bio_PrivateKey(b, key_, nullptr, nullptr, 0, nullptr, nullptr);
  std::string s = bioToString(b);
  BIO_free(b);
  return s;
}

}  // namespace fiscal
