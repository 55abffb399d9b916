// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/configurationrun.h"

#include "search/devicerecord.h"
#include "search/searchcontroller.h"

#include <algorithm>
#include <array>
#include <functional>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

namespace {

// Runs the event loop for `ms`, or until `done` holds.
void RunFor(int ms, const std::function<bool()>& done)
{
    // A wait of zero or less, or a condition that already holds, returns at once. Run's last
    // verification round can compute a negative `left`, and it ends here without entering the
    // loop.
    if (ms <= 0 || done()) {
        return;
    }
    QEventLoop loop;
    // A coarse timer may end the wait up to 5 % early.
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    // `done` is a plain predicate with no signal to watch, so it is polled every 10 ms. A wait
    // therefore ends at most about 10 ms after the condition comes true.
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, &loop, [&loop, &done] {
        if (done()) {
            loop.quit();
        }
    });
    look.start(10);
    loop.exec();
}

} // namespace

// The reasons become one message joined by "; ": {"a", "b"} gives "a; b".
RefusedError::RefusedError(const QStringList& reasons)
    : std::runtime_error(reasons.join(QStringLiteral("; ")).toStdString())
{}

// A device whose plan already names its family counts as found, so the discovery does not wait for
// it. Registering as an observer is what routes every reply to Heard.
ConfigurationRun::ConfigurationRun(SearchController& search, std::vector<WantedDevice> devices)
    : m_search(search)
{
    for (WantedDevice& wanted : devices) {
        Device& device = m_devices.emplace_back();
        device.found = wanted.family.has_value();
        device.wanted = std::move(wanted);
    }
    m_search.Router().AddObserver(*this);
}

ConfigurationRun::~ConfigurationRun() = default;

// `holds` points to one of Device's bool members, so this one helper counts found, sent or
// verified devices.
std::size_t ConfigurationRun::Count(bool Device::*holds) const
{
    return static_cast<std::size_t>(std::count_if(m_devices.begin(), m_devices.end(),
                                                  [holds](const Device& d) { return d.*holds; }));
}

// The reply's key-column cell is compared with each wanted MAC through SameMac, and the first
// match wins. A reply from a device outside the plan gives nullptr.
ConfigurationRun::Device* ConfigurationRun::About(const HeardReply& reply)
{
    const std::string_view mac =
        m_search.Rows(reply.family).Cell(reply.row, KeyColumn(reply.family));
    const auto found = std::find_if(m_devices.begin(), m_devices.end(),
                                    [mac](const Device& d) { return SameMac(d.wanted.mac, mac); });
    return found == m_devices.end() ? nullptr : &*found;
}

void ConfigurationRun::Heard(const HeardReply& reply)
{
    Device* device = About(reply);
    if (device == nullptr) {
        return;
    }
    const RowStore& rows = m_search.Rows(reply.family);
    // During learning, the first reply from an unfound device fills in its family and its
    // before-cells. The early return keeps that reply from being taken as an answer to a
    // configuration.
    if (m_learning && !device->found) {
        // Its family, its MAC text exactly as it sends it for the payload, and what it has now.
        device->found = true;
        device->wanted.family = reply.family;
        device->wanted.mac = rows.Cell(reply.row, KeyColumn(reply.family));
        for (std::size_t column = 0; column < rows.Columns(); ++column) {
            device->before.emplace_back(rows.Cell(reply.row, column));
        }
        return;
    }
    // Only replies that arrive after sending, and only from the family the payload went to, count
    // as answers.
    if (!device->sent || device->wanted.family != reply.family) {
        return;
    }
    device->answered = true;
    // Each new answer replaces the last one, and verified is recomputed. A later reply that lacks
    // the settings can therefore turn verified back to false.
    device->cells.clear();
    for (std::size_t column = 0; column < rows.Columns(); ++column) {
        device->cells.emplace_back(rows.Cell(reply.row, column));
    }
    device->verified =
        Carries(reply.family, device->wanted,
                [device](std::size_t column) -> std::string_view { return device->cells[column]; });
}

