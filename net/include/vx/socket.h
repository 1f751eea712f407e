#pragma once
// Framed message server and client components (TCP). Events reach the owner through the
// Executor given at construction (none: they run on the component's worker threads).
#include "vx/executor.h"
#include "vx/frame.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace vx {

namespace detail {
class Socket;

// A brief wait for something that, on a loopback or LAN exchange, usually comes within tens of
// microseconds, before going to sleep for it: catching it spares a sleep and a wake-up. On a busy
// machine, or on an idle or slow link, it rarely comes in time and the spin only costs processor
// time; so its length follows the recent results: a catch keeps it, a miss halves it, and once it
// is gone, something that still came within the full spin (the wake-up included) says spinning
// pays again.
// Between tries the thread gives up its processor to any thread waiting for one there (often the
// very thread it just woke, which must run to produce what it waits for); on a quiet processor
// that returns at once. A plain pause there kept that thread waiting and made the spin miss.
// Used by one thread at a time (the atomic only keeps a handover between threads well defined).
class AdaptiveSpin {
public:
    using Clock = std::chrono::steady_clock;
    explicit AdaptiveSpin(int fullUs) : fullUs_(fullUs), budgetUs_(fullUs) {}

    // Calls ready() until it says yes or the budget, counted from start, is spent.
    template <class Ready>
    bool spin(Clock::time_point start, Ready&& ready) {
        const int budget = budgetUs_.load(std::memory_order_relaxed);
        if (budget <= 0) return false;
        const auto end = start + std::chrono::microseconds(budget);
        for (;;) {
            if (ready()) return true;
            if (Clock::now() >= end) return false;
            std::this_thread::yield();
        }
    }
    // After a spin that missed: what was waited for came (or the wait ended) at `took` from start.
    void missed(Clock::duration took) {
        const int budget = budgetUs_.load(std::memory_order_relaxed);
        const bool wouldCatch = budget == 0 && took <= std::chrono::microseconds(fullUs_);
        budgetUs_.store(wouldCatch ? fullUs_ : budget / 2, std::memory_order_relaxed);
    }

private:
    const int fullUs_;
    std::atomic<int> budgetUs_;
};
}  // namespace detail

// What both ends of a framed connection offer: posting, request and answer, addresses.
class FramedEndpoint {
public:
    virtual ~FramedEndpoint();

    // Sends one frame and returns at once. Negative commands are refused.
    void PostData(std::int32_t command, std::string_view data);
    // The UTF-8 text goes out in the ANSI code page (Windows-1252).
    void PostText(std::int32_t command, std::string_view text);
    // Sends one frame and waits for its answer (processing the owner's events meanwhile).
    // Requests from several threads take turns: each caller gets the answer to its own request.
    std::string SendData(std::int32_t command, std::string_view data);

    bool Connected() const;
    std::string RemoteAddress() const;
    std::string RemoteHost() const;
    int RemotePort() const;
    std::string LocalAddress() const;
    std::string LocalHost() const;
    int LocalPort() const;
    // "address:port" of the remote end.
    std::string GetConnectedAddress() const;
    // Milliseconds from the last check to the deadline.
    std::int64_t GetTimeOut() const;

protected:
    explicit FramedEndpoint(std::shared_ptr<Executor> exec);

    std::shared_ptr<detail::Socket> socket() const;
    void setSocket(std::shared_ptr<detail::Socket> s);
    // Called before an application send; throws when sending is not allowed. False: silently nothing.
    virtual bool canSend() const = 0;
    virtual std::int64_t timeOutMs() const = 0;

    // The frame's body is prefix then data, written without joining them first.
    void sendFrame(std::int32_t command, std::string_view data, bool needAnswer, std::string_view prefix = {});
    // Answers a request: the request's command (4 bytes) then the handler's answer.
    void sendAnswer(std::int32_t requestCommand, const std::string& answer);
    void storeAnswer(const std::string& data);
    // Wakes a SendData waiting on another thread (answer stored or connection ended).
    void wakeAnswerWaiter();
    void renewDeadline();
    bool deadlinePassed();
    bool deadlinePassed(std::int64_t now);
    // Reads once (waiting at most waitMs) into the reader; returns false when the connection ended.
    // gotData tells whether bytes came (the deadline was then renewed).
    bool readSome(FrameReader& reader, int waitMs, bool& gotData);
    std::string frameErrorText(FrameReader::Status status) const;
    void joinThread(std::thread& thread, std::atomic<bool>& finished);

