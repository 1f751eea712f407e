#include "vx/socket.h"

#include "net_test_util.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>

using namespace vx;
using namespace std::chrono_literals;
using vxtest::RawPeer;

namespace {

struct Logged {
    std::mutex m;
    std::condition_variable added;
    std::vector<std::string> lines;
    Logged() {
        setLogSink([this](const std::string& s) {
            {
                std::lock_guard l(m);
                lines.push_back(s);
            }
            added.notify_all();
        });
    }
    ~Logged() { setLogSink(nullptr); }
    bool contains(const std::string& part) { return count(part) > 0; }
    int count(const std::string& part) {
        std::lock_guard l(m);
        return countLocked(part);
    }
    // Waits for a line holding `part` (written by any thread) without running the executor.
    bool waitFor(const std::string& part, std::chrono::milliseconds limit) {
        std::unique_lock l(m);
        return added.wait_for(l, limit, [&] { return countLocked(part) > 0; });
    }

private:
    int countLocked(const std::string& part) const {
        int n = 0;
        for (auto& s : lines)
            if (s.find(part) != std::string::npos) ++n;
        return n;
    }
};

struct Received {
    std::int32_t command;
    std::string data;
    bool needAnswer;
    bool onOwnerThread;
};

// A server on 127.0.0.1 with a free port whose events run on the test thread.
class SocketTest : public ::testing::Test {
protected:
    std::shared_ptr<QueueExecutor> exec = std::make_shared<QueueExecutor>();
    TVXServerSocket server{exec};
    std::vector<Received> frames;
    std::vector<std::pair<int, std::string>> errors;
    Logged log;

    void SetUp() override {
        server.SetBindAddress("127.0.0.1");
        server.SetDataPort(0);
        server.SetKey("s3gredo");
        const auto owner = std::this_thread::get_id();
        server.OnReceiveData = [this, owner](TVXCustomSocket&, std::int32_t cmd, std::string& data, std::string& answer,
                                             bool need) {
            frames.push_back({cmd, data, need, std::this_thread::get_id() == owner});
            if (data == "ask") answer = "OK";
        };
        server.OnClientError = [this](TVXCustomSocket*, int& code, const std::string& text) {
            errors.emplace_back(code, text);
        };
        server.Open();
    }
    bool runUntil(const std::function<bool()>& pred, std::chrono::milliseconds limit = 3000ms) {
        return exec->runUntil(pred, limit);
    }
    std::unique_ptr<RawPeer> rawClient() {
        return std::make_unique<RawPeer>(vxtest::connectLoopback(server.ListeningPort()));
    }
    // Raw client that has passed the key handshake.
    std::unique_ptr<RawPeer> handshakedRaw() {
        auto peer = rawClient();
        peer->send(encodeFrame(kCmdHandshake, "s3gredo", false));
        std::optional<Frame> reply;
        std::thread reader([&] { reply = peer->frame(); });
        runUntil([&] { return server.GetActiveConnections() == 1 && server.GetConnections(0)->Handshaked(); });
        reader.join();
        EXPECT_TRUE(reply && reply->command == kCmdHandshake && reply->data == "s3gredo");
        return peer;
    }
    std::unique_ptr<TVXClientSocket> client(const std::string& key) {
        auto c = std::make_unique<TVXClientSocket>(exec);
        c->SetDataAddress("127.0.0.1");
        c->SetDataPort(server.ListeningPort());
        c->SetKey(key);
        return c;
    }
};

}  // namespace

TEST(SocketSettingsTest, TimeOutBelowTenSwitchesOff) {
    TVXClientSocket c;
    TVXServerSocket s;
    for (auto [set, expect] : std::vector<std::pair<unsigned, unsigned>>{{5, 0}, {9, 0}, {10, 10}, {30, 30}}) {
        c.SetTimeOut(set);
        s.SetTimeOut(set);
        EXPECT_EQ(c.TimeOut(), expect);
        EXPECT_EQ(s.TimeOut(), expect);
    }
    EXPECT_EQ(s.DataPort(), 35000);
    EXPECT_TRUE(s.SendPing());
    EXPECT_THROW(c.PostData(1, "x"), Error);  // closed
}

