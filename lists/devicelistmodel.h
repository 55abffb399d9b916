// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "protocol/columns.h"
#include "search/records/labels.h"
#include "search/rows/replyrouter.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <QAbstractTableModel>
#include <QStringList>
#include <span>
#include <string_view>
#include <type_traits>

// One family's rows of a reply router, as a Qt table model. New rows and changed cells reach the
// views in batches, so that thousands of replies do not cost thousands of repaints: once changes
// stop coming for a turn of the event loop, during a long burst every few tens of milliseconds,
// and at Flush().
class KeptLabels;

class DeviceListModel final : public QAbstractTableModel, private ReplyObserver
{
    Q_OBJECT

public:
    // Either the model or the router may go first. With `labels`, a last column shows each
    // device's label, which its tool tip says too.
    DeviceListModel(ReplyRouter& router, DeviceFamily family, QObject* parent = nullptr,
                    const KeptLabels* labels = nullptr);
    ~DeviceListModel() override;

    DeviceFamily Family() const { return m_family; }
    ReplyRouter& Router() const { return m_router; }

    // A row's AddressFlags::Flag bits, as a number, with the reasons as its tool tip.
    static constexpr int kFlagsRole = Qt::UserRole + 1;
    // The column whose cell carries the flags.
    int FlaggedColumn() const { return static_cast<int>(SettingsOf(m_family).ip); }
    std::uint8_t FlagsOf(std::size_t row) const;

    // The column of the labels, after the family's own; none without labels.
    std::optional<int> LabelColumn() const;
    // The labels shown; none without them.
    const Labels& KnownLabels() const;
    // A row's label, empty when it has none; valid until the labels change.
    std::string_view LabelAt(std::size_t row) const;

    // The row holding this key, shown or not yet.
    std::optional<std::size_t> RowOf(std::string_view key) const;

    // Rows taken in so far, shown or not yet.
    std::size_t Size() const;

    // Hands pending inserts and changes to the views now.
    void Flush();

    // A shown row's cell, as the bytes the device sent (the label as the user wrote it); valid
    // until the row, or its label, changes.
    std::string_view Cell(int row, int column) const;
    template <typename Column>
    requires std::is_enum_v<Column> std::string_view Cell(int row, Column column)
    const { return Cell(row, static_cast<int>(column)); }
    // Any row's cell, shown or not yet.
    std::string_view CellAt(std::size_t row, std::size_t column) const;
    // Any row's cells at once.
    RowStore::RowBytes BytesAt(std::size_t row) const { return Store().Bytes(row); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    void Heard(const HeardReply& reply) override;
    void AboutToClear(DeviceFamily family) override;
    void Cleared(DeviceFamily family) override;
    void Retouched(std::span<const RowId> touched) override;

    const RowStore& Store() const { return m_router.Rows(m_family); }
    void ScheduleFlush();
    void FlushWhenDue();
    void MarkChanged(std::size_t row);

    ReplyRouter& m_router;
    DeviceFamily m_family;
    const KeptLabels* m_labels;
    QStringList m_captions;
    std::size_t m_shownRows = 0;
    std::size_t m_firstChanged = 0;
    std::size_t m_endChanged = 0; // empty range while equal to m_firstChanged
    bool m_flushQueued = false;
    bool m_changedSinceLook = false; // since FlushWhenDue last ran
    std::chrono::steady_clock::time_point m_lastFlush;
};
