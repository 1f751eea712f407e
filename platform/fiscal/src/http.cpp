#include "fiscal/http.h"

#include <curl/curl.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <pk/ini.h>

#include <mutex>

#include "fiscal/certificate.h"
#include "fiscal/exception.h"

namespace fiscal {

namespace {

void initCurl() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// The reply's body, up to a maximum: a peer that sends without end stops the transfer (curl then fails
// with a write error) instead of filling the memory.
struct BodySink {
  std::string* body;
  size_t max;
  bool exceeded = false;
};
size_t onBody(char* p, size_t size, size_t n, void* ud) {
  auto* sink = static_cast<BodySink*>(ud);
  if (sink->max > 0 && sink->body->size() + size * n > sink->max) {
    sink->exceeded = true;
    return 0;
  }
  sink->body->append(p, size * n);
  return size * n;
}

size_t onHeader(char* p, size_t size, size_t n, void* ud) {
  auto* hs = static_cast<std::vector<std::pair<std::string, std::string>>*>(ud);
  std::string line(p, size * n);
  if (line.rfind("HTTP/", 0) == 0) hs->clear();  // a new response (after redirects or 100-continue)
  size_t c = line.find(':');
  if (c != std::string::npos)
    hs->emplace_back(pk::trimBlanks(line.substr(0, c)), pk::trimBlanks(line.substr(c + 1)));
  return size * n;
}

// Puts the client certificate, its key and chain straight into the TLS context: no re-reading of
// the PKCS#12 file and no PEM copy of the key anywhere.
CURLcode onSslCtx(CURL*, void* sslctx, void* ud) {
  auto* cert = static_cast<const TFiscalCertificate*>(ud);
  auto* ctx = static_cast<SSL_CTX*>(sslctx);
  if (SSL_CTX_use_certificate(ctx, cert->Certificate()) != 1) return CURLE_SSL_CERTPROBLEM;
  if (SSL_CTX_use_PrivateKey(ctx, cert->PrivateKey()) != 1) return CURLE_SSL_CERTPROBLEM;
  for (X509* c : cert->Chain()) {
    X509_up_ref(c);
    if (SSL_CTX_add_extra_chain_cert(ctx, c) != 1) { X509_free(c); return CURLE_SSL_CERTPROBLEM; }
  }
  return CURLE_OK;
}

}  // namespace

struct TFiscalHttpClient::Impl {
  CURL* curl = nullptr;
  // Who the kept connections were made as: they serve the next request only when it is made as the
  // same (certificate, trusted roots); otherwise the handle and its connections are dropped.
  std::shared_ptr<const TFiscalCertificate> certificate;
  std::string caFile;
  ~Impl() { if (curl) curl_easy_cleanup(curl); }
};

TFiscalHttpClient::TFiscalHttpClient() : impl_(std::make_unique<Impl>()) { initCurl(); }
TFiscalHttpClient::~TFiscalHttpClient() = default;

void TFiscalHttpClient::AddHeader(const std::string& name, const std::string& value) {
  for (auto& h : Headers)
    if (pk::equalsNoCase(h.first, name)) { h.second = value; return; }
  Headers.emplace_back(name, value);
}

void TFiscalHttpClient::Clear() {
  Headers.clear();
  Body.clear();
  ResponseBody.clear();
  ResponseHeaders.clear();
  ResultCode = 0;
  InternalErrorCode = 0;
  LastErrorDesc.clear();
}

std::string TFiscalHttpClient::ResponseHeader(const std::string& name) const {
  for (auto& h : ResponseHeaders)
    if (pk::equalsNoCase(h.first, name)) return h.second;
  return {};
}

void TFiscalHttpClient::Execute() {
  ResponseBody.clear();
  ResponseHeaders.clear();
  ResultCode = 0;
  InternalErrorCode = 0;
  LastErrorDesc.clear();
  if (URL.empty()) {
    LastErrorDesc = "URL não informada";
    throw EFiscalDFeException(LastErrorDesc);
  }
  const auto certificate = UseCertificate ? ClientCertificate : nullptr;
  if (impl_->curl && (certificate != impl_->certificate || CAFile != impl_->caFile)) {
    curl_easy_cleanup(impl_->curl);
    impl_->curl = nullptr;
  }
  impl_->certificate = certificate;
  impl_->caFile = CAFile;
  // The handle keeps its connections (and their TLS context) for the next request to the same server.
  if (!impl_->curl) impl_->curl = curl_easy_init();
  else curl_easy_reset(impl_->curl);
  CURL* c = impl_->curl;
  char errbuf[CURL_ERROR_SIZE] = {0};
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errbuf);
  curl_easy_setopt(c, CURLOPT_URL, URL.c_str());
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(TimeOutMs > 0 ? TimeOutMs : 0));
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(TimeOutMs > 0 ? TimeOutMs : 0));
  // TLS: always verified.
  curl_easy_setopt(c, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!CAFile.empty()) curl_easy_setopt(c, CURLOPT_CAINFO, CAFile.c_str());
  if (certificate) {
    curl_easy_setopt(c, CURLOPT_SSL_CTX_FUNCTION, onSslCtx);
    curl_easy_setopt(c, CURLOPT_SSL_CTX_DATA, const_cast<TFiscalCertificate*>(certificate.get()));
    // The certificate may change between requests: never resume a session made with another one.
    curl_easy_setopt(c, CURLOPT_SSL_SESSIONID_CACHE, 0L);
  }
  if (!Proxy.Host.empty()) {
    curl_easy_setopt(c, CURLOPT_PROXY, Proxy.Host.c_str());
    if (!Proxy.Port.empty()) {
      char* end = nullptr;
      long port = std::strtol(Proxy.Port.c_str(), &end, 10);
      if (!end || *end != '\0' || port <= 0 || port > 65535) {
        LastErrorDesc = "Porta do proxy inválida: " + Proxy.Port;
        throw EFiscalDFeException(LastErrorDesc);
      }
      curl_easy_setopt(c, CURLOPT_PROXYPORT, port);
    }
    if (!Proxy.User.empty()) {
      curl_easy_setopt(c, CURLOPT_PROXYUSERNAME, Proxy.User.c_str());
      curl_easy_setopt(c, CURLOPT_PROXYPASSWORD, Proxy.Pass.c_str());
    }
  }
  std::string method = pk::upperAscii(Method.empty() ? "POST" : Method);
  if (method == "GET") {
    curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
  } else {
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, Body.data());
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(Body.size()));
    if (method != "POST") curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, method.c_str());
  }
  curl_slist* hl = nullptr;
  bool hasType = false;
  for (auto& h : Headers) {
    if (pk::equalsNoCase(h.first, "Content-Type")) hasType = true;
    // An empty value is sent as an empty header ("Name;" in curl's terms; "Name:" would drop it): SOAP
    // 1.1 services with no action still expect "SOAPAction:".
    hl = curl_slist_append(hl, (h.second.empty() ? h.first + ";" : h.first + ": " + h.second).c_str());
  }
  if (!hasType && !MimeType.empty()) hl = curl_slist_append(hl, ("Content-Type: " + MimeType).c_str());
  hl = curl_slist_append(hl, "Expect:");  // no 100-continue round trip
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, hl);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, onBody);
  BodySink sink{&ResponseBody, MaxResponseBytes};
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &sink);
  curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, onHeader);
  curl_easy_setopt(c, CURLOPT_HEADERDATA, &ResponseHeaders);

  CURLcode rc = curl_easy_perform(c);
  long status = 0;
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
  curl_slist_free_all(hl);
  ResultCode = static_cast<int>(status);
  InternalErrorCode = static_cast<int>(rc);
  if (rc != CURLE_OK) {
    LastErrorDesc = errbuf[0] ? errbuf : curl_easy_strerror(rc);
    if (sink.exceeded)
      LastErrorDesc = "resposta maior que o limite de " + std::to_string(MaxResponseBytes) + " bytes";
    throw EFiscalDFeException("Falha na comunicação com " + URL + ": " + LastErrorDesc);
  }
}

}  // namespace fiscal
