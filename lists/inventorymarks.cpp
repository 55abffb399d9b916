// SPDX-License-Identifier: GPL-3.0-or-later
#include "lists/inventorymarks.h"

#include "search/configuration/configuration.h"
#include "search/records/devicerecord.h"

#include <QStringList>
#include <unordered_set>

// Only this family's inventory devices are indexed, by MacKey. If two share a key, emplace keeps
// the first.
InventoryMarks::InventoryMarks(DeviceListModel& rows, std::shared_ptr<const Inventory> inventory,
                               QString date, QObject* parent)
    : QObject(parent), m_rows(rows), m_inventory(std::move(inventory)), m_date(std::move(date))
{
    const std::string_view family = FamilyName(rows.Family());
    for (const InventoryDevice& device : m_inventory->devices) {
        if (device.family == family) {
            m_byMac.emplace(MacKey(device.mac), &device);
        }
    }
    // Changed rows lose their cached marks and are judged again on the next Of. Inserted rows need
    // no forgetting because they have no cached mark yet. A reset drops every cached mark.
    connect(
        &rows, &QAbstractItemModel::dataChanged, this,
        [this](const QModelIndex& from, const QModelIndex& to) { Forget(from.row(), to.row()); });
    connect(&rows, &QAbstractItemModel::rowsInserted, this, [this] { emit Changed(); });
    connect(&rows, &QAbstractItemModel::modelReset, this, [this] {
        m_marks.clear();
        emit Changed();
    });
}

void InventoryMarks::Forget(int first, int last)
{
    // Rows past the cache were never judged, so there is nothing to forget for them. Changed is
    // emitted even then.
    for (int row = first; row <= last && static_cast<std::size_t>(row) < m_marks.size(); ++row) {
        m_marks[static_cast<std::size_t>(row)].reset();
    }
    emit Changed();
}

// Marks are judged lazily and cached in the mutable vector, which grows to cover the row asked
// for. A row whose MAC is not in the inventory is New. Otherwise it is Changed when any field the
// inventory holds differs, else Same.
const InventoryMarks::Mark& InventoryMarks::Of(std::size_t row) const
{
    if (row >= m_marks.size()) {
        m_marks.resize(row + 1);
    }
    std::optional<Mark>& mark = m_marks[row];
    if (!mark) {
        const InventoryDevice now =
            InventoryDeviceOf(DeviceRecord(m_rows.Router(), {m_rows.Family(), row}, {}));
        mark.emplace();
        const auto was = m_byMac.find(MacKey(now.mac));
        if (was == m_byMac.end()) {
            mark->kind = InventoryChange::Kind::New;
        } else {
            mark->fields = ChangesBetween(*was->second, now, m_inventory->holds);
            mark->kind =
                mark->fields.empty() ? InventoryChange::Kind::Same : InventoryChange::Kind::Changed;
        }
    }
    return *mark;
}

QString InventoryMarks::Why(std::size_t row) const
{
    const Mark& mark = Of(row);
    if (mark.kind == InventoryChange::Kind::New) {
        return InventoryMarks::tr("New: not in the inventory of %1").arg(m_date);
    }
    if (mark.kind != InventoryChange::Kind::Changed) {
        return {};
    }
    QStringList fields;
    for (const FieldChange& field : mark.fields) {
        fields << QStringLiteral("%1 %2 → %3")
                      .arg(QLatin1String(field.field), QString::fromStdString(field.was),
                           QString::fromStdString(field.now));
    }
    return InventoryMarks::tr("Changed since the inventory of %1: %2")
        .arg(m_date, fields.join(QStringLiteral("; ")));
}

std::vector<const InventoryDevice*> InventoryMarks::Missing() const
{
    // Every row taken in counts as listed, shown or not yet. MACs are compared by MacKey, so a
    // device whose MAC is spelt differently is not reported missing.
    std::unordered_set<std::string> listed;
    const RowStore& store = m_rows.Router().Rows(m_rows.Family());
    for (std::size_t row = 0; row < m_rows.Size(); ++row) {
        listed.insert(MacKey(store.Cell(row, KeyColumn(m_rows.Family()))));
    }
    std::vector<const InventoryDevice*> missing;
    const std::string_view family = FamilyName(m_rows.Family());
    for (const InventoryDevice& device : m_inventory->devices) {
        if (device.family == family && !listed.contains(MacKey(device.mac))) {
            missing.push_back(&device);
        }
    }
    return missing;
}

QString InventoryMarks::Summary() const
{
    std::size_t added = 0;
    std::size_t changed = 0;
    // Counting judges every row, which fills the cache for all of them.
    for (std::size_t row = 0; row < m_rows.Size(); ++row) {
        const InventoryChange::Kind kind = Of(row).kind;
        added += kind == InventoryChange::Kind::New ? 1 : 0;
        changed += kind == InventoryChange::Kind::Changed ? 1 : 0;
    }
    return ChangeCounts(added, changed, Missing().size());
}
