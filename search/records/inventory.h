// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "protocol/columns.h"
#include "search/common/clause.h"
#include "search/records/labels.h"
#include "search/records/records.h"
#include "search/rows/addressflags.h"
#include "search/rows/rowindex.h"

#include <cstddef>
#include <optional>
#include <QString>
#include <string>
#include <string_view>
#include <vector>

class ReplyRouter;

// Inventories: the devices a search found, as the command line prints them and the window
// exports them (CSV, a JSON array or JSON lines), read back and compared by MAC.

// A file that is no inventory; its clause names the file and, where there is one, the line.
class InventoryError final : public ClauseError
{
public:
    enum class Kind
    {
        Unreadable,   // neither CSV nor JSON that can be read
        NotInventory, // no mac or family field, a field no device record has, not objects
        BadRecord,    // a record without a MAC, or a family that is none
        MacTwice,     // two records of one device
    };

    InventoryError(Kind kind, const QString& clause)
        : ClauseError(clause, Opening::Name), m_kind(kind)
    {}
    Kind What() const { return m_kind; }

private:
    Kind m_kind;
};

// The fields a comparison looks at: what a device says of itself. Where and how it was heard
// (adapter, source, flags) belong to the search, not to the device.
const std::vector<const char*>& ComparedFields();

// A device as an inventory holds it: each compared field as the text a CSV shows (empty for
// null), whatever format it was read from.
struct InventoryDevice
{
    std::string mac;
    std::string family;
    std::vector<std::string> values; // of ComparedFields(), in order
    std::string label;               // the user's, carried and never compared
    int line = 0;                    // in its file: the line, or a JSON array's record number
};

struct Inventory
{
    std::vector<InventoryDevice> devices; // in the file's order
    std::vector<bool> holds;              // per compared field: the file has it
};

// The inventory in `text`, whichever format, UTF-8 within the bounds of
// search/common/filetext.h; `source` names the file in messages. Throws InventoryError.
Inventory ReadInventory(std::string_view text, const QString& source);

// The devices of both families the router holds, as an inventory; `rows` those to take, in
// order (every row when empty).
Inventory InventoryOf(const ReplyRouter& router, const std::vector<RowId>& rows = {});
InventoryDevice InventoryDeviceOf(const Record& record);

// What an inventory holds for a list's column of `family`, as the list would show it: the row
// of a device that was not heard.
std::string InventoryCell(const InventoryDevice& device, DeviceFamily family, std::size_t column);

struct FieldChange
{
    const char* field;
    std::string was;
    std::string now;
};

// The compared fields whose texts differ between two devices, for the fields `holds` marks.
std::vector<FieldChange> ChangesBetween(const InventoryDevice& was, const InventoryDevice& now,
                                        const std::vector<bool>& holds);

struct InventoryChange
{
    enum class Kind
    {
        New,
        Missing,
        Changed,
        Same,
    };

    Kind kind;
    const InventoryDevice* was; // none for a new device
    const InventoryDevice* now; // none for a missing one
    std::vector<FieldChange> fields;
};

// Every device of `now`, in its order, new, changed or the same; then the missing ones, in the
// order of `was`. Matched by MAC, however it is spelt; a field only one inventory has is not
// compared.
std::vector<InventoryChange> Compare(const Inventory& was, const Inventory& now);

std::string_view ChangeName(InventoryChange::Kind kind);

// The record of a change: change, mac, family, ip, the changed fields and last the label.
// `perField` (CSV and tables): a record per changed field (field, old, new), one with them
// empty for a device not changed; otherwise one record with changes {field: [old, new]}. The
// label is the one `labels` gives the device, else the one its inventory carried.
const std::vector<const char*>& ChangeRecordFields(bool perField);
std::vector<Record> ChangeRecords(const InventoryChange& change, bool perField,
                                  const Labels& labels);

// How many devices are new, changed and missing: "3 new, 1 changed, 2 missing", the counts that
// are not nought; empty when nothing changed.
QString ChangeSummary(const std::vector<InventoryChange>& changes);
QString ChangeCounts(std::size_t added, std::size_t changed, std::size_t missing);
// Whether any device is new, changed or missing.
bool AnyChange(const std::vector<InventoryChange>& changes);
