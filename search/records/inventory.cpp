// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/records/inventory.h"

#include "search/common/filetext.h"
#include "search/common/macidentity.h"
#include "search/records/csv.h"
#include "search/records/devicerecord.h"
#include "search/rows/replyrouter.h"

#include <algorithm>
#include <QCoreApplication>
#include <QStringList>
#include <rapidjson/document.h>
#include <rapidjson/error/en.h>
#include <set>
#include <unordered_map>

namespace {

// The context of this file's texts in the translations.
struct InventoryTexts
{
    Q_DECLARE_TR_FUNCTIONS(InventoryTexts)
};

// Because Refuse never returns, callers can go on after a check without an else.
[[noreturn]] void Refuse(InventoryError::Kind kind, const QString& clause)
{
    throw InventoryError(kind, clause);
}

QString Quoted(std::string_view text)
{
    return EchoedText(text);
}

// A record of the file, for messages: "record 3" in a JSON array, else "line 3".
QString Place(bool arrayRecord, int line)
{
    return arrayRecord ? InventoryTexts::tr("record %1").arg(line)
                       : InventoryTexts::tr("line %1").arg(line);
}

// Where a record of the file is, for messages.
QString Where(const QString& source, bool arrayRecord, int line)
{
    return QStringLiteral("%1, %2").arg(source, Place(arrayRecord, line));
}

std::optional<std::size_t> ComparedIndex(std::string_view name)
{
    // The index is the position in ComparedFields, and it is used to index `holds` and `values`.
    // For example "ip" gives 3. The result is nullopt for mac, family, label, site, adapter,
    // source and flags.
    const std::vector<const char*>& fields = ComparedFields();
    const auto found = std::find_if(fields.begin(), fields.end(),
                                    [name](const char* field) { return name == field; });
    return found == fields.end()
               ? std::nullopt
               : std::optional<std::size_t>(static_cast<std::size_t>(found - fields.begin()));
}

// A device record's fields, and the site a merged inventory of many sites gives each device,
// which is read but not compared: a device is the same device wherever it was heard from.
bool IsDeviceField(std::string_view name)
{
    const std::vector<const char*>& fields = DeviceFields();
    return name == "site" || std::any_of(fields.begin(), fields.end(),
                                         [name](const char* field) { return name == field; });
}

// Builds an inventory record by record, whatever the format, and keeps it whole: one device
// once.
class Builder final
{
public:
    Builder(const QString& source, bool arrayRecords)
        : m_source(source), m_arrayRecords(arrayRecords)
    {
        // A compared field counts as held only once the file names it.
        m_inventory.holds.assign(ComparedFields().size(), false);
    }

    // A field name the file uses: refused unless a device record has it.
    void Holds(std::string_view name, int line)
    {
        // One unknown field name refuses the whole file.
        if (!IsDeviceField(name)) {
            Refuse(InventoryError::Kind::NotInventory,
                   InventoryTexts::tr("%1: \"%2\" is no field of a device record")
                       .arg(Where(m_source, m_arrayRecords, line), Quoted(name)));
        }
        if (const std::optional<std::size_t> index = ComparedIndex(name)) {
            m_inventory.holds[*index] = true;
        }
        // These are the names seen so far, for CheckFields.
        m_fields.insert(std::string{name});
    }

    // A header without a mac or a family field.
    void CheckFields(int line) const
    {
        // Only the CSV reader calls this, once, after the header. A JSON record without mac or
        // family is refused by Add instead.
        for (const char* needed : {"mac", "family"}) {
            if (!m_fields.contains(needed)) {
                Refuse(InventoryError::Kind::NotInventory,
                       InventoryTexts::tr("%1: no \"%2\" field, so this is no inventory")
                           .arg(Where(m_source, m_arrayRecords, line), QLatin1String(needed)));
            }
        }
    }

