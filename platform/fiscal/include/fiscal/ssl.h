#pragma once
// TDFeSSL: the certificate, signing, validation and HTTP layer of a fiscal-document component.
// - certificate: PKCS#12 from DadosPFX (bytes) or ArquivoPFX (file) with Senha; loaded on first use
//   and kept until a source setting changes. The Windows store (NumeroSerie alone) and hardware
//   tokens are not available here: asking for them raises a clear error.
// - Assinar: enveloped XML signature (xmlsec): canonical XML 1.0, enveloped-signature transform,
//   RSA-SHA1 (default) or RSA-SHA256, X509Certificate in KeyInfo, Base64 without line breaks and no
//   whitespace added. The signed element is found by name; its Id attribute gives the reference URI.
// - Validar: XML Schema validation; a compiled schema is kept (process-wide, a few) while the files it
//   was compiled from keep their bytes.
// - CalcHash / AssinarTexto: digests and RSA signatures of texts.
#include <memory>
#include <string>
#include <string_view>

#include "fiscal/codec.h"
#include "fiscal/datetime.h"

namespace fiscal {

class TFiscalCertificate;
class TFiscalHttpClient;

// Back-end choices as the configuration names them. Only the OpenSSL / libxml2 / xmlsec ones exist
// here; the Windows ones (and "none" where a back end is needed) give EFiscalDFeException.
enum TSSLCryptLib { cryNone, cryOpenSSL, cryWinCrypt, cryCapicom };
enum TSSLHttpLib { httpNone, httpWinINet, httpWinHttp, httpOpenSSL, httpIndy };
enum TSSLXmlSignLib { xsNone, xsXmlSec, xsMsXml, xsMsXmlCapicom, xsLibXml2 };
// Signature method of Assinar.
enum TSSLDigestAssinatura { dgstAssinaturaSHA1, dgstAssinaturaSHA256 };

class TDFeSSL {
 public:
  TDFeSSL();
  ~TDFeSSL();
  TDFeSSL(const TDFeSSL&) = delete;
  TDFeSSL& operator=(const TDFeSSL&) = delete;

  // Back ends (defaults: OpenSSL, libcurl/OpenSSL, xmlsec).
  TSSLCryptLib SSLCryptLib = cryOpenSSL;
  TSSLHttpLib SSLHttpLib = httpOpenSSL;
  TSSLXmlSignLib SSLXmlSignLib = xsXmlSec;

  // Certificate source. Changing any of these drops the loaded certificate.
  void SetArquivoPFX(const std::string& path);
  void SetDadosPFX(const std::string& bytes);
  void SetSenha(const std::string& password);
  void SetNumeroSerie(const std::string& serial);  // Windows store: not available, see above
  const std::string& ArquivoPFX() const { return arquivoPFX_; }
  const std::string& DadosPFX() const { return dadosPFX_; }
  const std::string& NumeroSerie() const { return numeroSerie_; }
  bool TemCertificadoConfigurado() const;  // serial, PFX bytes or PFX file set
  // Uses an already loaded certificate (tests, or a certificate shared by components).
  void SetCertificado(std::shared_ptr<TFiscalCertificate> cert);

  // When set (the default), signing and HTTP with the certificate refuse an expired certificate:
  // "Data de Validade do Certificado já expirou: DD/MM/YYYY".
  bool VerificarValidade = true;

  // Loads the certificate now (throws EFiscalDFeException on any problem).
  void CarregarCertificado();
  void DescarregarCertificado();
  bool CertificadoCarregado() const { return static_cast<bool>(cert_); }
  // The loaded certificate (loads it first when needed).
  std::shared_ptr<TFiscalCertificate> Certificado();
  TDateTime CertDataVenc();
  std::string CertCNPJ();
  std::string CertRazaoSocial();
  std::string CertSubjectName();
  std::string CertNumeroSerie();
  // Raises the expiry message when VerificarValidade is set and the certificate has expired.
  void ValidarCertificado();

  // Signature method of Assinar.
  TSSLDigestAssinatura DigestAssinatura = dgstAssinaturaSHA1;

  // Signs `ConteudoXML` and returns the signed text (its XML declaration kept when it had one).
  // docElement: qualified or local name of the element that receives the Signature as its last child
  //   (first match in document order; empty = the root).
  // infElement: name of the element being signed, looked for in docElement (itself included); its
  //   attribute IdAttr gives the reference "#value" (no attribute: the reference "" = whole document).
  // SignatureNode: name of the Signature element, e.g. "ds:Signature" (default "Signature", default ns).
  // SelectionNamespaces: declarations like `xmlns:ns1="uri"` for the prefixes used in the names;
  //   accepted as the callers pass it, but not needed: names are matched by their local part.
  // IdSignature: an Id attribute value for the Signature element (none when empty).
  // Throws EFiscalDFeException ("Elemento para assinatura não encontrado: ...", certificate errors).
  std::string Assinar(std::string_view ConteudoXML, std::string_view docElement, std::string_view infElement,
                      std::string_view SignatureNode = {}, std::string_view SelectionNamespaces = {},
                      std::string_view IdSignature = {}, std::string_view IdAttr = "Id");

  // Checks every Signature in the document with the certificate carried in it (or the loaded one):
  // reference digests and signature values. The canonical form of each signed part is written from
  // that part alone (forms left to the signature library are checked on a copy of their subtree),
  // so the cost does not grow with the document. Returns false with the reason in MsgErro.
  bool VerificarAssinatura(std::string_view ConteudoXML, std::string& MsgErro, std::string_view IdAttr = "Id");

  // Validates against the schema file ArqSchema (compiled again only when a file it was made from
  // changed). Returns false with
  // the validator's message in MsgErro (several errors joined by "; "); a missing or broken schema
  // file also gives false with the reason.
  bool Validar(std::string_view ConteudoXML, const std::string& ArqSchema, std::string& MsgErro);
  static void LimparCacheSchemas();

  // Namespace the validation and signing steps refer to (set by the providers).
  std::string NameSpaceURI;

  // Digest of the bytes of a text; with `assinar`, an RSA signature (PKCS#1 v1.5) of the bytes
  // with the loaded certificate's key instead of a plain digest.
  std::string CalcHash(std::string_view texto, TSSLDgst digest, TSSLHashOutput saida = TSSLHashOutput::outHexa,
                       bool assinar = false);
  // RSA-SHA1 (or another digest) signature of a text (used by platforms that sign a text token).
  std::string AssinarTexto(std::string_view texto, TSSLDgst digest = TSSLDgst::dgstSHA1,
                           TSSLHashOutput saida = TSSLHashOutput::outBase64) {
    return CalcHash(texto, digest, saida, true);
  }

  // The HTTP client the transports use; configured from the settings below on each use.
  TFiscalHttpClient& HttpClient();
  bool UseCertificateHTTP = true;  // present the certificate on HTTP connections
  std::string CAFile;              // trusted CA bundle for HTTPS (empty = the system's)
  int TimeOutMs = 5000;
  std::string ProxyHost, ProxyPort, ProxyUser, ProxyPass;
  // Applies the settings and the certificate (when UseCertificateHTTP) to HttpClient().
  void PrepararHttp();

 private:
  void VerificarBackends(bool precisaAssinatura);
  std::string arquivoPFX_, dadosPFX_, senha_, numeroSerie_;
  std::shared_ptr<TFiscalCertificate> cert_;
  std::unique_ptr<TFiscalHttpClient> http_;
  struct KeyCache;
  std::unique_ptr<KeyCache> keyCache_;
};

}  // namespace fiscal
