// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/devicesim/fleet.h"

#include "protocol/frame.h"

#include <arpa/inet.h>
#include <array>
#include <cstdio>
#include <optional>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace {

// Only the low 48 bits are used, as six uppercase hex pairs joined by '-'. For example,
// 0x0011223344AA gives "00-11-22-33-44-AA". The 18-byte buffer holds the 17 characters plus the
// terminator.
std::string MacText(std::uint64_t mac)
{
    std::array<char, 18> text{};
    std::snprintf(
        text.data(), text.size(), "%02X-%02X-%02X-%02X-%02X-%02X",
        static_cast<unsigned>((mac >> 40) & 0xFF), static_cast<unsigned>((mac >> 32) & 0xFF),
        static_cast<unsigned>((mac >> 24) & 0xFF), static_cast<unsigned>((mac >> 16) & 0xFF),
        static_cast<unsigned>((mac >> 8) & 0xFF), static_cast<unsigned>(mac & 0xFF));
    return text.data();
}

std::string IpText(std::uint32_t ip)
{
    const in_addr address{htonl(ip)};
    std::array<char, INET_ADDRSTRLEN> text{};
    inet_ntop(AF_INET, &address, text.data(), text.size());
    return text.data();
}

// A text-family field: a "," inside it is sent as "%,".
// Appends a field, escaping its commas; every field but the first follows a comma, empty ones
// too.
void AppendField(std::string& line, std::string_view field, bool first)
{
    if (!first) {
        line.push_back(',');
    }
    for (const char c : field) {
        // For example, appending "a,b" and then "" after "x" gives "x,a%,b,".
        if (c == ',') {
            line.push_back('%');
        }
        line.push_back(c);
    }
}

using Json = rapidjson::Writer<rapidjson::StringBuffer>;

// The lengths are passed explicitly because a string_view need not end in a terminator.
void WriteMember(Json& json, std::string_view name, std::string_view text)
{
    json.Key(name.data(), static_cast<rapidjson::SizeType>(name.size()));
    json.String(text.data(), static_cast<rapidjson::SizeType>(text.size()));
}

void WriteMember(Json& json, std::string_view name, bool value)
{
    json.Key(name.data(), static_cast<rapidjson::SizeType>(name.size()));
    json.Bool(value);
}

void WriteMember(Json& json, std::string_view name, unsigned value)
{
    json.Key(name.data(), static_cast<rapidjson::SizeType>(name.size()));
    json.Uint(value);
}

// Turns a FindMember lookup into a pointer that is null when the member is absent. Both callers
// check that the value is an object before using it here.
const rapidjson::Value* Member(const rapidjson::Value& object, const char* name)
{
    const auto found = object.FindMember(name);
    return found == object.MemberEnd() ? nullptr : &found->value;
}

// A member that is missing, or is not a string, gives nullopt; for example, "IPAddr":5 makes the
// whole request unreadable.
std::optional<std::string> StringMember(const rapidjson::Value& object, const char* name)
{
    const rapidjson::Value* value = Member(object, name);
    if (value == nullptr || !value->IsString()) {
        return std::nullopt;
    }
    return std::string{value->GetString(), value->GetStringLength()};
}

// What a configuration request asks of the device it names; only the json family sets DHCP.
struct WantedSettings
{
    std::string mac;
    std::string ip;
    std::string netmask;
    std::string gateway;
    // Unset for the text family; Configure then keeps the device's current DHCP value.
    std::optional<bool> dhcp;
};

// {"IWan":{"Dhcp":0|1,"IPAddr":..,"NetMask":..,"Gateway":..,"MAC":..}}
std::optional<WantedSettings> ReadJsonConfiguration(std::string_view payload)
{
    // A parse error, a document that is not an object, or a missing or non-object "IWan" rejects
    // the request. All four strings are required. "Dhcp" may be a bool or any number, and any
    // nonzero number counts as on: 1 and 0.5 turn it on, 0 turns it off.
    rapidjson::Document document;
    document.Parse(payload.data(), payload.size());
    const rapidjson::Value* wan =
        !document.HasParseError() && document.IsObject() ? Member(document, "IWan") : nullptr;
    if (wan == nullptr || !wan->IsObject()) {
        return std::nullopt;
    }
    const rapidjson::Value* dhcp = Member(*wan, "Dhcp");
    auto mac = StringMember(*wan, "MAC");
    auto ip = StringMember(*wan, "IPAddr");
    auto netmask = StringMember(*wan, "NetMask");
    auto gateway = StringMember(*wan, "Gateway");
    if (dhcp == nullptr || !(dhcp->IsBool() || dhcp->IsNumber()) || !mac || !ip || !netmask ||
        !gateway) {
        return std::nullopt;
    }
    return WantedSettings{std::move(*mac), std::move(*ip), std::move(*netmask), std::move(*gateway),
                          dhcp->IsBool() ? dhcp->GetBool() : dhcp->GetDouble() != 0};
}

// "MAC,IP,netmask,gateway", sent unescaped. A json-family payload has more fields than four.
std::optional<WantedSettings> ReadTextConfiguration(std::string_view payload)
{
    // Splits at every comma with no escape handling. "a,,b" yields three fields, and a payload
    // without commas yields one.
    std::vector<std::string_view> fields;
    for (std::size_t start = 0;;) {
        const std::size_t comma = payload.find(',', start);
        // At the last field comma is npos, so the length is huge and substr clamps it to the end
        // of the payload.
        fields.push_back(payload.substr(start, comma - start));
        if (comma == std::string_view::npos) {
            break;
        }
        start = comma + 1;
    }
    // A json payload, or a text field holding an escaped "%,", splits into a count other than four
    // and is rejected.
    if (fields.size() != 4) {
        return std::nullopt;
    }
    return WantedSettings{std::string{fields[0]}, std::string{fields[1]}, std::string{fields[2]},
                          std::string{fields[3]}, std::nullopt};
}

} // namespace

