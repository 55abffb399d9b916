// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "lists/devicelistmodel.h"
#include "lists/shownrows.h"

#include <algorithm>
#include <QAbstractItemView>
#include <QAbstractProxyModel>
#include <QApplication>
#include <QColor>
#include <QIcon>
#include <QIdentityProxyModel>
#include <QPalette>
#include <QPersistentModelIndex>
#include <QStyle>
#include <QTimer>
#include <vector>

// What marks a flagged row: a warning icon in the flagged cell and a tint over the row.
inline QIcon FlagIcon()
{
    return QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning);
}

// A mix of the palette's base colour and amber, so it reads in light and dark palettes alike.
inline QColor FlagTint()
{
    const QColor base = QApplication::palette().color(QPalette::Base);
    const QColor amber(255, 176, 0);
    return QColor::fromRgbF((base.redF() * 3 + amber.redF()) / 4,
                            (base.greenF() * 3 + amber.greenF()) / 4,
                            (base.blueF() * 3 + amber.blueF()) / 4);
}

// Draws the list's address flags.
class FlaggedRows final : public QIdentityProxyModel
{
    Q_OBJECT

public:
    FlaggedRows(ShownRows& shown, QObject* parent)
        : QIdentityProxyModel(parent), m_rows(shown.Rows())
    {
        setSourceModel(&shown);
    }

    // Lights a row up for a moment: the device whose configuration was just verified. The light
    // stays with the device if the row moves.
    void Flash(const QModelIndex& row)
    {
        const QPersistentModelIndex flashed(row);
        m_flashed = flashed;
        Repaint(flashed);
        QTimer::singleShot(kFlashMs, this, [this, flashed] {
            if (m_flashed == flashed) {
                m_flashed = QPersistentModelIndex();
                Repaint(flashed);
            }
        });
    }

    // Answered here rather than through the mapping: a view asks for every row at every layout.
    // The indexes are those the identity mapping makes of the shown rows' own.
    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override
    {
        return hasIndex(row, column, parent) ? createIndex(row, column) : QModelIndex();
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        return index.isValid() ? ShownRows::kRowFlags : Qt::NoItemFlags;
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role != Qt::DecorationRole && role != Qt::BackgroundRole) {
            return QIdentityProxyModel::data(index, role);
        }
        if (role == Qt::BackgroundRole && m_flashed.isValid() && index.row() == m_flashed.row()) {
            return QApplication::palette().color(QPalette::Highlight).lighter(160);
        }
        if (QIdentityProxyModel::data(index, DeviceListModel::kFlagsRole).toInt() == 0) {
            return {};
        }
        if (role == Qt::DecorationRole) {
            return index.column() == m_rows.FlaggedColumn() ? FlagIcon() : QVariant();
        }
        return FlagTint();
    }

private:
    static constexpr int kFlashMs = 1500;

    void Repaint(const QPersistentModelIndex& row)
    {
        if (row.isValid()) {
            emit dataChanged(index(row.row(), 0), index(row.row(), columnCount() - 1),
                             {Qt::BackgroundRole});
        }
    }

    DeviceListModel& m_rows;
    QPersistentModelIndex m_flashed;
};

// The rows a list shows, under whatever proxies stand between them and the view.
inline DeviceListModel& RowsOf(const QAbstractItemView& view)
{
    QAbstractItemModel* model = view.model();
    while (auto* proxy = qobject_cast<QAbstractProxyModel*>(model)) {
        model = proxy->sourceModel();
    }
    return *qobject_cast<DeviceListModel*>(model);
}

// The rows a list shows, in the order and under the filter it shows them.
inline const ShownRows& ShownRowsOf(const QAbstractItemView& view)
{
    const QAbstractItemModel* model = view.model();
    while (qobject_cast<const ShownRows*>(model) == nullptr) {
        model = qobject_cast<const QAbstractProxyModel*>(model)->sourceModel();
    }
    return *qobject_cast<const ShownRows*>(model);
}

// The row of the list's rows that a view's index shows, through its proxies.
inline int SourceRowOf(QModelIndex index)
{
    while (const auto* proxy = qobject_cast<const QAbstractProxyModel*>(index.model())) {
        index = proxy->mapToSource(index);
    }
    return index.isValid() ? index.row() : -1;
}

// The row of the list's rows picked in `view`, or -1: the current row, while it is selected.
// Other rows selected with it are for the actions on many devices.
inline int PickedRowOf(const QAbstractItemView& view)
{
    const QModelIndex current = view.selectionModel()->currentIndex();
    return current.isValid() &&
                   view.selectionModel()->isRowSelected(current.row(), current.parent())
               ? SourceRowOf(current)
               : -1;
}

// The selected rows of the list's rows, in the order the view shows them.
inline std::vector<int> SelectedRowsOf(const QAbstractItemView& view)
{
    QModelIndexList selected = view.selectionModel()->selectedRows();
    std::sort(selected.begin(), selected.end(),
              [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    std::vector<int> rows;
    for (const QModelIndex& index : selected) {
        rows.push_back(SourceRowOf(index));
    }
    return rows;
}

// The view's index of a row of its list's rows, through its proxies.
inline QModelIndex ViewIndexOf(const QAbstractItemView& view, int row)
{
    std::vector<const QAbstractProxyModel*> proxies;
    const QAbstractItemModel* model = view.model();
    while (const auto* proxy = qobject_cast<const QAbstractProxyModel*>(model)) {
        proxies.push_back(proxy);
        model = proxy->sourceModel();
    }
    QModelIndex index = model->index(row, 0);
    for (auto proxy = proxies.rbegin(); proxy != proxies.rend(); ++proxy) {
        index = (*proxy)->mapFromSource(index);
    }
    return index;
}
