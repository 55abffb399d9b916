/*
 * A table model for a device list that takes replies one by one and redraws in batches. Upsert
 * finds a row by its key cell in the Store, appends a new row or overwrites the other cells of the
 * existing one, widens the range of changed shown rows, and queues a flush. New rows stay hidden
 * past m_shownRows until Flush announces them with one insert, and changed shown rows are
 * announced with one dataChanged. FlushWhenDue, run from the event loop, flushes at once when no
 * change came since its last look, and otherwise at most once every kBusyFlushInterval.
 */
#include "app/devicelistmodel.h"

#include "app/celltext.h"

#include <algorithm>
#include <cassert>
#include <deque>
#include <functional>
#include <QTimer>
#include <string_view>
#include <unordered_set>
#include <utility>

namespace {

// While changes keep coming, the views are redrawn this often at most. Redrawing a list costs
// milliseconds; after every turn it would take as long as the replies themselves.
constexpr std::chrono::milliseconds kBusyFlushInterval{50};

} // namespace

// Row-major cells, shown rows first, in a deque: it grows without moving what it holds, so a
// burst of replies costs no copying of earlier rows. Rows are found by their key cell without
// a copy of the key: the index holds row numbers and hashes and compares them through their
// cells.
class DeviceListModel::Store final
{
public:
    // The hash and equality keep this Store's address, so the index works only while the Store
    // stays where it was built; the model holds it behind a unique_ptr.
    Store(std::size_t columns, std::size_t keyColumn)
        : m_columns(columns), m_keyColumn(keyColumn), m_index(0, KeyHash{this}, KeyEqual{this})
    {}

    std::string& At(std::size_t row, std::size_t column)
    {
        // Row-major: with 5 columns, row 2 column 3 is cell 2*5+3 = 13.
        return m_cells[row * m_columns + column];
    }
    const std::string& At(std::size_t row, std::size_t column) const
    {
        return m_cells[row * m_columns + column];
    }

    // The row holding this key, or `rows` (the count) when there is none.
    std::size_t Find(std::string_view key, std::size_t rows) const
    {
        // Transparent lookup: the string_view is hashed and compared as is, with no std::string
        // built.
        const auto found = m_index.find(key);
        return found == m_index.end() ? rows : *found;
    }

    // Appends row number `row`.
    void Append(std::span<const std::string> cells, std::size_t row)
    {
        // The cells go in before the index entry, since hashing row `row` reads its key from
        // m_cells.
        m_cells.insert(m_cells.end(), cells.begin(), cells.end());
        m_index.insert(row);
    }

private:
    struct KeyHash
    {
        using is_transparent = void;
        const Store* store;
        std::size_t operator()(std::string_view key) const
        {
            return std::hash<std::string_view>{}(key);
        }
        // A row hashes as its key does, so a row and its key land in the same bucket.
        std::size_t operator()(std::size_t row) const { return (*this)(store->Key(row)); }
    };
    struct KeyEqual
    {
        using is_transparent = void;
        const Store* store;
        // Rows are equal only when they are the same row; no two rows share a key, as Upsert
        // appends only keys Find did not find.
        bool operator()(std::size_t row, std::size_t other) const { return row == other; }
        bool operator()(std::string_view key, std::size_t row) const
        {
            return key == store->Key(row);
        }
        bool operator()(std::size_t row, std::string_view key) const
        {
            return key == store->Key(row);
        }
    };

    const std::string& Key(std::size_t row) const { return At(row, m_keyColumn); }

    std::size_t m_columns;
    std::size_t m_keyColumn;
    std::deque<std::string> m_cells;
    std::unordered_set<std::size_t, KeyHash, KeyEqual> m_index;
};

DeviceListModel::DeviceListModel(QStringList captions, int keyColumn, QObject* parent)
    : QAbstractTableModel(parent), m_captions(std::move(captions)),
      m_columns(static_cast<std::size_t>(m_captions.size())),
      m_keyColumn(static_cast<std::size_t>(keyColumn)),
      m_store(std::make_unique<Store>(m_columns, m_keyColumn))
{
    assert(m_keyColumn < m_columns);
}

