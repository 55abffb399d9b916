// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/addressflags.h"
#include "protocol/columns.h"

#include <cstdint>
#include <deque>
#include <optional>
#include <QAbstractTableModel>
#include <QStringList>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_set>

// One row per device, its cells 8-bit texts, keyed by one column (the hardware address).
// New rows and changed cells reach the views in batches, so that thousands of replies do not
// cost thousands of repaints: once changes stop coming for a turn of the event loop, during a
// long burst every few tens of milliseconds, and at Flush().
class DeviceListModel final : public QAbstractTableModel
{
    Q_OBJECT

public:
    DeviceListModel(QStringList captions, int keyColumn, QObject* parent = nullptr);
    // The columns of that family's rows, keyed by its MAC column.
    explicit DeviceListModel(DeviceFamily family, QObject* parent = nullptr);
    ~DeviceListModel() override;

    struct Upserted
    {
        std::size_t row;
        bool added;
    };

    // `cells` holds one text per column. The row whose key cell equals cells[keyColumn] byte
    // for byte gets every other cell; without one, a row is appended. A key never changes.
    // `source`: the replying address, for the rows' address flags (0: unknown).
    Upserted Upsert(std::span<const std::string_view> cells, std::uint32_t source = 0);
    Upserted Upsert(std::span<const std::string> cells, std::uint32_t source = 0);

    // A row's AddressFlags::Flag bits, as a number, with the reasons as its tool tip.
    static constexpr int kFlagsRole = Qt::UserRole + 1;
    // The column whose cell carries the flags; -1 for lists without addresses.
    int FlaggedColumn() const { return m_ipColumn; }
    // The network the rows are judged against; the rows are emptied first.
    void SetNetwork(AddressFlags::Network network);
    const AddressFlags& Flags() const { return m_flags; }

    // The row holding this key, shown or not yet.
    std::optional<std::size_t> RowOf(std::string_view key) const;

    // Rows taken in so far, shown or not yet.
    std::size_t Size() const { return m_rows; }

    // Removes every row in one reset.
    void Clear();

    // Hands pending inserts and changes to the views now.
    void Flush();

    // A shown row's cell, as the bytes the device sent; valid until the row changes.
    std::string_view Cell(int row, int column) const;
    template <typename Column>
    requires std::is_enum_v<Column> std::string_view Cell(int row, Column column)
    const { return Cell(row, static_cast<int>(column)); }
    // Any row's cell, shown or not yet.
    std::string_view CellAt(std::size_t row, std::size_t column) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    // The rows' cells and the index of their keys, made and dropped together.
    class Store;

    void ScheduleFlush();
    void FlushWhenDue();

    void MarkChanged(std::size_t row);

    QStringList m_captions;
    std::size_t m_columns;
    int m_ipColumn = -1;
    AddressFlags m_flags;
    std::vector<std::size_t> m_touched; // by the last Upsert
    std::size_t m_keyColumn;
    std::unique_ptr<Store> m_store; // made with the first row
    std::size_t m_rows = 0;
    std::size_t m_shownRows = 0;
    std::size_t m_firstChanged = 0;
    std::size_t m_endChanged = 0; // empty range while equal to m_firstChanged
    bool m_flushQueued = false;
    bool m_changedSinceLook = false; // since FlushWhenDue last ran
    std::chrono::steady_clock::time_point m_lastFlush;
};