    void Add(InventoryDevice device)
    {
        const QString where = Where(m_source, m_arrayRecords, device.line);
        if (device.mac.empty()) {
            Refuse(InventoryError::Kind::BadRecord, InventoryTexts::tr("%1: no MAC").arg(where));
        }
        // The family must be exactly "json" or "text", in lower case.
        if (device.family != "json" && device.family != "text") {
            Refuse(InventoryError::Kind::BadRecord,
                   InventoryTexts::tr("%1: family \"%2\" is neither json nor text")
                       .arg(where, Quoted(device.family)));
        }
        // Devices are keyed by MacKey, so two spellings that MacKey maps to the same key count as
        // one device. The message then names the record of the first.
        const auto [first, added] = m_macs.emplace(MacKey(device.mac), device.line);
        if (!added) {
            Refuse(InventoryError::Kind::MacTwice,
                   InventoryTexts::tr("%1: MAC %2 is there already (%3)")
                       .arg(where, Quoted(device.mac), Place(m_arrayRecords, first->second)));
        }
        m_inventory.devices.push_back(std::move(device));
    }

    // The inventory is moved out, so the builder holds nothing useful afterwards.
    Inventory Take() { return std::move(m_inventory); }

private:
    QString m_source;
    bool m_arrayRecords;
    Inventory m_inventory;
    std::set<std::string> m_fields;
    std::unordered_map<std::string, int> m_macs; // MacKey to the line it is on
};

// Numbers are kept as the text they were written as: RapidJSON's own conversion of a number
// with a huge exponent can crash. The parser keeps its stack on the heap, so no nesting a file
// holds can overflow the program's.
constexpr unsigned kJsonFlags =
    rapidjson::kParseIterativeFlag | rapidjson::kParseNumbersAsStringsFlag;

// A scalar of a JSON record as the text its CSV cell would be.
std::string ScalarText(const rapidjson::Value& value)
{
    // Under kParseNumbersAsStringsFlag a number is a string here, so 8080 gives "8080" as written.
    // Booleans give lower-case "true" and "false".
    if (value.IsString()) {
        return {value.GetString(), value.GetStringLength()};
    }
    if (value.IsBool()) {
        return value.GetBool() ? "true" : "false";
    }
    return {}; // null, and containers
}

// A value of a JSON record as the text its CSV cell would be. A list holds scalars only: no
// record nests deeper, and a file must not drive a recursion.
std::string JsonText(const rapidjson::Value& value)
{
    if (!value.IsArray()) {
        return ScalarText(value);
    }
    // Each item goes through ScalarText, so a nested array or object inside the list gives an
    // empty item.
    TextList items;
    for (const rapidjson::Value& item : value.GetArray()) {
        items.push_back(ScalarText(item));
    }
    return ValueText(items);
}

QString TooManyRecords(const QString& where)
{
    return InventoryTexts::tr("%1: more than %L2 records").arg(where).arg(kMostRecords);
}

void AddJsonRecord(Builder& builder, const rapidjson::Value& object, int line, const QString& where)
{
    // Any element or line that is not an object refuses the whole file.
    if (!object.IsObject()) {
        Refuse(InventoryError::Kind::NotInventory,
               InventoryTexts::tr("%1: not an object, so this is no inventory").arg(where));
    }
    InventoryDevice device;
    device.line = line;
    // A field that the record does not name stays an empty text.
    device.values.assign(ComparedFields().size(), {});
    // The names are views into the parsed value, which outlives this loop.
    std::set<std::string_view> named;
    for (const auto& member : object.GetObject()) {
        const std::string_view name{member.name.GetString(), member.name.GetStringLength()};
        // Holds runs before the duplicate check, so an unknown name is refused before a doubled
        // one.
        builder.Holds(name, line);
        if (!named.insert(name).second) {
            // Readers differ on which of the two counts; none is guessed.
            Refuse(InventoryError::Kind::BadRecord,
                   InventoryTexts::tr("%1: \"%2\" is there twice").arg(where, Quoted(name)));
        }
        std::string text = JsonText(member.value);
        // The parser spells a lone surrogate's escape (\udd07) as bytes that are no UTF-8.
        if (Utf8Prefix(text) < text.size()) {
            Refuse(InventoryError::Kind::Unreadable,
                   InventoryTexts::tr("%1: \"%2\" holds an escape that is no character")
                       .arg(where, Quoted(name)));
        }
        // This is the same byte bound that ParseCsv applies to a CSV field.
        if (text.size() > kMostFieldBytes) {
            Refuse(InventoryError::Kind::BadRecord,
                   InventoryTexts::tr("%1: \"%2\" holds more than %3 bytes")
                       .arg(where, Quoted(name))
                       .arg(kMostFieldBytes));
        }
        // mac, family and label are kept apart from the compared values. site and fields that are
        // not compared are read and then dropped.
        if (name == "mac") {
            device.mac = std::move(text);
        } else if (name == "family") {
            device.family = std::move(text);
        } else if (name == "label") {
            device.label = std::move(text);
        } else if (const std::optional<std::size_t> index = ComparedIndex(name)) {
            device.values[*index] = std::move(text);
        }
    }
    builder.Add(std::move(device));
}

Inventory ReadJsonArray(std::string_view text, const QString& source)
{
    rapidjson::Document document;
    document.Parse<kJsonFlags>(text.data(), text.size());
    // The library's English message is lowercased and loses its final character, so that it reads
    // as a clause after the place.
    if (document.HasParseError()) {
        Refuse(InventoryError::Kind::Unreadable,
               InventoryTexts::tr("%1, line %2: %3")
                   .arg(source)
                   .arg(LineAt(text, document.GetErrorOffset()))
                   .arg(QString::fromUtf8(rapidjson::GetParseError_En(document.GetParseError()))
                            .toLower()
                            .chopped(1)));
    }
    // The count is checked before any record is read. The message names the first record past the
    // bound.
    if (document.Size() > kMostRecords) {
        Refuse(InventoryError::Kind::NotInventory,
               TooManyRecords(Where(source, true, static_cast<int>(kMostRecords) + 1)));
    }
    Builder builder(source, true);
    int record = 0;
    for (const rapidjson::Value& object : document.GetArray()) {
        ++record;
        AddJsonRecord(builder, object, record, Where(source, true, record));
    }
    return builder.Take();
}

// Every LF-ended line is a JSON document of its own. Blank lines are skipped but still counted, so
// messages give the file's own line numbers.
Inventory ReadJsonLines(std::string_view text, const QString& source)
{
    Builder builder(source, false);
    int line = 0;
    std::size_t records = 0;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        const std::string_view content = text.substr(start, end - start);
        start = end + 1;
        ++line;
        if (content.find_first_not_of(" \t\r") == std::string_view::npos) {
            continue;
        }
        // Only lines that are not blank count toward the record bound.
        if (++records > kMostRecords) {
            Refuse(InventoryError::Kind::NotInventory, TooManyRecords(Where(source, false, line)));
        }
        rapidjson::Document document;
        document.Parse<kJsonFlags>(content.data(), content.size());
        const QString where = Where(source, false, line);
        if (document.HasParseError()) {
            Refuse(
                InventoryError::Kind::Unreadable,
                QStringLiteral("%1: %2").arg(
                    where, QString::fromUtf8(rapidjson::GetParseError_En(document.GetParseError()))
                               .toLower()
                               .chopped(1)));
        }
        // The whole document is the record's object.
        AddJsonRecord(builder, document, line, where);
    }
    return builder.Take();
}

