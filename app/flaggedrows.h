// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "lists/devicelistmodel.h"
#include "lists/inventorymarks.h"
#include "lists/shownrows.h"
#include "search/watch.h"

#include <algorithm>
#include <QAbstractItemView>
#include <QAbstractProxyModel>
#include <QApplication>
#include <QColor>
#include <QIcon>
#include <QIdentityProxyModel>
#include <QPalette>
#include <QPersistentModelIndex>
#include <QStringList>
#include <QStyle>
#include <QTimer>
#include <unordered_set>
#include <vector>

// A mix of the palette's base colour and another, for a tint that reads in light and dark
// palettes alike.
inline QColor TintOf(const QColor& colour)
{
    const QColor base = QApplication::palette().color(QPalette::Base);
    return QColor::fromRgbF((base.redF() * 3 + colour.redF()) / 4,
                            (base.greenF() * 3 + colour.greenF()) / 4,
                            (base.blueF() * 3 + colour.blueF()) / 4);
}

// What marks a flagged row: a warning icon in the flagged cell and an amber tint over the row.
inline QIcon FlagIcon()
{
    return QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning);
}

inline QColor FlagTint()
{
    return TintOf(QColor(255, 176, 0));
}

// Draws what a list's rows deserve a look for: the address flags (a warning icon in the
// flagged cell and an amber tint), what changed since a saved inventory (an icon in the first
// cell, a tint and the fields in the tool tip) with the inventory's missing devices as rows of
// their own after the others, greyed, and the devices a watch has not heard for a while,
// greyed.
class FlaggedRows final : public QIdentityProxyModel
{
    Q_OBJECT

public:
    FlaggedRows(ShownRows& shown, QObject* parent)
        : QIdentityProxyModel(parent), m_shown(shown), m_rows(shown.Rows())
    {
        setSourceModel(&shown);
        connect(&shown, &QAbstractItemModel::modelReset, this, &FlaggedRows::ReconcileSoon);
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

    // Marks the rows as `marks` judges them, and shows its missing devices; none: the plain
    // list. The marks are the caller's and must outlive their use here.
    void SetMarks(InventoryMarks* marks)
    {
        if (m_marks != nullptr) {
            disconnect(m_marks, nullptr, this, nullptr);
        }
        m_marks = marks;
        if (m_marks != nullptr) {
            connect(m_marks, &InventoryMarks::Changed, this, &FlaggedRows::ReconcileSoon);
        }
        Reconcile();
        RepaintAll();
    }
    InventoryMarks* Marks() const { return m_marks; }

    // Greys the rows whose devices `watch` says are gone; none: no row is.
    void SetWatch(const DeviceWatch* watch)
    {
        m_watch = watch;
        RepaintAll();
    }
    // A row's device was found gone or back.
    void RepaintRow(std::size_t row)
    {
        const QModelIndex shown = m_shown.mapFromSource(m_rows.index(static_cast<int>(row), 0));
        if (shown.isValid()) {
            emit dataChanged(index(shown.row(), 0), index(shown.row(), columnCount() - 1));
        }
    }

    // The missing device a row shows; none for a row of the list.
    const InventoryDevice* MissingAt(int row) const
    {
        const int missing = row - m_shown.rowCount();
        return missing >= 0 && static_cast<std::size_t>(missing) < m_missing.size()
                   ? m_missing[static_cast<std::size_t>(missing)]
                   : nullptr;
    }

    // Answered here rather than through the mapping: a view asks for every row at every layout.
    // The indexes are those the identity mapping makes of the shown rows' own, then the missing
    // devices'.
    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override
    {
        return hasIndex(row, column, parent) ? createIndex(row, column) : QModelIndex();
    }
    int rowCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : m_shown.rowCount() + static_cast<int>(m_missing.size());
    }
    bool hasChildren(const QModelIndex& parent = {}) const override
    {
        return !parent.isValid() && rowCount() > 0;
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        return index.isValid() ? ShownRows::kRowFlags : Qt::NoItemFlags;
    }
    QModelIndex mapToSource(const QModelIndex& proxyIndex) const override
    {
        return proxyIndex.isValid() && proxyIndex.row() < m_shown.rowCount()
                   ? m_shown.index(proxyIndex.row(), proxyIndex.column())
                   : QModelIndex();
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (const InventoryDevice* missing = MissingAt(index.row())) {
            return MissingData(*missing, index.column(), role);
        }
        if (role != Qt::DecorationRole && role != Qt::BackgroundRole && role != Qt::ToolTipRole &&
            role != Qt::ForegroundRole) {
            return QIdentityProxyModel::data(index, role);
        }
        if (role == Qt::BackgroundRole && m_flashed.isValid() && index.row() == m_flashed.row()) {
            return QApplication::palette().color(QPalette::Highlight).lighter(160);
        }
        const auto row = static_cast<std::size_t>(m_shown.SourceRow(index.row()));
        if (role == Qt::ForegroundRole) {
            return m_watch != nullptr && m_watch->IsGone({m_rows.Family(), row})
                       ? QApplication::palette().color(QPalette::Disabled, QPalette::Text)
                       : QIdentityProxyModel::data(index, role);
        }
        const bool flagged =
            QIdentityProxyModel::data(index, DeviceListModel::kFlagsRole).toInt() != 0;
        const InventoryMarks::Mark* mark =
            m_marks != nullptr && m_marks->Of(row).kind != InventoryChange::Kind::Same
                ? &m_marks->Of(row)
                : nullptr;
        if (role == Qt::ToolTipRole) {
            QStringList why;
            const QString own = QIdentityProxyModel::data(index, role).toString();
            if (!own.isEmpty()) {
                why << own;
            }
            if (mark != nullptr) {
                why << m_marks->Why(row);
            }
            if (m_watch != nullptr && m_watch->IsGone({m_rows.Family(), row})) {
                why << tr("Not heard since %1")
                           .arg(m_watch->LastHeard({m_rows.Family(), row})
                                    .toString(QStringLiteral("HH:mm:ss")));
            }
            return why.isEmpty() ? QVariant() : QVariant(why.join(QLatin1Char('\n')));
        }
        if (role == Qt::DecorationRole) {
            if (flagged && index.column() == m_rows.FlaggedColumn()) {
                return FlagIcon();
            }
            if (mark != nullptr && index.column() == 0) {
                return QApplication::style()->standardIcon(mark->kind == InventoryChange::Kind::New
                                                               ? QStyle::SP_DialogYesButton
                                                               : QStyle::SP_BrowserReload);
            }
            return {};
        }
        if (flagged) {
            return FlagTint();
        }
        if (mark != nullptr) {
            return TintOf(mark->kind == InventoryChange::Kind::New ? QColor(56, 176, 0)
                                                                   : QColor(0, 120, 215));
        }
        return {};
    }

private:
    static constexpr int kFlashMs = 1500;

