// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/configuration/plan.h"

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

} // namespace

std::optional<bool> SwitchValue(const QString& name, const QString& text)
{
    const QString word = text.trimmed().toLower();
    if (word.isEmpty()) {
        return std::nullopt;
    }
    if (word == QLatin1String("on") || word == QLatin1String("true") ||
        word == QLatin1String("yes") || word == QLatin1String("1")) {
        return true;
    }
    if (word == QLatin1String("off") || word == QLatin1String("false") ||
        word == QLatin1String("no") || word == QLatin1String("0")) {
        return false;
    }
    Refuse(PlanError::Kind::BadValue,
           PlanTexts::tr("%1 wants on or off, not '%2'").arg(name, text));
}

std::optional<DeviceFamily> FamilyValue(const QString& name, const QString& text, bool bothAllowed)
{
    if (text == QLatin1String("json")) {
        return DeviceFamily::Json;
    }
    if (text == QLatin1String("text")) {
        return DeviceFamily::Text;
    }
    if (bothAllowed && (text.isEmpty() || text == QLatin1String("both"))) {
        return std::nullopt;
    }
    Refuse(PlanError::Kind::BadValue, PlanTexts::tr("%1 wants %2, not '%3'")
                                          .arg(name,
                                               bothAllowed ? PlanTexts::tr("json, text or both")
                                                           : PlanTexts::tr("json or text"),
                                               text));
}

std::vector<WantedDevice> ReadPlan(const std::string& text, const QString& source, bool restore,
                                   QStringList* skipped)
{
    using Kind = PlanError::Kind;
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
            Refuse(Kind::UnknownColumn, PlanTexts::tr("%1, line 1: unknown column '%2' (%3)")
                                            .arg(source, QString::fromStdString(name),
                                                 known.join(QStringLiteral(", "))));
        }
        if (!columns.emplace(name, i).second) {
            Refuse(Kind::ColumnTwice, PlanTexts::tr("%1, line 1: column '%2' twice")
                                          .arg(source, QString::fromStdString(name)));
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
    QStringList problems;
    std::vector<WantedDevice> devices;
    for (std::size_t r = 1; r < records->size(); ++r) {
        const CsvRecord& record = (*records)[r];
        const auto field = [&](const std::string& name) -> std::string {
            const auto column = columns.find(name);
            if (column == columns.end() || column->second >= record.fields.size()) {
                return {};
            }
            return record.fields[column->second];
        };
        if (record.fields.size() != columns.size()) {
            problems << PlanTexts::tr("line %1: %2 fields, the header has %3")
                            .arg(record.line)
                            .arg(record.fields.size())
                            .arg(columns.size());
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
                                .arg(QString::fromStdString(device.mac));
            }
            continue;
        }
        try {
            device.dhcp = SwitchValue(QString::fromStdString(prefix + "dhcp"),
                                      QString::fromStdString(field(prefix + "dhcp")));
            // A result's family is not taken as given: the discovery learns each device's
            // settings now, so one that has them back already is sent nothing.
            const QString family =
                restore ? QString() : QString::fromStdString(field("family")).trimmed();
            if (!family.isEmpty()) {
                device.family = FamilyValue(QStringLiteral("family"), family, false);
            }
        } catch (const PlanError& error) {
            problems << PlanTexts::tr("line %1: %2")
                            .arg(device.line)
                            .arg(QString::fromUtf8(error.what()));
            continue;
        }
        devices.push_back(std::move(device));
    }
    if (!problems.isEmpty()) {
        Refuse(Kind::BadLines, PlanTexts::tr("%1 refused, nothing sent: %2")
                                   .arg(source, problems.join(QStringLiteral("; "))));
    }
    if (devices.empty()) {
        Refuse(Kind::NoPrevious,
               PlanTexts::tr("%1 lists no device with previous settings").arg(source));
    }
    return devices;
}
