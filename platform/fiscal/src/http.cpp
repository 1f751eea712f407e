#include "fiscal/http.h"

#include <curl/curl.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <pk/ini.h>

#include <dlfcn.h>
#include <sys/stat.h>

#include <mutex>
#include <type_traits>
#include <vector>

#include "fiscal/certificate.h"
#include "fiscal/exception.h"

namespace fiscal {

namespace {

// libcurl, and the thirty libraries it brings with it, is loaded with the first request rather than
// at every program start: most starts (a window, a report, a test program) send nothing.
struct CurlApi {
  decltype(&::curl_global_init) global_init = nullptr;
  decltype(&::curl_easy_init) easy_init = nullptr;
  decltype(&::curl_easy_setopt) easy_setopt = nullptr;
  decltype(&::curl_easy_perform) easy_perform = nullptr;
  decltype(&::curl_easy_getinfo) easy_getinfo = nullptr;
  decltype(&::curl_easy_reset) easy_reset = nullptr;
  decltype(&::curl_easy_cleanup) easy_cleanup = nullptr;
  decltype(&::curl_easy_strerror) easy_strerror = nullptr;
  decltype(&::curl_slist_append) slist_append = nullptr;
  decltype(&::curl_slist_free_all) slist_free_all = nullptr;
  decltype(&::curl_version_info) version_info = nullptr;
};

// The library loaded and initialised once; throws, in the user's words, where it cannot be.
const CurlApi& Curl() {
  static const CurlApi* api = [] () -> const CurlApi* {
    void* lib = nullptr;
    for (const char* name : {"libcurl.so.4", "libcurl.4.dylib", "libcurl.so"})
      if ((lib = dlopen(name, RTLD_NOW | RTLD_LOCAL))) break;
    if (!lib) return nullptr;
    static CurlApi a;
    bool whole = true;
    auto take = [&](auto& f, const char* symbol) {
      f = reinterpret_cast<std::remove_reference_t<decltype(f)>>(dlsym(lib, symbol));
      whole = whole && f;
    };
    take(a.global_init, "curl_global_init");
    take(a.easy_init, "curl_easy_init");
    take(a.easy_setopt, "curl_easy_setopt");
    take(a.easy_perform, "curl_easy_perform");
    take(a.easy_getinfo, "curl_easy_getinfo");
    take(a.easy_reset, "curl_easy_reset");
    take(a.easy_cleanup, "curl_easy_cleanup");
    take(a.easy_strerror, "curl_easy_strerror");
    take(a.slist_append, "curl_slist_append");
    take(a.slist_free_all, "curl_slist_free_all");
    take(a.version_info, "curl_version_info");
    if (!whole) return nullptr;
    a.global_init(CURL_GLOBAL_DEFAULT);
    return &a;
  }();
  if (!api) throw EFiscalDFeException("A biblioteca de comunicação HTTP (libcurl) não está instalada ou está incompleta.");
  return *api;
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

// The trusted roots, read once per CA file and folder and read again when either changes. curl
// reads and decodes the whole bundle for every new connection when a context callback is set (its
// own cache is then off), which cost more than the rest of the handshake's set-up.
struct RootsKey {
  std::string file, dir;
  dev_t dev = 0;
  ino_t ino = 0;
  off_t size = -1;
  long long mtimeNs = -1;
  long long dirMtimeNs = -1;  // a certificate added to or taken from the folder
  bool operator==(const RootsKey&) const = default;
};

RootsKey rootsKeyOf(const std::string& file, const std::string& dir) {
  RootsKey k{file, dir};
  struct stat st {};
  if (!file.empty() && ::stat(file.c_str(), &st) == 0) {
    k.dev = st.st_dev;
    k.ino = st.st_ino;
    k.size = st.st_size;
    k.mtimeNs = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
  }
  if (!dir.empty() && ::stat(dir.c_str(), &st) == 0)
    k.dirMtimeNs = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
  return k;
}

struct StoreRef {
  X509_STORE* p = nullptr;
  StoreRef() = default;
  explicit StoreRef(X509_STORE* s) : p(s) {}
  StoreRef(const StoreRef& o) : p(o.p) { if (p) X509_STORE_up_ref(p); }
  StoreRef& operator=(StoreRef o) { std::swap(p, o.p); return *this; }
  ~StoreRef() { if (p) X509_STORE_free(p); }
};

std::mutex g_rootsMutex;
std::vector<std::pair<RootsKey, StoreRef>> g_roots;

// The store for these roots (null when the file cannot be read as certificates). Shared by every
// connection made with them; OpenSSL stores are safe to share between contexts and threads.
StoreRef trustedRoots(const std::string& file, const std::string& dir) {
  const RootsKey key = rootsKeyOf(file, dir);
  std::lock_guard<std::mutex> lk(g_rootsMutex);
  for (auto& [k, store] : g_roots)
    if (k == key) return store;
  StoreRef store(X509_STORE_new());
  if (!store.p) return {};
  if (!file.empty() && X509_STORE_load_file(store.p, file.c_str()) != 1) return {};
  if (!dir.empty() && X509_STORE_load_path(store.p, dir.c_str()) != 1) return {};
  // As curl sets them up for a verified peer: the trusted store first when building the chain, and
  // an intermediate certificate in it is a trust anchor. (curl sets the same flags on the store it
  // finds in each new context; set here first, that leaves them as they are.)
  X509_STORE_set_flags(store.p, X509_V_FLAG_TRUSTED_FIRST | X509_V_FLAG_PARTIAL_CHAIN);
  // Same file and folder, older contents: that store goes (connections still using it keep it).
  std::erase_if(g_roots, [&](const auto& e) { return e.first.file == file && e.first.dir == dir; });
  if (g_roots.size() >= 16) g_roots.clear();  // a handful of bundles in practice; never grows without bound
  g_roots.emplace_back(key, store);
  return store;
}

// What a new connection's TLS context is given.
struct TlsSetup {
  const TFiscalCertificate* certificate = nullptr;  // presented when the server asks (may be null)
  X509_STORE* roots = nullptr;                      // trusted roots (null: as curl loaded them)
};

// Puts the trusted roots and the client certificate, its key and chain straight into the TLS
// context: no re-reading of the CA bundle or of the PKCS#12 file and no PEM copy of the key anywhere.
CURLcode onSslCtx(CURL*, void* sslctx, void* ud) {
  auto* setup = static_cast<const TlsSetup*>(ud);
  auto* ctx = static_cast<SSL_CTX*>(sslctx);
  if (setup->roots) SSL_CTX_set1_cert_store(ctx, setup->roots);
  const TFiscalCertificate* cert = setup->certificate;
  if (!cert) return CURLE_OK;
  if (SSL_CTX_use_certificate(ctx, cert->Certificate()) != 1) return CURLE_SSL_CERTPROBLEM;
  if (SSL_CTX_use_PrivateKey(ctx, cert->PrivateKey()) != 1) return CURLE_SSL_CERTPROBLEM;
  for (X509* c : cert->Chain()) {
    X509_up_ref(c);
    if (SSL_CTX_add_extra_chain_cert(ctx, c) != 1) { X509_free(c); return CURLE_SSL_CERTPROBLEM; }
  }
  return CURLE_OK;
}

// curl's own bundle and folder (used when no CA file is given).
const curl_version_info_data* curlInfo() {
  static const curl_version_info_data* info = Curl().version_info(CURLVERSION_NOW);
  return info;
}

}  // namespace

std::string AddressWithoutQuery(const std::string& url) { return url.substr(0, url.find('?')); }

std::string TransportFailure(int curlCode) {
  switch (curlCode) {
    case CURLE_OK: return {};
    // (Also what a server answering outside HTTP gives: its reply read as the old HTTP/0.9.)
    case CURLE_UNSUPPORTED_PROTOCOL: return "protocolo não suportado: o endereço não é HTTP, ou o servidor respondeu fora do protocolo HTTP";
    case CURLE_URL_MALFORMAT: return "endereço inválido";
    case CURLE_COULDNT_RESOLVE_HOST: return "endereço não encontrado";
    case CURLE_COULDNT_RESOLVE_PROXY: return "proxy não encontrado";
    case CURLE_COULDNT_CONNECT: return "conexão recusada";
    case CURLE_OPERATION_TIMEDOUT: return "tempo esgotado";
    case CURLE_GOT_NOTHING: return "o servidor encerrou a conexão sem responder";
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_PARTIAL_FILE: return "a conexão caiu durante a comunicação";
    case CURLE_WEIRD_SERVER_REPLY: return "o servidor respondeu fora do protocolo HTTP";
    case CURLE_TOO_MANY_REDIRECTS: return "redirecionamentos demais";
    case CURLE_LOGIN_DENIED: return "acesso negado";
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED: return "o certificado digital não pôde ser usado na conexão";
    case CURLE_PEER_FAILED_VERIFICATION: return "falha na conexão segura: o certificado do servidor não é confiável";
    case CURLE_SSL_CACERT_BADFILE: return "falha na conexão segura: o arquivo de certificados confiáveis não pôde ser lido";
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CIPHER:
    case CURLE_USE_SSL_FAILED: return "falha na conexão segura";
    case CURLE_WRITE_ERROR:
    case CURLE_OUT_OF_MEMORY: return "a resposta não pôde ser recebida";
    default: return "falha de comunicação (código " + std::to_string(curlCode) + ")";
  }
}

struct TFiscalHttpClient::Impl {
  CURL* curl = nullptr;
  // Who the kept connections were made as: they serve the next request only when it is made as the
  // same (certificate, trusted roots); otherwise the handle and its connections are dropped.
  std::shared_ptr<const TFiscalCertificate> certificate;
  std::string caFile;
  StoreRef roots;
  TlsSetup tls;
  ~Impl() { if (curl) Curl().easy_cleanup(curl); }
};

TFiscalHttpClient::TFiscalHttpClient() : impl_(std::make_unique<Impl>()) {}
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
  LastErrorDetail.clear();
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
  LastErrorDetail.clear();
  if (URL.empty()) {
    LastErrorDesc = "URL não informada";
    throw EFiscalDFeException(LastErrorDesc);
  }
  const CurlApi& api = Curl();
  const auto certificate = UseCertificate ? ClientCertificate : nullptr;
  // The roots as curl would take them: the CA file (or curl's bundle) and curl's folder.
  const auto* info = curlInfo();
  const std::string rootsFile = !CAFile.empty() ? CAFile : (info->cainfo ? info->cainfo : "");
  const std::string rootsDir = info->capath ? info->capath : "";
  StoreRef roots;
  const bool https = pk::lowerAscii(URL.substr(0, 8)) == "https://";
  if (https && (!rootsFile.empty() || !rootsDir.empty())) {
    roots = trustedRoots(rootsFile, rootsDir);
    if (!roots.p) {
      InternalErrorCode = CURLE_SSL_CACERT_BADFILE;
      LastErrorDesc = TransportFailure(CURLE_SSL_CACERT_BADFILE) + ": " + rootsFile;
      LastErrorDetail = "error setting certificate file: " + rootsFile;
      throw EFiscalDFeException("Falha na comunicação com " + AddressWithoutQuery(URL) + ": " + LastErrorDesc);
    }
  }
  if (impl_->curl && (certificate != impl_->certificate || CAFile != impl_->caFile || roots.p != impl_->roots.p)) {
    api.easy_cleanup(impl_->curl);
    impl_->curl = nullptr;
  }
  impl_->certificate = certificate;
  impl_->caFile = CAFile;
  impl_->roots = roots;
  // The handle keeps its connections (and their TLS context) for the next request to the same server.
  if (!impl_->curl) impl_->curl = api.easy_init();
  else api.easy_reset(impl_->curl);
  CURL* c = impl_->curl;
  char errbuf[CURL_ERROR_SIZE] = {0};
  api.easy_setopt(c, CURLOPT_ERRORBUFFER, errbuf);
  api.easy_setopt(c, CURLOPT_URL, URL.c_str());
  api.easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  api.easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  api.easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(TimeOutMs > 0 ? TimeOutMs : 0));
  api.easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(TimeOutMs > 0 ? TimeOutMs : 0));
  // TLS: always verified.
  api.easy_setopt(c, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
  api.easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  api.easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  impl_->tls = TlsSetup{certificate.get(), roots.p};
  if (roots.p) {
    // The roots go into the context from the kept store: curl reads no bundle of its own.
    api.easy_setopt(c, CURLOPT_CAINFO, nullptr);
    api.easy_setopt(c, CURLOPT_CAPATH, nullptr);
  } else if (!CAFile.empty()) {
    api.easy_setopt(c, CURLOPT_CAINFO, CAFile.c_str());
  }
  if (roots.p || certificate) {
    api.easy_setopt(c, CURLOPT_SSL_CTX_FUNCTION, onSslCtx);
    api.easy_setopt(c, CURLOPT_SSL_CTX_DATA, &impl_->tls);
  }
  if (certificate) {
    // The certificate may change between requests: never resume a session made with another one.
    api.easy_setopt(c, CURLOPT_SSL_SESSIONID_CACHE, 0L);
  }
  if (!Proxy.Host.empty()) {
    api.easy_setopt(c, CURLOPT_PROXY, Proxy.Host.c_str());
    if (!Proxy.Port.empty()) {
      char* end = nullptr;
      long port = std::strtol(Proxy.Port.c_str(), &end, 10);
      if (!end || *end != '\0' || port <= 0 || port > 65535) {
        LastErrorDesc = "Porta do proxy inválida: " + Proxy.Port;
        throw EFiscalDFeException(LastErrorDesc);
      }
      api.easy_setopt(c, CURLOPT_PROXYPORT, port);
    }
    if (!Proxy.User.empty()) {
      api.easy_setopt(c, CURLOPT_PROXYUSERNAME, Proxy.User.c_str());
      api.easy_setopt(c, CURLOPT_PROXYPASSWORD, Proxy.Pass.c_str());
    }
  }
  std::string method = pk::upperAscii(Method.empty() ? "POST" : Method);
  if (method == "GET") {
    api.easy_setopt(c, CURLOPT_HTTPGET, 1L);
  } else {
    api.easy_setopt(c, CURLOPT_POSTFIELDS, Body.data());
    api.easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(Body.size()));
    if (method != "POST") api.easy_setopt(c, CURLOPT_CUSTOMREQUEST, method.c_str());
  }
  curl_slist* hl = nullptr;
  bool hasType = false;
  for (auto& h : Headers) {
    if (pk::equalsNoCase(h.first, "Content-Type")) hasType = true;
    // An empty value is sent as an empty header ("Name;" in curl's terms; "Name:" would drop it): SOAP
    // 1.1 services with no action still expect "SOAPAction:".
    hl = api.slist_append(hl, (h.second.empty() ? h.first + ";" : h.first + ": " + h.second).c_str());
  }
  if (!hasType && !MimeType.empty()) hl = api.slist_append(hl, ("Content-Type: " + MimeType).c_str());
  hl = api.slist_append(hl, "Expect:");  // no 100-continue round trip
  api.easy_setopt(c, CURLOPT_HTTPHEADER, hl);
  api.easy_setopt(c, CURLOPT_WRITEFUNCTION, onBody);
  BodySink sink{&ResponseBody, MaxResponseBytes};
  api.easy_setopt(c, CURLOPT_WRITEDATA, &sink);
  api.easy_setopt(c, CURLOPT_HEADERFUNCTION, onHeader);
  api.easy_setopt(c, CURLOPT_HEADERDATA, &ResponseHeaders);

  CURLcode rc = api.easy_perform(c);
  long status = 0;
  api.easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
  api.slist_free_all(hl);
  ResultCode = static_cast<int>(status);
  InternalErrorCode = static_cast<int>(rc);
  if (rc != CURLE_OK) {
    LastErrorDetail = errbuf[0] ? errbuf : api.easy_strerror(rc);
    LastErrorDesc = sink.exceeded ? "resposta maior que o limite de " + std::to_string(MaxResponseBytes) + " bytes"
                                  : TransportFailure(rc);
    throw EFiscalDFeException("Falha na comunicação com " + AddressWithoutQuery(URL) + ": " + LastErrorDesc);
  }
}

}  // namespace fiscal
