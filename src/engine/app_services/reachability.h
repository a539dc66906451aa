#pragma once
// Network reachability as the game asks for it, read from the machine's network interfaces:
// a local network when some interface other than loopback is up and has an address. Carrier
// data is what a phone reports for its mobile network; a desktop never does.
#include <string>
#include <vector>

namespace kb {

enum class Reachability { NotReachable, CarrierData, LocalNetwork };

const char* reachability_name(Reachability r);

struct NetworkInterface {
    std::string name;
    bool up = false;
    bool loopback = false;
    bool has_address = false;  // an IPv4 or IPv6 address is assigned
};

// The interfaces of this machine (getifaddrs); empty when they cannot be read.
std::vector<NetworkInterface> read_network_interfaces();
Reachability classify_interfaces(const std::vector<NetworkInterface>& interfaces);

}  // namespace kb
