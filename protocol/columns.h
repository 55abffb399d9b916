// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string_view>

// The two device families and the columns each one's rows are made of: the one place that says
// which cell holds what, under which caption and, for the JSON family, from which reply member.

enum class DeviceFamily
{
    Json, // answers with a JSON object; tab "QM7093E"
    Text, // answers with one comma-separated line; tab "QM7093"
};

// Where a family's entry sits in anything kept per family (arrays of two, the window's tabs).
constexpr std::size_t SlotOf(DeviceFamily family)
{
    return family == DeviceFamily::Json ? 0 : 1;
}

// Cells of a JSON-family row, in order.
enum class JsonColumn : std::size_t
{
    Production,
    Firmware,
    Dhcp,
    IpAddress,
    Netmask,
    Gateway,
    Mac, // the row's key
    HttpOpen,
    HttpPort,
    HttpsOpen,
    HttpsPort,
};

// Cells of a text-family row, in order; also the order of the reply's fields.
enum class TextColumn : std::size_t
{
    Production,
    Firmware,
    IpAddress,
    Netmask,
    Gateway,
    Mac, // the row's key
};

// How a JSON reply member is turned into its cell.
enum class Reading
{
    Text,
    Truth,
};

// How a list sorts by a column.
enum class Ordering
{
    Text,    // case-insensitive, then byte for byte
    Address, // dotted quads by value, any other text after them
    Number,  // decimal numbers by value, any other text after them
};

// Marks a caption for the translations, which lupdate reads as QT_TRANSLATE_NOOP: the window
// shows it through QCoreApplication::translate(context, caption).
#define NETFINDRA_CAPTION(context, caption) caption

struct ColumnInfo
{
    std::string_view caption;
    int width;               // in pixels at 96 dpi
    std::string_view member; // the JSON reply member filling it; empty for the text family
    Reading reading = Reading::Text;
    Ordering ordering = Ordering::Text;
};

inline constexpr std::array<ColumnInfo, 11> kJsonColumns{{
    {NETFINDRA_CAPTION("Columns", "Production"), 70, "Product"},
    {NETFINDRA_CAPTION("Columns", "Firmware"), 100, "Version"},
    {NETFINDRA_CAPTION("Columns", "DHCP"), 50, "Dhcp", Reading::Truth},
    {NETFINDRA_CAPTION("Columns", "IP Address"), 100, "IPAddr", Reading::Text, Ordering::Address},
    {NETFINDRA_CAPTION("Columns", "Netmask"), 100, "NetMask", Reading::Text, Ordering::Address},
    {NETFINDRA_CAPTION("Columns", "Gateway"), 120, "Gateway", Reading::Text, Ordering::Address},
    {NETFINDRA_CAPTION("Columns", "MAC"), 120, "MAC"},
    {NETFINDRA_CAPTION("Columns", "HttpOpen"), 70, "HttpOpen", Reading::Truth},
    {NETFINDRA_CAPTION("Columns", "HttpPort"), 70, "HttpPort", Reading::Text, Ordering::Number},
    {NETFINDRA_CAPTION("Columns", "HttpsOpen"), 70, "HttpsOpen", Reading::Truth},
    {NETFINDRA_CAPTION("Columns", "HttpsPort"), 70, "HttpsPort", Reading::Text, Ordering::Number},
}};

inline constexpr std::array<ColumnInfo, 6> kTextColumns{{
    {NETFINDRA_CAPTION("Columns", "Production"), 70, {}},
    {NETFINDRA_CAPTION("Columns", "Firmware"), 100, {}},
    {NETFINDRA_CAPTION("Columns", "IP Address"), 100, {}, Reading::Text, Ordering::Address},
    {NETFINDRA_CAPTION("Columns", "NetMask"), 100, {}, Reading::Text, Ordering::Address},
    {NETFINDRA_CAPTION("Columns", "GateWay"), 120, {}, Reading::Text, Ordering::Address},
    {NETFINDRA_CAPTION("Columns", "MAC"), 120, {}},
}};

inline constexpr std::size_t kJsonColumnCount = kJsonColumns.size();
inline constexpr std::size_t kTextColumnCount = kTextColumns.size();

constexpr std::size_t Index(JsonColumn column)
{
    return static_cast<std::size_t>(column);
}

constexpr std::size_t Index(TextColumn column)
{
    return static_cast<std::size_t>(column);
}

inline constexpr std::size_t kJsonKeyColumn = Index(JsonColumn::Mac);
inline constexpr std::size_t kTextKeyColumn = Index(TextColumn::Mac);

// The settings a configuration changes sit in these cells of each family.
struct SettingColumns
{
    std::size_t ip;
    std::size_t netmask;
    std::size_t gateway;
    std::size_t mac;
};

constexpr SettingColumns SettingsOf(DeviceFamily family)
{
    return family == DeviceFamily::Json
               ? SettingColumns{Index(JsonColumn::IpAddress), Index(JsonColumn::Netmask),
                                Index(JsonColumn::Gateway), Index(JsonColumn::Mac)}
               : SettingColumns{Index(TextColumn::IpAddress), Index(TextColumn::Netmask),
                                Index(TextColumn::Gateway), Index(TextColumn::Mac)};
}

constexpr std::size_t ColumnCount(DeviceFamily family)
{
    return family == DeviceFamily::Json ? kJsonColumnCount : kTextColumnCount;
}

constexpr std::span<const ColumnInfo> ColumnsOf(DeviceFamily family)
{
    return family == DeviceFamily::Json ? std::span<const ColumnInfo>(kJsonColumns)
                                        : std::span<const ColumnInfo>(kTextColumns);
}

constexpr std::size_t KeyColumn(DeviceFamily family)
{
    return family == DeviceFamily::Json ? kJsonKeyColumn : kTextKeyColumn;
}

// "json" or "text", as the command line and the simulator name them.
constexpr std::string_view FamilyName(DeviceFamily family)
{
    return family == DeviceFamily::Json ? "json" : "text";
}

// The product line each family's tab is named after.
constexpr std::string_view FamilyProduct(DeviceFamily family)
{
    return family == DeviceFamily::Json ? "QM7093E" : "QM7093";
}
