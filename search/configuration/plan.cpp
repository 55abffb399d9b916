// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/configuration/plan.h"

#include "search/common/filetext.h"
#include "search/configuration/configurationrun.h"
#include "search/records/csv.h"

#include <algorithm>
#include <map>
#include <QCoreApplication>

namespace {

// The context of this file's texts in the translations.
struct PlanTexts
{
    Q_DECLARE_TR_FUNCTIONS(PlanTexts)
};

[[noreturn]] void Refuse(PlanError::Kind kind, const QString& clause)
{
    throw PlanError(kind, clause);
}

QString Echoed(const std::string& text)
{
    return EchoedText(text);
}

QString Echoed(const QString& text)
{
    return EchoedText(text.toStdString());
}

} // namespace

namespace {

// The switch `text` names (unset when empty), or nothing when it names none. A plan's lines are
// judged without an exception each: a file may hold 50,000 bad ones.
std::optional<std::optional<bool>> SwitchWord(const QString& text)
{
    const QString word = text.trimmed().toLower();
    if (word.isEmpty()) {
        return std::optional<std::optional<bool>>{std::in_place, std::nullopt};
    }
    if (word == QLatin1String("on") || word == QLatin1String("true") ||
        word == QLatin1String("yes") || word == QLatin1String("1")) {
        return std::optional<bool>{true};
    }
    if (word == QLatin1String("off") || word == QLatin1String("false") ||
        word == QLatin1String("no") || word == QLatin1String("0")) {
        return std::optional<bool>{false};
    }
    return std::nullopt;
}

QString NoSwitch(const QString& name, const QString& text)
{
    return PlanTexts::tr("%1 wants on or off, not '%2'").arg(name, Echoed(text));
}

std::optional<std::optional<DeviceFamily>> FamilyWord(const QString& text, bool bothAllowed)
{
    if (text == QLatin1String("json")) {
        return std::optional<DeviceFamily>{DeviceFamily::Json};
    }
    if (text == QLatin1String("text")) {
        return std::optional<DeviceFamily>{DeviceFamily::Text};
    }
    if (bothAllowed && (text.isEmpty() || text == QLatin1String("both"))) {
        return std::optional<std::optional<DeviceFamily>>{std::in_place, std::nullopt};
    }
    return std::nullopt;
}

QString NoFamily(const QString& name, const QString& text, bool bothAllowed)
{
    return PlanTexts::tr("%1 wants %2, not '%3'")
        .arg(name,
             bothAllowed ? PlanTexts::tr("json, text or both") : PlanTexts::tr("json or text"),
             Echoed(text));
}

} // namespace

std::optional<bool> SwitchValue(const QString& name, const QString& text)
{
    const std::optional<std::optional<bool>> value = SwitchWord(text);
    if (!value) {
        Refuse(PlanError::Kind::BadValue, NoSwitch(name, text));
    }
    return *value;
}

std::optional<DeviceFamily> FamilyValue(const QString& name, const QString& text, bool bothAllowed)
{
    const std::optional<std::optional<DeviceFamily>> value = FamilyWord(text, bothAllowed);
    if (!value) {
        Refuse(PlanError::Kind::BadValue, NoFamily(name, text, bothAllowed));
    }
    return *value;
}

