// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/configuration.h"

#include "protocol/dottedquad.h"
#include "protocol/payload.h"
#include "search/celltext.h"

#include <algorithm>
#include <map>

namespace {

// Shorthand for CellToQString, used for every typed or heard text that a refusal quotes.
QString Text(std::string_view text)
{
    return CellToQString(text);
}

bool Contiguous(std::uint32_t mask)
{
    // ~mask is the host part, and for a contiguous mask it is all ones at the bottom, so adding
    // one carries past them with no overlap. For 0xFFFFFF00, 0xFF & 0x100 is 0 and the mask
    // passes. For 0xFF00FF00, 0x00FF00FF & 0x00FF0100 is 0x00FF0000 and it fails. A mask of 0
    // wraps ~mask + 1 to 0, so it passes too.
    return (~mask & (~mask + 1)) == 0;
}

QString Where(const WantedDevice& device)
{
    return device.line > 0 ? QStringLiteral("line %1: ").arg(device.line) : QString();
}

} // namespace

std::vector<Refusal> RefusalsOf(const WantedDevice& device)
{
    using Kind = Refusal::Kind;
    std::vector<Refusal> refusals;
    // Every refusal is added through this lambda, so each text starts with the device's line when
    // it has one.
    const auto refuse = [&](Kind kind, SettingField field, const QString& text) {
        refusals.push_back({kind, field, Where(device) + text});
    };
    // The three address boxes are walked in this fixed order, so their refusals come out as IP,
    // netmask, then gateway, ahead of the MAC and DHCP ones.
    const std::pair<SettingField, const std::string*> addresses[] = {
        {SettingField::Ip, &device.ip},
        {SettingField::Netmask, &device.netmask},
        {SettingField::Gateway, &device.gateway}};
    for (const auto& [field, text] : addresses) {
        const char* name = field == SettingField::Ip        ? "IP"
                           : field == SettingField::Netmask ? "Netmask"
                                                            : "Gateway";
        // A netmask that does not parse gets only NotAnAddress. Contiguity is judged on parsed
        // values alone.
        const std::optional<std::uint32_t> value = DottedQuadValue(*text);
        if (!value) {
            refuse(Kind::NotAnAddress, field,
                   QStringLiteral("%1 \"%2\" is not an IPv4 address")
                       .arg(QLatin1String(name), Text(*text)));
        } else if (field == SettingField::Netmask && !Contiguous(*value)) {
            refuse(Kind::NotContiguous, field,
                   QStringLiteral("Netmask \"%1\" is not a contiguous netmask").arg(Text(*text)));
        }
    }
    if (device.mac.empty()) {
        refuse(Kind::NoMac, SettingField::Mac, QStringLiteral("no MAC address"));
    }
    // The text family's payload is the four texts joined by commas.
    if (device.family != DeviceFamily::Json && device.mac.find(',') != std::string::npos) {
        // `!= Json` also holds while the family is unset, so a comma is refused until the device
        // is known to be of the json family.
        refuse(Kind::HoldsComma, SettingField::Mac,
               QStringLiteral("MAC \"%1\" holds a comma").arg(Text(device.mac)));
    }
    // `== Text` is false while the family is unset, so DHCP is refused only once the family is
    // known.
    if (device.family == DeviceFamily::Text && device.dhcp) {
        refuse(Kind::DhcpForText, SettingField::Dhcp,
               QStringLiteral("DHCP applies to the json family only"));
    }
    return refusals;
}