TEST(AdaptiveSpinTest, CatchesKeepTheSpinMissesHalveItAndAQuickArrivalBringsItBack) {
    using Clock = detail::AdaptiveSpin::Clock;
    detail::AdaptiveSpin spin(50);
    int calls = 0;
    auto ready = [&] { return ++calls > 0; };
    EXPECT_TRUE(spin.spin(Clock::now(), ready));
    EXPECT_TRUE(spin.spin(Clock::now(), ready));  // a catch keeps the budget

    // an idle link: each miss halves the spin, and after a few it is gone (ready() is not even asked)
    int misses = 0;
    for (; misses < 10; ++misses) {
        calls = 0;
        if (!spin.spin(Clock::now(), [&] { return ++calls, false; }) && calls == 0) break;
        spin.missed(20ms);  // what came did so only after the blocking read's time-out
    }
    EXPECT_EQ(misses, 6);  // 50, 25, 12, 6, 3 and 1 microseconds, then none
    spin.missed(1ms);  // data, but well after the full spin: still no spin
    EXPECT_FALSE(spin.spin(Clock::now(), ready));
    EXPECT_EQ(calls, 0);

    spin.missed(10us);  // data within the full spin: spinning pays again
    EXPECT_TRUE(spin.spin(Clock::now(), ready));
}

TEST_F(SocketTest, RightKeyConnectsAndAnswersOnOwnerThread) {
    int connects = 0;
    server.OnClientConnect = [&](TVXCustomSocket&) { ++connects; };
    auto c = client("s3gredo");
    bool connected = false;
    c->OnDataConnect = [&] { connected = true; };
    c->Open();
    EXPECT_TRUE(c->Active());
    EXPECT_TRUE(connected);
    EXPECT_EQ(connects, 1);
    c->Open();  // already active: nothing happens
    EXPECT_EQ(connects, 1);

    EXPECT_EQ(c->SendData(3, "ask"), "OK");
    EXPECT_EQ(c->SendData(4, "no answer text"), "");
    c->PostData(5, std::string("\0\1\2", 3));
    ASSERT_TRUE(runUntil([&] { return frames.size() == 3; }));
    EXPECT_EQ(frames[0].command, 3);
    EXPECT_TRUE(frames[0].needAnswer);
    EXPECT_EQ(frames[2].data, std::string("\0\1\2", 3));
    EXPECT_FALSE(frames[2].needAnswer);
    for (auto& f : frames) EXPECT_TRUE(f.onOwnerThread);

    EXPECT_THROW(c->PostData(-4, ""), Error);
    try {
        c->SendData(-4, "");
        FAIL();
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "You are using a reserved command code. (-4)");
    }

    // the server answers too: a request from the server side
    std::string clientSaw;
    c->OnReceiveData = [&](std::int32_t, std::string& data, std::string& answer, bool) {
        clientSaw = data;
        answer = "pong:" + data;
    };
    EXPECT_EQ(server.GetConnections(0)->SendData(12, "ping?"), "pong:ping?");
    EXPECT_EQ(clientSaw, "ping?");
    EXPECT_TRUE(errors.empty());
}

TEST_F(SocketTest, WrongOrEmptyKeyIsAFailedConnect) {
    for (const char* key : {"S3GREDO", ""}) {
        auto c = client(key);
        bool connected = false;
        c->OnDataConnect = [&] { connected = true; };
        EXPECT_THROW(c->Open(), Error) << key;
        EXPECT_FALSE(c->Active());
        EXPECT_FALSE(connected);
    }
    ASSERT_TRUE(runUntil([&] { return errors.size() == 2 && server.GetActiveConnections() == 0; }));
    EXPECT_EQ(errors[0].first, kErrorThread);
    EXPECT_NE(errors[0].second.find("A client is trying to connect with a wrong key. (127.0.0.1:"), std::string::npos);

    // a server without a key admits nobody, not even a client without a key
    server.SetKey("");
    auto c = client("");
    EXPECT_THROW(c->Open(), Error);
}

TEST_F(SocketTest, ClientRefusesAServerWithAnotherKey) {
    vxtest::RawListener fake;
    auto c = std::make_unique<TVXClientSocket>(exec);
    c->SetDataAddress("127.0.0.1");
    c->SetDataPort(fake.port);
    c->SetKey("abc");
    std::thread srv([&] {
        RawPeer p(fake.accept());
        auto hello = p.frame();
        if (hello && hello->data == "abc") p.send(encodeFrame(kCmdHandshake, "xyz", false));
        p.closedWithin(3000);
    });
    try {
        c->Open();
        ADD_FAILURE() << "connected";
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "The key does not match.");
    }
    srv.join();
    EXPECT_FALSE(c->Active());
}

