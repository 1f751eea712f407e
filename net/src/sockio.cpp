#include "sockio.h"

#include "vx/executor.h"
#include "vx/frame.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/uio.h>
#include <unistd.h>

namespace vx::detail {

std::int64_t nowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

namespace {
void addressOf(const sockaddr_in& sa, std::string& text, int& port) {
    char buf[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &sa.sin_addr, buf, sizeof buf);
    text = buf;
    port = ntohs(sa.sin_port);
}
}  // namespace

Socket::Socket(int fd) : fd_(fd) {
    sockaddr_in sa{};
    socklen_t len = sizeof sa;
    if (getpeername(fd_, reinterpret_cast<sockaddr*>(&sa), &len) == 0 && sa.sin_family == AF_INET)
        addressOf(sa, remoteAddress_, remotePort_);
    len = sizeof sa;
    if (getsockname(fd_, reinterpret_cast<sockaddr*>(&sa), &len) == 0 && sa.sin_family == AF_INET)
        addressOf(sa, localAddress_, localPort_);
}

Socket::~Socket() {
    if (fd_ >= 0) ::close(fd_);
}

void Socket::shutdown() {
    if (!closed_.exchange(true)) ::shutdown(fd_, SHUT_RDWR);
}

namespace {
// After a failed send: true when it may be tried again (interrupted, or the buffer was full and
// we waited a little for room).
bool sendMayRetry(int fd) {
    if (errno == EINTR) return true;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return false;
    pollfd p{fd, POLLOUT, 0};
    ::poll(&p, 1, 50);
    return true;
}
}  // namespace

bool Socket::sendAll(const char* data, std::size_t size) {
    std::lock_guard lock(sendMutex_);
    while (size > 0) {
        if (closed_.load()) return false;
        const ssize_t n = ::send(fd_, data, size, MSG_NOSIGNAL);
        if (n < 0) {
            if (sendMayRetry(fd_)) continue;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool Socket::sendParts(std::string_view a, std::string_view b, std::string_view c) {
    iovec iov[3] = {{const_cast<char*>(a.data()), a.size()},
                    {const_cast<char*>(b.data()), b.size()},
                    {const_cast<char*>(c.data()), c.size()}};
    std::size_t first = 0;
    std::lock_guard lock(sendMutex_);
    while (first < 3) {
        if (iov[first].iov_len == 0) {
            ++first;
            continue;
        }
        if (closed_.load()) return false;
        msghdr msg{};
        msg.msg_iov = iov + first;
        msg.msg_iovlen = 3 - first;
        ssize_t n = ::sendmsg(fd_, &msg, MSG_NOSIGNAL);
        if (n < 0) {
            if (sendMayRetry(fd_)) continue;
            return false;
        }
        // A partial write: skip what went out and send the rest.
        while (n > 0 && first < 3) {
            const auto step = std::min<std::size_t>(static_cast<std::size_t>(n), iov[first].iov_len);
            iov[first].iov_base = static_cast<char*>(iov[first].iov_base) + step;
            iov[first].iov_len -= step;
            n -= static_cast<ssize_t>(step);
            if (iov[first].iov_len == 0) ++first;
        }
    }
    return true;
}

long Socket::receive(char* buffer, std::size_t size, int timeoutMs, bool& wouldBlock) {
    wouldBlock = false;
    if (closed_.load()) return -1;
    // One blocking read with a receive time-out: a single system call per message when busy.
    if (timeoutMs != rcvTimeoutMs_) {
        timeval tv{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        rcvTimeoutMs_ = timeoutMs;
    }
    for (;;) {
        const ssize_t n = ::recv(fd_, buffer, size, 0);
        if (n > 0) return n;
        if (n == 0) return -1;
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            wouldBlock = true;
            return 0;
        }
        return -1;
    }
}

long Socket::tryReceive(char* buffer, std::size_t size) {
    if (closed_.load()) return -1;
    // Asked first without reading: a read takes the socket's lock, and a thread sending on this
    // socket meanwhile would have to sleep until it is free.
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, 0) == 0) return 0;
    for (;;) {
        const ssize_t n = ::recv(fd_, buffer, size, MSG_DONTWAIT);
        if (n > 0) return n;
        if (n == 0) return -1;
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) return 0;
        return -1;
    }
}

void Socket::setNoDelay() {
    int one = 1;
    ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

std::shared_ptr<Socket> connectTcp(const std::string& host, int port, int timeoutMs,
                                   const std::function<bool()>& cancelled) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* res = nullptr;
    const std::string service = std::to_string(port);
    if (host.empty() || port <= 0 || port > 65535 || ::getaddrinfo(host.c_str(), service.c_str(), &hints, &res) != 0 || !res)
        throw Error("Could not connect to remote host.");
    sockaddr_in target{};
    std::memcpy(&target, res->ai_addr, sizeof target);
    ::freeaddrinfo(res);

    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) throw Error("Could not connect to remote host.");
    auto fail = [fd]() -> std::shared_ptr<Socket> {
        ::close(fd);
        throw Error("Could not connect to remote host.");
    };
    if (::connect(fd, reinterpret_cast<sockaddr*>(&target), sizeof target) != 0) {
        if (errno != EINPROGRESS) return fail();
        const std::int64_t end = timeoutMs > 0 ? nowMs() + timeoutMs : 0;
        for (;;) {
            if (cancelled && cancelled()) return fail();
            pollfd p{fd, POLLOUT, 0};
            const int r = ::poll(&p, 1, 20);
            if (r > 0) break;
            if (r < 0 && errno != EINTR) return fail();
            if (end && nowMs() >= end) return fail();
        }
        int err = 0;
        socklen_t len = sizeof err;
        if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0 || err != 0) return fail();
    }
    // Blocking from here on: readers wait with poll, writers must finish their frame.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return std::make_shared<Socket>(fd);
}

