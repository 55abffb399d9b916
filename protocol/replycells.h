// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// One reply's cells as a reader fills them: their bytes back to back in one buffer that the
// caller keeps from reply to reply, so that reading a reply allocates nothing once the buffer
// has grown. Cells not written are empty.
template <std::size_t Columns> class ReplyCells final
{
public:
    void Clear()
    {
        m_bytes.clear();
        m_cells.fill({});
    }

    // Where a cell's bytes are appended; Close then makes those from `begin` on its cell.
    std::string& Bytes() { return m_bytes; }
    void Close(std::size_t column, std::size_t begin)
    {
        assert(column < Columns && begin <= m_bytes.size());
        m_cells[column] = {static_cast<std::uint32_t>(begin),
                           static_cast<std::uint32_t>(m_bytes.size() - begin)};
    }
    void Set(std::size_t column, std::string_view text)
    {
        const std::size_t begin = m_bytes.size();
        m_bytes.append(text);
        Close(column, begin);
    }

    std::string_view operator[](std::size_t column) const
    {
        return std::string_view{m_bytes}.substr(m_cells[column].begin, m_cells[column].size);
    }

    std::array<std::string, Columns> Strings() const
    {
        std::array<std::string, Columns> strings;
        for (std::size_t column = 0; column < Columns; ++column) {
            strings[column] = (*this)[column];
        }
        return strings;
    }

private:
    struct Cell
    {
        std::uint32_t begin = 0;
        std::uint32_t size = 0;
    };

    std::string m_bytes;
    std::array<Cell, Columns> m_cells{};
};