TEST_F(SocketTest, ConnectionRefusedRaisesAndReportsCodeZero) {
    // A bound socket that does not listen refuses connections and keeps its port from being reused.
    const int gone = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(gone, reinterpret_cast<sockaddr*>(&sa), sizeof sa), 0);
    socklen_t len = sizeof sa;
    ::getsockname(gone, reinterpret_cast<sockaddr*>(&sa), &len);
    const int port = ntohs(sa.sin_port);
    TVXClientSocket c(exec);
    c.SetDataAddress("127.0.0.1");
    c.SetDataPort(port);
    c.SetKey("k");
    int code = -1;
    c.OnDataError = [&](int& e, const std::string&) { code = e; };
    try {
        c.Open();
        ADD_FAILURE();
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "Could not connect to remote host.");
    }
    EXPECT_EQ(code, 0);
    ::close(gone);
}

TEST_F(SocketTest, SplitAndMergedFramesAreDispatchedInOrder) {
    auto peer = handshakedRaw();
    const std::string a = encodeFrame(1, "first", false);
    peer->send(a.substr(0, 10));
    runUntil([] { return false; }, 30ms);
    peer->send(a.substr(10, 6));
    runUntil([] { return false; }, 30ms);
    EXPECT_TRUE(frames.empty());
    peer->send(a.substr(16));
    peer->send(encodeFrame(2, "", false) + encodeFrame(3, "third", false));
    ASSERT_TRUE(runUntil([&] { return frames.size() == 3; }));
    EXPECT_EQ(frames[0].data, "first");
    EXPECT_EQ(frames[1].command, 2);
    EXPECT_TRUE(frames[1].data.empty());
    EXPECT_EQ(frames[2].data, "third");

    // an answer: 4-byte command then the bytes the handler left
    peer->send(encodeFrame(9, "ask", true));
    std::optional<Frame> answer;
    std::thread reader([&] { answer = peer->frame(); });
    runUntil([&] { return frames.size() == 4; });
    reader.join();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->command, kCmdAnswer);
    EXPECT_EQ(answer->data, std::string("\x09\0\0\0OK", 6));
}

TEST_F(SocketTest, FramesSplitAcrossReadsArriveWholeAndTheEndIsSeenAtOnce) {
    // The stream goes out in pieces that end inside a frame (its header or its body). Handling a
    // frame sends the next piece, so the receive thread finds every piece, and at last the
    // peer's close, while it still watches for more after the previous one.
    constexpr int kFrames = 200;
    auto body = [](int i) { return std::to_string(i) + std::string(static_cast<std::size_t>(i % 40), 'x'); };
    std::string stream;
    std::vector<std::size_t> cuts;
    for (int i = 0; i < kFrames; ++i) {
        const std::string f = encodeFrame(1, body(i), false);
        if (i > 0) cuts.push_back(stream.size() + 1 + static_cast<std::size_t>(i) % (f.size() - 1));
        stream += f;
    }
    cuts.push_back(stream.size());
    std::vector<std::string> pieces;
    for (std::size_t k = 0, from = 0; k < cuts.size(); from = cuts[k++]) pieces.push_back(stream.substr(from, cuts[k] - from));

    std::unique_ptr<RawPeer> peer;
    std::size_t next = 1;
    auto record = server.OnReceiveData;
    server.OnReceiveData = [&](TVXCustomSocket& c, std::int32_t cmd, std::string& data, std::string& answer, bool need) {
        record(c, cmd, data, answer, need);
        if (next < pieces.size())
            peer->send(pieces[next++]);
        else
            ::shutdown(peer->fd, SHUT_WR);
    };
    peer = handshakedRaw();
    peer->send(pieces[0]);
    ASSERT_TRUE(runUntil([&] { return server.GetActiveConnections() == 0; }));
    ASSERT_EQ(frames.size(), static_cast<std::size_t>(kFrames));
    for (int i = 0; i < kFrames; ++i) ASSERT_EQ(frames[static_cast<std::size_t>(i)].data, body(i));
    EXPECT_TRUE(errors.empty());

    // closed here right after a frame was handled: the peer sees the end at once
    server.OnReceiveData = record;
    auto other = handshakedRaw();
    other->send(encodeFrame(2, "last", false));
    ASSERT_TRUE(runUntil([&] { return frames.size() == kFrames + 1; }));
    server.GetConnections(0)->Close();
    EXPECT_TRUE(other->closedWithin(1000));
    EXPECT_TRUE(runUntil([&] { return server.GetActiveConnections() == 0; }, 1000ms));
}

