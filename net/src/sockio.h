#pragma once
// Small POSIX socket layer shared by the components (IPv4 TCP).
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace vx::detail {

std::int64_t nowMs();  // monotonic milliseconds

// One connected TCP socket. Shutting down wakes a blocked reader; the descriptor is closed only
// when the last holder lets go, so a partner thread never writes to a reused descriptor.
class Socket {
public:
    explicit Socket(int fd);
    ~Socket();
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;

    int fd() const { return fd_; }
    bool connected() const { return !closed_.load(); }
    void shutdown();
    // Writes every byte (serialised, so frames from different threads never interleave).
    // Returns false when the connection failed.
    bool sendAll(const char* data, std::size_t size);
    bool sendAll(const std::string& block) { return sendAll(block.data(), block.size()); }
    // Writes the pieces as one stream in one system call when possible (header and body without
    // joining them first). Serialised like sendAll.
    bool sendParts(std::string_view a, std::string_view b, std::string_view c = {});
    // Waits up to timeoutMs for bytes; returns the count read, 0 on time-out (wouldBlock set),
    // -1 when the peer closed or the connection failed.
    long receive(char* buffer, std::size_t size, int timeoutMs, bool& wouldBlock);
    // Reads what has already come, without waiting: the count, 0 when nothing has, -1 when the
    // peer closed, the connection failed or it was shut down here.
    long tryReceive(char* buffer, std::size_t size);
    void setNoDelay();

    std::string remoteAddress() const { return remoteAddress_; }
    int remotePort() const { return remotePort_; }
    std::string localAddress() const { return localAddress_; }
    int localPort() const { return localPort_; }

private:
    int fd_;
    std::atomic<bool> closed_{false};
    std::mutex sendMutex_;
    std::string remoteAddress_, localAddress_;
    int remotePort_ = 0, localPort_ = 0;
    int rcvTimeoutMs_ = -1;  // only the one reading thread touches it
};

// Connects to host:port (IPv4), giving up after timeoutMs (0: the system's own limit).
// Throws vx::Error on failure.
std::shared_ptr<Socket> connectTcp(const std::string& host, int port, int timeoutMs,
                                   const std::function<bool()>& cancelled = {});

// A listening socket with its accept thread; each accepted connection goes to onAccept
// (on the accept thread).
class Listener {
public:
    Listener() = default;
    ~Listener();
    // Throws vx::Error when the port cannot be bound. bindAddress empty: every interface.
    void start(const std::string& bindAddress, int port, std::function<void(std::shared_ptr<Socket>)> onAccept);
    // Asks the accept thread to end without waiting for it.
    void requestStop() { stop_ = true; }
    bool threadEnded() const { return ended_.load(); }
    void stop();
    bool active() const { return fd_ >= 0; }
    int port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<bool> ended_{true};
    std::thread thread_;
};

std::string hostName(const std::string& address);  // reverse lookup of a numeric address, or empty
std::string computerName();

}  // namespace vx::detail