Inventory ReadCsv(std::string_view text, const QString& source)
{
    std::string problem;
    // The default dialect is used: comma-separated and untrimmed, as CsvLine writes.
    const std::optional<std::vector<CsvRecord>> records = ParseCsv(text, problem);
    if (!records) {
        Refuse(InventoryError::Kind::Unreadable,
               QStringLiteral("%1, %2").arg(source, QString::fromStdString(problem)));
    }
    Builder builder(source, false);
    if (records->empty()) {
        return builder.Take();
    }
    const std::vector<std::string>& header = records->front().fields;
    // The first record is the header, and each of its names must be a device field.
    for (const std::string& name : header) {
        builder.Holds(name, 1);
    }
    builder.CheckFields(1);
    for (std::size_t i = 1; i < records->size(); ++i) {
        const CsvRecord& record = (*records)[i];
        // Every row must have as many fields as the header. A short or long row refuses the file
        // instead of shifting columns.
        if (record.fields.size() != header.size()) {
            Refuse(InventoryError::Kind::BadRecord,
                   InventoryTexts::tr("%1: %2 fields where the header has %3")
                       .arg(Where(source, false, record.line))
                       .arg(record.fields.size())
                       .arg(header.size()));
        }
        InventoryDevice device;
        device.line = record.line;
        device.values.assign(ComparedFields().size(), {});
        for (std::size_t column = 0; column < header.size(); ++column) {
            // Unguarded undoes CsvField's formula guard, so a value reads back as the device sent
            // it.
            std::string value{Unguarded(record.fields[column])};
            if (header[column] == "mac") {
                device.mac = std::move(value);
            } else if (header[column] == "family") {
                device.family = std::move(value);
            } else if (header[column] == "label") {
                device.label = std::move(value);
            } else if (const std::optional<std::size_t> index = ComparedIndex(header[column])) {
                device.values[*index] = std::move(value);
            }
        }
        builder.Add(std::move(device));
    }
    return builder.Take();
}

} // namespace

