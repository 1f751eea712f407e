#include "vx/tunnel.h"

#include "net_test_util.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace vx;
using namespace std::chrono_literals;
using vxtest::RawPeer;

namespace {

std::string readExactly(RawPeer& p, std::size_t n, int timeoutMs = 3000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    std::string out;
    while (out.size() < n && std::chrono::steady_clock::now() < end) {
        pollfd pf{p.fd, POLLIN, 0};
        if (::poll(&pf, 1, 50) <= 0) continue;
        char buf[256];
        const ssize_t r = ::recv(p.fd, buf, std::min(sizeof buf, n - out.size()), 0);
        if (r <= 0) break;
        out.append(buf, static_cast<std::size_t>(r));
    }
    return out;
}

class TunnelTest : public ::testing::Test {
protected:
    std::shared_ptr<QueueExecutor> exec = std::make_shared<QueueExecutor>();
    std::unique_ptr<TVXTunnelServer> serverPtr = std::make_unique<TVXTunnelServer>(exec);
    TVXTunnelServer& server = *serverPtr;
    std::vector<std::string> errors;

    void SetUp() override {
        server.BindAddress = "127.0.0.1";
        server.Secret = "segredo-do-tunel";
        server.OnSourceError = [this](const std::string&, int&, const std::string& m) { errors.push_back("source:" + m); };
        server.OnDestinationError = [this](const std::string&, int&, const std::string& m) { errors.push_back("dest:" + m); };
        server.SetActive(true);
        ASSERT_TRUE(server.Active());
    }
    std::unique_ptr<RawPeer> join(bool source, const std::string& id, const std::string& secret = "segredo-do-tunel") {
        auto p = std::make_unique<RawPeer>(
            vxtest::connectLoopback(source ? server.SourceListeningPort() : server.DestinationListeningPort()));
        p->send(TunnelHandshake(id, secret));
        return p;
    }
    // Runs a blocking socket call on a helper thread while this (owner) thread keeps handling the
    // server's events, as a real owner's loop does: a relay hands its connect event to the owner
    // before it starts relaying, so bytes from a side that just joined wait for the owner.
    template <class F>
    auto whilePumping(F f) {
        std::atomic<bool> done{false};
        decltype(f()) result{};
        std::thread t([&] {
            result = f();
            done = true;
        });
        exec->runUntil([&] { return done.load(); }, 30000ms);
        t.join();
        return result;
    }
    std::string read(RawPeer& p, std::size_t n) {
        return whilePumping([&] { return readExactly(p, n); });
    }
    bool closes(RawPeer& p) {
        return whilePumping([&] { return p.closedWithin(3000); });
    }
    bool pairsAre(std::size_t n, bool src, bool dst) {
        return exec->runUntil([&] {
            auto p = server.Pairs();
            return p.size() == n && (n == 0 || (p[0].HasSource == src && p[0].HasDestination == dst));
        }, 3000ms);
    }
};

}  // namespace

TEST(TunnelIdTest, RightAlignedAndCut) {
    EXPECT_EQ(FormatTunnelId("AB"), std::string(10, ' ') + "AB");
    EXPECT_EQ(FormatTunnelId("ABCDEFGHIJKLMNOP"), "ABCDEFGHIJKL");
    EXPECT_EQ(TunnelHandshake("AB", "k").size(), 64u);
    EXPECT_EQ(TunnelHandshake("AB", "k").substr(20, 12), FormatTunnelId("AB"));
}

TEST_F(TunnelTest, BytesWaitForTheDestinationThenFlowBothWays) {
    auto src = join(true, "X1");
    ASSERT_TRUE(pairsAre(1, true, false));
    EXPECT_EQ(server.Pairs()[0].Id, FormatTunnelId("X1"));
    src->send("early bytes");
    exec->runFor(50ms);
    auto dst = join(false, "X1");
    ASSERT_TRUE(pairsAre(1, true, true));
    EXPECT_EQ(read(*dst, 11), "early bytes");
    dst->send("reply");
    EXPECT_EQ(read(*src, 5), "reply");

    // the source leaves, the destination waits; a new source is linked to it
    src.reset();
    ASSERT_TRUE(pairsAre(1, false, true));
    auto src2 = join(true, "X1");
    ASSERT_TRUE(pairsAre(1, true, true));
    src2->send("again");
    EXPECT_EQ(read(*dst, 5), "again");

    // both gone: the pair disappears
    src2.reset();
    dst.reset();
    EXPECT_TRUE(pairsAre(0, false, false));
    EXPECT_TRUE(errors.empty());
}