TEST_F(SocketTest, ProtocolViolationsCloseTheConnection) {
    struct Case {
        const char* name;
        bool handshake;
        std::string bytes;
        const char* error;
    };
    std::string badSum = encodeFrame(5, "abc", false);
    badSum[8] = static_cast<char>(badSum[8] + 1);
    char negative[kHeaderSize];
    encodeHeader(negative, THeader{1, -16, frameCheckSum(1, -16), false});
    char huge[kHeaderSize];
    encodeHeader(huge, THeader{1, 0x7FFFFFF0, frameCheckSum(1, 0x7FFFFFF0), false});
    const Case cases[] = {
        {"bad checksum", true, badSum, "Invalid checksum of package. (127.0.0.1:"},
        {"negative length", true, std::string(negative, kHeaderSize), "Invalid length of package."},
        {"oversized length", true, std::string(huge, kHeaderSize), "Invalid length of package."},
        {"no handshake", false, encodeFrame(3, "x", false), "A client is trying to send data with no handshake."},
    };
    for (const auto& c : cases) {
        errors.clear();
        auto peer = c.handshake ? handshakedRaw() : rawClient();
        peer->send(c.bytes);
        bool closed = false;
        std::thread reader([&] { closed = peer->closedWithin(3000); });
        ASSERT_TRUE(runUntil([&] { return !errors.empty() && server.GetActiveConnections() == 0; })) << c.name;
        reader.join();
        EXPECT_TRUE(closed) << c.name;
        EXPECT_EQ(errors[0].first, kErrorThread) << c.name;
        EXPECT_NE(errors[0].second.find(c.error), std::string::npos) << c.name << ": " << errors[0].second;
        EXPECT_TRUE(log.contains(c.error)) << c.name;
        EXPECT_TRUE(frames.empty());
    }
}

TEST_F(SocketTest, BroadcastReachesEveryClient) {
    EXPECT_NO_THROW(server.BroadcastData(1, "nobody"));
    EXPECT_THROW(server.BroadcastData(-4, "x"), Error);
    auto a = client("s3gredo");
    auto b = client("s3gredo");
    std::vector<std::string> gotA, gotB;
    a->OnReceiveData = [&](std::int32_t, std::string& d, std::string&, bool) { gotA.push_back(d); };
    b->OnReceiveData = [&](std::int32_t, std::string& d, std::string&, bool) { gotB.push_back(d); };
    a->Open();
    b->Open();
    server.BroadcastData(6, "all");
    ASSERT_TRUE(runUntil([&] { return gotA.size() == 1 && gotB.size() == 1; }));
    EXPECT_EQ(gotA[0], "all");
    b->Close();
    ASSERT_TRUE(runUntil([&] { return server.GetActiveConnections() == 1; }));
}

TEST_F(SocketTest, PingsReachTheClientAndAreAnswered) {
    server.testSetPingInterval(30ms);
    auto peer = handshakedRaw();
    std::optional<Frame> ping;
    std::thread reader([&] { ping = peer->frame(2000); });
    runUntil([&] { return false; }, 100ms);
    reader.join();
    ASSERT_TRUE(ping);
    EXPECT_EQ(ping->command, kCmdPing);

    // a real client answers pings, so with a short time-out on both ends the link stays up
    server.testSetTimeOut(300ms);
    auto c = client("s3gredo");
    c->Open();  // short client time-out only once connected: the handshake itself is not timed here
    c->testSetTimeOut(300ms);
    runUntil([] { return false; }, 700ms);
    EXPECT_TRUE(c->Active());
    EXPECT_EQ(c->SendData(1, "ask"), "OK");
}