const std::vector<const char*>& ComparedFields()
{
    // This order fixes the indexes of every `holds` and `values` vector.
    static const std::vector<const char*> fields{
        "product", "firmware",  "dhcp",      "ip",         "netmask",
        "gateway", "http_open", "http_port", "https_open", "https_port"};
    return fields;
}

Inventory ReadInventory(std::string_view text, const QString& source)
{
    if (const std::optional<QString> problem = TextProblem(text, source)) {
        Refuse(InventoryError::Kind::Unreadable, *problem);
    }
    // What a failed "search > inventory.csv" leaves: read as an inventory, every device would
    // be new.
    if (text.find_first_not_of(" \t\r\n") == std::string_view::npos) {
        Refuse(InventoryError::Kind::NotInventory,
               InventoryTexts::tr("%1 is empty, so this is no inventory").arg(source));
    }
    // The first character that is not blank picks the format: '[' for a JSON array, '{' for JSON
    // lines, and anything else for CSV.
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first != std::string_view::npos && text[first] == '[') {
        return ReadJsonArray(text, source);
    }
    if (first != std::string_view::npos && text[first] == '{') {
        return ReadJsonLines(text, source);
    }
    return ReadCsv(text, source);
}

InventoryDevice InventoryDeviceOf(const Record& record)
{
    // Each field becomes text through ValueText. `line` stays 0, and the MAC and family are not
    // checked.
    InventoryDevice device;
    device.values.assign(ComparedFields().size(), {});
    for (const Field& field : record) {
        const std::string_view name = field.name;
        if (name == "mac") {
            device.mac = ValueText(field.value);
        } else if (name == "family") {
            device.family = ValueText(field.value);
        } else if (name == "label") {
            device.label = ValueText(field.value);
        } else if (const std::optional<std::size_t> index = ComparedIndex(name)) {
            device.values[*index] = ValueText(field.value);
        }
    }
    return device;
}

Inventory InventoryOf(const ReplyRouter& router, const std::vector<RowId>& rows)
{
    Inventory inventory;
    // A device record holds every compared field, so all count as held.
    inventory.holds.assign(ComparedFields().size(), true);
    const auto add = [&](RowId row) {
        InventoryDevice device = InventoryDeviceOf(DeviceRecord(router, row, {}));
        // Each device's line is its position, counted from 1, so messages can name it.
        device.line = static_cast<int>(inventory.devices.size()) + 1;
        inventory.devices.push_back(std::move(device));
    };
    // An empty list of rows means every row of both families, JSON rows first.
    if (!rows.empty()) {
        std::for_each(rows.begin(), rows.end(), add);
        return inventory;
    }
    for (const DeviceFamily family : {DeviceFamily::Json, DeviceFamily::Text}) {
        for (std::size_t row = 0; row < router.Rows(family).Size(); ++row) {
            add({family, row});
        }
    }
    return inventory;
}

