// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/addressflags.h"

#include "protocol/dottedquad.h"

#include <algorithm>
#include <cassert>
#include <QStringList>
#include <utility>

QString DottedQuadQString(std::uint32_t address)
{
    return QString::fromStdString(DottedQuadText(address));
}

void AddressFlags::SetNetwork(Network network)
{
    m_network = std::move(network);
    // Flags depend on the network, so every row learned under the old network is forgotten.
    Clear();
}

void AddressFlags::Clear()
{
    m_rows.clear();
    m_groups.clear();
    m_freeGroups.clear();
    m_groupOfIp = RowIndex(std::pmr::get_default_resource());
    m_conflicts = 0;
    m_outside = 0;
}

void AddressFlags::Track(std::size_t row, std::string_view ip, std::uint32_t source,
                         std::vector<std::size_t>& touched)
{
    assert(row < kNone);
    // A row beyond the end also creates the rows in between, with no IP and no flags.
    if (row == m_rows.size()) {
        m_rows.emplace_back(); // the next row, as it nearly always is
    } else if (row > m_rows.size()) {
        m_rows.resize(row + 1);
    }
    Row& facts = m_rows[row];
    // The first nonzero source is kept, then the first different one, and any later ones are
    // ignored: replies from A, A, B, C leave A and B, which gives TwoSources.
    if (facts.firstSource == 0) {
        facts.firstSource = source;
    } else if (source != 0 && source != facts.firstSource && facts.otherSource == 0) {
        facts.otherSource = source;
    }
    // Groups change only when the IP text does; an empty text belongs to no group.
    if (facts.ip != ip) {
        if (facts.group != kNone) {
            Leave(row, touched);
        }
        facts.ip.assign(ip);
        if (!facts.ip.empty()) {
            Join(row, touched);
        }
    }
    Refresh(row);
    touched.push_back(row);
}

void AddressFlags::Leave(std::size_t row, std::vector<std::size_t>& touched)
{
    Row& facts = m_rows[row];
    const std::uint32_t number = facts.group;
    Group& group = m_groups[number];
    std::uint32_t* link = &group.first;
    std::uint32_t previous = kNone;
    // The chain is singly linked, so the row is found by walking from the first, and the link
    // before it is rewired; the walk grows with the group, not the list.
    while (*link != row) {
        previous = *link;
        link = &m_rows[*link].next;
    }
    *link = facts.next;
    if (group.last == row) {
        group.last = previous;
    }
    facts.next = kNone;
    facts.group = kNone;
    // An emptied group leaves the index, and Join reuses its number.
    if (--group.count == 0) {
        m_groupOfIp.Erase(RowIndex::Hash(group.text), number);
        m_freeGroups.push_back(number);
        return;
    }
    // The rows left behind may lose SameIp, so each is refreshed and touched.
    ForEachPeer(group, [&](std::uint32_t peer) {
        touched.push_back(peer);
        Refresh(peer);
    });
}

void AddressFlags::Join(std::size_t row, std::vector<std::size_t>& touched)
{
    Row& facts = m_rows[row];
    const std::uint32_t hash = RowIndex::Hash(facts.ip);
    const std::optional<std::size_t> found =
        m_groupOfIp.Find(facts.ip, hash, [this](std::size_t group) -> std::string_view {
            return m_groups[group].text;
        });
    std::uint32_t number = 0;
    if (found) {
        number = static_cast<std::uint32_t>(*found);
    } else {
        if (m_freeGroups.empty()) {
            number = static_cast<std::uint32_t>(m_groups.size());
            m_groups.emplace_back();
        } else {
            number = m_freeGroups.back();
            m_freeGroups.pop_back();
        }
        m_groups[number] = Group{facts.ip};
        m_groupOfIp.Insert(hash, number);
    }
    Group& group = m_groups[number];
    // Peers are touched before this row joins, so the row is not among them; Track touches it
    // itself.
    ForEachPeer(group, [&](std::uint32_t peer) { touched.push_back(peer); });
    const auto self = static_cast<std::uint32_t>(row);
    if (group.last == kNone) {
        group.first = self;
    } else {
        m_rows[group.last].next = self;
    }
    group.last = self;
    ++group.count;
    facts.group = number;
    // A group of two gives its first row SameIp too; Track refreshes this row itself.
    ForEachPeer(group, [&](std::uint32_t peer) {
        if (peer != row) {
            Refresh(peer);
        }
    });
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
    if (row.group != kNone && m_groups[row.group].count > 1) {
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
    // The counts move only when a row starts or stops having a conflict or being outside: a row
    // with SameIp that gains OwnAddress leaves m_conflicts as it was.
    m_conflicts = m_conflicts + (isConflict ? 1 : 0) - (wasConflict ? 1 : 0);
    const bool wasOutside = (before & Outside) != 0;
    const bool isOutside = (facts.flags & Outside) != 0;
    m_outside = m_outside + (isOutside ? 1 : 0) - (wasOutside ? 1 : 0);
}
