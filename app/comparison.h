// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "protocol/columns.h"

#include <array>
#include <functional>
#include <memory>
#include <QString>

class DeviceListModel;
class FlaggedRows;
class InventoryMarks;
class ListActions;
class QWidget;

// Both lists against a saved inventory: each family's rows marked new, changed or the same, and
// the inventory's devices no row shows listed as missing; or the plain lists.
class Comparison final
{
public:
    // Each array holds one entry per family. `changed` is told when a family's marks come, go
    // or change, the list's entries follow by themselves; `searched` tells whether a family has
    // been searched at all, as a list never searched has nothing to be missing from.
    Comparison(QWidget& window, std::array<DeviceListModel*, 2> rows,
               std::array<FlaggedRows*, 2> flagged, std::array<ListActions*, 2> actions,
               std::function<void(DeviceFamily)> changed,
               std::function<bool(DeviceFamily)> searched);
    ~Comparison();
    Comparison(const Comparison&) = delete;
    Comparison& operator=(const Comparison&) = delete;

    // Asks for an inventory and marks both lists against it; an error box says why when there
    // is none to read.
    void CompareWithInventory();
    void Clear();
    bool IsOn() const { return m_on; }
    // What changed in the family's list, as InventoryMarks::Summary, or that it was not searched
    // yet; empty when not compared.
    QString Summary(DeviceFamily family) const;

private:
    QWidget& m_window;
    std::array<DeviceListModel*, 2> m_rows;
    std::array<FlaggedRows*, 2> m_flagged;
    std::array<ListActions*, 2> m_actions;
    std::function<void(DeviceFamily)> m_changed;
    std::function<bool(DeviceFamily)> m_searched;
    bool m_on = false;
    std::array<std::unique_ptr<InventoryMarks>, 2> m_marks; // while compared
};