std::string InventoryCell(const InventoryDevice& device, DeviceFamily family, std::size_t column)
{
    static const char* const kJson[] = {"product",   "firmware",   "dhcp",      "ip",
                                        "netmask",   "gateway",    "mac",       "http_open",
                                        "http_port", "https_open", "https_port"};
    static const char* const kText[] = {"product", "firmware", "ip", "netmask", "gateway", "mac"};
    const bool json = family == DeviceFamily::Json;
    // The column is a position in the family's own list. A column past its end gives an empty
    // text.
    if (column >= (json ? std::size(kJson) : std::size(kText))) {
        return {};
    }
    // Every name in both lists except mac is a compared field, so the index lookup always finds
    // one.
    const std::string_view name = json ? kJson[column] : kText[column];
    if (name == "mac") {
        return device.mac;
    }
    const std::string& text = device.values[*ComparedIndex(name)];
    // The list shows a truth value as the device sends it.
    if (name == "dhcp" || name == "http_open" || name == "https_open") {
        // "true" becomes "True" and "false" becomes "False"; any other text is left as it is.
        return text == "true" ? "True" : text == "false" ? "False" : text;
    }
    return text;
}

std::vector<FieldChange> ChangesBetween(const InventoryDevice& was, const InventoryDevice& now,
                                        const std::vector<bool>& holds)
{
    std::vector<FieldChange> changes;
    // The family is always compared. Other fields are compared only where `holds` is set, and both
    // `values` vectors must be as long as ComparedFields.
    if (was.family != now.family) {
        changes.push_back({"family", was.family, now.family});
    }
    for (std::size_t field = 0; field < ComparedFields().size(); ++field) {
        if (holds[field] && was.values[field] != now.values[field]) {
            changes.push_back({ComparedFields()[field], was.values[field], now.values[field]});
        }
    }
    return changes;
}

std::vector<InventoryChange> Compare(const Inventory& was, const Inventory& now)
{
    using Kind = InventoryChange::Kind;
    std::vector<bool> holds(ComparedFields().size());
    for (std::size_t field = 0; field < holds.size(); ++field) {
        // A field that only one of the two inventories holds is not compared. For example, when
        // the older file has no http_port column, port differences are ignored.
        holds[field] = was.holds[field] && now.holds[field];
    }
    std::unordered_map<std::string, const InventoryDevice*> before;
    for (const InventoryDevice& device : was.devices) {
        // emplace keeps the first device for a key.
        before.emplace(MacKey(device.mac), &device);
    }
    std::vector<InventoryChange> changes;
    for (const InventoryDevice& device : now.devices) {
        const auto found = before.find(MacKey(device.mac));
        if (found == before.end()) {
            changes.push_back({Kind::New, nullptr, &device, {}});
            continue;
        }
        std::vector<FieldChange> fields = ChangesBetween(*found->second, device, holds);
        const Kind kind = fields.empty() ? Kind::Same : Kind::Changed;
        changes.push_back({kind, found->second, &device, std::move(fields)});
        // Each matched device is erased, so what is left afterwards are the devices that have gone
        // missing.
        before.erase(found);
    }
    // The results come as the newer inventory's devices in their order, followed by the missing
    // ones in the older inventory's order.
    for (const InventoryDevice& device : was.devices) {
        if (before.contains(MacKey(device.mac))) {
            changes.push_back({Kind::Missing, &device, nullptr, {}});
        }
    }
    return changes;
}

std::string_view ChangeName(InventoryChange::Kind kind)
{
    switch (kind) {
    case InventoryChange::Kind::New:
        return "new";
    case InventoryChange::Kind::Missing:
        return "missing";
    case InventoryChange::Kind::Changed:
        return "changed";
    case InventoryChange::Kind::Same:
        return "same";
    }
    // This is reached only for a value outside the enumeration; it gives an empty name.
    return {};
}

