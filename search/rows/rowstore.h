// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "protocol/columns.h"
#include "search/rows/rowindex.h"

#include <cstddef>
#include <memory>
#include <memory_resource>
#include <optional>
#include <span>
#include <string>
#include <string_view>

// One row per device, its cells 8-bit texts, keyed by one column (the hardware address), in the
// order the devices first answered. Plain data: views over it live a floor up.
class RowStore final
{
public:
    RowStore(std::size_t columns, std::size_t keyColumn);
    // The columns of that family's rows, keyed by its MAC column.
    explicit RowStore(DeviceFamily family);
    ~RowStore();
    RowStore(const RowStore&) = delete;
    RowStore& operator=(const RowStore&) = delete;

    struct Upserted
    {
        std::size_t row;
        bool added;
    };

    // `cells` holds one text per column. The row whose key cell equals cells[keyColumn] byte
    // for byte gets every other cell; without one, a row is appended. A key never changes.
    Upserted Upsert(std::span<const std::string_view> cells);
    Upserted Upsert(std::span<const std::string> cells);

    // The row holding this key.
    std::optional<std::size_t> RowOf(std::string_view key) const;

    std::size_t Size() const { return m_rows; }
    std::size_t Columns() const { return m_columns; }
    std::size_t KeyColumn() const { return m_keyColumn; }

    // A row's cell, as the bytes the device sent; valid until that row changes or the store is
    // cleared.
    std::string_view Cell(std::size_t row, std::size_t column) const;
    template <typename Column>
    requires std::is_enum_v<Column> std::string_view Cell(std::size_t row, Column column)
    const { return Cell(row, static_cast<std::size_t>(column)); }

    // A row's cells back to back, and where each ends in them: one look-up for all its cells.
    // Valid as a cell is.
    struct RowBytes
    {
        std::string_view bytes;
        std::span<const std::uint32_t> ends; // one a column, ascending
    };
    RowBytes Bytes(std::size_t row) const;

    void Clear();

private:
    // The rows' cells and the index of their keys, made and dropped together.
    class Blocks;

    std::size_t m_columns;
    std::size_t m_keyColumn;
    std::unique_ptr<Blocks> m_blocks; // made with the first row
    std::size_t m_rows = 0;
};
