// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/configuration/plan.h"

#include "search/common/filetext.h"
#include "search/configuration/configurationrun.h"
#include "search/records/csv.h"
#include "search/records/devicerecord.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>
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
    // German spreadsheets write their truth values as WAHR and FALSCH.
    if (word == QLatin1String("on") || word == QLatin1String("true") ||
        word == QLatin1String("yes") || word == QLatin1String("1") ||
        word == QLatin1String("wahr") || word == QLatin1String("ja")) {
        return std::optional<bool>{true};
    }
    if (word == QLatin1String("off") || word == QLatin1String("false") ||
        word == QLatin1String("no") || word == QLatin1String("0") ||
        word == QLatin1String("falsch") || word == QLatin1String("nein")) {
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

namespace {

// A header as it is looked up: any case, without the spaces, hyphens, underscores and dots that
// spreadsheets and languages put between words ("MAC Address", "ip_address", "IP-Adresse").
std::string Normalised(std::string_view header)
{
    QString name = QString::fromUtf8(header.data(), static_cast<qsizetype>(header.size()));
    name = name.toCaseFolded();
    name.removeIf(
        [](QChar c) { return c == u' ' || c == u'-' || c == u'_' || c == u'.' || c == u'\t'; });
    return name.toStdString();
}

// What people call the columns of records, each as Normalised gives it, beside the records' own
// names: the window's captions in English and German and the usual words of spreadsheets and
// other tools. The one table of them, for every reader of plans.
const std::map<std::string, std::string, std::less<>>& Aliases()
{
    static const std::map<std::string, std::string, std::less<>> aliases = [] {
        std::map<std::string, std::string, std::less<>> table{{"macaddress", "mac"},
                                                              {"macadresse", "mac"},
                                                              {"hardwareaddress", "mac"},
                                                              {"physicaladdress", "mac"},
                                                              {"physischeadresse", "mac"},
                                                              {"ipaddress", "ip"},
                                                              {"ipadresse", "ip"},
                                                              {"ipaddr", "ip"},
                                                              {"ipv4", "ip"},
                                                              {"ipv4address", "ip"},
                                                              {"ipv4adresse", "ip"},
                                                              {"subnetmask", "netmask"},
                                                              {"subnet", "netmask"},
                                                              {"mask", "netmask"},
                                                              {"netzmaske", "netmask"},
                                                              {"subnetzmaske", "netmask"},
                                                              {"subnetmaske", "netmask"},
                                                              {"maske", "netmask"},
                                                              {"defaultgateway", "gateway"},
                                                              {"standardgateway", "gateway"},
                                                              {"router", "gateway"},
                                                              {"gw", "gateway"},
                                                              {"familie", "family"},
                                                              {"production", "product"},
                                                              {"produkt", "product"},
                                                              {"version", "firmware"},
                                                              {"httpoffen", "http_open"},
                                                              {"httpsoffen", "https_open"}};
        // The records' own names, which the window's other captions (HttpPort…) are spelt like.
        for (const std::vector<const char*>* fields : {&DeviceFields(), &ResultFields()}) {
            for (const char* field : *fields) {
                table.emplace(Normalised(field), field);
            }
        }
        return table;
    }();
    return aliases;
}

// The record field a header names, or nothing for a column of the user's own.
std::optional<std::string> FieldOf(std::string_view header)
{
    const auto found = Aliases().find(Normalised(header));
    if (found == Aliases().end()) {
        return std::nullopt;
    }
    return found->second;
}

// Another header a column is found by, for a refusal that says what would be read; each
// language names one that Aliases() takes in it.
QString AliasesOf(const std::string& column)
{
    static const std::map<std::string, const char*> kShown{
        {"mac", QT_TRANSLATE_NOOP("PlanTexts", "MAC Address")},
        {"ip", QT_TRANSLATE_NOOP("PlanTexts", "IP Address")},
        {"netmask", QT_TRANSLATE_NOOP("PlanTexts", "Subnet Mask")},
        {"gateway", QT_TRANSLATE_NOOP("PlanTexts", "Default Gateway")}};
    const auto shown = kShown.find(column);
    return shown == kShown.end() ? QString() : PlanTexts::tr(shown->second);
}

QString SeparatorName(char separator)
{
    return separator == '\t' ? PlanTexts::tr("a tab")
                             : QStringLiteral("'%1'").arg(QLatin1Char(separator));
}

// A header read as one field: the character that most likely separates its columns instead.
std::optional<char> LikelySeparator(std::string_view header)
{
    std::map<char, std::size_t> counts;
    for (const char c : header) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80 && !std::isalnum(byte) && c != '_' && c != '-' && c != '"') {
            ++counts[c];
        }
    }
    const auto most =
        std::max_element(counts.begin(), counts.end(),
                         [](const auto& a, const auto& b) { return a.second < b.second; });
    return most == counts.end() ? std::nullopt : std::optional<char>(most->first);
}

} // namespace

