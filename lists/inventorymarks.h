// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "lists/devicelistmodel.h"
#include "search/records/inventory.h"

#include <memory>
#include <optional>
#include <QObject>
#include <QString>
#include <string>
#include <unordered_map>
#include <vector>

// One family's list compared with a saved inventory: each row new, changed (with the fields) or
// the same, kept up to date as replies change the rows, and the inventory's devices of that
// family that no row shows: missing.
class InventoryMarks final : public QObject
{
    Q_OBJECT

public:
    // `date`: when the inventory was saved, as people read it.
    InventoryMarks(DeviceListModel& rows, std::shared_ptr<const Inventory> inventory, QString date,
                   QObject* parent = nullptr);

    struct Mark
    {
        InventoryChange::Kind kind = InventoryChange::Kind::Same;
        std::vector<FieldChange> fields;
    };
    const Mark& Of(std::size_t row) const;
    // Why a row is marked, for its tool tip; empty for one that is the same.
    QString Why(std::size_t row) const;

    // The inventory's devices of this family without a row, in the inventory's order.
    std::vector<const InventoryDevice*> Missing() const;
    const QString& Date() const { return m_date; }
    // "3 new, 1 changed, 2 missing"; empty when nothing changed.
    QString Summary() const;

signals:
    // Marks or missing devices may have changed.
    void Changed();

private:
    void Forget(int first, int last);

    DeviceListModel& m_rows;
    std::shared_ptr<const Inventory> m_inventory;
    QString m_date;
    std::unordered_map<std::string, const InventoryDevice*> m_byMac; // of this family, by MacKey
    mutable std::vector<std::optional<Mark>> m_marks;                // per row, once judged
};