// The MAC and IP of every row heard in both families are appended, so that RefusalsOf and
// QuestionsOf see the devices around.
void AddHeard(Surroundings& around, const ReplyRouter& router)
{
    for (const DeviceFamily family : {DeviceFamily::Json, DeviceFamily::Text}) {
        const RowStore& rows = router.Rows(family);
        const SettingColumns columns = SettingsOf(family);
        for (std::size_t row = 0; row < rows.Size(); ++row) {
            around.heard.push_back({std::string{rows.Cell(row, columns.mac)},
                                    std::string{rows.Cell(row, columns.ip)}});
        }
    }
}

// `around` is taken by value, so the heard devices are never added to the caller's copy. Refusals
// throw even with force; questions throw only without it.
void ConfigurationRun::Check(Surroundings around, bool force) const
{
    AddHeard(around, m_search.Router());
    std::vector<WantedDevice> wanted;
    for (const Device& device : m_devices) {
        wanted.push_back(device.wanted);
    }
    QStringList reasons;
    for (const Refusal& refusal : RefusalsOf(wanted, around)) {
        reasons << refusal.text;
    }
    if (!reasons.isEmpty()) {
        throw RefusedError(reasons);
    }
    if (force) {
        return;
    }
    for (const WantedDevice& device : wanted) {
        for (const Question& question : QuestionsOf(device, around)) {
            reasons << question.text;
        }
    }
    if (!reasons.isEmpty()) {
        reasons.back() += QStringLiteral(" (--force sends them all the same)");
        throw RefusedError(reasons);
    }
}

void ConfigurationRun::Run(const std::vector<SearchPlace>& places, const Timing& timing,
                           const Checks& checks)
{
    // Discovery comes before Check, so the check sees the devices heard. Sending follows, then
    // verification. When every family is already known, the run only listens.
    m_verifying = timing.verifyMs > 0;
    const std::size_t unknown = m_devices.size() - Count(&Device::found);
    if (unknown > 0) {
        m_learning = true;
        m_search.Search(places, Listening::Both);
        // The wait lasts discoveryMs, or until every device is found.
        RunFor(timing.discoveryMs, [this] { return Count(&Device::found) == m_devices.size(); });
        m_learning = false;
    } else {
        m_search.Listen(places, Listening::Both);
    }
    Check(checks.around, checks.force);
    m_dryRun = checks.dryRun;
    for (Device& device : m_devices) {
        // Sending a device what it has would gain nothing: a plan can be run again safely.
        device.alreadySet = !checks.force && !device.before.empty() &&
                            Carries(*device.wanted.family, device.wanted,
                                    [&device](std::size_t column) -> std::string_view {
                                        return device.before[column];
                                    });
        // A device never found is never sent anything. A dry run sends nothing, yet it still works
        // out alreadySet for the verdicts. `before` is filled only by learning, so a device whose
        // plan gives its family is never alreadySet.
        if (device.found && !device.alreadySet && !m_dryRun) {
            m_search.SendConfiguration(ConfigurationPayload(*device.wanted.family, device.wanted),
                                       Listening::Both);
            device.sent = true;
        }
    }
    // Without verification, or in a dry run, listening stops right after sending.
    if (!m_verifying || m_dryRun) {
        m_search.Listener().Deactivate();
        return;
    }
    // Each round rediscovers, then waits the shorter of rediscoverMs and the time left. With
    // verifyMs 5000 and rediscoverMs 2000, rounds start near 0, 2000 and 4000, and the last one
    // waits about 1000.
    const std::size_t sent = Count(&Device::sent);
    const auto allVerified = [this, sent] { return Count(&Device::verified) == sent; };
    QElapsedTimer elapsed;
    elapsed.start();
    while (!allVerified() && elapsed.elapsed() < timing.verifyMs) {
        m_search.Discover();
        const int left = timing.verifyMs - static_cast<int>(elapsed.elapsed());
        RunFor(std::min(timing.rediscoverMs, left), allVerified);
    }
    // Whatever has been received by now is still taken in.
    m_search.Listener().Deactivate();
}

