// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/fakeneighbours.h"

#include <algorithm>
#include <cerrno>

void FakeNeighbours::Answer(std::uint32_t ip, std::string hardware)
{
    const std::lock_guard guard(m_lock);
    // A host is added, not replaced: for a duplicate ip, Held finds the first one added.
    m_hosts.push_back({ip, std::move(hardware)});
}

void FakeNeighbours::Refuse(bool refuse)
{
    const std::lock_guard guard(m_lock);
    m_refuses = refuse;
}

void FakeNeighbours::Hold()
{
    const std::lock_guard guard(m_lock);
    m_holding = true;
}

void FakeNeighbours::Let(int questions)
{
    {
        const std::lock_guard guard(m_lock);
        m_passes += questions;
    }
    // Waiters are woken after the lock is released; each one consumes at most one pass.
    m_let.notify_all();
}

void FakeNeighbours::Release()
{
    {
        const std::lock_guard guard(m_lock);
        m_holding = false;
    }
    m_let.notify_all();
}

std::vector<FakeNeighbours::Asked> FakeNeighbours::AskedSoFar() const
{
    const std::lock_guard guard(m_lock);
    return m_asked;
}

std::vector<HeldAddress> FakeNeighbours::Held(int interfaceIndex,
                                              const std::vector<std::uint32_t>& addresses,
                                              std::chrono::milliseconds /*deadline*/) const
{
    std::unique_lock guard(m_lock);
    // Every question is recorded before it is held or refused, so AskedSoFar shows these questions
    // too.
    m_asked.push_back({interfaceIndex, addresses});
    if (m_holding) {
        // A held question wakes only on Release or on an unused pass, and takes the pass only
        // while holding is still on.
        m_let.wait(guard, [this] { return !m_holding || m_passes > 0; });
        if (m_holding) {
            --m_passes;
        }
    }
    // Refusal is checked after the hold, so a held question that is let through can still throw.
    if (m_refuses) {
        throw NeighbourProbeError{EPERM};
    }
    std::vector<HeldAddress> held;
    // The answers follow the order of `addresses`, and addresses that no host answers are left
    // out.
    for (const std::uint32_t ip : addresses) {
        const auto host = std::find_if(m_hosts.begin(), m_hosts.end(),
                                       [ip](const HeldAddress& one) { return one.ip == ip; });
        if (host != m_hosts.end()) {
            held.push_back(*host);
        }
    }
    return held;
}
