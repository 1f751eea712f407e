#include "vx/tunnel.h"

#include "sockio.h"
#include "vx/frame.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <pk/codepage.h>

#include <algorithm>
#include <atomic>
#include <thread>

namespace vx {

namespace {
constexpr char kPrefix[] = "VXTunnelHandshake1.0";  // 20 characters
constexpr std::size_t kPrefixSize = 20;
constexpr std::size_t kHeaderBytes = 32;
constexpr std::size_t kTagBytes = 32;
constexpr std::size_t kMaxBuffered = 16 * 1024 * 1024;
constexpr int kHandshakeWaitMs = 10000;
static_assert(sizeof(kPrefix) - 1 == kPrefixSize);

std::string tag(std::string_view secret, std::string_view header) {
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    HMAC(EVP_sha256(), secret.data(), static_cast<int>(secret.size()), reinterpret_cast<const unsigned char*>(header.data()),
         header.size(), out, &len);
    return std::string(reinterpret_cast<char*>(out), len);
}
}  // namespace

std::string FormatTunnelId(std::string_view id) {
    std::string bytes = pk::codepage::utf8ToCp1252(id);
    if (bytes.size() > 12) bytes.resize(12);
    return std::string(12 - bytes.size(), ' ') + bytes;
}

std::string TunnelHandshake(std::string_view id, std::string_view secret) {
    const std::string header = std::string(kPrefix, kPrefixSize) + FormatTunnelId(id);
    return header + tag(secret, header);
}

namespace detail {

// One relayed connection: reads its socket and forwards to the linked out socket; bytes wait in
// the buffer while there is no partner.
struct Relay : std::enable_shared_from_this<Relay> {
    std::shared_ptr<Socket> sock;
    TVXTunnelSocketType type = TVXTunnelSocketType::stSource;
    std::mutex outMutex;
    std::shared_ptr<Socket> out;
    std::string buffer;
    std::atomic<bool> stop{false};
    std::atomic<bool> finished{false};
    std::thread thread;

    explicit Relay(std::shared_ptr<Socket> s) : sock(std::move(s)) {}
    void setOut(std::shared_ptr<Socket> s) {
        std::lock_guard lock(outMutex);
        out = std::move(s);
    }
    std::shared_ptr<Socket> getOut() {
        std::lock_guard lock(outMutex);
        return out;
    }
    // Reads until n bytes are buffered; false on time-out or end.
    bool readAtLeast(std::size_t n, int timeoutMs) {
        const auto end = nowMs() + timeoutMs;
        char tmp[4096];
        while (buffer.size() < n) {
            if (stop.load() || nowMs() >= end) return false;
            bool wouldBlock = false;
            const long r = sock->receive(tmp, sizeof tmp, 20, wouldBlock);
            if (r < 0) return false;
            buffer.append(tmp, static_cast<std::size_t>(r));
        }
        return true;
    }
    // The relay loop proper; returns when the connection ends or the relay is stopped.
    void pump() {
        std::vector<char> tmp(65536);
        while (!stop.load() && sock->connected()) {
            if (buffer.size() < kMaxBuffered) {
                bool wouldBlock = false;
                const long r = sock->receive(tmp.data(), tmp.size(), 20, wouldBlock);
                if (r < 0) break;
                buffer.append(tmp.data(), static_cast<std::size_t>(r));
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));  // partner missing: hold back
            }
            if (buffer.empty()) continue;
            auto o = getOut();
            if (o && o->connected()) {
                if (!o->sendAll(buffer)) o->shutdown();  // a write error ends the partner connection
                buffer.clear();
            }
        }
    }
    void halt() {
        stop = true;
        sock->shutdown();
    }
};

void joinRelay(Executor& exec, const std::shared_ptr<Relay>& r) {
    if (!r || !r->thread.joinable()) return;
    if (r->thread.get_id() == std::this_thread::get_id()) {
        r->thread.detach();
        return;
    }
    waitProcessing(exec, [&] { return r->finished.load(); }, std::chrono::seconds(30));
    r->thread.join();
}

void stopListener(Executor& exec, Listener& l) {
    l.requestStop();
    waitProcessing(exec, [&] { return l.threadEnded(); }, std::chrono::seconds(30));
    l.stop();
}

struct Side {
    std::shared_ptr<Socket> sock;
    std::shared_ptr<Relay> relay;
};
struct Pair {
    std::string id;
    Side source, destination;
    Side& side(TVXTunnelSocketType t) { return t == TVXTunnelSocketType::stSource ? source : destination; }
    Side& other(TVXTunnelSocketType t) { return t == TVXTunnelSocketType::stSource ? destination : source; }
};