    std::shared_ptr<Executor> exec_;
    std::atomic<bool> inDispatch_{false};
    std::atomic<bool> timedOut_{false};  // the silence time-out ended the connection
    std::thread::id workerId_;

private:
    mutable std::mutex socketMutex_;
    std::shared_ptr<detail::Socket> socket_;
    std::atomic<std::int64_t> lastCheck_{0};
    std::atomic<std::int64_t> deadline_{0};
    // One request waits for its answer at a time (there is one answer slot); held for the whole
    // request by requestHolder_, so a request made from an event handler while its own thread
    // waits goes through as before instead of locking itself out.
    std::mutex requestMutex_;
    std::atomic<std::thread::id> requestHolder_{};
    std::mutex answerMutex_;
    std::condition_variable answerCv_;
    std::atomic<bool> answerReady_{false};  // set with the answer, read by a spinning waiter
    // How long a waiter watches for the answer, and the receive thread for the next bytes, before
    // sleeping (at most kSpinUs).
    static constexpr int kSpinUs = 50;
    detail::AdaptiveSpin answerSpin_{kSpinUs};
    detail::AdaptiveSpin readSpin_{kSpinUs};  // only the receive thread uses it
    bool spinNextRead_ = false;               // the last read brought data; receive thread only
    std::int32_t expectedAnswer_ = -1;
    std::int32_t receivedAnswer_ = -1;
    std::string answer_;
    std::vector<char> readBuffer_;
};

class TVXServerSocket;

// One accepted connection of the server.
class TVXCustomSocket final : public FramedEndpoint, public std::enable_shared_from_this<TVXCustomSocket> {
public:
    TVXCustomSocket(TVXServerSocket& server, std::shared_ptr<detail::Socket> socket);
    ~TVXCustomSocket() override;
    // Ends the connection: stops its receive thread and closes the socket.
    void Close();
    bool Handshaked() const { return handshaked_.load(); }
    TVXServerSocket& Server() const { return server_; }

protected:
    bool canSend() const override;
    std::int64_t timeOutMs() const override;

private:
    friend class TVXServerSocket;
    void run();
    void dispatch(Frame& frame);
    void reportError(const std::string& message);

    TVXServerSocket& server_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> finished_{false};
    std::atomic<bool> handshaked_{false};
    std::int64_t lastPing_ = 0;
};

class TVXServerSocket {
public:
    using ConnectionEvent = std::function<void(TVXCustomSocket& connection)>;
    // connection is null for errors of the listener itself; setting code to 0 keeps the error out of the log.
    using ErrorEvent = std::function<void(TVXCustomSocket* connection, int& code, const std::string& message)>;
    using DataEvent = std::function<void(TVXCustomSocket& connection, std::int32_t command, std::string& data,
                                         std::string& answer, bool needAnswer)>;

    explicit TVXServerSocket(std::shared_ptr<Executor> exec = nullptr);
    ~TVXServerSocket();
    TVXServerSocket(const TVXServerSocket&) = delete;
    TVXServerSocket& operator=(const TVXServerSocket&) = delete;

    bool Active() const;
    // Throws Error when the port cannot be opened.
    void SetActive(bool value);
    void Open() { SetActive(true); }
    void Close() { SetActive(false); }

    int DataPort() const { return dataPort_; }
    void SetDataPort(int port) { dataPort_ = port; }
    // The port actually listened on (a DataPort of 0 takes a free one).
    int ListeningPort() const;
    // Empty: every interface.
    std::string BindAddress() const { return bindAddress_; }
    void SetBindAddress(std::string address) { bindAddress_ = std::move(address); }
    unsigned TimeOut() const { return static_cast<unsigned>(timeOutMs_.load() / 1000); }
    void SetTimeOut(unsigned seconds);
    // UTF-8 here; compared and sent as Windows-1252 bytes. An empty key refuses every client.
    std::string Key() const;
    void SetKey(std::string_view key);
    bool SendPing() const { return sendPing_.load(); }
    void SetSendPing(bool on) { sendPing_ = on; }
    std::int32_t MaxFrameLength() const { return maxFrameLength_; }
    void SetMaxFrameLength(std::int32_t bytes) { maxFrameLength_ = bytes; }
    // Connections served at once; one more is closed as it comes and reported as an error of the
    // listener (OnClientError without a connection).
    int MaxConnections() const { return maxConnections_.load(); }
    void SetMaxConnections(int count) { maxConnections_ = count; }

    ConnectionEvent OnClientConnect;
    ConnectionEvent OnClientDisconnect;
    ErrorEvent OnClientError;
    DataEvent OnReceiveData;

