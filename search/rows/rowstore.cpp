// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/rows/rowstore.h"

#include "search/common/hugepagememory.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <cstring>
#include <deque>
#include <limits>
#include <utility>
#include <vector>

namespace {

// The rows' arena grows by blocks of this size and more.
constexpr std::size_t kArenaBlock = std::size_t{2} << 20;

} // namespace

// Every row's cells in one block of an arena of huge pages: the ends of its cells, then their
// bytes back to back. Adding a row costs one piece of the arena and no allocation per cell; an
// update that fits writes over its row's block, one that does not takes a block twice as large
// (so a row that keeps growing leaves at most as much behind as it holds). The blocks, the rows'
// table and the index are given back whole when the rows are cleared.
class RowStore::Blocks final
{
public:
    Blocks(std::size_t columns, std::size_t keyColumn)
        : m_columns(columns), m_keyColumn(keyColumn), m_blocks(&m_arena), m_index(&m_arena)
    {}

    RowStore::RowBytes BytesOf(std::size_t row) const
    {
        const Block& block = m_blocks[row];
        return {{Bytes(block), block.ends[m_columns - 1]}, {block.ends, m_columns}};
    }

    std::string_view At(std::size_t row, std::size_t column) const
    {
        const Block& block = m_blocks[row];
        const std::uint32_t begin = column == 0 ? 0 : block.ends[column - 1];
        return {Bytes(block) + begin, block.ends[column] - begin};
    }

    std::optional<std::size_t> Find(std::string_view key) const
    {
        return m_index.Find(key, RowIndex::Hash(key),
                            [this](std::size_t r) { return At(r, m_keyColumn); });
    }

    // The row for these cells: the one holding their key, given every cell, else a new one at
    // the end, of number `rows` (the count so far). Says whether it is new.
    std::pair<std::size_t, bool> Upsert(std::span<const std::string_view> cells, std::size_t rows)
    {
        const std::string_view key = cells[m_keyColumn];
        const std::uint32_t hash = RowIndex::Hash(key);
        if (const auto row =
                m_index.Find(key, hash, [this](std::size_t r) { return At(r, m_keyColumn); })) {
            Write(m_blocks[*row], cells);
            return {*row, false};
        }
        m_blocks.push_back({});
        Write(m_blocks.back(), cells);
        m_index.Insert(hash, rows);
        return {rows, true};
    }

private:
    struct Block
    {
        std::uint32_t* ends = nullptr; // then the bytes
        std::size_t capacity = 0;      // of bytes
    };

    const char* Bytes(const Block& block) const
    {
        return reinterpret_cast<const char*>(block.ends + m_columns);
    }

    void Write(Block& block, std::span<const std::string_view> cells)
    {
        std::size_t size = 0;
        for (const std::string_view cell : cells) {
            size += cell.size();
        }
        assert(size < std::numeric_limits<std::uint32_t>::max());
        if (block.ends == nullptr || size > block.capacity) {
            const std::size_t capacity = std::max(size, block.capacity * 2);
            block.ends = static_cast<std::uint32_t*>(m_arena.allocate(
                m_columns * sizeof(std::uint32_t) + capacity, alignof(std::uint32_t)));
            block.capacity = capacity;
        }
        char* bytes = reinterpret_cast<char*>(block.ends + m_columns);
        std::uint32_t end = 0;
        for (std::size_t column = 0; column < m_columns; ++column) {
            std::memcpy(bytes + end, cells[column].data(), cells[column].size());
            end += static_cast<std::uint32_t>(cells[column].size());
            block.ends[column] = end;
        }
    }

    std::size_t m_columns;
    std::size_t m_keyColumn;
    std::pmr::monotonic_buffer_resource m_arena{kArenaBlock, &HugePageMemory()};
    std::pmr::deque<Block> m_blocks;
    RowIndex m_index;
};

RowStore::RowStore(std::size_t columns, std::size_t keyColumn)
    : m_columns(columns), m_keyColumn(keyColumn)
{
    assert(m_keyColumn < m_columns);
}

RowStore::RowStore(DeviceFamily family) : RowStore(ColumnCount(family), ::KeyColumn(family)) {}

RowStore::~RowStore() = default;

RowStore::Upserted RowStore::Upsert(std::span<const std::string> cells)
{
    std::vector<std::string_view> views(cells.begin(), cells.end());
    return Upsert(std::span<const std::string_view>(views));
}

RowStore::Upserted RowStore::Upsert(std::span<const std::string_view> cells)
{
    assert(cells.size() == m_columns);
    if (!m_blocks) {
        m_blocks = std::make_unique<Blocks>(m_columns, m_keyColumn);
    }
    const auto [row, added] = m_blocks->Upsert(cells, m_rows);
    if (added) {
        ++m_rows;
    }
    return {row, added};
}

std::optional<std::size_t> RowStore::RowOf(std::string_view key) const
{
    return m_blocks ? m_blocks->Find(key) : std::nullopt;
}

std::string_view RowStore::Cell(std::size_t row, std::size_t column) const
{
    assert(row < m_rows && column < m_columns);
    return m_blocks->At(row, column);
}

RowStore::RowBytes RowStore::Bytes(std::size_t row) const
{
    assert(row < m_rows);
    return m_blocks->BytesOf(row);
}

void RowStore::Clear()
{
    m_blocks.reset();
    m_rows = 0;
}