std::vector<WantedDevice> ReadPlan(std::string_view text, const QString& source, bool restore,
                                   QStringList* skipped)
{
    using Kind = PlanError::Kind;
    if (const std::optional<QString> problem = TextProblem(text, source)) {
        Refuse(Kind::Unreadable, *problem);
    }
    std::string problem;
    const std::optional<std::vector<CsvRecord>> records = ParseCsv(text, problem);
    if (!records) {
        Refuse(Kind::Unreadable,
               QStringLiteral("%1, %2").arg(source, QString::fromStdString(problem)));
    }
    if (records->empty()) {
        Refuse(Kind::Empty, PlanTexts::tr("%1 holds no header and no device").arg(source));
    }
    // A results file names the settings from before as previous_*: those are the ones wanted.
    const std::vector<std::string> kKnown =
        restore ? std::vector<std::string>(ResultFields().begin(), ResultFields().end())
                : std::vector<std::string>{"mac", "ip", "netmask", "gateway", "dhcp", "family"};
    const std::string prefix = restore ? "previous_" : "";
    std::map<std::string, std::size_t> columns;
    for (std::size_t i = 0; i < records->front().fields.size(); ++i) {
        const std::string name =
            QString::fromStdString(records->front().fields[i]).trimmed().toLower().toStdString();
        if (std::find(kKnown.begin(), kKnown.end(), name) == kKnown.end()) {
            QStringList known;
            for (const std::string& column : kKnown) {
                known << QString::fromStdString(column);
            }
            Refuse(Kind::UnknownColumn,
                   PlanTexts::tr("%1, line 1: unknown column '%2' (%3)")
                       .arg(source, Echoed(name), known.join(QStringLiteral(", "))));
        }
        if (!columns.emplace(name, i).second) {
            Refuse(Kind::ColumnTwice,
                   PlanTexts::tr("%1, line 1: column '%2' twice").arg(source, Echoed(name)));
        }
    }
    for (const std::string& needed :
         {std::string{"mac"}, prefix + "ip", prefix + "netmask", prefix + "gateway"}) {
        if (!columns.contains(needed)) {
            Refuse(Kind::MissingColumn, PlanTexts::tr("%1, line 1: no column '%2'")
                                            .arg(source, QString::fromStdString(needed)));
        }
    }
    if (records->size() == 1) {
        Refuse(Kind::NoDevice, PlanTexts::tr("%1 lists no device").arg(source));
    }
    RefusalList problems;
    std::vector<WantedDevice> devices;
    for (std::size_t r = 1; r < records->size(); ++r) {
        const CsvRecord& record = (*records)[r];
        const auto field = [&](const std::string& name) -> std::string {
            const auto column = columns.find(name);
            if (column == columns.end() || column->second >= record.fields.size()) {
                return {};
            }
            // Our own files guard what a spreadsheet would take for a formula: a MAC too.
            return std::string{Unguarded(record.fields[column->second])};
        };
        if (record.fields.size() != columns.size()) {
            problems.Add([&] {
                return PlanTexts::tr("line %1: %2 fields, the header has %3")
                    .arg(record.line)
                    .arg(record.fields.size())
                    .arg(columns.size());
            });
            continue;
        }
        WantedDevice device;
        device.line = record.line;
        device.mac = field("mac");
        device.ip = field(prefix + "ip");
        device.netmask = field(prefix + "netmask");
        device.gateway = field(prefix + "gateway");
        device.restoring = restore;
        if (restore && device.ip.empty() && device.netmask.empty() && device.gateway.empty()) {
            if (skipped != nullptr) {
                *skipped << PlanTexts::tr("line %1: %2 has no previous settings, left out")
                                .arg(record.line)
                                .arg(Echoed(device.mac));
            }
            continue;
        }
        const QString dhcpName = QString::fromStdString(prefix + "dhcp");
        const QString dhcp = QString::fromStdString(field(prefix + "dhcp"));
        const std::optional<std::optional<bool>> dhcpValue = SwitchWord(dhcp);
        if (!dhcpValue) {
            problems.Add([&] {
                return PlanTexts::tr("line %1: %2").arg(device.line).arg(NoSwitch(dhcpName, dhcp));
            });
            continue;
        }
        device.dhcp = *dhcpValue;
        // A result's family is not taken as given: the discovery learns each device's settings
        // now, so one that has them back already is sent nothing.
        const QString family =
            restore ? QString() : QString::fromStdString(field("family")).trimmed();
        if (!family.isEmpty()) {
            const std::optional<std::optional<DeviceFamily>> familyValue =
                FamilyWord(family, false);
            if (!familyValue) {
                problems.Add([&] {
                    return PlanTexts::tr("line %1: %2")
                        .arg(device.line)
                        .arg(NoFamily(QStringLiteral("family"), family, false));
                });
                continue;
            }
            device.family = *familyValue;
        }
        devices.push_back(std::move(device));
    }
    if (!problems.Empty()) {
        Refuse(Kind::BadLines,
               PlanTexts::tr("%1 refused, nothing sent: %2").arg(source, problems.Joined()));
    }
    if (devices.empty()) {
        Refuse(Kind::NoPrevious,
               PlanTexts::tr("%1 lists no device with previous settings").arg(source));
    }
    return devices;
}
