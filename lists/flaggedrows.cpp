// SPDX-License-Identifier: GPL-3.0-or-later
#include "lists/flaggedrows.h"

#include <QStringList>
#include <QTimer>
#include <unordered_set>

// The proxy sits directly over `shown`, and `m_rows` is the list model under it. A reset of
// `shown` only queues a Reconcile, so several resets in one turn of the event loop rebuild the
// missing rows once.
FlaggedRows::FlaggedRows(ShownRows& shown, const MarkPainter& painter, QObject* parent)
    : QIdentityProxyModel(parent), m_shown(shown), m_rows(shown.Rows()), m_painter(painter)
{
    setSourceModel(&shown);
    connect(&shown, &QAbstractItemModel::modelReset, this, &FlaggedRows::ReconcileSoon);
}

void FlaggedRows::Flash(const QModelIndex& row)
{
    // A persistent index follows the row when the view sorts or filters again, so the light stays
    // with the device and not with the position.
    const QPersistentModelIndex flashed(row);
    m_flashed = flashed;
    Repaint(flashed);
    // Only the latest flash is put out. For example, after Flash(A) and then Flash(B) 1000 ms
    // later, A's timer fires at 1500 ms, finds `m_flashed` holding B and leaves it lit.
    QTimer::singleShot(kFlashMs, this, [this, flashed] {
        if (m_flashed == flashed) {
            m_flashed = QPersistentModelIndex();
            Repaint(flashed);
        }
    });
}

void FlaggedRows::SetMarks(InventoryMarks* marks)
{
    // The old marks' connections to this proxy are dropped, so their Changed signal no longer
    // queues a Reconcile after they are replaced.
    if (m_marks != nullptr) {
        disconnect(m_marks, nullptr, this, nullptr);
    }
    m_marks = marks;
    if (m_marks != nullptr) {
        connect(m_marks, &InventoryMarks::Changed, this, &FlaggedRows::ReconcileSoon);
    }
    // The reconcile runs at once rather than queued, so the missing rows appear or go in the same
    // call. With null marks every missing row is removed.
    Reconcile();
    RepaintAll();
}

void FlaggedRows::SetWatch(const DeviceWatch* watch)
{
    m_watch = watch;
    RepaintAll();
}

void FlaggedRows::RepaintRow(std::size_t row)
{
    // The row is in the list model's numbering and is mapped through ShownRows. A row filtered out
    // maps to an invalid index, and then nothing is signalled.
    const QModelIndex shown = m_shown.mapFromSource(m_rows.index(static_cast<int>(row), 0));
    if (shown.isValid()) {
        emit dataChanged(index(shown.row(), 0), index(shown.row(), columnCount() - 1));
    }
}

const InventoryDevice* FlaggedRows::MissingAt(int row) const
{
    // Missing devices are numbered after the shown rows. With 10 shown rows and 2 missing, row 11
    // gives `m_missing[1]`, row 12 gives null, and row 3 gives a negative offset and null.
    const int missing = row - m_shown.rowCount();
    return missing >= 0 && static_cast<std::size_t>(missing) < m_missing.size()
               ? m_missing[static_cast<std::size_t>(missing)]
               : nullptr;
}

QModelIndex FlaggedRows::index(int row, int column, const QModelIndex& parent) const
{
    // hasIndex checks the row against rowCount, which counts the missing rows, so missing rows get
    // indexes although they have no source.
    return hasIndex(row, column, parent) ? createIndex(row, column) : QModelIndex();
}

int FlaggedRows::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_shown.rowCount() + static_cast<int>(m_missing.size());
}

bool FlaggedRows::hasChildren(const QModelIndex& parent) const
{
    return !parent.isValid() && rowCount() > 0;
}

Qt::ItemFlags FlaggedRows::flags(const QModelIndex& index) const
{
    // Missing rows get the same flags as the list's rows.
    return index.isValid() ? ShownRows::kRowFlags : Qt::NoItemFlags;
}

QModelIndex FlaggedRows::mapToSource(const QModelIndex& proxyIndex) const
{
    // A missing row has no source row, so it maps to an invalid index.
    return proxyIndex.isValid() && proxyIndex.row() < m_shown.rowCount()
               ? m_shown.index(proxyIndex.row(), proxyIndex.column())
               : QModelIndex();
}

