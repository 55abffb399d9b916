// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/records/devicerecord.h"

#include "protocol/dottedquad.h"
#include "search/common/celltext.h"
#include "search/rows/replyrouter.h"

#include <algorithm>
#include <charconv>

namespace {

// A port cell as its number when it is a decimal from 0 to 65535, else as its text.
Value PortValue(std::string_view cell)
{
    std::int64_t port = -1;
    // from_chars reads a leading minus for a signed type. The sign checks also turn down "-0",
    // which would otherwise read as 0. For example "8080" gives the number 8080, while "70000" and
    // "80 " stay text.
    const auto [end, error] = std::from_chars(cell.data(), cell.data() + cell.size(), port);
    if (error == std::errc{} && end == cell.data() + cell.size() && port >= 0 && port <= 65535 &&
        !cell.starts_with('+') && !cell.starts_with('-')) {
        return port;
    }
    return Utf8(cell);
}

} // namespace

const std::vector<const char*>& DeviceFields()
{
    // These are in the order DeviceRecord pushes them, with label last, as AddLabel appends it.
    static const std::vector<const char*> fields{
        "family",  "product", "firmware",  "dhcp",      "ip",         "netmask",
        "gateway", "mac",     "http_open", "http_port", "https_open", "https_port",
        "adapter", "source",  "flags",     "label"};
    return fields;
}

std::string Utf8(std::string_view cell)
{
    // Pure ASCII is copied as it is. Any other cell is decoded by CellToQString and encoded again
    // as UTF-8.
    if (std::all_of(cell.begin(), cell.end(),
                    [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        return std::string{cell};
    }
    return CellToQString(cell).toUtf8().toStdString();
}

Value TruthValue(std::string_view cell)
{
    // The match is exact and case-sensitive: "true" gives null.
    if (cell == "True") {
        return true;
    }
    if (cell == "False") {
        return false;
    }
    return Null{};
}

TextList FlagNames(std::uint8_t flags)
{
    TextList names;
    // The table's order sets the order of the names. A bit that is not in the table gives no name.
    const std::pair<AddressFlags::Flag, const char*> kNames[] = {
        {AddressFlags::SameIp, "duplicate_ip"},
        {AddressFlags::Outside, "other_subnet"},
        {AddressFlags::TwoSources, "duplicate_mac"},
        {AddressFlags::OwnAddress, "own_address"}};
    for (const auto& [flag, name] : kNames) {
        if ((flags & flag) != 0) {
            names.emplace_back(name);
        }
    }
    return names;
}

Record DeviceRecord(const ReplyRouter& router, RowId row, const Labels& labels)
{
    const DeviceFamily family = row.family;
    const RowStore& rows = router.Rows(family);
    const auto cell = [&](std::size_t column) { return rows.Cell(row.row, column); };
    const auto text = [&](std::size_t column) { return Value{Utf8(cell(column))}; };
    // Text-family rows have no dhcp or http columns, so those fields are null for them, and both
    // families still give the same fields in the same order.
    const bool json = family == DeviceFamily::Json;
    const SettingColumns settings = SettingsOf(family);
    const AddressFlags& flags = router.Flags();
    // The product and firmware columns sit at different indexes in each family's row.
    const std::size_t product =
        json ? Index(JsonColumn::Production) : Index(TextColumn::Production);
    const std::size_t firmware = json ? Index(JsonColumn::Firmware) : Index(TextColumn::Firmware);
    const auto truth = [&](JsonColumn column) {
        return json ? TruthValue(cell(Index(column))) : Value{Null{}};
    };
    const auto port = [&](JsonColumn column) {
        return json ? PortValue(cell(Index(column))) : Value{Null{}};
    };
    // Moved in one by one: a list made from braces would copy every text.
    Record record;
    record.reserve(DeviceFields().size());
    record.push_back({"family", std::string{FamilyName(family)}});
    record.push_back({"product", text(product)});
    record.push_back({"firmware", text(firmware)});
    record.push_back({"dhcp", truth(JsonColumn::Dhcp)});
    record.push_back({"ip", text(settings.ip)});
    record.push_back({"netmask", text(settings.netmask)});
    record.push_back({"gateway", text(settings.gateway)});
    record.push_back({"mac", text(settings.mac)});
    record.push_back({"http_open", truth(JsonColumn::HttpOpen)});
    record.push_back({"http_port", port(JsonColumn::HttpPort)});
    record.push_back({"https_open", truth(JsonColumn::HttpsOpen)});
    record.push_back({"https_port", port(JsonColumn::HttpsPort)});
    // The adapter is found through the place the row was heard on.
    record.push_back(
        {"adapter", flags.NetworkOf(flags.PlaceOfRow(row)).adapter.toUtf8().toStdString()});
    record.push_back({"source", DottedQuadText(flags.LastSourceOf(row))});
    record.push_back({"flags", FlagNames(flags.FlagsOf(row))});
    AddLabel(record, labels);
    return record;
}
