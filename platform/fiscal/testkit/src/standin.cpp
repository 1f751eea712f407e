#include "fiscal/testkit/standin.h"

#include <httplib.h>
#include <pk/ini.h>

#include <algorithm>
#include <condition_variable>
#include <thread>

namespace fiscal::testkit {

std::string RecordedRequest::Header(const std::string& name) const {
  for (auto& [k, v] : headers)
    if (pk::equalsNoCase(k, name)) return v;
  return {};
}

namespace {
// The server library reads a multipart form into its parts and leaves the body empty; tests compare
// the body as sent. Before the body is read, the content type is put aside under this name (and given
// back in the record), so the body is kept whole.
constexpr const char* kMultipart = "X-Stand-In-Multipart-Content-Type";
}  // namespace

struct StandIn::Impl {
  std::unique_ptr<httplib::Server> server;
  std::thread thread;
  mutable std::mutex mutex;
  // Set as the stand-in stops: a reply held back (its delay) is let go at once, so stopping never waits
  // out a delay that its client stopped waiting for long ago.
  std::condition_variable stopping;
  bool stopped = false;
  std::vector<RecordedRequest> requests;
  CannedReply defaultReply;
  std::map<std::string, std::vector<CannedReply>> replies;
  std::map<std::string, size_t> served;
  bool https = false;

  void handle(const httplib::Request& req, httplib::Response& res) {
    CannedReply r;
    {
      std::lock_guard<std::mutex> lk(mutex);
      RecordedRequest rec{req.method, req.path, req.body, {}, {}, req.remote_port};
      if (const size_t q = req.target.find('?'); q != std::string::npos) rec.query = req.target.substr(q + 1);
      for (auto& [k, v] : req.headers) {
        if (k == kMultipart) continue;
        rec.headers.emplace(k, k == "Content-Type" && req.has_header(kMultipart) ? req.get_header_value(kMultipart) : v);
      }
      requests.push_back(std::move(rec));
      auto it = replies.find(req.path);
      if (it != replies.end() && !it->second.empty()) {
        size_t& i = served[req.path];
        r = it->second[std::min(i, it->second.size() - 1)];
        ++i;
      } else {
        r = defaultReply;
      }
    }
    if (r.delayMs > 0) {
      std::unique_lock<std::mutex> lk(mutex);
      stopping.wait_for(lk, std::chrono::milliseconds(r.delayMs), [this] { return stopped; });
    }
    res.status = r.status;
    for (auto& [k, v] : r.headers) res.set_header(k, v);
    res.set_content(r.body, r.contentType);
  }
};

StandIn::StandIn(Options opts) : impl_(std::make_unique<Impl>()) {
  impl_->https = opts.https;
  if (opts.https) {
    impl_->server = std::make_unique<httplib::SSLServer>(
        opts.certFile.c_str(), opts.keyFile.c_str(), opts.clientCaFile.empty() ? nullptr : opts.clientCaFile.c_str());
  } else {
    impl_->server = std::make_unique<httplib::Server>();
  }
  if (!impl_->server->is_valid()) throw std::runtime_error("stand-in: server could not be set up");
  if (opts.https) {
    // Like real servers that ask for client certificates: sessions can be resumed.
    static const unsigned char kCtx[] = "pk-standin";
    SSL_CTX_set_session_id_context(static_cast<httplib::SSLServer*>(impl_->server.get())->ssl_context(), kCtx,
                                   sizeof kCtx - 1);
  }
  impl_->server->set_pre_routing_handler([](const httplib::Request& req, httplib::Response&) {
    if (req.is_multipart_form_data()) {
      // The request object is the server's own, not a constant: only its headers are changed.
      auto& r = const_cast<httplib::Request&>(req);
      const std::string tipo = r.get_header_value("Content-Type");
      r.headers.erase("Content-Type");
      r.headers.emplace("Content-Type", "application/octet-stream");
      r.headers.emplace(kMultipart, tipo);
    }
    return httplib::Server::HandlerResponse::Unhandled;
  });
  auto h = [this](const httplib::Request& req, httplib::Response& res) { impl_->handle(req, res); };
  impl_->server->Get(".*", h);
  impl_->server->Post(".*", h);
  impl_->server->Put(".*", h);
  impl_->server->Patch(".*", h);
  impl_->server->Delete(".*", h);
  impl_->server->set_read_timeout(5, 0);
  impl_->server->set_write_timeout(5, 0);
  impl_->server->set_keep_alive_max_count(static_cast<size_t>(std::max(1, opts.requestsPerConnection)));
  impl_->server->set_keep_alive_timeout(1);
  // Replies go out at once, as a real service's do (no wait for the client's acknowledgement of
  // the header before the body is sent on a kept connection).
  impl_->server->set_tcp_nodelay(true);
  port_ = impl_->server->bind_to_any_port("127.0.0.1");
  if (port_ <= 0) throw std::runtime_error("stand-in: cannot bind 127.0.0.1");
  impl_->thread = std::thread([this] { impl_->server->listen_after_bind(); });
  while (!impl_->server->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

StandIn::~StandIn() {
  {
    std::lock_guard<std::mutex> lk(impl_->mutex);
    impl_->stopped = true;
  }
  impl_->stopping.notify_all();
  impl_->server->stop();
  if (impl_->thread.joinable()) impl_->thread.join();
}

std::string StandIn::BaseUrl() const {
  return std::string(impl_->https ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_);
}

void StandIn::SetDefaultReply(CannedReply r) {
  std::lock_guard<std::mutex> lk(impl_->mutex);
  impl_->defaultReply = std::move(r);
}
void StandIn::SetReply(const std::string& path, CannedReply r) { SetReplies(path, {std::move(r)}); }
void StandIn::SetReplies(const std::string& path, std::vector<CannedReply> rs) {
  std::lock_guard<std::mutex> lk(impl_->mutex);
  impl_->replies[path] = std::move(rs);
  impl_->served[path] = 0;
}
std::vector<RecordedRequest> StandIn::Requests() const {
  std::lock_guard<std::mutex> lk(impl_->mutex);
  return impl_->requests;
}
void StandIn::ClearRequests() {
  std::lock_guard<std::mutex> lk(impl_->mutex);
  impl_->requests.clear();
}

}  // namespace fiscal::testkit
