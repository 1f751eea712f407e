#include "vx/socket.h"

#include "sockio.h"

#include <openssl/crypto.h>
#include <pk/codepage.h>

#include <limits>

namespace vx {

using detail::nowMs;

namespace {
std::string le32(std::int32_t v) {
    const auto u = static_cast<std::uint32_t>(v);
    return {static_cast<char>(u & 0xFF), static_cast<char>((u >> 8) & 0xFF), static_cast<char>((u >> 16) & 0xFF),
            static_cast<char>((u >> 24) & 0xFF)};
}
std::int32_t fromLe32(std::string_view s) {
    const auto* b = reinterpret_cast<const unsigned char*>(s.data());
    return static_cast<std::int32_t>(b[0] | (b[1] << 8) | (b[2] << 16) | (std::uint32_t(b[3]) << 24));
}
// Keys are compared in constant time so their bytes cannot be guessed from response times.
bool sameKey(const std::string& a, const std::string& b) {
    return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}
std::int64_t timeOutSecondsToMs(unsigned seconds) { return seconds < 10 ? 0 : std::int64_t(seconds) * 1000; }
constexpr int kPollMs = 20;
// The frame reused for every message keeps its buffer, but not one grown by a rare large message.
void releaseIfLarge(Frame& frame) {
    if (frame.data.capacity() > 65536) std::string().swap(frame.data);
}
}  // namespace

// ---------------------------------------------------------------- FramedEndpoint

FramedEndpoint::FramedEndpoint(std::shared_ptr<Executor> exec)
    : exec_(exec ? std::move(exec) : std::make_shared<InlineExecutor>()), readBuffer_(65536) {}

FramedEndpoint::~FramedEndpoint() = default;

std::shared_ptr<detail::Socket> FramedEndpoint::socket() const {
    std::lock_guard lock(socketMutex_);
    return socket_;
}

void FramedEndpoint::setSocket(std::shared_ptr<detail::Socket> s) {
    std::lock_guard lock(socketMutex_);
    socket_ = std::move(s);
}

bool FramedEndpoint::Connected() const {
    auto s = socket();
    return s && s->connected();
}

namespace {
// What `get` says of the socket, or an empty value while there is none.
template <class Get>
auto ofSocket(const std::shared_ptr<detail::Socket>& s, Get get) -> decltype(get(*s)) {
    return s ? get(*s) : decltype(get(*s)){};
}
}  // namespace

std::string FramedEndpoint::RemoteAddress() const {
    return ofSocket(socket(), [](const detail::Socket& s) { return s.remoteAddress(); });
}
std::string FramedEndpoint::RemoteHost() const {
    return ofSocket(socket(), [](const detail::Socket& s) { return detail::hostName(s.remoteAddress()); });
}
int FramedEndpoint::RemotePort() const {
    return ofSocket(socket(), [](const detail::Socket& s) { return s.remotePort(); });
}
std::string FramedEndpoint::LocalAddress() const {
    return ofSocket(socket(), [](const detail::Socket& s) { return s.localAddress(); });
}
std::string FramedEndpoint::LocalHost() const {
    return ofSocket(socket(), [](const detail::Socket& s) { return detail::hostName(s.localAddress()); });
}
int FramedEndpoint::LocalPort() const {
    return ofSocket(socket(), [](const detail::Socket& s) { return s.localPort(); });
}
std::string FramedEndpoint::GetConnectedAddress() const {
    return RemoteAddress() + ":" + std::to_string(RemotePort());
}
std::int64_t FramedEndpoint::GetTimeOut() const { return deadline_.load() - lastCheck_.load(); }

void FramedEndpoint::renewDeadline() {
    const auto now = nowMs();
    lastCheck_ = now;
    deadline_ = now + timeOutMs();
}

bool FramedEndpoint::deadlinePassed() { return deadlinePassed(nowMs()); }

bool FramedEndpoint::deadlinePassed(std::int64_t now) {
    lastCheck_ = now;
    if (timeOutMs() == 0 || now < deadline_.load()) return false;
    timedOut_ = true;
    return true;
}

void FramedEndpoint::sendFrame(std::int32_t command, std::string_view data, bool needAnswer, std::string_view prefix) {
    auto s = socket();
    if (!s) return;
    const std::size_t len = prefix.size() + data.size();
    if (len > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
        throw Error("The data is too long to be sent.");
    THeader h;
    h.Command = command;
    h.Len = static_cast<std::int32_t>(len);
    h.CheckSum = frameCheckSum(h.Command, h.Len);
    h.NeedAnswer = needAnswer;
    char header[kHeaderSize];
    encodeHeader(header, h);
    // A failed write means the connection is gone; the receive thread then ends it.
    if (!s->sendParts(std::string_view(header, kHeaderSize), prefix, data)) s->shutdown();
}

void FramedEndpoint::sendAnswer(std::int32_t requestCommand, const std::string& answer) {
    sendFrame(kCmdAnswer, answer, false, le32(requestCommand));
}

void FramedEndpoint::storeAnswer(const std::string& data) {
    if (data.size() < 4) return;  // not an answer: nothing to match it with
    {
        std::lock_guard lock(answerMutex_);
        receivedAnswer_ = fromLe32(data);
        answer_.assign(data, 4);
    }
    answerReady_.store(true, std::memory_order_release);
    answerCv_.notify_all();
}

void FramedEndpoint::wakeAnswerWaiter() {
    { std::lock_guard lock(answerMutex_); }
    answerReady_.store(true, std::memory_order_release);
    answerCv_.notify_all();
}

void FramedEndpoint::PostData(std::int32_t command, std::string_view data) {
    if (command < 0) throw Error("You are using a reserved command code (" + std::to_string(command) + ").");
    if (!canSend()) return;
    sendFrame(command, data, false);
}

void FramedEndpoint::PostText(std::int32_t command, std::string_view text) {
    PostData(command, pk::codepage::utf8ToCp1252(text));
}

std::string FramedEndpoint::SendData(std::int32_t command, std::string_view data) {
    if (command < 0) throw Error("You are using a reserved command code. (" + std::to_string(command) + ")");
    if (!canSend()) return {};
    // Take the answer slot: another thread's request finishes first, or its answer would be taken
    // for this one. The owner keeps handling events while it waits for its turn.
    const auto me = std::this_thread::get_id();
    std::unique_lock turn(requestMutex_, std::defer_lock);
    if (requestHolder_.load() != me) {
        if (exec_->isOwnerThread()) {
            while (!waitProcessing(*exec_, [&] { return turn.try_lock(); }, std::chrono::milliseconds(1000))) {
            }
        } else {
            turn.lock();
        }
        requestHolder_ = me;
    }
    struct Release {
        std::unique_lock<std::mutex>& turn;
        std::atomic<std::thread::id>& holder;
        ~Release() {
            if (turn.owns_lock()) {
                holder = std::thread::id{};
                turn.unlock();
            }
        }
    } release{turn, requestHolder_};
    auto s = socket();  // taken once it is this request's turn: the link may have changed meanwhile
    if (!s) return {};
    {
        std::lock_guard lock(answerMutex_);
        expectedAnswer_ = command;
        receivedAnswer_ = -1;
        answer_.clear();
        answerReady_ = false;
    }
    sendFrame(command, data, true);
    const std::int64_t limit = timeOutMs();
    const std::int64_t start = nowMs();
    auto answered = [&] {
        std::lock_guard lock(answerMutex_);
        return receivedAnswer_ != -1;
    };
    // A time-out of 0 waits until the answer or the end of the connection.
    auto over = [&] { return !s->connected() || (limit && nowMs() - start >= limit); };
    if (exec_->isOwnerThread()) {
        // The owner keeps handling the events the workers hand over while it waits.
        while (!waitProcessing(*exec_, [&] { return answered() || over(); }, std::chrono::milliseconds(1000))) {
        }
    } else {
        // Any other thread sleeps until the receive thread stores the answer; the short slices
        // only notice a closed connection or the time limit. A loopback or LAN answer usually
        // comes within tens of microseconds: watch for it briefly first, which spares the
        // sleep and wake-up of this thread on every request. Requests take turns, so one
        // waiter at a time uses the spin.
        const auto sent = detail::AdaptiveSpin::Clock::now();
        const bool caught = answerSpin_.spin(sent, [&] { return answerReady_.load(std::memory_order_acquire); });
        std::unique_lock lock(answerMutex_);
        while (receivedAnswer_ == -1 && !over()) answerCv_.wait_for(lock, std::chrono::milliseconds(20));
        if (!caught) answerSpin_.missed(detail::AdaptiveSpin::Clock::now() - sent);
    }
    std::lock_guard lock(answerMutex_);
    if (receivedAnswer_ == -1) {
        // The silence time-out may close the link at the same moment: still a missing answer.
        const bool late = (limit && nowMs() - start >= limit) || timedOut_.load();
        if (!late && !s->connected()) return {};
        s->shutdown();
        throw Error("Was not received any response from remote host. (" + GetConnectedAddress() + ")");
    }
    if (receivedAnswer_ != expectedAnswer_)
        throw Error("The remote host returned an unexpected answer. (" + GetConnectedAddress() + ")");
    return std::move(answer_);  // cleared by the next request anyway
}

bool FramedEndpoint::readSome(FrameReader& reader, int waitMs, bool& gotData) {
    gotData = false;
    auto s = socket();
    if (!s) return false;
    // Right after data, more usually follows at once on a busy exchange (the answer to what the
    // handler just sent, the rest of a frame): look for it briefly before sleeping in the
    // blocking read. After a quiet read the link is idle and the blocking read comes at once.
    using Clock = detail::AdaptiveSpin::Clock;
    long n = 0;
    bool caught = false;
    const auto start = spinNextRead_ ? Clock::now() : Clock::time_point{};
    if (spinNextRead_)
        caught = readSpin_.spin(start, [&] { return (n = s->tryReceive(readBuffer_.data(), readBuffer_.size())) != 0; });
    if (!caught) {
        bool wouldBlock = false;
        n = s->receive(readBuffer_.data(), readBuffer_.size(), waitMs, wouldBlock);
        if (spinNextRead_) readSpin_.missed(Clock::now() - start);
    }
    spinNextRead_ = n > 0;
    if (n < 0) return false;
    if (n > 0) {
        renewDeadline();
        gotData = true;
        reader.append(readBuffer_.data(), static_cast<std::size_t>(n));
    }
    return true;
}

std::string FramedEndpoint::frameErrorText(FrameReader::Status status) const {
    if (status == FrameReader::Status::BadCheckSum) return "Invalid checksum of package. (" + GetConnectedAddress() + ")";
    return "Invalid length of package. (" + GetConnectedAddress() + ")";
}

void FramedEndpoint::joinThread(std::thread& thread, std::atomic<bool>& finished) {
    if (!thread.joinable()) return;
    if (thread.get_id() == std::this_thread::get_id() || inDispatch_.load()) return;  // joined later
    // The thread may be handing an event to this (owner) thread: keep processing until it ends.
    waitProcessing(*exec_, [&] { return finished.load(); }, std::chrono::seconds(30));
    thread.join();
}

// ---------------------------------------------------------------- server connection

TVXCustomSocket::TVXCustomSocket(TVXServerSocket& server, std::shared_ptr<detail::Socket> socket)
    : FramedEndpoint(server.exec_), server_(server) {
    setSocket(std::move(socket));
    renewDeadline();
    lastPing_ = nowMs();
}

TVXCustomSocket::~TVXCustomSocket() {
    if (thread_.joinable()) thread_.detach();  // only when the thread itself let go last
}

bool TVXCustomSocket::canSend() const { return socket() != nullptr; }
std::int64_t TVXCustomSocket::timeOutMs() const { return server_.timeOutMs_.load(); }

void TVXCustomSocket::Close() {
    stop_ = true;
    if (auto s = socket()) s->shutdown();
}

void TVXCustomSocket::run() {
    workerId_ = std::this_thread::get_id();
    FrameReader reader(server_.maxFrameLength_);
    auto self = shared_from_this();
    Frame frame;  // kept across messages so its data buffer is reused
    bool gotData = false;
    while (!stop_.load()) {
        auto s = socket();
        if (!s || !s->connected()) break;
        try {
            if (!readSome(reader, kPollMs, gotData)) break;
            for (;;) {
                const auto status = reader.next(frame);
                if (status == FrameReader::Status::NeedMore) break;
                if (status != FrameReader::Status::Ready) {
                    s->shutdown();
                    throw Error(frameErrorText(status));
                }
                dispatch(frame);
                releaseIfLarge(frame);
            }
            // Data that just came renewed the deadline: the clock is read only when it matters.
            const bool ping = server_.sendPing_.load();
            if (!ping && gotData) continue;
            const auto now = nowMs();
            if (ping && now - lastPing_ > server_.pingIntervalMs_.load()) {
                sendFrame(kCmdPing, {}, false);
                lastPing_ = now;
            }
            if (!gotData && deadlinePassed(now)) {
                int code = kErrorTimeout;
                const std::string text = "Connection timeout. (" + GetConnectedAddress() + ")";
                if (server_.OnClientError) server_.OnClientError(this, code, text);
                s->shutdown();
                if (code != 0) throw Error(text);
                break;
            }
        } catch (...) {
            reportError(currentErrorText());
            break;
        }
    }
    if (auto s = socket()) s->shutdown();
    wakeAnswerWaiter();
    try {
        exec_->invoke([&] { server_.ended(self); });
    } catch (...) {
        logError(currentErrorText());
    }
    finished_ = true;
}

void TVXCustomSocket::reportError(const std::string& message) {
    try {
        exec_->invoke([&] {
            int code = kErrorThread;
            if (server_.OnClientError) server_.OnClientError(this, code, message);
            Close();
            if (code == kErrorThread) logError(message);
        });
    } catch (...) {
        logError(currentErrorText());
    }
}

void TVXCustomSocket::dispatch(Frame& frame) {
    auto s = socket();
    if (frame.command == kCmdHandshake) {
        const std::string key = server_.keyBytes();
        // A server without a key admits nobody.
        if (key.empty() || !sameKey(frame.data, key)) {
            s->shutdown();
            throw Error("A client is trying to connect with a wrong key. (" + GetConnectedAddress() + ")");
        }
        handshaked_ = true;
        sendFrame(kCmdHandshake, key, false);
    } else if (frame.command == kCmdAnswer) {
        storeAnswer(frame.data);
    } else if (frame.command >= 0) {
        if (!handshaked_.load()) {
            s->shutdown();
            throw Error("A client is trying to send data with no handshake. (" + GetConnectedAddress() + ")");
        }
        std::string answer;
        auto event = [&] {
            inDispatch_ = true;
            try {
                if (server_.OnReceiveData) server_.OnReceiveData(*this, frame.command, frame.data, answer, frame.needAnswer);
            } catch (...) {
                inDispatch_ = false;
                throw;
            }
            inDispatch_ = false;
        };
        exec_->invoke(std::ref(event));  // a reference: no allocation per message
        if (frame.needAnswer) sendAnswer(frame.command, answer);
    }
}

// ---------------------------------------------------------------- server

struct ServerListener : detail::Listener {};

TVXServerSocket::TVXServerSocket(std::shared_ptr<Executor> exec)
    : exec_(exec ? std::move(exec) : std::make_shared<InlineExecutor>()),
      listener_(std::make_unique<ServerListener>()) {}

void TVXServerSocket::stopListening() {
    // The accept thread may be handing a connection to this thread: keep processing until it ends.
    listener_->requestStop();
    waitProcessing(*exec_, [&] { return listener_->threadEnded(); }, std::chrono::seconds(30));
    listener_->stop();
}

TVXServerSocket::~TVXServerSocket() {
    stopListening();
    CloseConnections();
    std::vector<std::shared_ptr<TVXCustomSocket>> rest;
    {
        std::lock_guard lock(mutex_);
        rest = connections_;
    }
    for (auto& c : rest) waitProcessing(*exec_, [&] { return c->finished_.load(); }, std::chrono::seconds(30));
    reap();
}

bool TVXServerSocket::Active() const { return listener_->active(); }

int TVXServerSocket::ListeningPort() const { return listener_->port(); }

void TVXServerSocket::SetActive(bool value) {
    if (value == Active()) return;
    if (value)
        listener_->start(bindAddress_, dataPort_, [this](std::shared_ptr<detail::Socket> s) {
            try {
                exec_->invoke([&] { accepted(std::move(s)); });
            } catch (...) {
                listenerError(currentErrorText());
            }
        });
    else
        stopListening();
}

void TVXServerSocket::SetTimeOut(unsigned seconds) { timeOutMs_ = timeOutSecondsToMs(seconds); }

std::string TVXServerSocket::Key() const {
    std::lock_guard lock(mutex_);
    return pk::codepage::cp1252ToUtf8(key_);
}

void TVXServerSocket::SetKey(std::string_view key) {
    std::lock_guard lock(mutex_);
    key_ = pk::codepage::utf8ToCp1252(key);
}

std::string TVXServerSocket::keyBytes() const {
    std::lock_guard lock(mutex_);
    return key_;
}

void TVXServerSocket::accepted(std::shared_ptr<detail::Socket> socket) {
    reap();
    const int most = maxConnections_.load();
    if (most > 0 && GetActiveConnections() >= most) {
        socket->shutdown();
        throw Error("Too many connections (" + std::to_string(most) + "); " + socket->remoteAddress() +
                    " was disconnected.");
    }
    socket->setNoDelay();  // every write is a whole frame: never hold one back for an acknowledgement
    auto connection = std::make_shared<TVXCustomSocket>(*this, std::move(socket));
    {
        std::lock_guard lock(mutex_);
        connections_.push_back(connection);
    }
    try {
        connection->thread_ = std::thread([connection] { connection->run(); });
    } catch (...) {
        // No thread for it (the system's limit): that connection ends, the server goes on.
        {
            std::lock_guard lock(mutex_);
            std::erase(connections_, connection);
        }
        connection->Close();
        connection->finished_ = true;
        throw;
    }
    if (OnClientConnect) OnClientConnect(*connection);
}

void TVXServerSocket::listenerError(const std::string& message) {
    try {
        exec_->invoke([&] {
            int code = kErrorThread;
            if (OnClientError) OnClientError(nullptr, code, message);
            if (code == kErrorThread) logError(message);
        });
    } catch (...) {
        logError(message + " (" + currentErrorText() + ")");
    }
}

void TVXServerSocket::ended(const std::shared_ptr<TVXCustomSocket>& connection) {
    if (OnClientDisconnect) {
        try {
            OnClientDisconnect(*connection);
        } catch (...) {
            logError(currentErrorText());
        }
    }
    std::lock_guard lock(mutex_);
    std::erase(connections_, connection);
    if (connection->thread_.joinable()) finishedThreads_.push_back(std::move(connection->thread_));
}

void TVXServerSocket::reap() {
    std::vector<std::thread> threads;
    {
        std::lock_guard lock(mutex_);
        threads.swap(finishedThreads_);
    }
    for (auto& t : threads) {
        if (t.get_id() == std::this_thread::get_id())
            t.detach();
        else
            t.join();
    }
}

int TVXServerSocket::GetActiveConnections() const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(connections_.size());
}

std::shared_ptr<TVXCustomSocket> TVXServerSocket::GetConnections(int index) const {
    std::lock_guard lock(mutex_);
    if (index < 0 || index >= static_cast<int>(connections_.size())) return nullptr;
    return connections_[static_cast<std::size_t>(index)];
}

void TVXServerSocket::BroadcastData(std::int32_t command, std::string_view data) {
    if (command < 0) throw Error("You are using a reserved command code (" + std::to_string(command) + ").");
    std::vector<std::shared_ptr<TVXCustomSocket>> list;
    {
        std::lock_guard lock(mutex_);
        list = connections_;
    }
    for (auto& c : list) c->PostData(command, data);
}

void TVXServerSocket::CloseConnections() {
    std::vector<std::shared_ptr<TVXCustomSocket>> list;
    {
        std::lock_guard lock(mutex_);
        list = connections_;
    }
    for (auto& c : list) c->Close();
}

// ---------------------------------------------------------------- client

TVXClientSocket::TVXClientSocket(std::shared_ptr<Executor> exec) : FramedEndpoint(std::move(exec)) {}

TVXClientSocket::~TVXClientSocket() {
    shut();
    if (thread_.joinable()) {
        waitProcessing(*exec_, [&] { return finished_.load(); }, std::chrono::seconds(30));
        thread_.join();
    }
}

void TVXClientSocket::SetTimeOut(unsigned seconds) { timeOutMs_ = timeOutSecondsToMs(seconds); }

std::string TVXClientSocket::Key() const { return pk::codepage::cp1252ToUtf8(key_); }
void TVXClientSocket::SetKey(std::string_view key) { key_ = pk::codepage::utf8ToCp1252(key); }

bool TVXClientSocket::canSend() const {
    if (!active_.load()) throw Error("Can't send data with closed connection.");
    return true;
}

void TVXClientSocket::SetActive(bool value) {
    if (value)
        open();
    else
        shut();
}

void TVXClientSocket::shut() {
    active_ = false;
    handshaked_ = false;
    stop_ = true;
    if (auto s = socket()) s->shutdown();
    joinThread(thread_, finished_);
}

void TVXClientSocket::open() {
    if (active_.load() && handshaked_.load() && Connected()) return;
    shut();
    if (thread_.joinable()) return;  // closed from inside an event: the old thread has not ended yet
    handshaked_ = false;
    keyMismatch_ = false;
    stop_ = false;
    if (OnDataConnecting) exec_->invoke(OnDataConnecting);

    const std::int64_t limit = timeOutMs();
    const std::int64_t start = nowMs();
    std::shared_ptr<detail::Socket> s;
    try {
        const bool owner = exec_->isOwnerThread();
        s = detail::connectTcp(dataAddress_.empty() ? dataHost_ : dataAddress_, dataPort_, static_cast<int>(limit),
                               [&] {
                                   if (owner) exec_->processPending();
                                   return false;
                               });
    } catch (const Error& e) {
        // The connect error is reported here; Open raises its own text.
        int code = 0;
        if (OnDataError) exec_->invoke([&] { OnDataError(code, e.what()); });
        throw;
    }
    s->setNoDelay();
    setSocket(s);
    renewDeadline();
    timedOut_ = false;
    finished_ = false;
    thread_ = std::thread([this, s] { run(s); });
    sendFrame(kCmdHandshake, key_, false);

    waitProcessing(
        *exec_,
        [&] { return handshaked_.load() || !s->connected() || (limit && nowMs() - start >= limit); },
        std::chrono::milliseconds(limit ? limit + 1000 : 24 * 3600 * 1000));
    if (!handshaked_.load() || !s->connected()) {
        const bool mismatch = keyMismatch_.load();
        shut();
        throw Error(mismatch ? "The key does not match." : "Could not connect to remote host.");
    }
    active_ = true;
    if (OnDataConnect) exec_->invoke(OnDataConnect);
}

void TVXClientSocket::run(std::shared_ptr<detail::Socket> s) {
    workerId_ = std::this_thread::get_id();
    FrameReader reader(maxFrameLength_);
    Frame frame;  // kept across messages so its data buffer is reused
    bool gotData = false;  // the last read brought data, so the deadline was just renewed
    while (!stop_.load() && s->connected()) {
        if (!gotData && deadlinePassed()) {
            s->shutdown();
            int code = kErrorTimeout;
            if (OnDataError) {
                try {
                    OnDataError(code, "Connection timeout 10099.");
                } catch (...) {
                    logError(currentErrorText());
                }
            }
            if (code != 0) logError("Connection timeout 10099.");
            break;
        }
        bool read = false;
        try {
            read = readSome(reader, kPollMs, gotData);
        } catch (...) {
            logError(currentErrorText());  // the connection ends; the thread never lets it out
        }
        if (!read) break;
        bool broken = false;
        for (;;) {
            const auto status = reader.next(frame);
            if (status == FrameReader::Status::NeedMore) break;
            if (status != FrameReader::Status::Ready) {
                s->shutdown();
                logError(frameErrorText(status));
                broken = true;
                break;
            }
            try {
                dispatch(frame);
            } catch (...) {
                // An error in the application's handler does not stop the stream.
                logError(currentErrorText());
            }
            releaseIfLarge(frame);
            if (!s->connected()) {
                broken = true;
                break;
            }
        }
        if (broken) break;
    }
    s->shutdown();
    wakeAnswerWaiter();
    const bool wasActive = active_.exchange(false);
    handshaked_ = false;
    if (wasActive && OnDataDisconnect) {
        try {
            OnDataDisconnect();
        } catch (...) {
            logError(currentErrorText());
        }
    }
    finished_ = true;
}

void TVXClientSocket::dispatch(Frame& frame) {
    if (frame.command == kCmdHandshake) {
        // The server must prove the same key; an empty key matches nothing.
        if (key_.empty() || !sameKey(frame.data, key_)) {
            keyMismatch_ = true;
            if (auto s = socket()) s->shutdown();
            throw Error("The key does not match.");
        }
        handshaked_ = true;
    } else if (frame.command == kCmdPing) {
        sendFrame(kCmdPing, {}, false);
    } else if (frame.command == kCmdAnswer) {
        storeAnswer(frame.data);
    } else if (frame.command >= 0) {
        std::string answer;
        auto event = [&] {
            inDispatch_ = true;
            try {
                if (OnReceiveData) OnReceiveData(frame.command, frame.data, answer, frame.needAnswer);
            } catch (...) {
                inDispatch_ = false;
                throw;
            }
            inDispatch_ = false;
        };
        exec_->invoke(std::ref(event));  // a reference: no allocation per message
        if (frame.needAnswer) sendAnswer(frame.command, answer);
    }
}

}  // namespace vx
