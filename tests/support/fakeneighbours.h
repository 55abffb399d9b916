// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "hostnet/neighbours.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

// Hosts on a link that answer for addresses, as the test sets them; every question is kept.
class FakeNeighbours final : public NeighbourProbe
{
public:
    struct Asked
    {
        int interfaceIndex;
        std::vector<std::uint32_t> addresses;
    };

    // A host with `hardware` answers for `ip` from now on, on every adapter.
    void Answer(std::uint32_t ip, std::string hardware) { m_hosts.push_back({ip, hardware}); }
    // From now on every question throws NeighbourProbeError, as a system that refuses.
    void Refuse(bool refuse) { m_refuses = refuse; }
    const std::vector<Asked>& AskedSoFar() const { return m_asked; }

    std::vector<HeldAddress> Held(int interfaceIndex, const std::vector<std::uint32_t>& addresses,
                                  std::chrono::milliseconds deadline) const override;

private:
    std::vector<HeldAddress> m_hosts;
    bool m_refuses = false;
    mutable std::vector<Asked> m_asked;
};
