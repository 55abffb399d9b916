// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/rowindex.h"

#include <cstddef>
#include <cstdint>
#include <memory_resource>
#include <QString>
#include <QStringList>
#include <string>
#include <string_view>
#include <vector>

// Why a row's address deserves a look, kept up to date reply by reply at a cost that does not
// grow with the list: a count of rows per address, and a few facts per row.
class AddressFlags final
{
public:
    enum Flag : std::uint8_t
    {
        SameIp = 1,     // another row shows the same IP address
        Outside = 2,    // a dotted quad outside the adapter's network
        TwoSources = 4, // its MAC answered from two addresses in this search
        OwnAddress = 8, // the IP address of the adapter itself
    };

    // The adapter searched: its name, its address and network prefix (all host byte order).
    struct Network
    {
        QString adapter;
        std::uint32_t own = 0;
        int prefixLength = -1; // -1: unknown, nothing is outside
    };

    void SetNetwork(Network network);
    const Network& CurrentNetwork() const { return m_network; }
    void Clear();

    // Row `row` (the next one, or one tracked before) now shows IP text `ip` after a reply from
    // `source` (0: unknown). Appends to `touched` every row whose flags may have changed.
    void Track(std::size_t row, std::string_view ip, std::uint32_t source,
               std::vector<std::size_t>& touched);

    std::uint8_t FlagsOf(std::size_t row) const;
    // Why, one line a flag; `macOf` gives a row's MAC text.
    template <typename MacOf> QString WhyOf(std::size_t row, MacOf macOf) const;

    // Rows with SameIp, TwoSources or OwnAddress; rows Outside.
    std::size_t Conflicts() const { return m_conflicts; }
    std::size_t OutsideRows() const { return m_outside; }

private:
    static constexpr std::uint32_t kNone = 0xFFFFFFFFu;

    // The rows showing one IP text, chained through their facts in the order they came to it.
    struct Group
    {
        std::string text;
        std::uint32_t first = kNone;
        std::uint32_t last = kNone;
        std::uint32_t count = 0;
    };

    struct Row
    {
        std::string ip;
        std::uint32_t group = kNone; // while its IP text is not empty
        std::uint32_t next = kNone;  // in its group
        std::uint32_t firstSource = 0;
        std::uint32_t otherSource = 0; // a second, different one; 0 while none
        std::uint8_t flags = 0;
    };

    std::uint8_t Compute(const Row& row) const;
    void Refresh(std::size_t row);
    // Takes `row` out of its group, or into the group of its IP text; the rows left in, or
    // already in, it are touched.
    void Leave(std::size_t row, std::vector<std::size_t>& touched);
    void Join(std::size_t row, std::vector<std::size_t>& touched);
    template <typename Visit> void ForEachPeer(const Group& group, Visit visit) const
    {
        for (std::uint32_t peer = group.first; peer != kNone; peer = m_rows[peer].next) {
            visit(peer);
        }
    }

    Network m_network;
    std::vector<Row> m_rows;
    std::vector<Group> m_groups;
    std::vector<std::uint32_t> m_freeGroups; // emptied, to be used again
    RowIndex m_groupOfIp{std::pmr::get_default_resource()};
    std::size_t m_conflicts = 0;
    std::size_t m_outside = 0;
};

QString DottedQuadQString(std::uint32_t address);

template <typename MacOf> QString AddressFlags::WhyOf(std::size_t row, MacOf macOf) const
{
    if (row >= m_rows.size()) {
        return {};
    }
    const Row& facts = m_rows[row];
    QStringList why;
    if ((facts.flags & SameIp) != 0) {
        for (std::uint32_t other = m_groups[facts.group].first; other != kNone;
             other = m_rows[other].next) {
            if (other != row) {
                why << QStringLiteral("Same IP address as %1").arg(macOf(other));
                break;
            }
        }
    }
    if ((facts.flags & OwnAddress) != 0) {
        why << QStringLiteral("Same IP address as this computer's %1").arg(m_network.adapter);
    }
    if ((facts.flags & TwoSources) != 0) {
        why << QStringLiteral("Two devices answer as this MAC, from %1 and %2")
                   .arg(DottedQuadQString(facts.firstSource), DottedQuadQString(facts.otherSource));
    }
    if ((facts.flags & Outside) != 0) {
        const std::uint32_t mask =
            m_network.prefixLength == 0 ? 0 : ~std::uint32_t{0} << (32 - m_network.prefixLength);
        why << QStringLiteral("Outside %1's network %2/%3: not reachable from this host until "
                              "moved")
                   .arg(m_network.adapter, DottedQuadQString(m_network.own & mask))
                   .arg(m_network.prefixLength);
    }
    return why.join(QLatin1Char('\n'));
}