TEST_F(TunnelTest, OnlyHoldersOfTheSecretJoin) {
    struct Case { const char* name; std::string bytes; };
    std::string badPrefix = TunnelHandshake("X2", "segredo-do-tunel");
    badPrefix[0] = 'Z';
    const Case cases[] = {
        {"wrong secret", TunnelHandshake("X2", "outro")},
        {"bad prefix", badPrefix},
        {"short handshake", TunnelHandshake("X2", "segredo-do-tunel").substr(0, 32)},
    };
    auto dst = join(false, "X2");
    ASSERT_TRUE(pairsAre(1, false, true));
    for (const auto& c : cases) {
        errors.clear();
        RawPeer p(vxtest::connectLoopback(server.SourceListeningPort()));
        p.send(c.bytes);
        if (std::string(c.name) == "short handshake") ::shutdown(p.fd, SHUT_WR);
        bool closed = false;
        std::thread t([&] { closed = p.closedWithin(12000); });
        exec->runUntil([&] { return !errors.empty(); }, 12000ms);
        t.join();
        EXPECT_TRUE(closed) << c.name;
        EXPECT_EQ(errors, std::vector<std::string>{"source:Invalid handshake."}) << c.name;
        EXPECT_FALSE(server.Pairs()[0].HasSource) << c.name;
    }
    // a server without a secret admits nobody
    server.Secret = "";
    errors.clear();
    auto refused = join(true, "X3", "");
    EXPECT_TRUE(exec->runUntil([&] { return !errors.empty(); }, 3000ms));
}

TEST_F(TunnelTest, SecondSourceRefusedUnlessOverride) {
    auto first = join(true, "X1");
    ASSERT_TRUE(pairsAre(1, true, false));
    auto second = join(true, "X1");
    ASSERT_TRUE(exec->runUntil([&] { return !errors.empty(); }, 3000ms));
    EXPECT_EQ(errors[0], "source:Already have a source with this ID.");

    server.OverrideConnection = true;
    auto third = join(true, "X1");
    EXPECT_TRUE(closes(*first));
    auto dst = join(false, "X1");
    third->send("from third");
    EXPECT_EQ(read(*dst, 10), "from third");
}

// The connections relayed at once are bounded: one more is closed as it comes and reported.
TEST_F(TunnelTest, ConnectionsBeyondTheBoundAreClosed) {
    server.MaxConnections = 2;
    auto src = join(true, "X1");
    auto dst = join(false, "X1");
    ASSERT_TRUE(pairsAre(1, true, true));
    auto extra = join(true, "X2");
    EXPECT_TRUE(closes(*extra));
    ASSERT_TRUE(exec->runUntil([&] { return !errors.empty(); }, 3000ms));
    EXPECT_EQ(errors[0], "source:Too many connections (2).");
    src->send("still relayed");
    EXPECT_EQ(read(*dst, 13), "still relayed");
}

TEST_F(TunnelTest, ClientJoinsALocalProgramToTheTunnel) {
    TVXTunnelClient client(exec);
    client.SetID("AB");
    client.TunnelServerHost = "127.0.0.1";
    client.TunnelServerPort = server.SourceListeningPort();
    client.Secret = "segredo-do-tunel";
    client.TargetType = TVXTunnelTargetType::tClient;
    client.DropTarget = TVXTunnelDropTarget::dtDisconnect;
    client.Port = 0;
    int targetConnects = 0;
    client.OnTargetConnect = [&] { ++targetConnects; };
    client.SetActiveTarget(true);  // the tunnel comes first
    ASSERT_TRUE(client.ActiveTunnel());
    ASSERT_TRUE(client.ActiveTarget());
    ASSERT_TRUE(pairsAre(1, true, false));
    EXPECT_EQ(server.Pairs()[0].Id, std::string(10, ' ') + "AB");

    auto remote = join(false, "AB");
    ASSERT_TRUE(pairsAre(1, true, true));
    RawPeer local(vxtest::connectLoopback(client.TargetListeningPort()));
    ASSERT_TRUE(exec->runUntil([&] { return targetConnects == 1; }, 3000ms));
    RawPeer second(vxtest::connectLoopback(client.TargetListeningPort()));
    EXPECT_TRUE(closes(second));  // one local program at a time

    local.send("hello remote");
    EXPECT_EQ(read(*remote, 12), "hello remote");
    remote->send("hello local");
    EXPECT_EQ(read(local, 11), "hello local");

    // dtDisconnect: when the tunnel server goes away the local connection goes too
    serverPtr.reset();
    EXPECT_TRUE(closes(local));
    EXPECT_TRUE(exec->runUntil([&] { return !client.ActiveTunnel(); }, 3000ms));
    EXPECT_EQ(targetConnects, 1);
}