struct TunnelServerState : std::enable_shared_from_this<TunnelServerState> {
    std::shared_ptr<Executor> exec;
    TVXTunnelServer* owner = nullptr;
    Listener sourceListener, destinationListener;
    mutable std::mutex mutex;
    std::vector<Pair> pairs;
    std::vector<std::shared_ptr<Relay>> relays;

    void accepted(std::shared_ptr<Socket> s, TVXTunnelSocketType type) {
        const std::string address = s->remoteAddress() + ":" + std::to_string(s->remotePort());
        try {
            s->setNoDelay();
            auto relay = std::make_shared<Relay>(s);
            relay->type = type;
            std::lock_guard lock(mutex);
            // forget relays that have ended
            for (auto& r : relays)
                if (r->finished.load() && r->thread.joinable()) r->thread.join();
            std::erase_if(relays, [](const auto& r) { return !r->thread.joinable(); });
            const int most = owner->MaxConnections;
            if (most > 0 && static_cast<int>(relays.size()) >= most)
                throw Error("Too many connections (" + std::to_string(most) + ").");
            // No thread for it (the system's limit) ends this connection only.
            relay->thread = std::thread([self = shared_from_this(), relay] { self->run(relay); });
            relays.push_back(relay);
        } catch (...) {
            s->shutdown();
            fireError(type, address, currentErrorText());
        }
    }

    void fireError(TVXTunnelSocketType type, const std::string& address, const std::string& message) {
        try {
            exec->invoke([&] {
                int code = kErrorThread;
                auto& ev = type == TVXTunnelSocketType::stSource ? owner->OnSourceError : owner->OnDestinationError;
                if (ev) ev(address, code, message);
                if (code == kErrorThread) logError(message);
            });
        } catch (...) {
            logError(currentErrorText());
        }
    }

    void pairUp(const std::shared_ptr<Relay>& relay, const std::string& id) {
        std::shared_ptr<Socket> old;
        {
            std::lock_guard lock(mutex);
            auto it = std::find_if(pairs.begin(), pairs.end(), [&](const Pair& p) { return p.id == id; });
            if (it == pairs.end()) {
                Pair p;
                p.id = id;
                p.side(relay->type) = {relay->sock, relay};
                pairs.push_back(std::move(p));
            } else {
                Side& mine = it->side(relay->type);
                if (!owner->OverrideConnection && mine.sock && mine.sock->connected())
                    throw Error(relay->type == TVXTunnelSocketType::stSource ? "Already have a source with this ID."
                                                                            : "Already have a destination with this ID.");
                old = mine.sock;
                mine = {relay->sock, relay};
                Side& other = it->other(relay->type);
                if (other.sock && other.relay) {
                    relay->setOut(other.sock);
                    other.relay->setOut(relay->sock);
                }
            }
        }
        if (old && old != relay->sock) old->shutdown();
    }

    void run(std::shared_ptr<Relay> relay) {
        const auto type = relay->type;
        const std::string address = relay->sock->remoteAddress() + ":" + std::to_string(relay->sock->remotePort());
        bool paired = false;
        try {
            if (!relay->readAtLeast(kHeaderBytes + kTagBytes, kHandshakeWaitMs)) throw Error("Invalid handshake.");
            const std::string header = relay->buffer.substr(0, kHeaderBytes);
            const std::string got = relay->buffer.substr(kHeaderBytes, kTagBytes);
            relay->buffer.erase(0, kHeaderBytes + kTagBytes);
            const std::string secret = owner->Secret;
            const std::string want = secret.empty() ? std::string() : tag(secret, header);
            if (header.compare(0, kPrefixSize, kPrefix) != 0 || secret.empty() || want.size() != got.size() ||
                CRYPTO_memcmp(want.data(), got.data(), want.size()) != 0)
                throw Error("Invalid handshake.");
            pairUp(relay, header.substr(kPrefixSize));
            paired = true;
            exec->invoke([&] {
                auto& ev = type == TVXTunnelSocketType::stSource ? owner->OnSourceConnect : owner->OnDestinationConnect;
                if (ev) ev(address);
            });
            relay->pump();
        } catch (...) {
            relay->sock->shutdown();
            fireError(type, address, currentErrorText());
        }
        relay->sock->shutdown();
        try {
            exec->invoke([&] {
                if (paired) {
                    auto& ev = type == TVXTunnelSocketType::stSource ? owner->OnSourceDisconnect
                                                                    : owner->OnDestinationDisconnect;
                    if (ev) ev(address);
                }
                std::lock_guard lock(mutex);
                for (auto it = pairs.begin(); it != pairs.end(); ++it) {
                    if (it->side(type).sock != relay->sock) continue;
                    it->side(type) = {};
                    Side& other = it->other(type);
                    if (other.relay)
                        other.relay->setOut(nullptr);  // its later bytes wait in its buffer
                    else
                        pairs.erase(it);
                    break;
                }
            });
        } catch (...) {
            logError(currentErrorText());
        }
        relay->finished = true;
    }

