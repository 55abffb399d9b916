// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/viewrows.h"

#include <algorithm>
#include <QAbstractItemView>
#include <QAbstractProxyModel>

// Translates between a list view and the model stack beneath it, where each proxy sits on the
// model below. The functions walk down the proxy chain to reach the device model, the ShownRows
// layer or a source row, and back up to turn a source row into an index of the view. Rows they
// hand out are row numbers of the bottom model, with -1 standing for none.
DeviceListModel& RowsOf(const QAbstractItemView& view)
{
    QAbstractItemModel* model = view.model();
    while (auto* proxy = qobject_cast<QAbstractProxyModel*>(model)) {
        model = proxy->sourceModel();
    }
    return *qobject_cast<DeviceListModel*>(model);
}

const ShownRows& ShownRowsOf(const QAbstractItemView& view)
{
    const QAbstractItemModel* model = view.model();
    // The view's model chain must hold a ShownRows; the walk stops at the first one found going
    // down.
    while (qobject_cast<const ShownRows*>(model) == nullptr) {
        model = qobject_cast<const QAbstractProxyModel*>(model)->sourceModel();
    }
    return *qobject_cast<const ShownRows*>(model);
}

int SourceRowOf(QModelIndex index)
{
    while (const auto* proxy = qobject_cast<const QAbstractProxyModel*>(index.model())) {
        index = proxy->mapToSource(index);
    }
    return index.isValid() ? index.row() : -1;
}

int PickedRowOf(const QAbstractItemView& view)
{
    // A current row that is not selected, as after the selection is cleared, counts as no pick.
    const QModelIndex current = view.selectionModel()->currentIndex();
    return current.isValid() &&
                   view.selectionModel()->isRowSelected(current.row(), current.parent())
               ? SourceRowOf(current)
               : -1;
}

std::vector<int> SelectedRowsOf(const QAbstractItemView& view)
{
    QModelIndexList selected = view.selectionModel()->selectedRows();
    // Sorting by view row gives the source rows in the order the list shows them, not the order
    // they were selected.
    std::sort(selected.begin(), selected.end(),
              [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    std::vector<int> rows;
    for (const QModelIndex& index : selected) {
        rows.push_back(SourceRowOf(index));
    }
    return rows;
}

QModelIndex ViewIndexOf(const QAbstractItemView& view, int row)
{
    std::vector<const QAbstractProxyModel*> proxies;
    const QAbstractItemModel* model = view.model();
    while (const auto* proxy = qobject_cast<const QAbstractProxyModel*>(model)) {
        proxies.push_back(proxy);
        model = proxy->sourceModel();
    }
    // Built in the bottom model, then mapped up from the proxy nearest it to the view's own model.
    QModelIndex index = model->index(row, 0);
    // NOLINTNEXTLINE(modernize-loop-convert): std::views::reverse fails clang 14 with libstdc++ 12
    for (auto proxy = proxies.rbegin(); proxy != proxies.rend(); ++proxy) {
        index = (*proxy)->mapFromSource(index);
    }
    return index;
}
