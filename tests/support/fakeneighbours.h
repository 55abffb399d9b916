// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "hostnet/neighbours.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

// Hosts on a link that answer for addresses, as the test sets them; every question is kept. It
// may be asked from another thread than the test's.
class FakeNeighbours final : public NeighbourProbe
{
public:
    struct Asked
    {
        int interfaceIndex;
        std::vector<std::uint32_t> addresses;
    };

    // A host with `hardware` answers for `ip` from now on, on every adapter.
    void Answer(std::uint32_t ip, std::string hardware);
    // From now on every question throws NeighbourProbeError, as a system that refuses.
    void Refuse(bool refuse);
    // From now on each question waits to be answered until Let lets it, as on a slow link.
    void Hold();
    // Lets `questions` held questions be answered, the first asked first.
    void Let(int questions = 1);
    // Answers every question at once again, held or still to come.
    void Release();
    std::vector<Asked> AskedSoFar() const;

    std::vector<HeldAddress> Held(int interfaceIndex, const std::vector<std::uint32_t>& addresses,
                                  std::chrono::milliseconds deadline) const override;

private:
    mutable std::mutex m_lock;
    mutable std::condition_variable m_let;
    std::vector<HeldAddress> m_hosts;
    bool m_refuses = false;
    bool m_holding = false;
    mutable int m_passes = 0;
    mutable std::vector<Asked> m_asked;
};
