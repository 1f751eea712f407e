#pragma once
// Tunnel relay: a server joins a source and a destination connection that present the same ID
// and copies bytes between them; a client joins the tunnel to a local program or server.
// Every tunnel connection starts with a handshake (fixed prefix, right-aligned 12-character ID)
// followed by its HMAC-SHA256 under the shared secret, so only holders of the secret can join a pair.
#include "vx/executor.h"
#include "vx/frame.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace vx {

enum class TVXTunnelSocketType { stSource, stDestination };
enum class TVXTunnelTargetType { tClient, tServer };
enum class TVXTunnelDropTarget { dtNone, dtDisconnect, dtError };

// The ID field: right-aligned in 12 characters, blanks on the left, cut to 12.
std::string FormatTunnelId(std::string_view id);
// The bytes a tunnel client sends first (32-byte handshake and its 32-byte tag).
std::string TunnelHandshake(std::string_view id, std::string_view secret);

struct TVXTunnelPairInfo {
    std::string Id;  // as received, blanks included
    bool HasSource = false;
    bool HasDestination = false;
};

namespace detail {
struct TunnelServerState;
struct TunnelClientState;
}  // namespace detail

class TVXTunnelServer {
public:
    using NotifyEvent = std::function<void(const std::string& address)>;
    using ErrorEvent = std::function<void(const std::string& address, int& code, const std::string& message)>;

    explicit TVXTunnelServer(std::shared_ptr<Executor> exec = nullptr);
    ~TVXTunnelServer();
    TVXTunnelServer(const TVXTunnelServer&) = delete;
    TVXTunnelServer& operator=(const TVXTunnelServer&) = delete;

    bool Active() const;
    // Both listeners or none: when either cannot start, Active stays false.
    void SetActive(bool value);
    bool OverrideConnection = false;
    int SourcePort = 0;
    int DestinationPort = 0;
    std::string BindAddress;  // empty: every interface
    std::string Secret;       // empty: every tunnel connection is refused
    // Connections relayed at once (each has a thread of its own); one more is closed as it comes and
    // reported through the error event of its side.
    int MaxConnections = kDefaultMaxConnections;
    int SourceListeningPort() const;
    int DestinationListeningPort() const;

    NotifyEvent OnSourceConnect, OnSourceDisconnect;
    ErrorEvent OnSourceError;
    NotifyEvent OnDestinationConnect, OnDestinationDisconnect;
    ErrorEvent OnDestinationError;

    std::vector<TVXTunnelPairInfo> Pairs() const;

private:
    std::shared_ptr<detail::TunnelServerState> state_;
};

class TVXTunnelClient {
public:
    using NotifyEvent = std::function<void()>;
    using ErrorEvent = std::function<void(int& code, const std::string& message)>;

    explicit TVXTunnelClient(std::shared_ptr<Executor> exec = nullptr);
    ~TVXTunnelClient();
    TVXTunnelClient(const TVXTunnelClient&) = delete;
    TVXTunnelClient& operator=(const TVXTunnelClient&) = delete;

    bool ActiveTunnel() const;
    void SetActiveTunnel(bool value);
    bool ActiveTarget() const;
    // Activating the target activates the tunnel first.
    void SetActiveTarget(bool value);
    std::string ID() const;
    void SetID(std::string_view id);  // cut to 12 characters

    TVXTunnelDropTarget DropTarget = TVXTunnelDropTarget::dtNone;
    TVXTunnelTargetType TargetType = TVXTunnelTargetType::tClient;
    // tServer: the local server to connect to. tClient: the address to listen on (empty: 127.0.0.1).
    std::string Host;
    int Port = 0;
    std::string TunnelServerHost;
    int TunnelServerPort = 0;
    std::string Secret;
    int TargetListeningPort() const;

    NotifyEvent OnTargetConnect, OnTargetDisconnect;
    ErrorEvent OnTargetError;
    NotifyEvent OnTunnelServerConnect, OnTunnelServerDisconnect;
    ErrorEvent OnTunnelServerError;

private:
    std::shared_ptr<detail::TunnelClientState> state_;
};

}  // namespace vx
