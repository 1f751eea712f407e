#pragma once
// A certificate with its private key, read from a PKCS#12 file or bytes with a password.
// Old files (RC2/3DES-encrypted, as older tools write them) load through OpenSSL's legacy provider.
// Read-only once loaded; shared by signing and HTTP (cheap to share through shared_ptr).
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "fiscal/datetime.h"

using EVP_PKEY = struct evp_pkey_st;
using X509 = struct x509_st;

namespace fiscal {

class TFiscalCertificate {
 public:
  // Throws EFiscalDFeException with a Portuguese message ("Senha do certificado inválida...",
  // "Arquivo do certificado não encontrado: ...", "Certificado inválido ou corrompido...").
  // The same bytes with the same password give the same object again (a few are kept, see the
  // source); LoadPfxFile reads the file each time, so a changed file is read anew.
  static std::shared_ptr<TFiscalCertificate> LoadPfx(std::string_view pfxBytes, std::string_view password);
  // A certificate file is far smaller; anything larger is no certificate and is not read.
  static constexpr std::size_t kMaxPfxFileBytes = 16 * 1024 * 1024;
  static std::shared_ptr<TFiscalCertificate> LoadPfxFile(const std::string& path, std::string_view password);
  ~TFiscalCertificate();

  TDateTime DataVenc() const;      // notAfter, local time
  TDateTime DataInicio() const;    // notBefore
  std::time_t NotAfter() const;    // seconds since the epoch
  std::time_t NotBefore() const;
  bool Expirado(std::time_t now) const { return now > NotAfter(); }
  std::string SubjectName() const;  // one-line RFC 2253 form
  std::string IssuerName() const;
  std::string CommonName() const;   // subject CN
  std::string RazaoSocial() const;  // CN before ":" (ICP-Brasil "NAME:CNPJ")
  std::string CNPJ() const;         // 14 digits from the ICP-Brasil extension or the CN, else ""
  std::string CPF() const;          // 11 digits when a person's certificate, else ""
  std::string NumeroSerie() const;  // serial number, upper-case hex
  std::string DER() const;          // certificate bytes
  std::string Base64DER() const;    // for X509Certificate, no line breaks
  std::string PemCertificate() const;
  std::string PemPrivateKey() const;  // for handing to libraries that need PEM; never log it

  EVP_PKEY* PrivateKey() const { return key_; }
  X509* Certificate() const { return cert_; }
  const std::vector<X509*>& Chain() const { return chain_; }

 private:
  TFiscalCertificate() = default;
  static std::shared_ptr<TFiscalCertificate> ParsePfx(std::string_view pfxBytes, std::string_view password);
  EVP_PKEY* key_ = nullptr;
  X509* cert_ = nullptr;
  std::vector<X509*> chain_;
};

// Loads OpenSSL's legacy provider (with the default one) once; safe to call many times.
// Returns false when the provider is not installed.
bool EnsureLegacyProvider();

}  // namespace fiscal
