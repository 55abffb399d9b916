// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/devicelistmodel.h"

#include "core/celltext.h"
#include "core/hugepagememory.h"
#include "core/rowindex.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <cstring>
#include <deque>
#include <limits>
#include <memory_resource>
#include <optional>
#include <QTimer>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// While changes keep coming, the views are redrawn this often at most. Redrawing a list costs
// milliseconds; after every turn it would take as long as the replies themselves.
constexpr std::chrono::milliseconds kBusyFlushInterval{50};
// The rows' arena grows by blocks of this size and more.
constexpr std::size_t kArenaBlock = std::size_t{2} << 20;

} // namespace

// Every row's cells in one block of an arena of huge pages: the ends of its cells, then their
// bytes back to back. Adding a row costs one piece of the arena and no allocation per cell; an
// update that fits writes over its row's block, one that does not takes a block twice as large
// (so a row that keeps growing leaves at most as much behind as it holds). The blocks, the rows'
// table and the index are given back whole when the rows are cleared.
class DeviceListModel::Store final
{
public:
    Store(std::size_t columns, std::size_t keyColumn)
        : m_columns(columns), m_keyColumn(keyColumn), m_blocks(&m_arena), m_index(&m_arena)
    {}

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

    // The row for these cells: the one holding their key, else a new one at the end, of
    // number `rows` (the count so far), holding them. Says whether it is new.
    std::pair<std::size_t, bool> Upsert(std::span<const std::string_view> cells, std::size_t rows)
    {
        const std::string_view key = cells[m_keyColumn];
        const std::uint32_t hash = RowIndex::Hash(key);
        if (const auto row =
                m_index.Find(key, hash, [this](std::size_t r) { return At(r, m_keyColumn); })) {
            return {*row, false};
        }
        m_blocks.push_back({});
        Write(m_blocks.back(), cells);
        m_index.Insert(hash, rows);
        return {rows, true};
    }

    // Gives row `row` these cells.
    void Assign(std::size_t row, std::span<const std::string_view> cells)
    {
        Write(m_blocks[row], cells);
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

DeviceListModel::DeviceListModel(QStringList captions, int keyColumn, QObject* parent)
    : QAbstractTableModel(parent), m_captions(std::move(captions)),
      m_columns(static_cast<std::size_t>(m_captions.size())),
      m_keyColumn(static_cast<std::size_t>(keyColumn))
{
    assert(m_keyColumn < m_columns);
}

namespace {

QStringList CaptionsOf(DeviceFamily family)
{
    QStringList captions;
    for (const ColumnInfo& column : ColumnsOf(family)) {
        captions << QString::fromLatin1(column.caption.data(),
                                        static_cast<qsizetype>(column.caption.size()));
    }
    return captions;
}

} // namespace

DeviceListModel::DeviceListModel(DeviceFamily family, QObject* parent)
    : DeviceListModel(CaptionsOf(family), static_cast<int>(KeyColumn(family)), parent)
{
    m_ipColumn = static_cast<int>(SettingsOf(family).ip);
}

DeviceListModel::~DeviceListModel() = default;

DeviceListModel::Upserted DeviceListModel::Upsert(std::span<const std::string> cells,
                                                  std::uint32_t source)
{
    std::vector<std::string_view> views(cells.begin(), cells.end());
    return Upsert(std::span<const std::string_view>(views), source);
}

DeviceListModel::Upserted DeviceListModel::Upsert(std::span<const std::string_view> cells,
                                                  std::uint32_t source)
{
    assert(cells.size() == m_columns);
    if (!m_store) {
        m_store = std::make_unique<Store>(m_columns, m_keyColumn);
    }
    const auto [row, added] = m_store->Upsert(cells, m_rows);
    if (added) {
        ++m_rows;
    } else {
        m_store->Assign(row, cells);
        MarkChanged(row);
    }
    if (m_ipColumn >= 0) {
        m_touched.clear();
        m_flags.Track(row, cells[static_cast<std::size_t>(m_ipColumn)], source, m_touched);
        for (const std::size_t touched : m_touched) {
            MarkChanged(touched);
        }
    }
    ScheduleFlush();
    return {row, added};
}

std::optional<std::size_t> DeviceListModel::RowOf(std::string_view key) const
{
    return m_store ? m_store->Find(key) : std::nullopt;
}

void DeviceListModel::MarkChanged(std::size_t row)
{
    if (row >= m_shownRows) {
        return; // shown with its insertion
    }
    if (m_firstChanged == m_endChanged) {
        m_firstChanged = row;
        m_endChanged = row + 1;
    } else {
        m_firstChanged = std::min(m_firstChanged, row);
        m_endChanged = std::max(m_endChanged, row + 1);
    }
}

void DeviceListModel::SetNetwork(AddressFlags::Network network)
{
    Clear();
    m_flags.SetNetwork(std::move(network));
}

void DeviceListModel::Clear()
{
    beginResetModel();
    m_store.reset();
    m_flags.Clear();
    m_rows = m_shownRows = 0;
    m_firstChanged = m_endChanged = 0;
    endResetModel();
}

void DeviceListModel::Flush()
{
    m_lastFlush = std::chrono::steady_clock::now();
    if (m_firstChanged != m_endChanged) {
        const int first = static_cast<int>(m_firstChanged);
        const int last = static_cast<int>(m_endChanged) - 1;
        m_firstChanged = m_endChanged = 0;
        emit dataChanged(index(first, 0), index(last, static_cast<int>(m_columns) - 1),
                         {Qt::DisplayRole});
    }
    if (m_shownRows < m_rows) {
        beginInsertRows({}, static_cast<int>(m_shownRows), static_cast<int>(m_rows) - 1);
        m_shownRows = m_rows;
        endInsertRows();
    }
}

std::string_view DeviceListModel::Cell(int row, int column) const
{
    assert(row >= 0 && static_cast<std::size_t>(row) < m_shownRows);
    return CellAt(static_cast<std::size_t>(row), static_cast<std::size_t>(column));
}

std::string_view DeviceListModel::CellAt(std::size_t row, std::size_t column) const
{
    assert(row < m_rows && column < m_columns);
    return m_store->At(row, column);
}

int DeviceListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_shownRows);
}

int DeviceListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_columns);
}

QVariant DeviceListModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid)) {
        return {};
    }
    const auto row = static_cast<std::size_t>(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return CellToQString(Cell(index.row(), index.column()));
    case kFlagsRole:
        return m_flags.FlagsOf(row);
    case Qt::ToolTipRole:
        if (m_flags.FlagsOf(row) == 0) {
            return {};
        }
        return m_flags.WhyOf(
            row, [this](std::size_t other) { return CellToQString(CellAt(other, m_keyColumn)); });
    default:
        return {};
    }
}

QVariant DeviceListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 ||
        section >= m_captions.size()) {
        return {};
    }
    return m_captions.at(section);
}

void DeviceListModel::ScheduleFlush()
{
    m_changedSinceLook = true;
    if (!m_flushQueued) {
        m_flushQueued = true;
        QTimer::singleShot(0, this, &DeviceListModel::FlushWhenDue);
    }
}

void DeviceListModel::FlushWhenDue()
{
    m_flushQueued = false;
    const bool quiet = !std::exchange(m_changedSinceLook, false);
    if (quiet || std::chrono::steady_clock::now() - m_lastFlush >= kBusyFlushInterval) {
        Flush();
        return;
    }
    m_flushQueued = true;
    QTimer::singleShot(0, this, &DeviceListModel::FlushWhenDue);
}