    void shutdownAll() {
        stopListener(*exec, sourceListener);
        stopListener(*exec, destinationListener);
        std::vector<std::shared_ptr<Relay>> list;
        {
            std::lock_guard lock(mutex);
            list = relays;
        }
        for (auto& r : list) r->halt();
        for (auto& r : list) joinRelay(*exec, r);
        std::lock_guard lock(mutex);
        relays.clear();
        pairs.clear();
    }
};

}  // namespace detail

// ---------------------------------------------------------------- server

TVXTunnelServer::TVXTunnelServer(std::shared_ptr<Executor> exec) : state_(std::make_shared<detail::TunnelServerState>()) {
    state_->exec = exec ? std::move(exec) : std::make_shared<InlineExecutor>();
    state_->owner = this;
}

TVXTunnelServer::~TVXTunnelServer() { state_->shutdownAll(); }

bool TVXTunnelServer::Active() const { return state_->sourceListener.active() && state_->destinationListener.active(); }

void TVXTunnelServer::SetActive(bool value) {
    if (!value) {
        detail::stopListener(*state_->exec, state_->sourceListener);
        detail::stopListener(*state_->exec, state_->destinationListener);
        return;
    }
    if (Active()) return;
    std::weak_ptr<detail::TunnelServerState> weak = state_;
    try {
        state_->sourceListener.start(BindAddress, SourcePort, [weak](std::shared_ptr<detail::Socket> s) {
            if (auto st = weak.lock()) st->accepted(std::move(s), TVXTunnelSocketType::stSource);
        });
        state_->destinationListener.start(BindAddress, DestinationPort, [weak](std::shared_ptr<detail::Socket> s) {
            if (auto st = weak.lock()) st->accepted(std::move(s), TVXTunnelSocketType::stDestination);
        });
    } catch (const Error&) {
        detail::stopListener(*state_->exec, state_->sourceListener);
        detail::stopListener(*state_->exec, state_->destinationListener);
    }
}

int TVXTunnelServer::SourceListeningPort() const { return state_->sourceListener.port(); }
int TVXTunnelServer::DestinationListeningPort() const { return state_->destinationListener.port(); }

std::vector<TVXTunnelPairInfo> TVXTunnelServer::Pairs() const {
    std::lock_guard lock(state_->mutex);
    std::vector<TVXTunnelPairInfo> out;
    for (const auto& p : state_->pairs) out.push_back({p.id, p.source.sock != nullptr, p.destination.sock != nullptr});
    return out;
}

// ---------------------------------------------------------------- client

namespace detail {

struct TunnelClientState : std::enable_shared_from_this<TunnelClientState> {
    std::shared_ptr<Executor> exec;
    TVXTunnelClient* owner = nullptr;
    std::string id;
    std::atomic<bool> activeTunnel{false}, activeTarget{false};
    std::mutex mutex;
    std::shared_ptr<Relay> tunnel, target;
    Listener listener;

    void fire(const TVXTunnelClient::NotifyEvent& ev) {
        if (!ev) return;
        try {
            exec->invoke([&] { ev(); });
        } catch (...) {
            logError(currentErrorText());
        }
    }
    void fireError(const TVXTunnelClient::ErrorEvent& ev, const std::string& message) {
        try {
            exec->invoke([&] {
                int code = kErrorThread;
                if (ev) ev(code, message);
                if (code == kErrorThread) logError(message);
            });
        } catch (...) {
            logError(currentErrorText());
        }
    }

    void startRelay(const std::shared_ptr<Relay>& relay, bool isTunnel) {
        relay->thread = std::thread([self = shared_from_this(), relay, isTunnel] { self->run(relay, isTunnel); });
    }

    void run(std::shared_ptr<Relay> relay, bool isTunnel) {
        try {
            relay->pump();
        } catch (...) {
            logError(currentErrorText());  // that connection ends; the thread never lets it out
        }
        relay->sock->shutdown();
        {
            std::lock_guard lock(mutex);
            auto& partner = isTunnel ? target : tunnel;
            if (partner) partner->setOut(nullptr);
        }
        if (isTunnel) {
            activeTunnel = false;
            if (owner->DropTarget == TVXTunnelDropTarget::dtDisconnect) dropTarget();
            fire(owner->OnTunnelServerDisconnect);
        } else {
            if (owner->TargetType == TVXTunnelTargetType::tServer) activeTarget = false;
            fire(owner->OnTargetDisconnect);
        }
        relay->finished = true;
    }