TEST_F(SocketTest, SilentConnectionsTimeOut) {
    server.SetSendPing(false);
    server.testSetTimeOut(150ms);
    // a handler that clears the code closes the connection quietly
    std::vector<int> codes;
    server.OnClientError = [&](TVXCustomSocket*, int& code, const std::string&) {
        codes.push_back(code);
        code = 0;
    };
    auto peer = handshakedRaw();
    ASSERT_TRUE(runUntil([&] { return server.GetActiveConnections() == 0; }));
    EXPECT_EQ(codes, std::vector<int>{kErrorTimeout});
    EXPECT_FALSE(log.contains("Connection timeout"));

    // the client's own time-out: error 10099 then the disconnect event
    server.testSetTimeOut(0ms);
    auto c = client("s3gredo");
    std::atomic<int> clientCode{-1};
    std::atomic<bool> disconnected{false};
    c->OnDataError = [&](int& code, const std::string&) { clientCode = code; };
    c->OnDataDisconnect = [&] { disconnected = true; };
    c->Open();
    c->testSetTimeOut(200ms);
    ASSERT_TRUE(runUntil([&] { return disconnected.load(); }));
    EXPECT_EQ(clientCode.load(), kErrorTimeout);
    EXPECT_FALSE(c->Active());
    EXPECT_THROW(c->PostData(1, "x"), Error);
}

TEST_F(SocketTest, RequestWithoutAnswerInTimeFails) {
    // server events on its own threads so its slow handler does not hold the client's wait; the
    // answer comes only once the client has given up, however busy the machine is
    std::atomic<bool> gaveUp{false};
    TVXServerSocket slow;
    slow.SetBindAddress("127.0.0.1");
    slow.SetDataPort(0);
    slow.SetKey("k");
    slow.testSetPingInterval(20ms);  // pings keep the link itself alive: only the answer is late
    slow.OnReceiveData = [&gaveUp](TVXCustomSocket&, std::int32_t, std::string&, std::string& answer, bool) {
        for (int i = 0; i < 2000 && !gaveUp; ++i) std::this_thread::sleep_for(5ms);
        answer = "late";
    };
    slow.Open();
    TVXClientSocket c(exec);
    c.SetDataAddress("127.0.0.1");
    c.SetDataPort(slow.ListeningPort());
    c.SetKey("k");
    c.Open();
    c.testSetTimeOut(150ms);
    try {
        c.SendData(1, "x");
        ADD_FAILURE();
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()), "Was not received any response from remote host. (127.0.0.1:" +
                                             std::to_string(slow.ListeningPort()) + ")");
    }
    gaveUp = true;
}

TEST_F(SocketTest, UnexpectedAnswerAndPostTextBytes) {
    vxtest::RawListener fake;
    TVXClientSocket c(exec);
    c.SetDataAddress("127.0.0.1");
    c.SetDataPort(fake.port);
    c.SetKey("k");
    std::size_t textFrameBytes = 0;
    std::string textData;
    std::thread srv([&] {
        RawPeer p(fake.accept());
        p.frame();
        p.send(encodeFrame(kCmdHandshake, "k", false));
        auto request = p.frame();  // command 8, answered as if it were 7
        p.send(encodeFrame(kCmdAnswer, std::string("\x07\0\0\0", 4) + "x", false));
        const std::size_t before = p.received.size();
        auto text = p.frame();
        textFrameBytes = p.received.size() - before;
        if (text) textData = text->data;
    });
    c.Open();
    try {
        c.SendData(8, "q");
        ADD_FAILURE();
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find("The remote host returned an unexpected answer. (127.0.0.1:"), std::string::npos);
    }
    EXPECT_TRUE(c.Active());  // the connection stays open
    c.PostText(2, "abc");
    srv.join();
    EXPECT_EQ(textFrameBytes, 19u);
    EXPECT_EQ(textData, "abc");
}

TEST(SocketRequestTest, AnswersStayMatchedWhetherTheyComeFastOrSlow) {
    // Events on the component threads: the requests below wait on a plain thread, which watches
    // for a quick answer briefly before sleeping; slow answers shorten that watch, quick ones
    // restore it. Every request must get its own answer either way, large ones included.
    std::atomic<int> delayUs{2000};
    TVXServerSocket server;
    server.SetBindAddress("127.0.0.1");
    server.SetDataPort(0);
    server.SetKey("k");
    server.SetSendPing(false);
    server.OnReceiveData = [&](TVXCustomSocket&, std::int32_t cmd, std::string& data, std::string& answer, bool) {
        if (const int us = delayUs.load()) std::this_thread::sleep_for(std::chrono::microseconds(us));
        answer = std::to_string(cmd) + ":" + data;
    };
    server.Open();
    TVXClientSocket c;
    c.SetDataAddress("127.0.0.1");
    c.SetDataPort(server.ListeningPort());
    c.SetKey("k");
    c.Open();
    auto ask = [&](int i, const std::string& text) {
        ASSERT_EQ(c.SendData(i, text + std::to_string(i)), std::to_string(i) + ":" + text + std::to_string(i));
    };
    for (int i = 0; i < 12; ++i) ask(i, "slow");
    delayUs = 0;
    for (int i = 0; i < 300; ++i) ask(i, "q");
    const std::string big(200000, 'b');
    EXPECT_EQ(c.SendData(7, big), "7:" + big);
    EXPECT_EQ(c.SendData(8, "small"), "8:small");
    delayUs = 3000;
    EXPECT_EQ(c.SendData(9, "late"), "9:late");
}

