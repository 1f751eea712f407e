#pragma once
// A loopback stand-in of a municipal platform: HTTP or HTTPS (test CA), optionally requiring a client
// certificate signed by the test CA. Binds 127.0.0.1 on a free port, records every request and
// answers canned replies (per path, else the default). Runs on its own thread until destroyed.
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace fiscal::testkit {

struct RecordedRequest {
  // The body exactly as sent, multipart forms included (they are not taken apart here).
  std::string method, path, body;
  std::string query;  // what followed "?" in the request line, as sent (empty when nothing did)
  std::multimap<std::string, std::string> headers;  // names as received
  int clientPort = 0;  // the client's end of the connection: requests on one connection share it
  std::string Header(const std::string& name) const;  // first, case-insensitive; empty when absent
};

struct CannedReply {
  int status = 200;
  std::string contentType = "text/xml; charset=utf-8";
  std::string body;
  std::multimap<std::string, std::string> headers;
  int delayMs = 0;  // wait this long before answering (time-out tests)
};

class StandIn {
 public:
  struct Options {
    bool https = false;
    std::string certFile, keyFile;  // server certificate (HTTPS)
    std::string clientCaFile;       // when set, a client certificate from this CA is required
    // Requests one connection may carry (1: closed after each reply). A kept connection is
    // dropped after a second without a request, and when the stand-in stops.
    int requestsPerConnection = 1;
  };
  explicit StandIn(Options opts);
  ~StandIn();
  StandIn(const StandIn&) = delete;
  StandIn& operator=(const StandIn&) = delete;

  int Port() const { return port_; }
  std::string BaseUrl() const;  // "http(s)://127.0.0.1:<port>"

  void SetDefaultReply(CannedReply r);
  void SetReply(const std::string& path, CannedReply r);
  // Replies in turn for a path (the last one repeats).
  void SetReplies(const std::string& path, std::vector<CannedReply> rs);
  std::vector<RecordedRequest> Requests() const;
  void ClearRequests();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  int port_ = 0;
};

}  // namespace fiscal::testkit
