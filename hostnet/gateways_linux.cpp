// SPDX-License-Identifier: GPL-3.0-or-later
#include "hostnet/gateways.h"

#include <arpa/inet.h>
#include <climits>
#include <fstream>
#include <net/if.h>
#include <net/route.h>
#include <sstream>

namespace {

struct Preferred
{
    std::string gateway;
    unsigned long metric = ULONG_MAX;
};

} // namespace

// The main routing table as the kernel lists it to anyone: one route a line, its addresses as
// hexadecimal words in network byte order.
std::unordered_map<int, std::string> DefaultGateways()
{
    std::ifstream table("/proc/net/route");
    std::string line;
    std::getline(table, line); // the column names
    std::unordered_map<int, Preferred> preferred;
    while (std::getline(table, line)) {
        std::istringstream columns(line);
        std::string name;
        unsigned long destination = 0;
        unsigned long gateway = 0;
        unsigned long flags = 0;
        unsigned long references = 0;
        unsigned long use = 0;
        unsigned long metric = 0;
        unsigned long mask = 0;
        columns >> name >> std::hex >> destination >> gateway >> flags >> std::dec >> references >>
            use >> metric >> std::hex >> mask;
        if (!columns || destination != 0 || mask != 0 || (flags & RTF_UP) == 0 ||
            (flags & RTF_GATEWAY) == 0 || gateway == 0) {
            continue;
        }
        const auto index = static_cast<int>(if_nametoindex(name.c_str()));
        if (index == 0) {
            continue; // gone since the table was read
        }
        Preferred& kept = preferred[index];
        if (metric < kept.metric) {
            in_addr address{};
            address.s_addr = static_cast<in_addr_t>(gateway);
            char text[INET_ADDRSTRLEN] = {};
            kept = {inet_ntop(AF_INET, &address, text, sizeof text), metric};
        }
    }
    std::unordered_map<int, std::string> gateways;
    for (auto& [index, kept] : preferred) {
        gateways.emplace(index, std::move(kept.gateway));
    }
    return gateways;
}
