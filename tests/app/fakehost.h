#pragma once

#include "hostnet/adapterinfo.h"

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
