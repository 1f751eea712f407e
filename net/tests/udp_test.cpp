#include "vx/udp.h"
#include "vx/frame.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace vx;
using namespace std::chrono_literals;

TEST(UdpSweepTest, AddressesFollowTheMask) {
    struct Case { const char* ip; const char* mask; std::size_t count; const char* first; const char* last; };
    const Case cases[] = {
        {"192.168.1.10", "255.255.255.0", 254, "192.168.1.1", "192.168.1.254"},
        {"192.168.1.10", "255.255.0.0", 64516, "192.168.1.1", "192.168.254.254"},
        {"192.168.1.10", "255.255.255.255", 1, "192.168.1.10", "192.168.1.10"},
        {"192.168.1.10", "255.255.255.128", 254, "192.168.1.1", "192.168.1.254"},
        {"10.20.30.40", "255.0.0.0", 64516, "10.20.1.1", "10.20.254.254"},
        {"10.1.2.3.", "255.255.255.0", 254, "10.1.2.1", "10.1.2.254"},  // empty trailing part dropped
    };
    for (const auto& c : cases) {
        const auto list = SubnetSweepAddresses(c.ip, c.mask);
        ASSERT_EQ(list.size(), c.count) << c.mask;
        EXPECT_EQ(list.front(), c.first);
        EXPECT_EQ(list.back(), c.last);
    }
    EXPECT_EQ(SubnetSweepAddresses("192.168.1.10", "255.255.0.0")[254], "192.168.2.1");

    const std::pair<const char*, const char*> bad[] = {
        {"1.2.3", "255.255.255.0"}, {"1.2.3.4", "255.255.0"}, {"1.2.x.4", "255.255.255.0"}, {"1.2.3.4", "255.255.a.0"}};
    const char* texts[] = {"Invalid IP address.", "Invalid Subnet Mask.", "Invalid IP address or subnet mask.",
                           "Invalid IP address or subnet mask."};
    for (std::size_t i = 0; i < 4; ++i) {
        try {
            SubnetSweepAddresses(bad[i].first, bad[i].second);
            ADD_FAILURE() << i;
        } catch (const Error& e) {
            EXPECT_STREQ(e.what(), texts[i]);
        }
    }
}

TEST(UdpSweepTest, InterfaceListHasLoopback) {
    TNetworkInterfaceList list;
    ASSERT_TRUE(USock::GetNetworkInterfaces(list));
    bool loop = false;
    for (auto& n : list)
        if (n.AddrIP == "127.0.0.1") {
            loop = n.IsLoopback && n.IsInterfaceUp;
            EXPECT_EQ(n.AddrNet, "127.0.0.0");
            EXPECT_EQ(n.AddrDirectedBroadcast, "127.255.255.255");
        }
    EXPECT_TRUE(loop);
}

TEST(UdpSweepTest, SweepsInjectedInterfacesOverLoopback) {
    // receiver on the loopback network, told each datagram's destination address
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    int one = 1, big = 1 << 20;
    ::setsockopt(fd, IPPROTO_IP, IP_PKTINFO, &one, sizeof one);
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &big, sizeof big);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_ANY);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa), 0);
    socklen_t len = sizeof sa;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len);
    const auto port = ntohs(sa.sin_port);

    auto exec = std::make_shared<QueueExecutor>();
    // a, then b with a bad mask (raises and ends the sweep), then c which is never visited;
    // the machine's own loopback address is skipped.
    TVXUDPBroadcaster caster(exec, [](TNetworkInterfaceList& list) {
        list.clear();
        for (auto [ip, mask] : {std::pair{"127.0.0.1", "255.0.0.0"}, {"127.0.0.10", "255.255.255.0"},
                                {"127.0.1.10", "255.255.x.0"}, {"127.0.2.10", "255.255.255.0"}}) {
            TNetworkInterface n;
            n.AddrIP = ip;
            n.SubnetMask = mask;
            list.push_back(n);
        }
        return true;
    });
    std::vector<int> finished;
    caster.OnFinish = [&](TVXUDPBroadcaster&, int tag) { finished.push_back(tag); };
    caster.Broadcast("hello", port, 42);
    ASSERT_TRUE(exec->runUntil([&] { return !finished.empty(); }, 5000ms));
    EXPECT_EQ(finished, std::vector<int>{42});

    std::vector<std::string> targets;
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 200) <= 0) break;
        char data[64];
        char control[256];
        iovec iov{data, sizeof data};
        msghdr msg{};
        msg.msg_iov = &iov;
        msg.msg_iovlen = 1;
        msg.msg_control = control;
        msg.msg_controllen = sizeof control;
        const ssize_t n = ::recvmsg(fd, &msg, 0);
        ASSERT_EQ(std::string(data, static_cast<std::size_t>(n)), "hello");
        for (cmsghdr* c = CMSG_FIRSTHDR(&msg); c; c = CMSG_NXTHDR(&msg, c))
            if (c->cmsg_level == IPPROTO_IP && c->cmsg_type == IP_PKTINFO) {
                char buf[INET_ADDRSTRLEN];
                inet_ntop(AF_INET, &reinterpret_cast<in_pktinfo*>(CMSG_DATA(c))->ipi_addr, buf, sizeof buf);
                targets.push_back(buf);
            }
    }
    ::close(fd);
    ASSERT_EQ(targets.size(), 254u);
    EXPECT_EQ(targets.front(), "127.0.0.1");
    EXPECT_EQ(targets.back(), "127.0.0.254");
}
