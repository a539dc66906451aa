/*
 * Reads the machine's network interfaces into one record per name and reduces such a list to a
 * single answer. The two steps are separate, so `AppServices` can classify a probe's list in place
 * of the real one.
 */
#include "engine/app_services/reachability.h"

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#endif
#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

#include <map>

namespace kb {

const char* reachability_name(Reachability r) {
    switch (r) {
        case Reachability::NotReachable:
            return "not reachable";
        case Reachability::CarrierData:
            return "carrier data";
        case Reachability::LocalNetwork:
            return "local network";
    }
    return "unknown";
}

std::vector<NetworkInterface> read_network_interfaces() {
#ifdef __EMSCRIPTEN__
    // A page sees no interfaces, only whether the browser is online.
    const bool online = EM_ASM_INT({ return navigator.onLine ? 1 : 0; }) != 0;
    return {NetworkInterface{"browser", online, false, online}};
#endif
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) {
        // A failed reading looks like a machine without interfaces, which classifies as not
        // reachable.
        return {};
    }
    // getifaddrs gives one entry per address (and one per link): merge them by name.
    std::map<std::string, NetworkInterface> by_name;
    for (const ifaddrs* a = list; a != nullptr; a = a->ifa_next) {
        if (a->ifa_name == nullptr) {
            continue;
        }
        // The first sight of a name creates its record and later entries add to it: a link entry
        // plus an IPv4 and an IPv6 entry for eth0 make one record with an address.
        NetworkInterface& n = by_name[a->ifa_name];
        n.name = a->ifa_name;
        n.up = n.up || (a->ifa_flags & IFF_UP) != 0;
        n.loopback = n.loopback || (a->ifa_flags & IFF_LOOPBACK) != 0;
        // An entry may carry no address at all, so the pointer is tested before the family is
        // read.
        if (a->ifa_addr != nullptr &&
            (a->ifa_addr->sa_family == AF_INET || a->ifa_addr->sa_family == AF_INET6)) {
            n.has_address = true;
        }
    }
    // The names were copied into strings, so nothing kept refers to the freed list.
    freeifaddrs(list);
    std::vector<NetworkInterface> out;
    for (auto& [name, n] : by_name) {
        out.push_back(n);
    }
    return out;
}

Reachability classify_interfaces(const std::vector<NetworkInterface>& interfaces) {
    for (const NetworkInterface& n : interfaces) {
        if (n.up && !n.loopback && n.has_address) {
            return Reachability::LocalNetwork;
        }
    }
    return Reachability::NotReachable;
}

}  // namespace kb
