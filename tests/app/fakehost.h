// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/utility.h"
#include "hostnet/adapterinfo.h"
#include "hostnet/adapterinventory.h"

#include <string>
#include <vector>

// A host with a wired adapter, a wireless one holding two addresses and a bridge with none.
inline std::vector<TAdapterInfo> ThreeAdapters()
{
    return {
        {"enp3s0", "192.168.1.23", "00-1A-2B-3C-4D-5E"},
        {"wlp2s0", "10.0.0.5, 192.168.50.7", "3C-A9-F4-12-34-56"},
        {"virbr0", "none", "52-54-00-9A-BC-DE"},
    };
}

// A host of these adapters, every one up, each address its text lists in a /24.
inline AdapterInventory FakeHost(std::vector<TAdapterInfo> adapters)
{
    return [adapters] {
        std::vector<HostAdapter> host;
        for (const TAdapterInfo& info : adapters) {
            HostAdapter& adapter = host.emplace_back();
            adapter.info = info;
            adapter.up = true;
            for (std::size_t start = 0;
                 info.IPAddress != "none" && start < info.IPAddress.size();) {
                const std::size_t end =
                    std::min(info.IPAddress.find(", ", start), info.IPAddress.size());
                adapter.ipv4.push_back({info.IPAddress.substr(start, end - start), 24});
                start = end + 2;
            }
        }
        return host;
    };
}
