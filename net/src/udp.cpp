#include "vx/udp.h"

#include "sockio.h"
#include "vx/frame.h"

#include <arpa/inet.h>
#include <cerrno>
#include <charconv>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vx {

namespace {
std::string dotted(in_addr_t networkOrder) {
    in_addr a{};
    a.s_addr = networkOrder;
    char buf[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &a, buf, sizeof buf);
    return buf;
}

// Splits at "."; empty parts at the end are dropped.
std::vector<std::string> splitDots(const std::string& text) {
    std::vector<std::string> parts;
    std::string cur;
    for (char c : text) {
        if (c == '.') {
            parts.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    parts.push_back(cur);
    while (!parts.empty() && parts.back().empty()) parts.pop_back();
    return parts;
}

int toInt(const std::string& s) {
    int v = 0;
    const auto* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, v);
    if (s.empty() || ec != std::errc() || p != end) throw Error("Invalid IP address or subnet mask.");
    return v;
}
}  // namespace

bool USock::GetNetworkInterfaces(TNetworkInterfaceList& list) {
    list.clear();
    ifaddrs* all = nullptr;
    if (::getifaddrs(&all) != 0) return false;
    const std::string name = GetHostName();
    for (ifaddrs* i = all; i; i = i->ifa_next) {
        if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET || !i->ifa_netmask) continue;
        const in_addr_t addr = reinterpret_cast<sockaddr_in*>(i->ifa_addr)->sin_addr.s_addr;
        const in_addr_t mask = reinterpret_cast<sockaddr_in*>(i->ifa_netmask)->sin_addr.s_addr;
        TNetworkInterface n;
        n.ComputerName = name;
        n.AddrIP = dotted(addr);
        n.SubnetMask = dotted(mask);
        n.AddrNet = dotted(addr & mask);
        n.AddrDirectedBroadcast = dotted(~mask | (addr & mask));
        n.AddrLimitedBroadcast = (i->ifa_flags & IFF_BROADCAST) && i->ifa_broadaddr
                                     ? dotted(reinterpret_cast<sockaddr_in*>(i->ifa_broadaddr)->sin_addr.s_addr)
                                     : n.AddrDirectedBroadcast;
        n.IsInterfaceUp = i->ifa_flags & IFF_UP;
        n.BroadcastSupport = i->ifa_flags & IFF_BROADCAST;
        n.IsLoopback = i->ifa_flags & IFF_LOOPBACK;
        list.push_back(std::move(n));
    }
    ::freeifaddrs(all);
    return true;
}

std::string USock::GetHostName() { return detail::computerName(); }

std::vector<std::string> SubnetSweepAddresses(const std::string& addrIP, const std::string& subnetMask) {
    const auto ip = splitDots(addrIP);
    if (ip.size() != 4) throw Error("Invalid IP address.");
    const auto mask = splitDots(subnetMask);
    if (mask.size() != 4) throw Error("Invalid Subnet Mask.");
    auto range = [&](std::size_t part) {
        std::vector<int> values;
        if (toInt(mask[part]) == 255)
            values.push_back(toInt(ip[part]));
        else
            for (int v = 1; v <= 254; ++v) values.push_back(v);
        return values;
    };
    const int o1 = toInt(ip[0]), o2 = toInt(ip[1]);
    const auto r3 = range(2), r4 = range(3);
    std::vector<std::string> out;
    out.reserve(r3.size() * r4.size());
    const std::string head = std::to_string(o1) + "." + std::to_string(o2) + ".";
    for (int o3 : r3)
        for (int o4 : r4) out.push_back(head + std::to_string(o3) + "." + std::to_string(o4));
    return out;
}

TVXUDPBroadcaster::TVXUDPBroadcaster(std::shared_ptr<Executor> exec, InterfaceSource interfaces)
    : exec_(exec ? std::move(exec) : std::make_shared<InlineExecutor>()),
      interfaces_(interfaces ? std::move(interfaces) : InterfaceSource(USock::GetNetworkInterfaces)) {}

TVXUDPBroadcaster::~TVXUDPBroadcaster() {
    std::vector<std::thread> threads;
    {
        std::lock_guard lock(mutex_);
        threads.swap(threads_);
    }
    for (auto& t : threads) t.join();
}

void TVXUDPBroadcaster::Broadcast(const std::string& data, std::uint16_t port, int tag) {
    std::lock_guard lock(mutex_);
    threads_.emplace_back([this, data, port, tag] { sweep(data, port, tag); });
}

void TVXUDPBroadcaster::sweep(std::string data, std::uint16_t port, int tag) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    try {
        if (fd < 0) throw Error("Could not open a UDP socket.");
        TNetworkInterfaceList list;
        if (interfaces_(list)) {
            for (const auto& n : list) {
                if (n.AddrIP == "127.0.0.1" || n.AddrIP == "0.0.0.0") continue;
                for (const auto& target : SubnetSweepAddresses(n.AddrIP, n.SubnetMask)) {
                    sockaddr_in sa{};
                    sa.sin_family = AF_INET;
                    sa.sin_port = htons(port);
                    if (::inet_pton(AF_INET, target.c_str(), &sa.sin_addr) != 1)
                        throw Error("Invalid IP address or subnet mask.");
                    // A host that cannot be reached does not stop the sweep.
                    ::sendto(fd, data.data(), data.size(), 0, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
                }
            }
        }
    } catch (...) {
        logError(currentErrorText());  // the sweep ends; OnFinish still follows
    }
    if (fd >= 0) ::close(fd);
    if (OnFinish) {
        try {
            exec_->invoke([&] { OnFinish(*this, tag); });
        } catch (...) {
            logError(currentErrorText());
        }
    }
}

}  // namespace vx
