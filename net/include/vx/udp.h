#pragma once
// The computer's IPv4 interfaces and a sweep that sends one UDP datagram to every host address
// of each local subnet.
#include "vx/executor.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vx {

struct TNetworkInterface {
    std::string ComputerName;
    std::string AddrIP;
    std::string SubnetMask;
    std::string AddrNet;
    std::string AddrLimitedBroadcast;
    std::string AddrDirectedBroadcast;
    bool IsInterfaceUp = false;
    bool BroadcastSupport = false;
    bool IsLoopback = false;
};
using TNetworkInterfaceList = std::vector<TNetworkInterface>;

namespace USock {
// Fills list with the IPv4 interfaces; false only when they cannot be read at all.
bool GetNetworkInterfaces(TNetworkInterfaceList& list);
// The computer's name, trimmed; empty when it cannot be read.
std::string GetHostName();
}  // namespace USock

// The addresses one interface's sweep visits, in sending order: octets 1 and 2 of the address
// always; octets 3 and 4 from the address where the mask's part is 255, else 1 to 254 each.
// Throws Error ("Invalid IP address.", "Invalid Subnet Mask.", "Invalid IP address or subnet mask.").
std::vector<std::string> SubnetSweepAddresses(const std::string& addrIP, const std::string& subnetMask);

class TVXUDPBroadcaster {
public:
    using FinishEvent = std::function<void(TVXUDPBroadcaster& sender, int tag)>;
    using InterfaceSource = std::function<bool(TNetworkInterfaceList&)>;

    // interfaces: where the sweep gets its list (default: USock::GetNetworkInterfaces).
    explicit TVXUDPBroadcaster(std::shared_ptr<Executor> exec = nullptr, InterfaceSource interfaces = {});
    ~TVXUDPBroadcaster();  // waits for running sweeps

    // Starts a sweep in the background and returns at once; OnFinish follows, also after an error.
    void Broadcast(const std::string& data, std::uint16_t port, int tag);
    std::string GetHostName() const { return USock::GetHostName(); }

    FinishEvent OnFinish;

private:
    void sweep(std::string data, std::uint16_t port, int tag);

    std::shared_ptr<Executor> exec_;
    InterfaceSource interfaces_;
    std::mutex mutex_;
    std::vector<std::thread> threads_;
};

}  // namespace vx