std::vector<WantedDevice> ReadPlan(std::string_view text, const QString& source, bool restore,
                                   QStringList* skipped)
{
    using Kind = PlanError::Kind;
    if (const std::optional<QString> problem = TextProblem(text, source)) {
        Refuse(Kind::Unreadable, *problem);
    }
    // The header's own separator decides: a German spreadsheet writes ";", "Unicode text" tabs.
    const char separator = CsvSeparatorOf(text);
    std::string problem;
    std::optional<std::vector<CsvRecord>> records =
        ParseCsv(text, problem, {.separator = separator, .trimmed = true});
    if (!records) {
        Refuse(Kind::Unreadable,
               QStringLiteral("%1, %2").arg(source, QString::fromStdString(problem)));
    }
    // A spreadsheet's formatted range leaves rows of empty cells below the devices.
    std::erase_if(*records, [](const CsvRecord& record) {
        return std::all_of(record.fields.begin(), record.fields.end(),
                           [](const std::string& field) { return field.empty(); });
    });
    if (records->empty()) {
        Refuse(Kind::Empty, PlanTexts::tr("%1 holds no header and no device").arg(source));
    }
    const CsvRecord& header = records->front();
    const QString atHeader = PlanTexts::tr("%1, line %2").arg(source).arg(header.line);
    // A results file names the settings from before as previous_*: those are the ones wanted.
    const std::string prefix = restore ? "previous_" : "";
    std::vector<std::string> used{"mac", prefix + "ip", prefix + "netmask", prefix + "gateway",
                                  prefix + "dhcp"};
    if (!restore) {
        used.emplace_back("family");
    }
    std::map<std::string, std::size_t> columns;
    // Any other column of the program's own records makes the file one of them: an inventory,
    // an export, results. Their family is what was heard then, learnt again by the discovery.
    bool isRecord = restore;
    auto keptNames = std::make_shared<std::vector<std::string>>();
    std::vector<std::size_t> kept;
    for (std::size_t i = 0; i < header.fields.size(); ++i) {
        const std::string name{Unguarded(header.fields[i])};
        if (name.empty()) {
            continue; // a column without a name holds nothing that could be carried by name
        }
        const std::optional<std::string> field = FieldOf(name);
        if (field && std::find(used.begin(), used.end(), *field) != used.end()) {
            if (const auto [column, added] = columns.emplace(*field, i); !added) {
                Refuse(Kind::ColumnTwice,
                       PlanTexts::tr("%1: '%2' and '%3' are both the column '%4': keep one")
                           .arg(atHeader, Echoed(header.fields[column->second]), Echoed(name),
                                QString::fromStdString(*field)));
            }
        } else if (field) {
            isRecord = true;
        } else {
            if (std::any_of(keptNames->begin(), keptNames->end(), [&](const std::string& other) {
                    return Normalised(other) == Normalised(name);
                })) {
                Refuse(
                    Kind::ColumnTwice,
                    PlanTexts::tr("%1: column '%2' twice: rename one").arg(atHeader, Echoed(name)));
            }
            keptNames->push_back(name);
            kept.push_back(i);
        }
    }
    for (std::size_t need = 0; need < 4; ++need) {
        const std::string& needed = used[need];
        if (columns.contains(needed)) {
            continue;
        }
        if (header.fields.size() == 1) {
            const std::optional<char> likely = LikelySeparator(header.fields.front());
            Refuse(Kind::MissingColumn,
                   likely ? PlanTexts::tr("%1: the header has one field: is the separator '%2'? "
                                          "separate the columns by ',', ';' or a tab")
                                .arg(atHeader, Echoed(std::string{*likely}))
                          : PlanTexts::tr("%1: the header has one field: a plan names its "
                                          "columns mac, ip, netmask and gateway, separated by "
                                          "',', ';' or a tab")
                                .arg(atHeader));
        }
        // The first few: a message the size of a 64-column header helps nobody.
        constexpr std::size_t kNamesShown = 8;
        QStringList names;
        for (std::size_t i = 0; i < std::min(header.fields.size(), kNamesShown); ++i) {
            names << QStringLiteral("'%1'").arg(Echoed(header.fields[i]));
        }
        if (header.fields.size() > kNamesShown) {
            names << QStringLiteral("…");
        }
        const QString alias = AliasesOf(needed);
        const QString column = QString::fromStdString(needed);
        const QString has = names.join(QStringLiteral(", "));
        Refuse(
            Kind::MissingColumn,
            alias.isEmpty()
                ? PlanTexts::tr("%1: no column '%2'; the header has %3").arg(atHeader, column, has)
                : PlanTexts::tr("%1: no column '%2' (or '%3'); the header has %4")
                      .arg(atHeader, column, alias, has));
    }
    if (records->size() == 1) {
        Refuse(Kind::NoDevice, PlanTexts::tr("%1 lists no device").arg(source));
    }
    const std::size_t width = header.fields.size();
    RefusalList problems;
    std::vector<WantedDevice> devices;
    for (std::size_t r = 1; r < records->size(); ++r) {
        const CsvRecord& record = (*records)[r];
        // Our own files guard what a spreadsheet would take for a formula: a MAC too.
        const auto at = [&](std::size_t column) {
            return std::string{Unguarded(record.fields[column])};
        };
        const auto field = [&](const std::string& name) -> std::string {
            const auto column = columns.find(name);
            return column == columns.end() ? std::string{} : at(column->second);
        };
        // Cells beyond the header's are the formatted range's, as long as they are empty.
        const bool beyond =
            record.fields.size() > width &&
            std::any_of(record.fields.begin() + static_cast<std::ptrdiff_t>(width),
                        record.fields.end(), [](const std::string& cell) { return !cell.empty(); });
        if (record.fields.size() < width || beyond) {
            problems.Add([&] {
                return PlanTexts::tr("line %1: %2 fields, the header has %3 separated by %4")
                    .arg(record.line)
                    .arg(record.fields.size())
                    .arg(width)
                    .arg(SeparatorName(separator));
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
        // A record's family is not taken as given: the discovery learns each device's settings
        // now, so one that has them already is sent nothing.
        const QString family =
            isRecord ? QString() : QString::fromStdString(field("family")).toLower();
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
        if (!kept.empty()) {
            device.keptNames = keptNames;
            device.kept.reserve(kept.size());
            for (const std::size_t column : kept) {
                device.kept.push_back(at(column));
            }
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