    int GetActiveConnections() const;
    std::shared_ptr<TVXCustomSocket> GetConnections(int index) const;
    // Sends the frame to every connection, in accept order.
    void BroadcastData(std::int32_t command, std::string_view data);
    void CloseConnections();

    // Test hooks: shorter ping interval and a time-out below the 10-second floor.
    void testSetPingInterval(std::chrono::milliseconds interval) { pingIntervalMs_ = interval.count(); }
    void testSetTimeOut(std::chrono::milliseconds timeOut) { timeOutMs_ = timeOut.count(); }

private:
    friend class TVXCustomSocket;
    void accepted(std::shared_ptr<detail::Socket> socket);
    void listenerError(const std::string& message);
    void ended(const std::shared_ptr<TVXCustomSocket>& connection);
    void reap();
    void stopListening();
    std::string keyBytes() const;

    std::shared_ptr<Executor> exec_;
    std::unique_ptr<struct ServerListener> listener_;
    int dataPort_ = kDefaultDataPort;
    std::string bindAddress_;
    std::atomic<std::int64_t> timeOutMs_{30000};
    std::atomic<std::int64_t> pingIntervalMs_{5000};
    std::atomic<bool> sendPing_{true};
    std::int32_t maxFrameLength_ = kDefaultMaxFrameLength;
    std::atomic<int> maxConnections_{kDefaultMaxConnections};
    mutable std::mutex mutex_;
    std::string key_;
    std::vector<std::shared_ptr<TVXCustomSocket>> connections_;
    std::vector<std::thread> finishedThreads_;
};

class TVXClientSocket final : public FramedEndpoint {
public:
    using NotifyEvent = std::function<void()>;
    using ErrorEvent = std::function<void(int& code, const std::string& message)>;
    using DataEvent = std::function<void(std::int32_t command, std::string& data, std::string& answer, bool needAnswer)>;

    explicit TVXClientSocket(std::shared_ptr<Executor> exec = nullptr);
    ~TVXClientSocket() override;
    TVXClientSocket(const TVXClientSocket&) = delete;
    TVXClientSocket& operator=(const TVXClientSocket&) = delete;

    // True once connected and the server has confirmed the key.
    bool Active() const { return active_.load(); }
    // Connecting blocks until the key handshake is confirmed; throws Error when it is not
    // ("Could not connect to remote host." or "The key does not match.").
    void SetActive(bool value);
    void Open() { SetActive(true); }
    void Close() { SetActive(false); }

    std::string DataAddress() const { return dataAddress_; }
    void SetDataAddress(std::string address) { dataAddress_ = std::move(address); }
    std::string DataHost() const { return dataHost_; }
    void SetDataHost(std::string host) { dataHost_ = std::move(host); }
    int DataPort() const { return dataPort_; }
    void SetDataPort(int port) { dataPort_ = port; }
    unsigned TimeOut() const { return static_cast<unsigned>(timeOutMs_.load() / 1000); }
    void SetTimeOut(unsigned seconds);
    std::string Key() const;
    void SetKey(std::string_view key);
    std::int32_t MaxFrameLength() const { return maxFrameLength_; }
    void SetMaxFrameLength(std::int32_t bytes) { maxFrameLength_ = bytes; }

    DataEvent OnReceiveData;
    NotifyEvent OnDataConnect;
    NotifyEvent OnDataConnecting;
    NotifyEvent OnDataDisconnect;  // runs on the receive thread
    ErrorEvent OnDataError;        // the time-out's runs on the receive thread

    // Test hook: a time-out below the 10-second floor, counted from now (so it can be set once connected).
    void testSetTimeOut(std::chrono::milliseconds timeOut) {
        timeOutMs_ = timeOut.count();
        renewDeadline();
    }

protected:
    bool canSend() const override;
    std::int64_t timeOutMs() const override { return timeOutMs_.load(); }

private:
    void open();
    void shut();
    void run(std::shared_ptr<detail::Socket> socket);
    void dispatch(Frame& frame);

    std::string dataAddress_, dataHost_;
    int dataPort_ = kDefaultDataPort;
    std::atomic<std::int64_t> timeOutMs_{30000};
    std::int32_t maxFrameLength_ = kDefaultMaxFrameLength;
    std::string key_;
    std::atomic<bool> active_{false};
    std::atomic<bool> handshaked_{false};
    std::atomic<bool> keyMismatch_{false};
    std::atomic<bool> stop_{false};
    std::atomic<bool> finished_{true};
    std::thread thread_;
};

}  // namespace vx