const std::vector<const char*>& ChangeRecordFields(bool perField)
{
    static const std::vector<const char*> perFieldNames{"change", "mac", "family", "ip",
                                                        "field",  "old", "new",    "label"};
    static const std::vector<const char*> names{"change", "mac",     "family",
                                                "ip",     "changes", "label"};
    return perField ? perFieldNames : names;
}

std::vector<Record> ChangeRecords(const InventoryChange& change, bool perField,
                                  const Labels& labels)
{
    // A Missing change has no newer device, so the older one is described.
    const InventoryDevice& device = change.now != nullptr ? *change.now : *change.was;
    // "ip" is a compared field, so the lookup always finds an index.
    const std::size_t ip = *ComparedIndex("ip");
    const auto text = [](const std::string& value) {
        // An empty text is written as null.
        return value.empty() ? Value{Null{}} : Value{value};
    };
    const Record head{{"change", std::string{ChangeName(change.kind)}},
                      {"mac", device.mac},
                      {"family", device.family},
                      {"ip", text(device.values[ip])}};
    // The user's file first; a device named only in the older inventory keeps that name.
    std::string label = labels.Of(device.mac);
    if (label.empty()) {
        // When the labels file has no label, the device's own label is used. The older label is
        // used only when that one is empty and an older device exists.
        label = !device.label.empty() || change.was == nullptr ? device.label : change.was->label;
    }
    std::vector<Record> records;
    // One record per change is made, with every field change as a triple of name, old value and
    // new value.
    if (!perField) {
        TextPairs pairs;
        for (const FieldChange& field : change.fields) {
            pairs.push_back({field.field, field.was, field.now});
        }
        Record record = head;
        record.push_back({"changes", std::move(pairs)});
        record.push_back({"label", label});
        records.push_back(std::move(record));
        return records;
    }
    // A change without field changes (same, new or missing) gives one record with a null field,
    // old and new. A changed device gives one record per field.
    if (change.fields.empty()) {
        Record record = head;
        for (const char* name : {"field", "old", "new"}) {
            record.push_back({name, Null{}});
        }
        record.push_back({"label", label});
        records.push_back(std::move(record));
    }
    for (const FieldChange& field : change.fields) {
        Record& record = records.emplace_back(head);
        record.insert(record.end(),
                      {Field{"field", std::string{field.field}}, Field{"old", text(field.was)},
                       Field{"new", text(field.now)}, Field{"label", label}});
    }
    return records;
}

QString ChangeSummary(const std::vector<InventoryChange>& changes)
{
    // Devices that are the same are not counted.
    const auto count = [&changes](InventoryChange::Kind kind) {
        return static_cast<std::size_t>(
            std::count_if(changes.begin(), changes.end(),
                          [kind](const InventoryChange& change) { return change.kind == kind; }));
    };
    return ChangeCounts(count(InventoryChange::Kind::New), count(InventoryChange::Kind::Changed),
                        count(InventoryChange::Kind::Missing));
}

QString ChangeCounts(std::size_t added, std::size_t changed, std::size_t missing)
{
    QStringList counts;
    const std::pair<std::size_t, InventoryChange::Kind> kinds[] = {
        {added, InventoryChange::Kind::New},
        {changed, InventoryChange::Kind::Changed},
        {missing, InventoryChange::Kind::Missing}};
    for (const auto& [number, kind] : kinds) {
        // Kinds with a count of zero are left out. For example 2, 0 and 1 give "2 new, 1 missing",
        // and all zero gives an empty text.
        if (number > 0) {
            const std::string_view name = ChangeName(kind);
            counts << QStringLiteral("%1 %2").arg(number).arg(
                QLatin1String(name.data(), static_cast<qsizetype>(name.size())));
        }
    }
    return counts.join(QStringLiteral(", "));
}

bool AnyChange(const std::vector<InventoryChange>& changes)
{
    // This is true when any change is not Same, that is new, changed or missing.
    return std::any_of(changes.begin(), changes.end(), [](const InventoryChange& change) {
        return change.kind != InventoryChange::Kind::Same;
    });
}