std::vector<Refusal> RefusalsOf(const std::vector<WantedDevice>& devices)
{
    std::vector<Refusal> refusals;
    // MACs are keyed by MacKey, so spellings that differ only in case count as one device. On a
    // repeat, emplace hands back the first device stored under the key, which the message names.
    std::map<std::string, const WantedDevice*> macs;
    std::map<std::string, const WantedDevice*> ips;
    const auto before = [](const WantedDevice& first) {
        return first.line > 0 ? QStringLiteral("on line %1").arg(first.line)
                              : QStringLiteral("above");
    };
    for (const WantedDevice& device : devices) {
        const std::vector<Refusal> own = RefusalsOf(device);
        refusals.insert(refusals.end(), own.begin(), own.end());
        const std::string mac = MacKey(device.mac);
        // An empty MAC is already refused as NoMac by each device's own check, so repeats of it
        // add nothing.
        if (const auto [first, added] = macs.emplace(mac, &device); !added && !mac.empty()) {
            refusals.push_back(
                {Refusal::Kind::MacGivenTwice, SettingField::Mac,
                 Where(device) + QStringLiteral("MAC %1 is given again (first %2)")
                                     .arg(Text(device.mac), before(*first->second))});
        }
        // IPs are keyed by their exact text. A repeat is reported only when it is a dotted quad,
        // since any other text already carries a NotAnAddress refusal.
        if (const auto [first, added] = ips.emplace(device.ip, &device);
            !added && IsDottedQuad(device.ip)) {
            refusals.push_back(
                {Refusal::Kind::IpGivenTwice, SettingField::Ip,
                 Where(device) + QStringLiteral("IP %1 is given to %2 as well")
                                     .arg(Text(device.ip), Text(first->second->mac))});
        }
    }
    return refusals;
}

std::optional<QString> GatewayCaution(const WantedDevice& device)
{
    const std::optional<std::uint32_t> address = DottedQuadValue(device.ip);
    const std::optional<std::uint32_t> mask = DottedQuadValue(device.netmask);
    const std::optional<std::uint32_t> via = DottedQuadValue(device.gateway);
    if (!address || !mask || !via || !Contiguous(*mask) || (*via & *mask) == (*address & *mask)) {
        return std::nullopt;
    }
    return QStringLiteral("\"%1\" is outside the network of %2/%3")
        .arg(Text(device.gateway), Text(device.ip), Text(device.netmask));
}

std::string ConfigurationPayload(DeviceFamily family, const WantedDevice& device)
{
    return family == DeviceFamily::Json
               ? JsonConfigurePayload(device.dhcp.value_or(false), device.ip, device.netmask,
                                      device.gateway, device.mac)
               : TextConfigurePayload(device.mac, device.ip, device.netmask, device.gateway);
}

std::string MacKey(std::string_view mac)
{
    std::string key(mac);
    // Only ASCII a to z are raised, and digits and separators stay as typed. "0a-0b" and "0A-0B"
    // therefore share a key, but "0A:0B" does not.
    std::transform(key.begin(), key.end(), key.begin(), [](char c) {
        return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    });
    return key;
}

bool SameMac(std::string_view typed, std::string_view heard)
{
    // MacKey keeps the length, so the size test is only a quick way out before both keys are
    // built.
    return typed.size() == heard.size() && MacKey(typed) == MacKey(heard);
}

bool Carries(DeviceFamily family, const WantedDevice& sent,
             const std::function<std::string_view(std::size_t column)>& cell)
{
    const SettingColumns columns = SettingsOf(family);
    return cell(columns.ip) == sent.ip && cell(columns.netmask) == sent.netmask &&
           cell(columns.gateway) == sent.gateway &&
           (family == DeviceFamily::Text ||
            cell(Index(JsonColumn::Dhcp)) == (sent.dhcp.value_or(false) ? "True" : "False"));
}

std::string_view VerdictName(Verdict verdict)
{
    switch (verdict) {
    case Verdict::Sent:
        return "sent";
    case Verdict::Verified:
        return "verified";
    case Verdict::AnsweredUnchanged:
        return "answered-unchanged";
    case Verdict::NoAnswer:
        return "no-answer";
    case Verdict::NotFound:
        return "not-found";
    }
    // Reached only for a value outside the enumerators, which gets an empty name.
    return {};
}
