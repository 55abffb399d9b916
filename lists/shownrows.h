// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "lists/cellorder.h"
#include "lists/devicelistmodel.h"

#include <cstdint>
#include <functional>
#include <QAbstractProxyModel>
#include <span>
#include <vector>

// A device list as its view shows it: the rows holding the filter text, sorted by one column.
// Rows keep their places while replies arrive; new rows go where the sort puts them, and a row
// whose cells change moves only when the sort or the filter says so. Made for the list model's
// ways (rows appended, cells changed, the whole list cleared) rather than QSortFilterProxyModel,
// whose sorted inserts take time in the number of rows for every new row.
class ShownRows final : public QAbstractProxyModel
{
    Q_OBJECT

public:
    ShownRows(DeviceListModel& rows, std::span<const ColumnInfo> columns,
              QObject* parent = nullptr);

    DeviceListModel& Rows() const { return m_rows; }

    // Shows only rows with a cell holding `text`, ignoring case; the empty text shows all.
    void SetFilter(const QString& text);
    const QString& Filter() const { return m_filter.Text(); }

    // Column -1: the order the devices first answered in.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    // Every row's flags, alike.
    static constexpr Qt::ItemFlags kRowFlags{Qt::ItemIsSelectable | Qt::ItemIsEnabled |
                                             Qt::ItemNeverHasChildren};

    // The row of the list's rows that shown row `row` is.
    int SourceRow(int row) const { return m_shown[static_cast<std::size_t>(row)]; }

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QModelIndex mapToSource(const QModelIndex& proxyIndex) const override;
    QModelIndex mapFromSource(const QModelIndex& sourceIndex) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

signals:
    // The number of shown rows or of all rows may have changed.
    void CountsChanged();

private:
    bool Accepts(int row) const;
    // A number that orders rows as the sort column does, ties left to the cells themselves;
    // read once a row rather than at every comparison.
    std::uint64_t KeyOf(int row) const;
    void TakeRow(std::size_t row);
    // The sort's order, ties in the order of answering.
    bool Before(int a, int b) const;
    void TakeInserted(int first, int last);
    void TakeChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                     const QList<int>& roles);
    void TakeReset();
    // Changes the rows in one layout change, the views' selections and current rows following
    // their devices.
    void Relayout(const std::function<void()>& change);
    void SortAll();
    void ShowAccepted();
    bool InPlace(std::size_t sorted) const;

    DeviceListModel& m_rows;
    std::vector<Ordering> m_orderings;
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    CellFilter m_filter;
    std::vector<int> m_sorted;         // every row, in the sort's order
    std::vector<int> m_sortedPlace;    // per row: its place in m_sorted
    std::vector<int> m_shown;          // the accepted rows of m_sorted
    std::vector<int> m_place;          // per row: its shown row, or -1
    std::vector<char> m_accepted;      // per row: it holds the filter text
    std::vector<std::uint64_t> m_keys; // per row, when the sort column has numbers
    bool m_keyed = false;
};