    QVariant MissingData(const InventoryDevice& device, int column, int role) const
    {
        switch (role) {
        case Qt::DisplayRole:
            return QString::fromStdString(
                InventoryCell(device, m_rows.Family(), static_cast<std::size_t>(column)));
        case Qt::ForegroundRole:
            return QApplication::palette().color(QPalette::Disabled, QPalette::Text);
        case Qt::ToolTipRole:
        case Qt::AccessibleDescriptionRole:
            return tr("not heard · in inventory of %1").arg(m_marks->Date());
        default:
            return {};
        }
    }

    void ReconcileSoon()
    {
        if (!m_reconcileQueued) {
            m_reconcileQueued = true;
            QTimer::singleShot(0, this, [this] {
                m_reconcileQueued = false;
                Reconcile();
            });
        }
    }

    // The missing rows follow the marks: those heard since go, and after a new search every
    // device of the inventory is missing again until it answers.
    void Reconcile()
    {
        const std::vector<const InventoryDevice*> wanted =
            m_marks != nullptr ? m_marks->Missing() : std::vector<const InventoryDevice*>{};
        const std::unordered_set<const InventoryDevice*> stay(wanted.begin(), wanted.end());
        const int first = m_shown.rowCount();
        for (auto at = static_cast<int>(m_missing.size()) - 1; at >= 0; --at) {
            if (!stay.contains(m_missing[static_cast<std::size_t>(at)])) {
                beginRemoveRows({}, first + at, first + at);
                m_missing.erase(m_missing.begin() + at);
                endRemoveRows();
            }
        }
        const std::unordered_set<const InventoryDevice*> shown(m_missing.begin(), m_missing.end());
        std::vector<const InventoryDevice*> added;
        for (const InventoryDevice* device : wanted) {
            if (!shown.contains(device)) {
                added.push_back(device);
            }
        }
        if (!added.empty()) {
            const int at = first + static_cast<int>(m_missing.size());
            beginInsertRows({}, at, at + static_cast<int>(added.size()) - 1);
            m_missing.insert(m_missing.end(), added.begin(), added.end());
            endInsertRows();
        }
    }

    void Repaint(const QPersistentModelIndex& row)
    {
        if (row.isValid()) {
            emit dataChanged(index(row.row(), 0), index(row.row(), columnCount() - 1),
                             {Qt::BackgroundRole});
        }
    }

    void RepaintAll()
    {
        if (m_shown.rowCount() > 0) {
            emit dataChanged(index(0, 0), index(m_shown.rowCount() - 1, columnCount() - 1));
        }
    }

    ShownRows& m_shown;
    DeviceListModel& m_rows;
    QPersistentModelIndex m_flashed;
    InventoryMarks* m_marks = nullptr;
    const DeviceWatch* m_watch = nullptr;
    std::vector<const InventoryDevice*> m_missing; // shown after the rows, in this order
    bool m_reconcileQueued = false;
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
    // NOLINTNEXTLINE(modernize-loop-convert): std::views::reverse fails clang 14 with libstdc++ 12
    for (auto proxy = proxies.rbegin(); proxy != proxies.rend(); ++proxy) {
        index = (*proxy)->mapFromSource(index);
    }
    return index;
}
