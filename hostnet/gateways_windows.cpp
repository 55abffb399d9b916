// SPDX-License-Identifier: GPL-3.0-or-later
#include "hostnet/gateways.h"

// winsock2.h must come before windows.h, which iphlpapi.h includes.
// clang-format off
#include <winsock2.h>
#include <ws2tcpip.h>
#include <iphlpapi.h>
// clang-format on

#include <vector>

namespace {

constexpr ULONG kFlags = GAA_FLAG_INCLUDE_GATEWAYS | GAA_FLAG_SKIP_ANYCAST |
                         GAA_FLAG_SKIP_MULTICAST | GAA_FLAG_SKIP_DNS_SERVER;

} // namespace

std::unordered_map<int, std::string> DefaultGateways()
{
    // The list may grow between asking its size and taking it: asked again, a few times.
    std::vector<char> buffer(16 * 1024);
    ULONG size = static_cast<ULONG>(buffer.size());
    ULONG result = ERROR_BUFFER_OVERFLOW;
    for (int attempt = 0; attempt < 3 && result == ERROR_BUFFER_OVERFLOW; ++attempt) {
        buffer.resize(size);
        result =
            GetAdaptersAddresses(AF_INET, kFlags, nullptr,
                                 reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data()), &size);
    }
    std::unordered_map<int, std::string> gateways;
    if (result != NO_ERROR) {
        return gateways;
    }
    for (auto* adapter = reinterpret_cast<const IP_ADAPTER_ADDRESSES*>(buffer.data());
         adapter != nullptr; adapter = adapter->Next) {
        for (const IP_ADAPTER_GATEWAY_ADDRESS_LH* gateway = adapter->FirstGatewayAddress;
             gateway != nullptr; gateway = gateway->Next) {
            const SOCKADDR* address = gateway->Address.lpSockaddr;
            if (address == nullptr || address->sa_family != AF_INET) {
                continue;
            }
            char text[INET_ADDRSTRLEN] = {};
            const auto* ipv4 = reinterpret_cast<const sockaddr_in*>(address);
            if (inet_ntop(AF_INET, &ipv4->sin_addr, text, sizeof text) == nullptr) {
                continue;
            }
            // The system lists the gateway it prefers first. Qt numbers an adapter by its IPv6
            // index where it has one, else by its IPv4 one; both lead to the same gateway.
            for (const ULONG index : {adapter->IfIndex, adapter->Ipv6IfIndex}) {
                if (index != 0) {
                    gateways.emplace(static_cast<int>(index), text);
                }
            }
            break;
        }
    }
    return gateways;
}
