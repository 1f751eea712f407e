#pragma once
// HTTP client of the fiscal layer, on libcurl. One request at a time; reusable (Clear between uses).
// It keeps its connection (and TLS session) for the next request to the same server while the
// client certificate and the trusted CA bundle stay the same; a change of either starts afresh.
// TLS 1.2 or later with peer and host verification always on; CAFile names the trusted CA bundle
// (ICP-Brasil chains), empty = the system's. A client certificate comes from a loaded certificate.
// Bodies are bytes: the caller decides the encoding (UTF-8 for SOAP, 8-bit for others).
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace fiscal {

class TFiscalCertificate;

struct TFiscalProxy {
  std::string Host;  // empty = no proxy
  std::string Port;
  std::string User;
  std::string Pass;
};

// A transport failure (libcurl's code) in the user's words: "tempo esgotado", "conexão recusada", ...
std::string TransportFailure(int curlCode);
// An address as a failure names it: without its query, which may carry a key or a token.
std::string AddressWithoutQuery(const std::string& url);

class TFiscalHttpClient {
 public:
  TFiscalHttpClient();
  ~TFiscalHttpClient();
  TFiscalHttpClient(const TFiscalHttpClient&) = delete;
  TFiscalHttpClient& operator=(const TFiscalHttpClient&) = delete;

  // Request.
  std::string URL;
  std::string Method = "POST";  // "GET", "POST", "PUT", "DELETE", "PATCH"
  std::string MimeType;         // Content-Type of the body (not sent when empty)
  std::vector<std::pair<std::string, std::string>> Headers;
  std::string Body;             // sent for any method but GET when not empty, byte for byte
  int TimeOutMs = 5000;         // whole exchange; 0 = no limit
  // A reply body longer than this ends the exchange with a failure (0 = no limit); no platform's
  // reply comes near it, and a peer sending without end must not fill the memory.
  size_t MaxResponseBytes = 64u << 20;
  TFiscalProxy Proxy;
  std::string CAFile;
  // Present this certificate (with its key and chain) when the server asks for one.
  std::shared_ptr<const TFiscalCertificate> ClientCertificate;
  bool UseCertificate = true;

  // Adds a header (a header of the same name, compared without case, is replaced).
  void AddHeader(const std::string& name, const std::string& value);
  // Empties headers, body and the previous reply (keeps URL, settings and certificate).
  void Clear();

  // Runs the request. Throws EFiscalDFeException on a transport failure (refused connection,
  // TLS failure, time-out); ResultCode and InternalErrorCode are set in every case.
  void Execute();

  // Reply.
  int ResultCode = 0;         // HTTP status, 0 when none was received
  int InternalErrorCode = 0;  // libcurl code, 0 on success
  std::string LastErrorDesc;  // the last failure in the user's words (TransportFailure)
  std::string LastErrorDetail;  // the transport library's own text of it, for the error output only
  std::string ResponseBody;   // raw bytes
  std::vector<std::pair<std::string, std::string>> ResponseHeaders;
  std::string ResponseHeader(const std::string& name) const;  // first match, without case; empty when absent

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace fiscal
