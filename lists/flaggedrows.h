// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "lists/devicelistmodel.h"
#include "lists/inventorymarks.h"
#include "lists/shownrows.h"
#include "search/watch.h"

#include <cstddef>
#include <QIdentityProxyModel>
#include <QPersistentModelIndex>
#include <QVariant>
#include <vector>

// What one cell of a list deserves a look for.
struct CellMark
{
    bool flagged = false;     // its row has an address flag
    bool flaggedCell = false; // and the flag is about this cell
    bool firstCell = false;   // the row's first cell, which shows a change's icon
    // What changed since a saved inventory; Same when nothing did or none is compared.
    InventoryChange::Kind change = InventoryChange::Kind::Same;
    bool gone = false;    // a watch has not heard the row's device for a while
    bool missing = false; // a device only in the inventory, shown after the rows
    bool flashed = false; // the device whose configuration was just verified
};

// How marks look: the window's to say, in its style and palette. `plain` is what the list
// itself answers for the role.
class MarkPainter
{
public:
    MarkPainter() = default;
    virtual ~MarkPainter() = default;
    MarkPainter(const MarkPainter&) = delete;
    MarkPainter& operator=(const MarkPainter&) = delete;

    // The decoration, background or foreground of a marked cell.
    virtual QVariant Paint(const CellMark& mark, int role, const QVariant& plain) const = 0;
};

// What a list's rows deserve a look for, with its words: the address flags (on the flagged
// cell and over the row), what changed since a saved inventory (on the first cell, over the row
// and the fields in the tool tip) with the inventory's missing devices as rows of their own
// after the others, and the devices a watch has not heard for a while. `painter` draws them.
class FlaggedRows final : public QIdentityProxyModel
{
    Q_OBJECT

public:
    FlaggedRows(ShownRows& shown, const MarkPainter& painter, QObject* parent);

    // Lights a row up for a moment: the device whose configuration was just verified. The light
    // stays with the device if the row moves.
    void Flash(const QModelIndex& row);

    // Marks the rows as `marks` judges them, and shows its missing devices; none: the plain
    // list. The marks are the caller's and must outlive their use here.
    void SetMarks(InventoryMarks* marks);
    InventoryMarks* Marks() const { return m_marks; }

    // Greys the rows whose devices `watch` says are gone; none: no row is.
    void SetWatch(const DeviceWatch* watch);
    // A row's device was found gone or back.
    void RepaintRow(std::size_t row);

    // The missing device a row shows; none for a row of the list.
    const InventoryDevice* MissingAt(int row) const;

    // Answered here rather than through the mapping: a view asks for every row at every layout.
    // The indexes are those the identity mapping makes of the shown rows' own, then the missing
    // devices'.
    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QModelIndex mapToSource(const QModelIndex& proxyIndex) const override;

    QVariant data(const QModelIndex& index, int role) const override;

private:
    static constexpr int kFlashMs = 1500;

    QVariant MissingData(const InventoryDevice& device, int column, int role) const;
    void ReconcileSoon();
    // The missing rows follow the marks: those heard since go, and after a new search every
    // device of the inventory is missing again until it answers.
    void Reconcile();
    void Repaint(const QPersistentModelIndex& row);
    void RepaintAll();

    ShownRows& m_shown;
    DeviceListModel& m_rows;
    const MarkPainter& m_painter;
    QPersistentModelIndex m_flashed;
    InventoryMarks* m_marks = nullptr;
    const DeviceWatch* m_watch = nullptr;
    std::vector<const InventoryDevice*> m_missing; // shown after the rows, in this order
    bool m_reconcileQueued = false;
};
