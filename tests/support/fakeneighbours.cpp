// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/fakeneighbours.h"

#include <algorithm>
#include <cerrno>

std::vector<HeldAddress> FakeNeighbours::Held(int interfaceIndex,
                                              const std::vector<std::uint32_t>& addresses,
                                              std::chrono::milliseconds /*deadline*/) const
{
    m_asked.push_back({interfaceIndex, addresses});
    if (m_refuses) {
        throw NeighbourProbeError{EPERM};
    }
    std::vector<HeldAddress> held;
    for (const std::uint32_t ip : addresses) {
        const auto host = std::find_if(m_hosts.begin(), m_hosts.end(),
                                       [ip](const HeldAddress& one) { return one.ip == ip; });
        if (host != m_hosts.end()) {
            held.push_back(*host);
        }
    }
    return held;
}