// Device i gets the MAC firstMac+i, or the i-th given text, and the IP firstIp+i. Every reply is
// built here once and checked against the frame size, so an oversized configuration fails at
// startup instead of mid-run.
Fleet::Fleet(const Options& options) : m_options(options)
{
    m_devices.reserve(options.count);
    for (std::size_t i = 0; i < options.count; ++i) {
        Settings settings{
            .mac = options.macTexts.empty() ? MacText(options.firstMac + i) : options.macTexts[i],
            .ip = IpText(options.firstIp + static_cast<std::uint32_t>(i)),
            .netmask = options.netmask,
            .gateway = options.gateway,
            .dhcp = options.dhcp,
        };
        std::string payload = BuildPayload(settings);
        if (payload.size() > kMaxPayloadSize) {
            throw PayloadTooLong("the reply of device " + settings.mac + " would be " +
                                 std::to_string(payload.size()) + " bytes; a frame holds at most " +
                                 std::to_string(kMaxPayloadSize));
        }
        // awake stays at the clock's epoch, so Hears is true for every device from the start.
        m_devices.push_back({std::move(settings), std::move(payload), {}});
    }
}

std::string Fleet::BuildPayload(const Settings& settings) const
{
    if (m_options.family == DeviceFamily::Text) {
        // Fields go into slots by column index, so the output order follows TextColumn and not the
        // order of assignment; a slot left unset is sent as an empty field between commas.
        std::array<std::string_view, kTextColumnCount> fields;
        fields[Index(TextColumn::Production)] = m_options.product;
        fields[Index(TextColumn::Firmware)] = m_options.firmware;
        fields[Index(TextColumn::IpAddress)] = settings.ip;
        fields[Index(TextColumn::Netmask)] = settings.netmask;
        fields[Index(TextColumn::Gateway)] = settings.gateway;
        fields[Index(TextColumn::Mac)] = settings.mac;
        std::string line;
        for (std::size_t i = 0; i < fields.size(); ++i) {
            AppendField(line, fields[i], i == 0);
        }
        return line;
    }
    // Maps a column to its JSON member name; members are written in the order of the calls below.
    const auto member = [](JsonColumn column) { return kJsonColumns[Index(column)].member; };
    rapidjson::StringBuffer buffer;
    Json json(buffer);
    json.StartObject();
    WriteMember(json, member(JsonColumn::Production), m_options.product);
    WriteMember(json, member(JsonColumn::Firmware), m_options.firmware);
    WriteMember(json, member(JsonColumn::Dhcp), settings.dhcp);
    WriteMember(json, member(JsonColumn::IpAddress), settings.ip);
    WriteMember(json, member(JsonColumn::Netmask), settings.netmask);
    WriteMember(json, member(JsonColumn::Gateway), settings.gateway);
    WriteMember(json, member(JsonColumn::Mac), settings.mac);
    WriteMember(json, member(JsonColumn::HttpOpen), m_options.httpOpen);
    WriteMember(json, member(JsonColumn::HttpPort), m_options.httpPort);
    WriteMember(json, member(JsonColumn::HttpsOpen), m_options.httpsOpen);
    WriteMember(json, member(JsonColumn::HttpsPort), m_options.httpsPort);
    json.EndObject();
    return {buffer.GetString(), buffer.GetSize()};
}

std::vector<std::size_t> Fleet::Configure(std::string_view payload, Clock::time_point now)
{
    // The payload is read only as the fleet's own family. A payload of the other family fails to
    // parse and changes nothing.
    const std::optional<WantedSettings> wanted = m_options.family == DeviceFamily::Json
                                                     ? ReadJsonConfiguration(payload)
                                                     : ReadTextConfiguration(payload);
    if (!wanted) {
        return {};
    }
    std::vector<std::size_t> changed;
    for (std::size_t i = 0; i < m_devices.size(); ++i) {
        Device& device = m_devices[i];
        // The MAC text is compared exactly, so "00-11-22-33-44-aa" does not match
        // "00-11-22-33-44-AA". Every device with an equal MAC that is awake takes the settings.
        if (device.settings.mac != wanted->mac || !Hears(i, now)) {
            continue;
        }
        if (m_options.ignoreConfigure) {
            changed.push_back(i); // it answers as if it had, with what it held
            continue;
        }
        Settings settings{wanted->mac, wanted->ip, wanted->netmask, wanted->gateway,
                          wanted->dhcp.value_or(device.settings.dhcp)};
        std::string payloadNow = BuildPayload(settings);
        if (payloadNow.size() > kMaxPayloadSize) {
            std::fprintf(stderr,
                         "netfindra-devicesim: %s ignores settings that would make its reply %zu "
                         "bytes long\n",
                         device.settings.mac.c_str(), payloadNow.size());
            // The device keeps its old settings and payload and is left out of the returned list.
            continue;
        }
        // The device then stops hearing until the reboot time has passed. For example, with
        // rebootMs 500 at time t, Hears is false until t+500ms, and a repeated request in that
        // window skips it.
        device = {std::move(settings), std::move(payloadNow),
                  now + std::chrono::milliseconds{m_options.rebootMs}};
        changed.push_back(i);
    }
    return changed;
}
