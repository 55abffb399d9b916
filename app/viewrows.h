// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "lists/devicelistmodel.h"
#include "lists/shownrows.h"

#include <QModelIndex>
#include <vector>

class QAbstractItemView;

// A device list's view and the rows under it, through whatever proxies stand between them.

// The rows a list shows, under whatever proxies stand between them and the view.
DeviceListModel& RowsOf(const QAbstractItemView& view);

// The rows a list shows, in the order and under the filter it shows them.
const ShownRows& ShownRowsOf(const QAbstractItemView& view);

// The row of the list's rows that a view's index shows, through its proxies.
int SourceRowOf(QModelIndex index);

// The row of the list's rows picked in `view`, or -1: the current row, while it is selected.
// Other rows selected with it are for the actions on many devices.
int PickedRowOf(const QAbstractItemView& view);

// The selected rows of the list's rows, in the order the view shows them.
std::vector<int> SelectedRowsOf(const QAbstractItemView& view);

// The view's index of a row of its list's rows, through its proxies.
QModelIndex ViewIndexOf(const QAbstractItemView& view, int row);
