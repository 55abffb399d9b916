// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/configuration/commissioning.h"

#include <unordered_map>

bool MaySendAgain(Verdict verdict)
{
    switch (verdict) {
    case Verdict::AnsweredUnchanged:
    case Verdict::NoAnswer:
    case Verdict::Sent:
    case Verdict::NotSent:
    case Verdict::AdapterLost:
        // Every other verdict, such as Verified, NotFound or AlreadySet, falls to the default and
        // may not be sent again.
        return true;
    default:
        return false;
    }
}

bool MayRestore(Verdict verdict)
{
    switch (verdict) {
    case Verdict::NotFound:
    case Verdict::AlreadySet:
    case Verdict::NotSent:
        return false;
    default:
        // Every verdict not listed above, including Sent and NoAnswer, may be restored.
        return true;
    }
}

WantedDevice RestoreOf(const WantedDevice& sent, const std::vector<std::string>& before)
{
    // Precondition: sent.family is set, and `before` holds every column that SettingsOf and
    // JsonColumn::Dhcp index.
    const DeviceFamily family = *sent.family;
    const SettingColumns columns = SettingsOf(family);
    WantedDevice back = sent;
    back.line = 0; // no line of a plan says it
    // The restoring flag lets a batch give several restored devices one IP without an IpGivenTwice
    // refusal.
    back.restoring = true;
    back.ip = before[columns.ip];
    back.netmask = before[columns.netmask];
    back.gateway = before[columns.gateway];
    if (family == DeviceFamily::Json) {
        // A text-family restore keeps sent.dhcp as copied.
        back.dhcp = before[Index(JsonColumn::Dhcp)] == "True";
    }
    return back;
}

std::vector<std::optional<std::size_t>> MatchPlan(const std::vector<WantedDevice>& plan,
                                                  DeviceFamily family, const RowStore& rows)
{
    std::unordered_map<std::string, std::size_t> byMac;
    for (std::size_t row = 0; row < rows.Size(); ++row) {
        // emplace keeps the first row under each MacKey, so later rows with the same MAC are never
        // matched.
        byMac.emplace(MacKey(rows.Cell(row, KeyColumn(family))), row);
    }
    std::vector<std::optional<std::size_t>> matched;
    matched.reserve(plan.size());
    for (const WantedDevice& wanted : plan) {
        const auto found = byMac.find(MacKey(wanted.mac));
        // A plan device with no family takes the list's family. One given the other family stays
        // unmatched even when its MAC is listed.
        matched.push_back(found != byMac.end() && wanted.family.value_or(family) == family
                              ? std::optional<std::size_t>(found->second)
                              : std::nullopt);
    }
    return matched;
}
