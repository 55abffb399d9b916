// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/rows/addressflags.h"

#include "protocol/dottedquad.h"
#include "search/common/macidentity.h"
#include "search/common/searchplace.h"

#include <algorithm>
#include <cassert>
#include <utility>

std::uint32_t AddressFlags::Place(const SearchPlace& place, std::vector<RowId>& touched)
{
    Network network{place.name, place.interfaceIndex, {}};
    for (const AdapterAddress& address : place.addresses) {
        if (const auto value = DottedQuadValue(address.ip); value && *value != 0) {
            network.addresses.push_back({*value, address.prefixLength});
        }
    }
    const auto same = [&network](const Network& known) {
        return known.adapter == network.adapter && known.interfaceIndex == network.interfaceIndex;
    };
    // A place is the same one when its adapter name and interface index match; a new one is
    // numbered by its index in m_places.
    const auto found = std::find_if(m_places.begin(), m_places.end(), same);
    if (found == m_places.end()) {
        m_places.push_back(std::move(network));
        return static_cast<std::uint32_t>(m_places.size() - 1);
    }
    const auto number = static_cast<std::uint32_t>(found - m_places.begin());
    // The four-iterator std::equal also compares the lengths, so an added or removed address
    // counts as a change.
    const auto sameAddresses = [](const Network& a, const Network& b) {
        return std::equal(a.addresses.begin(), a.addresses.end(), b.addresses.begin(),
                          b.addresses.end(), [](const auto& x, const auto& y) {
                              return x.address == y.address && x.prefixLength == y.prefixLength;
                          });
    };
    if (!sameAddresses(*found, network)) {
        *found = std::move(network);
        for (std::size_t slot = 0; slot < m_rows.size(); ++slot) {
            for (std::size_t row = 0; row < m_rows[slot].size(); ++row) {
                if (m_rows[slot][row].place == number) {
                    // Ids interleave the two families: id = row × 2 + slot, so slot = id % 2 and
                    // row = id / 2; row 3 of slot 1 is id 7.
                    const std::size_t id = row * 2 + slot;
                    Refresh(id);
                    touched.push_back(RowOfId(id));
                }
            }
        }
    }
    return number;
}

void AddressFlags::Clear(DeviceFamily family, std::vector<RowId>& touched)
{
    std::vector<RowId> peers;
    const std::size_t slot = SlotOf(family);
    for (std::size_t row = 0; row < m_rows[slot].size(); ++row) {
        if (m_rows[slot][row].group != kNone) {
            // Each row leaves its IP group, which holds rows of both families; the peers left
            // behind are gathered so the other family's can be reported.
            Leave(row * 2 + slot, peers);
        }
    }
    m_rows[slot].clear();
    m_macGroups[slot].clear();
    m_macGroupOfKey[slot] = RowIndex(&GrowingMemory());
    m_conflicts[slot] = 0;
    m_outside[slot] = 0;
    // Only the other family's rows still exist to be redrawn, so this family's are not reported.
    std::copy_if(peers.begin(), peers.end(), std::back_inserter(touched),
                 [family](const RowId& peer) { return peer.family != family; });
}

// Rows arrive in their store's order, so the vector usually grows by one; a gap is filled with
// default rows. A row joins its MAC group once, at first sight. Source 0 means none and is never
// recorded. A change of IP or place moves the row between IP groups, and an empty IP joins none.
void AddressFlags::Track(RowId row, std::uint32_t place, std::string_view ip, std::string_view mac,
                         std::uint32_t source, std::vector<RowId>& touched)
{
    const std::size_t id = IdOf(row);
    // kNone marks an empty link, so no real id may reach it.
    assert(id < kNone && place < m_places.size());
    std::pmr::vector<Row>& rows = m_rows[SlotOf(row.family)];
    if (row.row == rows.size()) {
        rows.emplace_back(); // the next row, as it nearly always is
    } else if (row.row > rows.size()) {
        rows.resize(row.row + 1);
    }
    if (rows[row.row].macGroup == kNone) {
        JoinMac(id, mac, touched);
    }
    Row& facts = rows[row.row];
    MacGroup& macs = m_macGroups[SlotOf(row.family)][facts.macGroup];
    if (macs.firstSource == 0) {
        macs.firstSource = source;
    } else if (source != 0 && source != macs.firstSource && macs.otherSource == 0) {
        macs.otherSource = source;
        RefreshMac(SlotOf(row.family), facts.macGroup, touched);
    }
    if (source != 0) {
        facts.lastSource = source;
    }
    if (facts.ip != ip || facts.place != place) {
        if (facts.group != kNone) {
            Leave(id, touched);
        }
        facts.ip.assign(ip);
        facts.place = place;
        if (!facts.ip.empty()) {
            Join(id, touched);
        }
    }
    Refresh(id);
    touched.push_back(row);
}

