// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/addressflags.h"

#include "protocol/dottedquad.h"

#include <algorithm>
#include <QStringList>
#include <utility>

QString DottedQuadQString(std::uint32_t address)
{
    return QString::fromStdString(DottedQuadText(address));
}

void AddressFlags::SetNetwork(Network network)
{
    m_network = std::move(network);
    Clear();
}

void AddressFlags::Clear()
{
    m_rows.clear();
    m_rowsOfIp.clear();
    m_conflicts = 0;
    m_outside = 0;
}

void AddressFlags::Track(std::size_t row, std::string_view ip, std::uint32_t source,
                         std::vector<std::size_t>& touched)
{
    if (row >= m_rows.size()) {
        m_rows.resize(row + 1);
    }
    Row& facts = m_rows[row];
    if (facts.firstSource == 0) {
        facts.firstSource = source;
    } else if (source != 0 && source != facts.firstSource && facts.otherSource == 0) {
        facts.otherSource = source;
    }
    if (facts.ip != ip || m_rowsOfIp.find(facts.ip) == m_rowsOfIp.end()) {
        if (!facts.ip.empty()) {
            std::vector<std::size_t>& peers = m_rowsOfIp[facts.ip];
            peers.erase(std::remove(peers.begin(), peers.end(), row), peers.end());
            touched.insert(touched.end(), peers.begin(), peers.end());
            const std::vector<std::size_t> left = peers;
            if (peers.empty()) {
                m_rowsOfIp.erase(facts.ip);
            }
            for (const std::size_t peer : left) {
                Refresh(peer);
            }
        }
        facts.ip = std::string{ip};
        if (!facts.ip.empty()) {
            std::vector<std::size_t>& peers = m_rowsOfIp[facts.ip];
            touched.insert(touched.end(), peers.begin(), peers.end());
            peers.push_back(row);
            for (const std::size_t peer : peers) {
                if (peer != row) {
                    Refresh(peer);
                }
            }
        }
    }
    Refresh(row);
    touched.push_back(row);
}

std::uint8_t AddressFlags::FlagsOf(std::size_t row) const
{
    return row < m_rows.size() ? m_rows[row].flags : 0;
}

std::uint8_t AddressFlags::Compute(const Row& row) const
{
    std::uint8_t flags = 0;
    if (row.ip.empty()) {
        return flags;
    }
    if (const auto found = m_rowsOfIp.find(row.ip);
        found != m_rowsOfIp.end() && found->second.size() > 1) {
        flags |= SameIp;
    }
    if (row.otherSource != 0) {
        flags |= TwoSources;
    }
    if (const std::optional<std::uint32_t> address = DottedQuadValue(row.ip)) {
        if (m_network.own != 0 && *address == m_network.own) {
            flags |= OwnAddress;
        }
        if (m_network.prefixLength >= 0 && m_network.own != 0) {
            const std::uint32_t mask = m_network.prefixLength == 0
                                           ? 0
                                           : ~std::uint32_t{0} << (32 - m_network.prefixLength);
            if ((*address & mask) != (m_network.own & mask)) {
                flags |= Outside;
            }
        }
    }
    return flags;
}

void AddressFlags::Refresh(std::size_t row)
{
    Row& facts = m_rows[row];
    const std::uint8_t before = facts.flags;
    facts.flags = Compute(facts);
    constexpr std::uint8_t kConflict = SameIp | TwoSources | OwnAddress;
    const bool wasConflict = (before & kConflict) != 0;
    const bool isConflict = (facts.flags & kConflict) != 0;
    m_conflicts = m_conflicts + (isConflict ? 1 : 0) - (wasConflict ? 1 : 0);
    const bool wasOutside = (before & Outside) != 0;
    const bool isOutside = (facts.flags & Outside) != 0;
    m_outside = m_outside + (isOutside ? 1 : 0) - (wasOutside ? 1 : 0);
}