// The order of the checks decides the verdict. AlreadySet outranks a dry run, and a dry run
// reports WouldSend for every found device that is not already set.
Verdict ConfigurationRun::VerdictOf(const Device& device) const
{
    return !device.found       ? Verdict::NotFound
           : device.alreadySet ? Verdict::AlreadySet
           : m_dryRun          ? Verdict::WouldSend
           : !m_verifying      ? Verdict::Sent
           : device.verified   ? Verdict::Verified
           : device.answered   ? Verdict::AnsweredUnchanged
                               : Verdict::NoAnswer;
}

// A single device that is NotFound, AnsweredUnchanged or NoAnswer makes the whole run not good.
bool ConfigurationRun::AllGood() const
{
    return std::all_of(m_devices.begin(), m_devices.end(), [this](const Device& device) {
        const Verdict verdict = VerdictOf(device);
        return verdict == Verdict::Verified || verdict == Verdict::Sent ||
               verdict == Verdict::AlreadySet || verdict == Verdict::WouldSend;
    });
}

// These names, in this order, are the columns of a results file. ReadPlan finds previous_ip,
// previous_netmask, previous_gateway and previous_dhcp by them when restoring.
const std::vector<const char*>& ResultFields()
{
    static const std::vector<const char*> fields{"mac",
                                                 "family",
                                                 "result",
                                                 "ip",
                                                 "netmask",
                                                 "gateway",
                                                 "dhcp",
                                                 "previous_ip",
                                                 "previous_netmask",
                                                 "previous_gateway",
                                                 "previous_dhcp"};
    return fields;
}

Record ResultRecord(const ConfigurationRun& run, const ConfigurationRun::Device& device)
{
    const WantedDevice& wanted = device.wanted;
    // The family is null for a device that was never learned and never named one.
    Record record{
        {"mac", Utf8(wanted.mac)},
        {"family", wanted.family ? Value{std::string{FamilyName(*wanted.family)}} : Value{Null{}}},
        {"result", std::string{VerdictName(run.VerdictOf(device))}}};
    // The field names are the record's to keep: literals.
    using Names = std::array<const char*, 4>;
    const auto settings = [&record, &wanted](const std::vector<std::string>& cells,
                                             const Names& names) {
        // With no cells, for example a device that neither answered nor already had the settings,
        // all four settings are null.
        if (cells.empty()) {
            for (const char* name : names) {
                record.push_back({name, Null{}});
            }
            return;
        }
        // The cells' columns depend on the family. Cells exist only for a found device, so the
        // family is set here. Only the Json family has a DHCP cell, and a Text device's dhcp is
        // null.
        const SettingColumns columns = SettingsOf(*wanted.family);
        record.push_back({names[0], Utf8(cells[columns.ip])});
        record.push_back({names[1], Utf8(cells[columns.netmask])});
        record.push_back({names[2], Utf8(cells[columns.gateway])});
        record.push_back({names[3], wanted.family == DeviceFamily::Json
                                        ? TruthValue(cells[Index(JsonColumn::Dhcp)])
                                        : Value{Null{}}});
    };
    // A device that already had the settings answered with them before.
    settings(device.answered     ? device.cells
             : device.alreadySet ? device.before
                                 : std::vector<std::string>{},
             Names{"ip", "netmask", "gateway", "dhcp"});
    // The previous_* settings come from what the device had when it was learnt. A device whose
    // family came from the plan has none, so they are null.
    settings(device.before,
             Names{"previous_ip", "previous_netmask", "previous_gateway", "previous_dhcp"});
    return record;
}
