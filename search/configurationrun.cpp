// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/configurationrun.h"

#include "search/devicerecord.h"
#include "search/searchcontroller.h"

#include <algorithm>
#include <functional>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

namespace {

// Runs the event loop for `ms`, or until `done` holds.
void RunFor(int ms, const std::function<bool()>& done)
{
    if (ms <= 0 || done()) {
        return;
    }
    QEventLoop loop;
    // A coarse timer may end the wait up to 5 % early.
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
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

RefusedError::RefusedError(const QStringList& reasons)
    : std::runtime_error(reasons.join(QStringLiteral("; ")).toStdString())
{}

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

std::size_t ConfigurationRun::Count(bool Device::*holds) const
{
    return static_cast<std::size_t>(std::count_if(m_devices.begin(), m_devices.end(),
                                                  [holds](const Device& d) { return d.*holds; }));
}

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
    if (m_learning && !device->found) {
        // Its family, and its MAC text exactly as it sends it, for the payload.
        device->found = true;
        device->wanted.family = reply.family;
        device->wanted.mac = rows.Cell(reply.row, KeyColumn(reply.family));
        return;
    }
    if (!device->sent || device->wanted.family != reply.family) {
        return;
    }
    device->answered = true;
    device->cells.clear();
    for (std::size_t column = 0; column < rows.Columns(); ++column) {
        device->cells.emplace_back(rows.Cell(reply.row, column));
    }
    device->verified =
        Carries(reply.family, device->wanted,
                [device](std::size_t column) -> std::string_view { return device->cells[column]; });
}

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
    m_verifying = timing.verifyMs > 0;
    const std::size_t unknown = m_devices.size() - Count(&Device::found);
    if (unknown > 0) {
        m_learning = true;
        m_search.Search(places, Listening::Both);
        RunFor(timing.discoveryMs, [this] { return Count(&Device::found) == m_devices.size(); });
        m_learning = false;
    } else {
        m_search.Listen(places, Listening::Both);
    }
    Check(checks.around, checks.force);
    for (Device& device : m_devices) {
        if (device.found) {
            m_search.SendConfiguration(ConfigurationPayload(*device.wanted.family, device.wanted),
                                       Listening::Both);
            device.sent = true;
        }
    }
    if (!m_verifying) {
        return;
    }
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

Verdict ConfigurationRun::VerdictOf(const Device& device) const
{
    return !device.found     ? Verdict::NotFound
           : !m_verifying    ? Verdict::Sent
           : device.verified ? Verdict::Verified
           : device.answered ? Verdict::AnsweredUnchanged
                             : Verdict::NoAnswer;
}

bool ConfigurationRun::AllGood() const
{
    return std::all_of(m_devices.begin(), m_devices.end(), [this](const Device& device) {
        const Verdict verdict = VerdictOf(device);
        return verdict == Verdict::Verified || verdict == Verdict::Sent;
    });
}

const std::vector<const char*>& ResultFields()
{
    static const std::vector<const char*> fields{"mac",     "family",  "result", "ip",
                                                 "netmask", "gateway", "dhcp"};
    return fields;
}

Record ResultRecord(const ConfigurationRun& run, const ConfigurationRun::Device& device)
{
    const WantedDevice& wanted = device.wanted;
    Record record{
        {"mac", Utf8(wanted.mac)},
        {"family", wanted.family ? Value{std::string{FamilyName(*wanted.family)}} : Value{Null{}}},
        {"result", std::string{VerdictName(run.VerdictOf(device))}}};
    if (device.answered) {
        const SettingColumns columns = SettingsOf(*wanted.family);
        record.push_back({"ip", Utf8(device.cells[columns.ip])});
        record.push_back({"netmask", Utf8(device.cells[columns.netmask])});
        record.push_back({"gateway", Utf8(device.cells[columns.gateway])});
        record.push_back({"dhcp", wanted.family == DeviceFamily::Json
                                      ? TruthValue(device.cells[Index(JsonColumn::Dhcp)])
                                      : Value{Null{}}});
    } else {
        for (const char* name : {"ip", "netmask", "gateway", "dhcp"}) {
            record.push_back({name, Null{}});
        }
    }
    return record;
}
