// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory_resource>
#include <optional>
#include <string_view>
#include <vector>

// Numbers by key (a list's rows, or groups of rows): open addressing with linear probing over
// one flat array. Each slot keeps its key's 32-bit hash beside the number, so that a probe
// seldom reads a key and growing reads none; a burst of new rows then costs no allocation per
// row and no walk over scattered nodes.
class RowIndex final
{
public:
    explicit RowIndex(std::pmr::memory_resource* memory) : m_slots(kFirstSlots, kEmpty, memory) {}

    static std::uint32_t Hash(std::string_view key)
    {
        return static_cast<std::uint32_t>(std::hash<std::string_view>{}(key));
    }

    // The row whose key is `key`, `keyOf` giving a row's key; nothing when there is none.
    template <typename KeyOf>
    std::optional<std::size_t> Find(std::string_view key, std::uint32_t hash, KeyOf keyOf) const
    {
        return FindIf(hash, [&](std::size_t row) { return keyOf(row) == key; });
    }

    // The row with hash `hash` for which `matches` holds; nothing when there is none.
    template <typename Matches>
    std::optional<std::size_t> FindIf(std::uint32_t hash, Matches matches) const
    {
        for (std::size_t i = hash & Mask();; i = (i + 1) & Mask()) {
            const std::uint64_t slot = m_slots[i];
            if (slot == kEmpty) {
                return std::nullopt;
            }
            if (HashOf(slot) == hash && matches(RowOf(slot))) {
                return RowOf(slot);
            }
        }
    }

    // Adds a row whose key is not in the index yet.
    void Insert(std::uint32_t hash, std::size_t row)
    {
        assert(row < std::numeric_limits<std::uint32_t>::max());
        if ((m_count + 1) * 2 > m_slots.size()) {
            std::pmr::vector<std::uint64_t> previous(m_slots.size() * 2, kEmpty,
                                                     m_slots.get_allocator());
            previous.swap(m_slots);
            for (const std::uint64_t slot : previous) {
                if (slot != kEmpty) {
                    Place(slot);
                }
            }
        }
        Place(std::uint64_t{hash} << 32 | (row + 1));
        ++m_count;
    }

    // Takes out row `row`, whose key has hash `hash`. Later slots of its run move up, so that
    // lookups need no markers for what was taken out.
    void Erase(std::uint32_t hash, std::size_t row)
    {
        std::size_t gap = hash & Mask();
        while (RowOf(m_slots[gap]) != row) {
            gap = (gap + 1) & Mask();
        }
        for (std::size_t next = (gap + 1) & Mask(); m_slots[next] != kEmpty;
             next = (next + 1) & Mask()) {
            // A slot moves into the gap unless its home lies after the gap, up to itself.
            const std::size_t home = HashOf(m_slots[next]) & Mask();
            const bool stays = gap < next ? gap < home && home <= next : gap < home || home <= next;
            if (!stays) {
                m_slots[gap] = m_slots[next];
                gap = next;
            }
        }
        m_slots[gap] = kEmpty;
        --m_count;
    }

private:
    static constexpr std::uint64_t kEmpty = 0;
    static constexpr std::size_t kFirstSlots = 1024; // a power of two, as every size after

    static std::uint32_t HashOf(std::uint64_t slot)
    {
        return static_cast<std::uint32_t>(slot >> 32);
    }
    static std::size_t RowOf(std::uint64_t slot) { return (slot & 0xFFFFFFFFu) - 1; }

    std::size_t Mask() const { return m_slots.size() - 1; }

    void Place(std::uint64_t slot)
    {
        std::size_t i = HashOf(slot) & Mask();
        while (m_slots[i] != kEmpty) {
            i = (i + 1) & Mask();
        }
        m_slots[i] = slot;
    }

    std::pmr::vector<std::uint64_t> m_slots;
    std::size_t m_count = 0;
};