QVariant FlaggedRows::data(const QModelIndex& index, int role) const
{
    // Missing rows are answered by MissingData before any source lookup, since they have no source
    // to ask.
    if (const InventoryDevice* missing = MissingAt(index.row())) {
        return MissingData(*missing, index.column(), role);
    }
    if (role != Qt::DecorationRole && role != Qt::BackgroundRole && role != Qt::ToolTipRole &&
        role != Qt::ForegroundRole) {
        return QIdentityProxyModel::data(index, role);
    }
    // The watch and the marks are keyed by the list model's row, not by the row in the view.
    const auto row = static_cast<std::size_t>(m_shown.SourceRow(index.row()));
    CellMark mark;
    // Foreground needs only the gone state, and the painter gets the list's own foreground to
    // change. It returns before the marks are consulted.
    if (role == Qt::ForegroundRole || role == Qt::ToolTipRole) {
        mark.gone = m_watch != nullptr && m_watch->IsGone({m_rows.Family(), row});
    }
    if (role == Qt::ForegroundRole) {
        return m_painter.Paint(mark, role, QIdentityProxyModel::data(index, role));
    }
    if (m_marks != nullptr) {
        mark.change = m_marks->Of(row).kind;
    }
    // The tool tip puts the list's own tip, the inventory reason and the time last heard on
    // separate lines. With none of them it answers no value at all.
    if (role == Qt::ToolTipRole) {
        QStringList why;
        const QString own = QIdentityProxyModel::data(index, role).toString();
        if (!own.isEmpty()) {
            why << own;
        }
        if (mark.change != InventoryChange::Kind::Same) {
            why << m_marks->Why(row);
        }
        if (mark.gone) {
            why << tr("Not heard since %1")
                       .arg(m_watch->LastHeard({m_rows.Family(), row})
                                .toString(QStringLiteral("HH:mm:ss")));
        }
        return why.isEmpty() ? QVariant() : QVariant(why.join(QLatin1Char('\n')));
    }
    // Only the row is compared, so every cell of the flashed row is lit.
    mark.flashed = m_flashed.isValid() && index.row() == m_flashed.row();
    mark.flagged = QIdentityProxyModel::data(index, DeviceListModel::kFlagsRole).toInt() != 0;
    mark.flaggedCell = index.column() == m_rows.FlaggedColumn();
    mark.firstCell = index.column() == 0;
    // Decoration and background get an empty plain value: the painter alone decides them.
    return m_painter.Paint(mark, role, {});
}

QVariant FlaggedRows::MissingData(const InventoryDevice& device, int column, int role) const
{
    switch (role) {
    case Qt::DisplayRole:
        return QString::fromStdString(
            InventoryCell(device, m_rows.Family(), static_cast<std::size_t>(column)));
    case Qt::ForegroundRole: {
        CellMark mark;
        mark.missing = true;
        return m_painter.Paint(mark, role, {});
    }
    case Qt::ToolTipRole:
    case Qt::AccessibleDescriptionRole:
        // Missing rows exist only while marks are set, because Reconcile empties them when
        // `m_marks` is null. That is what makes this dereference reachable only with marks
        // present.
        return tr("not heard · in inventory of %1").arg(m_marks->Date());
    default:
        return {};
    }
}

void FlaggedRows::ReconcileSoon()
{
    // Repeated calls within one turn of the event loop share a single queued Reconcile.
    if (!m_reconcileQueued) {
        m_reconcileQueued = true;
        QTimer::singleShot(0, this, [this] {
            m_reconcileQueued = false;
            Reconcile();
        });
    }
}

void FlaggedRows::Reconcile()
{
    const std::vector<const InventoryDevice*> wanted =
        m_marks != nullptr ? m_marks->Missing() : std::vector<const InventoryDevice*>{};
    const std::unordered_set<const InventoryDevice*> stay(wanted.begin(), wanted.end());
    const int first = m_shown.rowCount();
    // Rows are removed from the back, so the positions of rows not yet visited stay valid. Each
    // removal is signalled on its own.
    for (auto at = static_cast<int>(m_missing.size()) - 1; at >= 0; --at) {
        if (!stay.contains(m_missing[static_cast<std::size_t>(at)])) {
            beginRemoveRows({}, first + at, first + at);
            m_missing.erase(m_missing.begin() + at);
            endRemoveRows();
        }
    }
    const std::unordered_set<const InventoryDevice*> shown(m_missing.begin(), m_missing.end());
    std::vector<const InventoryDevice*> added;
    // Survivors keep their order, and the new devices are appended in the marks' order. For
    // example, with [A, B, C] shown and [C, D] wanted, B and A are removed, then D is inserted
    // after C in one insert.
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

void FlaggedRows::Repaint(const QPersistentModelIndex& row)
{
    if (row.isValid()) {
        // Only the background role is named to the views.
        emit dataChanged(index(row.row(), 0), index(row.row(), columnCount() - 1),
                         {Qt::BackgroundRole});
    }
}

void FlaggedRows::RepaintAll()
{
    // Only the list's rows are repainted, not the missing ones. With no rows nothing is emitted,
    // because the last index would be row -1.
    if (m_shown.rowCount() > 0) {
        emit dataChanged(index(0, 0), index(m_shown.rowCount() - 1, columnCount() - 1));
    }
}