Listener::~Listener() { stop(); }

void Listener::start(const std::string& bindAddress, int port,
                     std::function<void(std::shared_ptr<Socket>)> onAccept) {
    stop();
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) throw Error("Could not open the listening socket.");
    int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(static_cast<std::uint16_t>(port));
    if (bindAddress.empty())
        sa.sin_addr.s_addr = htonl(INADDR_ANY);
    else if (::inet_pton(AF_INET, bindAddress.c_str(), &sa.sin_addr) != 1) {
        ::close(fd);
        throw Error("Invalid listening address: " + bindAddress);
    }
    if (port < 0 || port > 65535 || ::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 ||
        ::listen(fd, SOMAXCONN) != 0) {
        ::close(fd);
        throw Error("Could not listen on port " + std::to_string(port) + ".");
    }
    socklen_t len = sizeof sa;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len);
    port_ = ntohs(sa.sin_port);
    fd_ = fd;
    stop_ = false;
    ended_ = false;
    thread_ = std::thread([this, onAccept = std::move(onAccept)] {
        // Out of descriptors (or kernel memory) the waiting connection stays queued and poll wakes at
        // once: the thread pauses, longer each time up to half a second, and says so once until an
        // accept succeeds again.
        int pauseMs = 0;
        while (!stop_.load()) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0) continue;
            const int c = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (c < 0) {
                const int error = errno;
                if (error != EMFILE && error != ENFILE && error != ENOBUFS && error != ENOMEM) continue;
                if (pauseMs == 0)
                    logError("Cannot take new connections on port " + std::to_string(port_) + " (" +
                             std::strerror(error) + "): they wait until the process has descriptors again.");
                pauseMs = std::clamp(pauseMs * 2, 10, 500);
                for (int waited = 0; waited < pauseMs && !stop_.load(); waited += 10)
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                continue;
            }
            pauseMs = 0;
            if (stop_.load()) {
                ::close(c);
                break;
            }
            // Whatever goes wrong with one connection (no thread left for it, a handler that
            // throws) ends that connection, never the accept thread nor the program.
            try {
                onAccept(std::make_shared<Socket>(c));
            } catch (...) {
                logError("Could not take a connection: " + currentErrorText());
            }
        }
        ended_ = true;
    });
}

void Listener::stop() {
    stop_ = true;
    if (thread_.joinable()) {
        if (thread_.get_id() == std::this_thread::get_id())
            thread_.detach();
        else
            thread_.join();
    }
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

std::string hostName(const std::string& address) {
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    if (::inet_pton(AF_INET, address.c_str(), &sa.sin_addr) != 1) return {};
    char host[NI_MAXHOST] = {};
    if (::getnameinfo(reinterpret_cast<sockaddr*>(&sa), sizeof sa, host, sizeof host, nullptr, 0, NI_NAMEREQD) != 0)
        return {};
    return host;
}

std::string computerName() {
    char buf[256] = {};
    if (::gethostname(buf, sizeof buf - 1) != 0) return {};
    std::string s = buf;
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.erase(0, 1);
    return s;
}

}  // namespace vx::detail