DeviceListModel::~DeviceListModel() = default;

void DeviceListModel::Upsert(std::span<const std::string> cells)
{
    assert(cells.size() == m_columns);
    // Find answers m_rows when the key is new.
    const std::size_t row = m_store->Find(cells[m_keyColumn], m_rows);
    if (row == m_rows) {
        // The new row gets number m_rows and stays hidden until the next Flush.
        m_store->Append(cells, m_rows++);
    } else {
        for (std::size_t column = 0; column < m_columns; ++column) {
            // The key cell is skipped: it is equal already, and the cell the index hashes stays
            // unchanged.
            if (column != m_keyColumn) {
                m_store->At(row, column) = cells[column];
            }
        }
        // Hidden rows need no change range; the next insert shows them whole. Rows 3 and 7
        // changing gives the range [3,8), and rows 3 to 7 are redrawn.
        if (row < m_shownRows) {
            // An empty range [0,0) means no shown row changed since the last flush.
            if (m_firstChanged == m_endChanged) {
                m_firstChanged = row;
                m_endChanged = row + 1;
            } else {
                m_firstChanged = std::min(m_firstChanged, row);
                m_endChanged = std::max(m_endChanged, row + 1);
            }
        }
    }
    ScheduleFlush();
}

void DeviceListModel::Clear()
{
    beginResetModel();
    // A fresh Store, with an index bound to its own address, between begin and end of the reset.
    m_store = std::make_unique<Store>(m_columns, m_keyColumn);
    m_rows = m_shownRows = 0;
    m_firstChanged = m_endChanged = 0;
    endResetModel();
}

void DeviceListModel::Flush()
{
    // Stamped even when nothing is announced, so the busy interval counts from this look.
    m_lastFlush = std::chrono::steady_clock::now();
    if (m_firstChanged != m_endChanged) {
        const int first = static_cast<int>(m_firstChanged);
        const int last = static_cast<int>(m_endChanged) - 1;
        m_firstChanged = m_endChanged = 0;
        emit dataChanged(index(first, 0), index(last, static_cast<int>(m_columns) - 1),
                         {Qt::DisplayRole});
    }
    if (m_shownRows < m_rows) {
        // With 10 rows shown and 14 stored, rows 10 to 13 are inserted.
        beginInsertRows({}, static_cast<int>(m_shownRows), static_cast<int>(m_rows) - 1);
        m_shownRows = m_rows;
        endInsertRows();
    }
}

const std::string& DeviceListModel::Cell(int row, int column) const
{
    assert(row >= 0 && static_cast<std::size_t>(row) < m_shownRows);
    assert(column >= 0 && static_cast<std::size_t>(column) < m_columns);
    return m_store->At(static_cast<std::size_t>(row), static_cast<std::size_t>(column));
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
    // checkIndex keeps row and column within rowCount and columnCount, so Cell's asserts hold.
    if (role != Qt::DisplayRole || !checkIndex(index, CheckIndexOption::IndexIsValid)) {
        return {};
    }
    return CellToQString(Cell(index.row(), index.column()));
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
    // At most one FlushWhenDue is queued at a time; later changes only set m_changedSinceLook.
    if (!m_flushQueued) {
        m_flushQueued = true;
        QTimer::singleShot(0, this, &DeviceListModel::FlushWhenDue);
    }
}

void DeviceListModel::FlushWhenDue()
{
    m_flushQueued = false;
    // Quiet when no Upsert came since the previous look: the burst is over and the flush runs at
    // once.
    const bool quiet = !std::exchange(m_changedSinceLook, false);
    if (quiet || std::chrono::steady_clock::now() - m_lastFlush >= kBusyFlushInterval) {
        Flush();
        return;
    }
    // Still busy and under 50 ms since the last flush: look again after the events already queued,
    // such as further replies, are handled.
    m_flushQueued = true;
    QTimer::singleShot(0, this, &DeviceListModel::FlushWhenDue);
}