TEST(SocketRequestTest, ConcurrentCallersEachGetTheirOwnAnswer) {
    // Requests from three plain threads and from the owner thread at once. The server also posts
    // an event before every answer, which the client's receive thread hands to the owner: an
    // owner waiting for its turn must keep handling events, or the request holding the turn
    // would wait for an answer that nobody reads.
    TVXServerSocket server;
    server.SetBindAddress("127.0.0.1");
    server.SetDataPort(0);
    server.SetKey("k");
    server.SetSendPing(false);
    server.OnReceiveData = [](TVXCustomSocket& c, std::int32_t cmd, std::string& data, std::string& answer, bool) {
        c.PostData(100, data);
        if (cmd % 7 == 0) std::this_thread::sleep_for(std::chrono::microseconds(300));
        answer = std::to_string(cmd) + ":" + data;
    };
    server.Open();
    auto exec = std::make_shared<QueueExecutor>();
    TVXClientSocket c(exec);
    c.SetDataAddress("127.0.0.1");
    c.SetDataPort(server.ListeningPort());
    c.SetKey("k");
    std::atomic<int> events{0};
    c.OnReceiveData = [&](std::int32_t cmd, std::string&, std::string&, bool) {
        EXPECT_TRUE(exec->isOwnerThread());
        if (cmd == 100) ++events;
    };
    c.Open();
    c.testSetTimeOut(5000ms);
    constexpr int kPerCaller = 150;
    std::atomic<int> wrong{0}, failed{0};
    auto caller = [&](int who) {
        for (int i = 0; i < kPerCaller; ++i) {
            const int cmd = who * 1000 + i;
            const std::string text = "c" + std::to_string(who) + "-" + std::to_string(i);
            try {
                if (c.SendData(cmd, text) != std::to_string(cmd) + ":" + text) ++wrong;
            } catch (const Error&) {
                ++failed;
            }
        }
    };
    std::vector<std::thread> threads;
    for (int who = 1; who <= 3; ++who) threads.emplace_back(caller, who);
    caller(4);  // the owner
    // The other callers may still need the owner to hand them their events.
    std::atomic<int> done{0};
    std::thread joiner([&] {
        for (auto& t : threads) t.join();
        done = 1;
    });
    exec->runUntil([&] { return done.load() == 1; }, 20s);
    joiner.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(failed.load(), 0);
    exec->runUntil([&] { return events.load() == 4 * kPerCaller; }, 3s);
    EXPECT_EQ(events.load(), 4 * kPerCaller);
    EXPECT_TRUE(c.Active());
}