void AddressFlags::Leave(std::size_t id, std::vector<RowId>& touched)
{
    // The group is a singly linked list through the rows' next fields; walking it while keeping
    // the previous id lets the tail be moved back when the leaving row was last. This needs the
    // row to be in its group.
    Row& facts = At(id);
    const std::uint32_t number = facts.group;
    Group& group = m_groups[number];
    std::uint32_t* link = &group.first;
    std::uint32_t previous = kNone;
    while (*link != id) {
        previous = *link;
        link = &At(*link).next;
    }
    *link = facts.next;
    if (group.last == id) {
        group.last = previous;
    }
    facts.next = kNone;
    facts.group = kNone;
    // The last member leaving frees the group number for reuse by Join and drops its key; with no
    // peers there is nothing to refresh.
    if (--group.count == 0) {
        m_groupOfKey.Erase(GroupHash(group.ip, group.place), number);
        m_freeGroups.push_back(number);
        return;
    }
    // The remaining peers may lose SameIp, so each is recomputed and reported.
    ForEachPeer(group, [&](std::uint32_t peer) {
        touched.push_back(RowOfId(peer));
        Refresh(peer);
    });
}

void AddressFlags::Join(std::size_t id, std::vector<RowId>& touched)
{
    Row& facts = At(id);
    const std::uint32_t hash = GroupHash(facts.ip, facts.place);
    // The hash narrows the search; on a collision the full place and IP are compared.
    const std::optional<std::size_t> found = m_groupOfKey.FindIf(hash, [&](std::size_t group) {
        return m_groups[group].place == facts.place && m_groups[group].ip == facts.ip;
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
        m_groups[number] = Group{facts.ip, facts.place};
        m_groupOfKey.Insert(hash, number);
    }
    Group& group = m_groups[number];
    // The peers are reported before this row joins; the row itself is recomputed and reported by
    // Track.
    ForEachPeer(group, [&](std::uint32_t peer) { touched.push_back(RowOfId(peer)); });
    const auto self = static_cast<std::uint32_t>(id);
    if (group.last == kNone) {
        group.first = self;
    } else {
        At(group.last).next = self;
    }
    group.last = self;
    ++group.count;
    facts.group = number;
    ForEachPeer(group, [&](std::uint32_t peer) {
        if (peer != id) {
            Refresh(peer);
        }
    });
}

void AddressFlags::JoinMac(std::size_t id, std::string_view mac, std::vector<RowId>& touched)
{
    // MAC groups are kept per family, picked by the slot part of the id.
    const std::size_t slot = id % 2;
    std::pmr::vector<MacGroup>& groups = m_macGroups[slot];
    std::string key = MacKey(mac);
    const std::uint32_t hash = RowIndex::Hash(key);
    const std::optional<std::size_t> found = m_macGroupOfKey[slot].FindIf(
        hash, [&](std::size_t group) { return groups[group].key == key; });
    auto number = static_cast<std::uint32_t>(found.value_or(groups.size()));
    if (!found) {
        groups.push_back({std::move(key)});
        m_macGroupOfKey[slot].Insert(hash, number);
    }
    MacGroup& group = groups[number];
    Row& facts = At(id);
    facts.macGroup = number;
    // Rows are tracked in their order, so a new one goes last.
    std::uint32_t* link = &group.first;
    // New rows are appended at the end of the chain of nextOfMac links, which keeps the group in
    // tracking order.
    while (*link != kNone) {
        link = &m_rows[slot][*link].nextOfMac;
    }
    *link = static_cast<std::uint32_t>(id / 2);
    // A second row with the same MAC key sets TwoSources for all the group's rows, so each is
    // refreshed and reported.
    if (++group.rows > 1) {
        RefreshMac(slot, number, touched);
    }
}

void AddressFlags::RefreshMac(std::size_t slot, std::uint32_t group, std::vector<RowId>& touched)
{
    // The slot alone, taken as an id, names row 0 of its family, which is enough to read the
    // family.
    const DeviceFamily family = RowOfId(slot).family;
    for (std::uint32_t row = m_macGroups[slot][group].first; row != kNone;
         row = m_rows[slot][row].nextOfMac) {
        Refresh(std::size_t{row} * 2 + slot);
        touched.push_back({family, row});
    }
}

const AddressFlags::Row* AddressFlags::Find(RowId row) const
{
    const std::pmr::vector<Row>& rows = m_rows[SlotOf(row.family)];
    // Rows never tracked give null, so the accessors below return 0 or nothing for them instead of
    // failing.
    return row.row < rows.size() ? &rows[row.row] : nullptr;
}

std::uint8_t AddressFlags::FlagsOf(RowId row) const
{
    const Row* facts = Find(row);
    return facts != nullptr ? facts->flags : 0;
}

std::optional<RowId> AddressFlags::PeerOf(RowId row) const
{
    const Row* facts = Find(row);
    if (facts == nullptr || facts->group == kNone) {
        return std::nullopt;
    }
    const std::size_t id = IdOf(row);
    // The first member other than this row, of either family, since IP groups span both.
    for (std::uint32_t other = m_groups[facts->group].first; other != kNone;
         other = At(other).next) {
        if (other != id) {
            return RowOfId(other);
        }
    }
    return std::nullopt;
}

std::pair<std::uint32_t, std::uint32_t> AddressFlags::SourcesOf(RowId row) const
{
    const Row* facts = Find(row);
    if (facts == nullptr || facts->macGroup == kNone) {
        return {};
    }
    const MacGroup& group = m_macGroups[SlotOf(row.family)][facts->macGroup];
    return {group.firstSource, group.otherSource};
}

std::optional<RowId> AddressFlags::SpellingOf(RowId row) const
{
    const Row* facts = Find(row);
    if (facts == nullptr || facts->macGroup == kNone) {
        return std::nullopt;
    }
    const std::size_t slot = SlotOf(row.family);
    for (std::uint32_t other = m_macGroups[slot][facts->macGroup].first; other != kNone;
         other = m_rows[slot][other].nextOfMac) {
        if (other != row.row) {
            return RowId{row.family, other};
        }
    }
    return std::nullopt;
}

std::uint32_t AddressFlags::LastSourceOf(RowId row) const
{
    const Row* facts = Find(row);
    return facts != nullptr ? facts->lastSource : 0;
}

std::uint32_t AddressFlags::PlaceOfRow(RowId row) const
{
    const Row* facts = Find(row);
    // A row whose place is kNone is reported as place 0.
    return facts != nullptr && facts->place != kNone ? facts->place : 0;
}

std::uint8_t AddressFlags::Compute(std::size_t id) const
{
    const Row& row = At(id);
    std::uint8_t flags = 0;
    // A row without an IP gets no flags, not even those that come from its MAC group.
    if (row.ip.empty()) {
        return flags;
    }
    if (row.group != kNone && m_groups[row.group].count > 1) {
        flags |= SameIp;
    }
    if (row.macGroup != kNone) {
        const MacGroup& macs = m_macGroups[id % 2][row.macGroup];
        if (macs.otherSource != 0 || macs.rows > 1) {
            flags |= TwoSources;
        }
    }
    const std::optional<std::uint32_t> address = DottedQuadValue(row.ip);
    // OwnAddress and Outside need an address that parses and a registered place; the flags set so
    // far stand otherwise.
    if (!address || row.place >= m_places.size()) {
        return flags;
    }
    const Network& network = m_places[row.place];
    bool known = !network.addresses.empty();
    bool inside = false;
    for (const Network::Address& own : network.addresses) {
        if (*address == own.address) {
            flags |= OwnAddress;
        }
        // A place with no addresses, or with any prefix length below zero, has an unknown range,
        // so its rows are never flagged Outside.
        known = known && own.prefixLength >= 0;
        const std::uint32_t mask = PrefixMask(own.prefixLength);
        inside = inside || (*address & mask) == (own.address & mask);
    }
    if (known && !inside) {
        flags |= Outside;
    }
    return flags;
}

void AddressFlags::Refresh(std::size_t id)
{
    // Per-family counts of rows with a conflict flag and with Outside are kept by adding the
    // difference between the old and new flags, so they stay right without a rescan: a row that
    // stops being Outside takes one off m_outside.
    Row& facts = At(id);
    const std::uint8_t before = facts.flags;
    facts.flags = Compute(id);
    const std::size_t slot = id % 2;
    const bool wasConflict = (before & kConflicts) != 0;
    const bool isConflict = (facts.flags & kConflicts) != 0;
    m_conflicts[slot] = m_conflicts[slot] + (isConflict ? 1 : 0) - (wasConflict ? 1 : 0);
    const bool wasOutside = (before & Outside) != 0;
    const bool isOutside = (facts.flags & Outside) != 0;
    m_outside[slot] = m_outside[slot] + (isOutside ? 1 : 0) - (wasOutside ? 1 : 0);
}