    void dropTarget() {
        activeTarget = false;
        listener.requestStop();
        std::lock_guard lock(mutex);
        if (target) target->halt();
    }

    void targetConnected(std::shared_ptr<Socket> s) {
        s->setNoDelay();
        auto relay = std::make_shared<Relay>(s);
        std::shared_ptr<Relay> old;
        {
            std::lock_guard lock(mutex);
            // one local program at a time
            if (target && target->sock->connected()) {
                s->shutdown();
                return;
            }
            old = target;
            target = relay;
            if (tunnel) {
                relay->setOut(tunnel->sock);
                tunnel->setOut(s);
            }
        }
        if (old && old->thread.joinable()) old->thread.join();  // that relay had already ended
        try {
            startRelay(relay, false);
        } catch (...) {
            // No thread for it: the local program's connection ends, the tunnel stays.
            s->shutdown();
            {
                std::lock_guard lock(mutex);
                if (target == relay) target.reset();
                if (tunnel) tunnel->setOut(nullptr);
            }
            throw;
        }
        fire(owner->OnTargetConnect);
    }
};

}  // namespace detail

TVXTunnelClient::TVXTunnelClient(std::shared_ptr<Executor> exec) : state_(std::make_shared<detail::TunnelClientState>()) {
    state_->exec = exec ? std::move(exec) : std::make_shared<InlineExecutor>();
    state_->owner = this;
}

TVXTunnelClient::~TVXTunnelClient() {
    SetActiveTarget(false);
    SetActiveTunnel(false);
}

bool TVXTunnelClient::ActiveTunnel() const { return state_->activeTunnel.load(); }
bool TVXTunnelClient::ActiveTarget() const { return state_->activeTarget.load(); }
std::string TVXTunnelClient::ID() const { return state_->id; }
void TVXTunnelClient::SetID(std::string_view id) { state_->id = std::string(id.substr(0, 12)); }
int TVXTunnelClient::TargetListeningPort() const { return state_->listener.port(); }

void TVXTunnelClient::SetActiveTunnel(bool value) {
    auto& st = *state_;
    if (!value) {
        std::shared_ptr<detail::Relay> relay;
        {
            std::lock_guard lock(st.mutex);
            relay = st.tunnel;
        }
        if (relay) {
            relay->halt();
            detail::joinRelay(*st.exec, relay);
        }
        st.activeTunnel = false;
        return;
    }
    if (st.activeTunnel.load()) return;
    std::shared_ptr<detail::Socket> s;
    try {
        s = detail::connectTcp(TunnelServerHost, TunnelServerPort, 10000);
        s->setNoDelay();
        if (!s->sendAll(TunnelHandshake(st.id, Secret))) throw Error("Could not connect to the tunnel server.");
    } catch (...) {
        st.activeTunnel = false;
        if (DropTarget == TVXTunnelDropTarget::dtError) SetActiveTarget(false);
        st.fireError(OnTunnelServerError, currentErrorText());
        return;
    }
    auto relay = std::make_shared<detail::Relay>(s);
    std::shared_ptr<detail::Relay> old;
    {
        std::lock_guard lock(st.mutex);
        old = st.tunnel;
        st.tunnel = relay;
        if (st.target && st.target->sock->connected()) {
            relay->setOut(st.target->sock);
            st.target->setOut(s);
        }
    }
    if (old) detail::joinRelay(*st.exec, old);
    st.activeTunnel = true;
    st.startRelay(relay, true);
    st.fire(OnTunnelServerConnect);
}

void TVXTunnelClient::SetActiveTarget(bool value) {
    auto& st = *state_;
    if (!value) {
        st.dropTarget();
        detail::stopListener(*st.exec, st.listener);
        std::shared_ptr<detail::Relay> relay;
        {
            std::lock_guard lock(st.mutex);
            relay = st.target;
        }
        if (relay) detail::joinRelay(*st.exec, relay);
        return;
    }
    if (st.activeTarget.load()) return;
    if (!st.activeTunnel.load()) SetActiveTunnel(true);
    std::weak_ptr<detail::TunnelClientState> weak = state_;
    try {
        if (TargetType == TVXTunnelTargetType::tServer) {
            st.targetConnected(detail::connectTcp(Host, Port, 10000));
        } else {
            st.listener.start(Host.empty() ? "127.0.0.1" : Host, Port, [weak](std::shared_ptr<detail::Socket> s) {
                if (auto p = weak.lock()) p->targetConnected(std::move(s));
            });
        }
        st.activeTarget = true;
    } catch (...) {
        st.activeTarget = false;
        st.fireError(OnTargetError, currentErrorText());
    }
}

}  // namespace vx