TEST(SocketRequestTest, CallersWaitingTheirTurnComeBackWhenThePeerClosesMidAnswer) {
    // The peer sends half of the first answer and closes: the request holding the turn and the
    // ones waiting for it all come back at once (no answer), none waits for the time-out.
    vxtest::RawListener fake;
    std::thread srv([&] {
        RawPeer p(fake.accept());
        p.frame();
        p.send(encodeFrame(kCmdHandshake, "k", false));
        auto request = p.frame();
        std::this_thread::sleep_for(200ms);  // the other callers are waiting for their turn by now
        if (request) p.send(encodeFrame(kCmdAnswer, std::string(4, '\0') + "half of it", false).substr(0, 12));
        ::shutdown(p.fd, SHUT_RDWR);
    });
    TVXClientSocket c;
    c.SetDataAddress("127.0.0.1");
    c.SetDataPort(fake.port);
    c.SetKey("k");
    c.Open();
    c.testSetTimeOut(10s);
    std::atomic<int> answered{0}, came{0};
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> callers;
    for (int i = 0; i < 3; ++i)
        callers.emplace_back([&, i] {
            try {
                if (!c.SendData(i, "q").empty()) ++answered;
            } catch (const Error& e) {
                EXPECT_EQ(std::string(e.what()), "Can't send data with closed connection.");
            }
            ++came;
        });
    for (auto& t : callers) t.join();
    srv.join();
    EXPECT_EQ(came.load(), 3);
    EXPECT_EQ(answered.load(), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
    EXPECT_FALSE(c.Connected());
}

// A server serves a bounded number of connections; one more is closed at once and reported, and a
// handler that throws on a new connection (anything, not only std::exception) costs that connection
// its event, never the accept thread nor the program.
TEST_F(SocketTest, ConnectionsAreBoundedAndAFailingAcceptKeepsTheServer) {
    server.SetMaxConnections(2);
    auto a = rawClient();
    auto b = rawClient();
    ASSERT_TRUE(runUntil([&] { return server.GetActiveConnections() == 2; }));
    auto c = rawClient();
    bool closed = false;
    std::thread reader([&] { closed = c->closedWithin(3000); });
    runUntil([&] { return !errors.empty(); });
    reader.join();
    EXPECT_TRUE(closed);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].second.find("Too many connections (2)"), std::string::npos) << errors[0].second;
    EXPECT_EQ(server.GetActiveConnections(), 2);

    server.SetMaxConnections(0);
    errors.clear();
    server.OnClientConnect = [](TVXCustomSocket&) { throw 7; };
    auto d = rawClient();
    ASSERT_TRUE(runUntil([&] { return !errors.empty(); }));
    EXPECT_EQ(errors[0].second, "An exception of an unknown kind.");
    server.OnClientConnect = nullptr;
    auto e = rawClient();
    EXPECT_TRUE(runUntil([&] { return server.GetActiveConnections() == 4; }));
    EXPECT_TRUE(server.Active());
}

namespace {

// Takes every descriptor this process may still open (its limit lowered to the highest one in use),
// and gives them back with the limit as it was.
class DescriptorsUsedUp {
public:
    DescriptorsUsedUp() {
        ::getrlimit(RLIMIT_NOFILE, &saved_);
        int highest = 0;
        if (DIR* d = ::opendir("/proc/self/fd")) {
            while (dirent* e = ::readdir(d)) highest = std::max(highest, std::atoi(e->d_name));
            ::closedir(d);
        }
        rlimit lowered = saved_;
        lowered.rlim_cur = static_cast<rlim_t>(highest);  // the directory's own descriptor is gone again
        ::setrlimit(RLIMIT_NOFILE, &lowered);
        for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) taken_.push_back(fd);
        usedUp_ = errno == EMFILE;
    }
    ~DescriptorsUsedUp() { giveBack(); }
    bool usedUp() const { return usedUp_; }
    void giveBack() {
        for (int fd : taken_) ::close(fd);
        taken_.clear();
        ::setrlimit(RLIMIT_NOFILE, &saved_);
    }

private:
    rlimit saved_{};
    std::vector<int> taken_;
    bool usedUp_ = false;
};

}  // namespace

// With no descriptor left for a new connection the server says so once, waits (instead of trying
// again at once, a core's worth of calls) and takes the connection when descriptors come back.
TEST_F(SocketTest, NoDescriptorsLeftIsReportedOnceAndServiceResumes) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);  // made while it still can be
    ASSERT_GE(fd, 0);
    RawPeer peer(fd);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(static_cast<uint16_t>(server.ListeningPort()));
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const std::string report = "Cannot take new connections on port " + std::to_string(server.ListeningPort());
    // While no descriptor is left, nothing is called through the test's own object: the sanitizer's
    // check of an object's type needs a descriptor of its own. The report comes from the accept
    // thread, so no event needs running to see it.
    Logged& logged = log;
    const TVXServerSocket& serving = server;
    {
        DescriptorsUsedUp none;
        ASSERT_TRUE(none.usedUp());
        ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa), 0);  // queued by the system
        EXPECT_TRUE(logged.waitFor(report, 10000ms));
        EXPECT_EQ(serving.GetActiveConnections(), 0);
    }
    EXPECT_TRUE(runUntil([&] { return server.GetActiveConnections() == 1; }, 10000ms));
    EXPECT_EQ(log.count(report), 1);
    EXPECT_TRUE(log.contains("Too many open files")) << "the system's reason is given";
    EXPECT_TRUE(server.Active());
}
