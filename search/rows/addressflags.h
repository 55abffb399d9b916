// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "protocol/columns.h"
#include "search/common/hugepagememory.h"
#include "search/rows/rowindex.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory_resource>
#include <optional>
#include <QString>
#include <string>
#include <string_view>
#include <vector>

struct SearchPlace;

// A row of either family's list.
struct RowId
{
    DeviceFamily family;
    std::size_t row;

    bool operator==(const RowId&) const = default;
};

// Why a row's address deserves a look, for the rows of both families together, kept up to date
// reply by reply at a cost that does not grow with the list: a count of rows per address and
// place, and a few facts per row. Rows are judged against the place (adapter) they answered on:
// two devices with one address behind two adapters do not clash.
class AddressFlags final
{
public:
    enum Flag : std::uint8_t
    {
        SameIp = 1,     // another row heard on the same place shows the same IP address
        Outside = 2,    // a dotted quad outside every network of the place's adapter
        TwoSources = 4, // its MAC (in any spelling) answered from two addresses, or as two
                        // spellings, in this search
        OwnAddress = 8, // an IP address of the place's adapter itself
    };
    static constexpr std::uint8_t kConflicts = SameIp | TwoSources | OwnAddress;

    // A place rows are heard on: its adapter's name and addresses with their networks (host
    // byte order).
    struct Network
    {
        QString adapter;
        int interfaceIndex = 0;
        struct Address
        {
            std::uint32_t address = 0;
            int prefixLength = -1; // -1: unknown, nothing is outside
        };
        std::vector<Address> addresses;
    };

    // The number of `place` among the places rows are heard on: an adapter (by name and
    // interface) keeps its number from search to search. Should its addresses have changed,
    // the rows heard on it are judged again and touched.
    std::uint32_t Place(const SearchPlace& place, std::vector<RowId>& touched);
    const Network& NetworkOf(std::uint32_t place) const { return m_places[place]; }

    // Forgets every row of `family`; appends to `touched` the other family's rows whose flags
    // may have changed.
    void Clear(DeviceFamily family, std::vector<RowId>& touched);

    // `row` (the next one of its family, or one tracked before) of MAC text `mac` now shows IP
    // text `ip` after a reply from `source` (0: unknown) heard on `place`. A row's MAC never
    // changes. Appends to `touched` every row whose flags may have changed, `row` itself
    // included.
    void Track(RowId row, std::uint32_t place, std::string_view ip, std::string_view mac,
               std::uint32_t source, std::vector<RowId>& touched);

    std::uint8_t FlagsOf(RowId row) const;
    // Another row with the same IP address on the same place, the earliest to show it.
    std::optional<RowId> PeerOf(RowId row) const;
    // The addresses its MAC answered from, in every spelling: the first, and a second different
    // one (0: none).
    std::pair<std::uint32_t, std::uint32_t> SourcesOf(RowId row) const;
    // Another row of its family whose MAC is the same in another spelling, the earliest.
    std::optional<RowId> SpellingOf(RowId row) const;
    // Where its last reply came from.
    std::uint32_t LastSourceOf(RowId row) const;
    std::uint32_t PlaceOfRow(RowId row) const;

    // Rows of `family` with SameIp, TwoSources or OwnAddress; rows Outside.
    std::size_t Conflicts(DeviceFamily family) const { return m_conflicts[SlotOf(family)]; }
    std::size_t OutsideRows(DeviceFamily family) const { return m_outside[SlotOf(family)]; }

private:
    static constexpr std::uint32_t kNone = 0xFFFFFFFFu;

    // The rows showing one IP text on one place, chained through their facts in the order they
    // came to it.
    struct Group
    {
        std::string ip;
        std::uint32_t place = kNone;
        std::uint32_t first = kNone;
        std::uint32_t last = kNone;
        std::uint32_t count = 0;
    };

    // The rows of one family whose MAC texts share a MacKey, chained in the order they came.
    struct MacGroup
    {
        std::string key;
        std::uint32_t first = kNone;
        std::uint32_t rows = 0;
        std::uint32_t firstSource = 0;
        std::uint32_t otherSource = 0; // a second, different one; 0 while none
    };

    struct Row
    {
        std::string ip;
        std::uint32_t place = kNone;
        std::uint32_t group = kNone; // while its IP text is not empty
        std::uint32_t next = kNone;  // in its group
        std::uint32_t macGroup = kNone;
        std::uint32_t nextOfMac = kNone; // in its MAC group, by row number
        std::uint32_t lastSource = 0;
        std::uint8_t flags = 0;
    };

    // A row of either family as one number, for the groups' chains.
    static std::size_t IdOf(RowId row) { return row.row * 2 + SlotOf(row.family); }
    static RowId RowOfId(std::size_t id)
    {
        return {id % 2 == 0 ? DeviceFamily::Json : DeviceFamily::Text, id / 2};
    }
    static std::uint32_t GroupHash(std::string_view ip, std::uint32_t place)
    {
        return RowIndex::Hash(ip) ^ (place * 0x9E3779B1u);
    }
    Row& At(std::size_t id) { return m_rows[id % 2][id / 2]; }
    const Row& At(std::size_t id) const { return m_rows[id % 2][id / 2]; }
    // The facts of a row, when it has been tracked.
    const Row* Find(RowId row) const;

    std::uint8_t Compute(std::size_t id) const;
    void Refresh(std::size_t id);
    // Takes row `id` out of its group, or into the group of its IP text and place; the rows
    // left in, or already in, it are touched.
    void Leave(std::size_t id, std::vector<RowId>& touched);
    void Join(std::size_t id, std::vector<RowId>& touched);
    // Puts row `id` into the group of its MAC; the rows already in it are touched.
    void JoinMac(std::size_t id, std::string_view mac, std::vector<RowId>& touched);
    // Judges every row of MAC group `group` of `slot` again, touching them.
    void RefreshMac(std::size_t slot, std::uint32_t group, std::vector<RowId>& touched);
    template <typename Visit> void ForEachPeer(const Group& group, Visit visit) const
    {
        for (std::uint32_t peer = group.first; peer != kNone; peer = At(peer).next) {
            visit(peer);
        }
    }

    std::vector<Network> m_places;
    // They grow with every new device of a burst; once large, in huge pages, whose first touch
    // costs one trap where small pages cost hundreds.
    std::array<std::pmr::vector<Row>, 2> m_rows{std::pmr::vector<Row>(&GrowingMemory()),
                                                std::pmr::vector<Row>(&GrowingMemory())};
    std::pmr::vector<Group> m_groups{&GrowingMemory()};
    std::vector<std::uint32_t> m_freeGroups; // emptied, to be used again
    RowIndex m_groupOfKey{&GrowingMemory()};
    std::array<std::pmr::vector<MacGroup>, 2> m_macGroups{
        std::pmr::vector<MacGroup>(&GrowingMemory()), std::pmr::vector<MacGroup>(&GrowingMemory())};
    std::array<RowIndex, 2> m_macGroupOfKey{RowIndex(&GrowingMemory()), RowIndex(&GrowingMemory())};
    std::array<std::size_t, 2> m_conflicts{};
    std::array<std::size_t, 2> m_outside{};
};
