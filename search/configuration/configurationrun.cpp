// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/configuration/configurationrun.h"

#include "protocol/dottedquad.h"
#include "search/common/celltext.h"
#include "search/records/devicerecord.h"
#include "search/searchcontroller.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <map>
#include <QDateTime>
#include <QEventLoop>

RefusedError::RefusedError(Kind kind, const QStringList& reasons)
    : std::runtime_error(reasons.join(QStringLiteral("; ")).toStdString()), m_kind(kind),
      m_reasons(reasons)
{}

ConfigurationRun::ConfigurationRun(SearchController& search, std::vector<WantedDevice> devices,
                                   Listening mode, QObject* parent)
    : QObject(parent), m_search(search),
      // A watch listens for both families; a run in its midst must not deafen it to one.
      m_mode(search.Mode() == Listening::Both ? Listening::Both : mode)
{
    for (WantedDevice& wanted : devices) {
        m_byMac.emplace(MacKey(wanted.mac), m_devices.size());
        Device& device = m_devices.emplace_back();
        device.found = wanted.family.has_value();
        device.typed = wanted.mac;
        device.wanted = std::move(wanted);
        if (!device.found) {
            continue;
        }
        // Listed already: what it answered with last is what it has now, and from where.
        const RowStore& rows = m_search.Rows(*device.wanted.family);
        if (const std::optional<std::size_t> row = rows.RowOf(device.wanted.mac)) {
            const RowId id{*device.wanted.family, *row};
            // Heard from two addresses: a device that moved since the search (a batch, a
            // restore), or a second answerer as its MAC. A discovery of this run's tells which,
            // before anything is sent.
            if (m_search.Router().Flags().SourcesOf(id).second != 0) {
                device.found = false;
                continue;
            }
            for (std::size_t column = 0; column < rows.Columns(); ++column) {
                device.before.emplace_back(rows.Cell(*row, column));
            }
            device.source = m_search.Router().Flags().LastSourceOf(id);
        }
        ++m_found;
        ++m_foundAsTyped;
    }
    m_deadline.setSingleShot(true);
    // A coarse timer may end the wait up to 5 % early.
    m_deadline.setTimerType(Qt::PreciseTimer);
    m_rediscovery.setSingleShot(true);
    m_rediscovery.setTimerType(Qt::PreciseTimer);
    m_sending.setSingleShot(true);
    m_sending.setTimerType(Qt::PreciseTimer);
    m_adapterCheck.setSingleShot(true);
    m_search.Router().AddObserver(*this);
}

ConfigurationRun::~ConfigurationRun() = default;

ConfigurationRun::Device* ConfigurationRun::About(const HeardReply& reply)
{
    const std::string_view mac =
        m_search.Rows(reply.family).Cell(reply.row, KeyColumn(reply.family));
    // Every spelling SameMac takes as one device has one key.
    const auto found = m_byMac.find(MacKey(mac));
    return found == m_byMac.end() ? nullptr : &m_devices[found->second];
}

bool ConfigurationRun::Witness(Device& device, std::uint32_t source, std::string_view ip)
{
    // Replies made up by tests and benchmarks come from nowhere.
    if (source == 0) {
        return true;
    }
    if (device.source == 0) {
        device.source = source;
    }
    // With DHCP the device picks its new address; it answers from the one it shows.
    const std::optional<std::uint32_t> moved =
        DottedQuadValue(device.wanted.dhcp.value_or(false) ? ip : device.wanted.ip);
    if (source == device.source || (device.sent && moved == source)) {
        return true;
    }
    if (device.otherSource == 0) {
        device.otherSource = source;
    }
    return false;
}

void ConfigurationRun::Heard(const HeardReply& reply)
{
    Device* device = About(reply);
    if (device == nullptr || m_phase == Phase::Over ||
        (device->found && device->wanted.family != reply.family)) {
        return;
    }
    const auto index = static_cast<std::size_t>(device - m_devices.data());
    const RowStore& rows = m_search.Rows(reply.family);
    const std::string_view mac = rows.Cell(reply.row, KeyColumn(reply.family));
    const std::string_view ip = rows.Cell(reply.row, SettingsOf(reply.family).ip);
    // The text typed, after another spelling answered first: the device answering with exactly
    // that text is the one meant.
    const bool asTyped = device->found && mac == device->typed && device->wanted.mac != mac;
    if (m_phase == Phase::Learning && (!device->found || asTyped)) {
        // Its family, its MAC text exactly as it sends it for the payload, and what it has now.
        if (asTyped) {
            if (device->otherSource == 0 && device->source != reply.source) {
                device->otherSource = device->source;
            }
            device->source = reply.source;
            device->before.clear();
        } else {
            device->found = true;
            ++m_found;
            Witness(*device, reply.source, ip);
        }
        device->wanted.family = reply.family;
        device->wanted.mac = mac;
        m_foundAsTyped += mac == device->typed ? 1U : 0U;
        for (std::size_t column = 0; column < rows.Columns(); ++column) {
            device->before.emplace_back(rows.Cell(reply.row, column));
        }
        emit DeviceChanged(index);
        // Found in another spelling, a device may yet answer as typed: the wait is sat out.
        if (m_foundAsTyped == m_devices.size()) {
            // Not from inside the reply road: sending changes what it listens for.
            m_deadline.start(0);
        }
        return;
    }
    // Another spelling from its own address is not the text the request named.
    const bool own = Witness(*device, reply.source, ip) && mac == device->wanted.mac;
    // Once said verified, a device stays so: its record may be out already.
    if (m_phase != Phase::Verifying || !device->sent || device->decided) {
        return;
    }
    const bool conflict = device->otherSource != 0;
    if (own) {
        device->answered = true;
        device->cells.clear();
        for (std::size_t column = 0; column < rows.Columns(); ++column) {
            device->cells.emplace_back(rows.Cell(reply.row, column));
        }
        device->verified = !conflict && Carries(reply.family, device->wanted,
                                                [device](std::size_t column) -> std::string_view {
                                                    return device->cells[column];
                                                });
        device->unchangedSince = !device->verified;
        emit DeviceChanged(index);
    }
    if (device->verified || conflict) {
        ++m_settled;
        Decide(index);
        if (device->verified) {
            Release(index);
        }
        if (AllSentSettled() && !Sending() && !m_adapterTrouble) {
            m_deadline.start(0);
        }
    }
}

void ConfigurationRun::Decide(std::size_t index)
{
    Device& device = m_devices[index];
    if (std::exchange(device.decided, true)) {
        return;
    }
    const QDateTime now = QDateTime::currentDateTime();
    device.decidedAt = now.toOffsetFromUtc(now.offsetFromUtc()).toString(Qt::ISODate).toStdString();
    if (device.found) {
        const DeviceFamily family = *device.wanted.family;
        if (const std::optional<std::size_t> row = m_search.Rows(family).RowOf(device.wanted.mac)) {
            const AddressFlags& flags = m_search.Router().Flags();
            device.adapter =
                flags.NetworkOf(flags.PlaceOfRow({family, *row})).adapter.toUtf8().toStdString();
        }
    }
    emit Decided(index);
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

void ConfigurationRun::Check(Surroundings around, bool sendQuestioned)
{
    AddHeard(around, m_search.Router());
    std::vector<WantedDevice> wanted;
    for (const Device& device : m_devices) {
        wanted.push_back(device.wanted);
    }
    if (m_checks.askTheLink && RefusalsOf(wanted, around).empty()) {
        // Only the devices found are sent anything.
        std::vector<WantedDevice> found;
        std::copy_if(wanted.begin(), wanted.end(), std::back_inserter(found),
                     [](const WantedDevice& device) { return device.family.has_value(); });
        AskTheLink(found, around, m_search.Neighbours());
        m_uncheckedNote = UncheckedText(around);
        emit LinkAsked();
    }
    QStringList reasons;
    for (const Refusal& refusal : RefusalsOf(wanted, around)) {
        reasons << refusal.text;
    }
    if (!reasons.isEmpty()) {
        throw RefusedError(RefusedError::Kind::Refused, reasons);
    }
    // Which spelling was meant is the sender's, as typed.
    std::vector<WantedDevice> typed = wanted;
    for (std::size_t index = 0; index < typed.size(); ++index) {
        typed[index].mac = m_devices[index].typed;
    }
    QStringList notes;
    for (const Question& question : QuestionsOf(typed, around)) {
        (question.kind == Question::Kind::SharedBefore ? notes : reasons) << question.text;
    }
    if (!reasons.isEmpty() && !sendQuestioned) {
        throw RefusedError(RefusedError::Kind::Asked, reasons);
    }
    m_notes = notes;
    // Sent without verifying, the order is all there is; verifying, each waits for its leavers.
    m_waiting.assign(m_devices.size(), {});
    m_waitsFor.assign(m_devices.size(), 0);
    const std::vector<std::vector<std::size_t>> waits = LeaversFirst(wanted, around);
    for (std::size_t device = 0; device < waits.size(); ++device) {
        for (const std::size_t leaver : waits[device]) {
            m_waiting[leaver].push_back(device);
            ++m_waitsFor[device];
        }
    }
}

void ConfigurationRun::Release(std::size_t device)
{
    const bool sending = Sending();
    for (const std::size_t waiting : std::exchange(m_waiting[device], {})) {
        const Device& held = m_devices[waiting];
        if (--m_waitsFor[waiting] == 0 && held.found && !held.alreadySet) {
            m_toSend.push_back(waiting);
        }
    }
    if (!sending && Sending()) {
        // Not from inside the reply road: sending changes what it listens for.
        m_sending.start(0);
    }
}

void ConfigurationRun::Start(const Timing& timing, const Checks& checks)
{
    m_timing = timing;
    m_checks = checks;
    m_search.Router().SetMode(m_mode);
    connect(&m_deadline, &QTimer::timeout, this, [this] {
        if (m_phase == Phase::Learning) {
            try {
                Send();
            } catch (...) {
                m_failure = std::current_exception();
                End();
            }
        } else {
            if (m_adapterTrouble) {
                LoseTheAdapter(*m_adapterTrouble);
                return;
            }
            End();
        }
    });
    connect(&m_adapterCheck, &QTimer::timeout, this, &ConfigurationRun::LookForTheAdapter);
    connect(&m_rediscovery, &QTimer::timeout, this, &ConfigurationRun::Rediscover);
    connect(&m_sending, &QTimer::timeout, this, &ConfigurationRun::SendSome);
    if (m_found < m_devices.size()) {
        m_phase = Phase::Learning;
        m_search.DiscoverInRounds();
        m_deadline.start(timing.discoveryMs);
        if (timing.rediscoverMs > 0 && timing.rediscoverMs < timing.discoveryMs) {
            m_rediscovery.start(timing.rediscoverMs);
        }
        return;
    }
    Send();
}

void ConfigurationRun::Send()
{
    m_learnt = true;
    m_search.EndRounds(); // from here the run asks on its own
    m_rediscovery.stop();
    Check(m_checks.around, m_checks.sendQuestioned);
    m_checked = true;
    for (std::size_t index = 0; index < m_devices.size(); ++index) {
        Device& device = m_devices[index];
        // Sending a device what it has would gain nothing: a plan can be run again safely.
        // What a second answerer showed proves nothing: it is sent, and judged a conflict.
        device.alreadySet = !m_checks.sendAlreadySet && !device.before.empty() &&
                            device.otherSource == 0 &&
                            Carries(*device.wanted.family, device.wanted,
                                    [&device](std::size_t column) -> std::string_view {
                                        return device.before[column];
                                    });
        if (device.found && !device.alreadySet && m_waitsFor[index] == 0) {
            m_toSend.push_back(index);
        }
        if (!device.found || device.alreadySet || m_checks.dryRun) {
            Decide(index);
        }
    }
    if (m_checks.dryRun) {
        End();
        return;
    }
    // Answers to what was sent are taken in while the rest is being sent.
    m_phase = Phase::Verifying;
    SendSome();
}

bool ConfigurationRun::Reached(const std::function<void()>& send)
{
    try {
        send();
        return true;
    } catch (const EndpointError&) {
        // What was sent stays said; the rest waits for the adapter, or is not sent.
        Trouble(std::current_exception());
    } catch (...) {
        m_failure = std::current_exception();
        End();
    }
    return false;
}

void ConfigurationRun::SendSome()
{
    if (m_phase != Phase::Verifying) {
        return;
    }
    // Every device hears every request: faster, a small device's receive queue overflows and
    // the request it needed is lost with the others.
    constexpr std::size_t kRequestsPerMs = 16;
    const bool through = Reached([this] {
        m_search.CheckAnswersCanArrive();
        for (std::size_t burst = 0; burst < kRequestsPerMs && Sending(); ++burst) {
            const std::size_t index = m_toSend[m_nextToSend++];
            Device& device = m_devices[index];
            m_search.SendCheckedConfiguration(
                ConfigurationPayload(*device.wanted.family, device.wanted), m_mode);
            ++device.sends;
            // An answer from before this request says nothing of whether it arrived.
            device.unchangedSince = false;
            if (!device.sent) {
                device.sent = true;
                ++m_sent;
                emit DeviceChanged(index);
                if (m_timing.verifyMs <= 0) {
                    Release(index);
                }
            }
        }
    });
    if (!through) {
        return;
    }
    if (Sending()) {
        m_sending.start(1);
        return;
    }
    if (m_timing.verifyMs <= 0 || m_sent == 0 || AllSentSettled()) {
        End();
        return;
    }
    if (!m_allSent) {
        m_allSent = true;
        m_deadline.start(m_timing.verifyMs);
        m_rediscovery.start(std::min(m_timing.rediscoverMs, m_timing.verifyMs));
    }
}

void ConfigurationRun::Rediscover()
{
    if (m_phase == Phase::Learning) {
        // A device whose discovery request or answer was lost is heard at the next.
        if (Reached([this] { m_search.Discover(); }) && m_phase == Phase::Learning) {
            m_rediscovery.start(m_timing.rediscoverMs);
        }
        return;
    }
    if (m_phase != Phase::Verifying) {
        return;
    }
    // Heard since without the settings: the request was lost, or the device ignores it. One
    // not heard at all is asked, not sent blind.
    const bool sending = Sending();
    for (std::size_t index = 0; index < m_devices.size(); ++index) {
        Device& device = m_devices[index];
        if (device.unchangedSince && !device.decided && device.sends < kMaxSends &&
            std::find(m_toSend.begin() + static_cast<std::ptrdiff_t>(m_nextToSend), m_toSend.end(),
                      index) == m_toSend.end()) {
            device.unchangedSince = false;
            m_toSend.push_back(index);
        }
    }
    if (!sending && Sending()) {
        SendSome();
        if (m_phase != Phase::Verifying) {
            return;
        }
    }
    if (!Reached([this] {
            m_search.CheckAnswersCanArrive();
            m_search.Discover();
        })) {
        return;
    }
    m_rediscovery.start(m_timing.rediscoverMs);
}

void ConfigurationRun::Trouble(std::exception_ptr error)
{
    const std::optional<SearchController::AdapterTrouble> trouble = m_search.TroubleWithAdapters();
    // A flap or an address given back may mend within the time for answers; a gone adapter's
    // socket will not.
    if (!trouble || m_timing.verifyMs <= 0 || trouble->kind == EndpointError::Kind::AdapterGone) {
        if (trouble) {
            LoseTheAdapter(*trouble);
            return;
        }
        m_failure = std::move(error);
        End();
        return;
    }
    m_adapterTrouble = trouble;
    m_sending.stop();
    m_rediscovery.stop();
    if (!m_deadline.isActive()) {
        m_deadline.start(m_timing.verifyMs);
    }
    m_adapterCheck.start(kAdapterCheckMs);
}

void ConfigurationRun::LookForTheAdapter()
{
    if (m_phase != Phase::Verifying) {
        return;
    }
    m_adapterTrouble = m_search.TroubleWithAdapters();
    if (m_adapterTrouble) {
        if (m_adapterTrouble->kind == EndpointError::Kind::AdapterGone) {
            LoseTheAdapter(*m_adapterTrouble);
            return;
        }
        m_adapterCheck.start(kAdapterCheckMs);
        return;
    }
    // Back: the rest is sent, and the devices asked again, for their answers were not heard.
    if (Sending()) {
        SendSome();
    } else {
        Rediscover();
    }
}

void ConfigurationRun::LoseTheAdapter(const SearchController::AdapterTrouble& trouble)
{
    m_lostAdapter = trouble;
    m_failure = std::make_exception_ptr(
        EndpointError(trouble.kind, DuringTheRun(trouble), ClauseError::Opening::Name));
    End();
}

void ConfigurationRun::Interrupt()
{
    if (m_phase != Phase::Over) {
        m_interrupted = true;
    }
    Cancel();
}

void ConfigurationRun::Cancel()
{
    if (m_phase == Phase::Over) {
        return;
    }
    m_cancelled = true;
    End();
}

void ConfigurationRun::End()
{
    if (m_phase == Phase::Over) {
        return;
    }
    m_phase = Phase::Over;
    m_deadline.stop();
    m_rediscovery.stop();
    m_sending.stop();
    m_adapterCheck.stop();
    // Refused, nothing was judged; otherwise every device now has its last word.
    if (m_checked || m_cancelled) {
        for (std::size_t index = 0; index < m_devices.size(); ++index) {
            Decide(index);
        }
    }
    emit Over();
}

void ConfigurationRun::Run(const Timing& timing, const Checks& checks)
{
    QEventLoop loop;
    connect(this, &ConfigurationRun::Over, &loop, &QEventLoop::quit);
    Start(timing, checks);
    if (!IsOver()) {
        loop.exec();
    }
    // Whatever has been received by now is still taken in.
    m_search.StopListening();
    if (m_failure) {
        std::rethrow_exception(m_failure);
    }
}

Verdict ConfigurationRun::VerdictOf(const Device& device) const
{
    const bool verifying = m_timing.verifyMs > 0;
    // Stopped while the devices were looked for, a device not heard yet may well be there.
    const Verdict unsent = m_interrupted ? Verdict::Interrupted : Verdict::NotSent;
    return !device.found                ? (Stopped() && !m_learnt ? unsent : Verdict::NotFound)
           : device.alreadySet          ? Verdict::AlreadySet
           : m_checks.dryRun            ? Verdict::WouldSend
           : !device.sent               ? unsent
           : device.otherSource != 0    ? Verdict::Conflict
           : device.verified            ? Verdict::Verified
           : m_lostAdapter && verifying ? Verdict::AdapterLost
           : !verifying || Stopped()    ? Verdict::Sent
           : device.answered            ? Verdict::AnsweredUnchanged
                                        : Verdict::NoAnswer;
}

bool ConfigurationRun::SharesAsBefore(const Device& device) const
{
    if (!device.wanted.restoring || !device.answered) {
        return false;
    }
    const std::string& ip = device.wanted.ip;
    if (device.cells[SettingsOf(*device.wanted.family).ip] != ip) {
        return false;
    }
    for (const DeviceFamily family : {DeviceFamily::Json, DeviceFamily::Text}) {
        const RowStore& rows = m_search.Rows(family);
        const SettingColumns columns = SettingsOf(family);
        for (std::size_t row = 0; row < rows.Size(); ++row) {
            if (rows.Cell(row, columns.ip) != ip) {
                continue;
            }
            const auto other = m_byMac.find(MacKey(rows.Cell(row, columns.mac)));
            if (other == m_byMac.end() || !m_devices[other->second].wanted.restoring ||
                m_devices[other->second].wanted.ip != ip) {
                return false;
            }
        }
    }
    return true;
}

bool ConfigurationRun::AllGood() const
{
    return std::all_of(m_devices.begin(), m_devices.end(), [this](const Device& device) {
        const Verdict verdict = VerdictOf(device);
        return verdict == Verdict::Verified || verdict == Verdict::AlreadySet ||
               verdict == Verdict::WouldSend ||
               (verdict == Verdict::Sent && m_timing.verifyMs <= 0 && !Stopped());
    });
}

const std::vector<const char*>& ResultFields()
{
    static const std::vector<const char*> fields{
        "mac", "family", "result", "sends", "ip", "netmask", "gateway", "dhcp", "previous_ip",
        "previous_netmask", "previous_gateway", "previous_dhcp",
        // of the verdict, kept last for older readers
        "time", "adapter", "product",
        // the user's
        "label"};
    return fields;
}

std::vector<const char*> ResultFields(const WantedDevice& wanted)
{
    std::vector<const char*> fields = ResultFields();
    if (wanted.keptNames) {
        for (const std::string& name : *wanted.keptNames) {
            fields.push_back(KeptFieldName(name));
        }
    }
    return fields;
}

namespace {

void AddKept(Record& record, const WantedDevice& wanted)
{
    for (std::size_t column = 0; column < wanted.kept.size(); ++column) {
        record.push_back({KeptFieldName((*wanted.keptNames)[column]), wanted.kept[column]});
    }
}

} // namespace

Record ResultRecord(const ConfigurationRun& run, const ConfigurationRun::Device& device,
                    const Labels& labels)
{
    const WantedDevice& wanted = device.wanted;
    Record record{
        {"mac", Utf8(wanted.mac)},
        {"family", wanted.family ? Value{std::string{FamilyName(*wanted.family)}} : Value{Null{}}},
        {"result", std::string{VerdictName(run.VerdictOf(device))}}};
    record.push_back({"sends", std::int64_t{device.sends}});
    // The field names are the record's to keep: literals.
    using Names = std::array<const char*, 4>;
    const auto settings = [&record, &wanted](const std::vector<std::string>& cells,
                                             const Names& names) {
        if (cells.empty()) {
            for (const char* name : names) {
                record.push_back({name, Null{}});
            }
            return;
        }
        const SettingColumns columns = SettingsOf(*wanted.family);
        record.push_back({names[0], Utf8(cells[columns.ip])});
        record.push_back({names[1], Utf8(cells[columns.netmask])});
        record.push_back({names[2], Utf8(cells[columns.gateway])});
        record.push_back({names[3], wanted.family == DeviceFamily::Json
                                        ? TruthValue(cells[Index(JsonColumn::Dhcp)])
                                        : Value{Null{}}});
    };
    if (run.VerdictOf(device) == Verdict::WouldSend) {
        // What a dry run shows is what it would send.
        record.push_back({"ip", Utf8(wanted.ip)});
        record.push_back({"netmask", Utf8(wanted.netmask)});
        record.push_back({"gateway", Utf8(wanted.gateway)});
        record.push_back({"dhcp", wanted.family == DeviceFamily::Json
                                      ? TruthValue(wanted.dhcp.value_or(false) ? "True" : "False")
                                      : Value{Null{}}});
    } else {
        // A device that already had the settings answered with them before.
        settings(device.answered     ? device.cells
                 : device.alreadySet ? device.before
                                     : std::vector<std::string>{},
                 Names{"ip", "netmask", "gateway", "dhcp"});
    }
    settings(device.before,
             Names{"previous_ip", "previous_netmask", "previous_gateway", "previous_dhcp"});
    const std::vector<std::string>& heard = device.answered ? device.cells : device.before;
    std::string product;
    if (!heard.empty()) {
        product = heard[wanted.family == DeviceFamily::Json ? Index(JsonColumn::Production)
                                                            : Index(TextColumn::Production)];
    }
    using Named = std::pair<const char*, const std::string*>;
    for (const auto& [name, text] :
         std::array<Named, 3>{Named{"time", &device.decidedAt}, Named{"adapter", &device.adapter},
                              Named{"product", &product}}) {
        Value value = Null{};
        if (!text->empty()) {
            value = Utf8(*text);
        }
        record.push_back({name, std::move(value)});
    }
    AddLabel(record, labels);
    AddKept(record, wanted);
    return record;
}

Record NotFoundRecord(const WantedDevice& wanted, const Labels& labels)
{
    Record record{{"mac", Utf8(wanted.mac)},
                  {"family", Null{}},
                  {"result", std::string{VerdictName(Verdict::NotFound)}},
                  {"sends", std::int64_t{0}}};
    for (std::size_t field = record.size(); field + 1 < ResultFields().size(); ++field) {
        record.push_back({ResultFields()[field], Null{}});
    }
    AddLabel(record, labels);
    AddKept(record, wanted);
    return record;
}

QString VerdictSummary(const ConfigurationRun& run)
{
    std::map<Verdict, std::size_t> verdicts;
    for (const ConfigurationRun::Device& device : run.Devices()) {
        ++verdicts[run.VerdictOf(device)];
    }
    QStringList summary;
    for (const Verdict verdict :
         {Verdict::Verified, Verdict::AlreadySet, Verdict::WouldSend, Verdict::Sent,
          Verdict::AnsweredUnchanged, Verdict::Conflict, Verdict::NoAnswer, Verdict::AdapterLost,
          Verdict::NotSent, Verdict::Interrupted, Verdict::NotFound}) {
        if (const auto found = verdicts.find(verdict); found != verdicts.end()) {
            summary << QStringLiteral("%1 %2").arg(found->second).arg(VerdictText(verdict));
        }
    }
    return summary.join(QStringLiteral(", "));
}

QString VerdictText(Verdict verdict)
{
    switch (verdict) {
    case Verdict::Sent:
        return ConfigurationRun::tr("sent");
    case Verdict::Verified:
        return ConfigurationRun::tr("verified");
    case Verdict::AnsweredUnchanged:
        return ConfigurationRun::tr("answered-unchanged");
    case Verdict::NoAnswer:
        return ConfigurationRun::tr("no-answer");
    case Verdict::NotFound:
        return ConfigurationRun::tr("not-found");
    case Verdict::AlreadySet:
        return ConfigurationRun::tr("already-set");
    case Verdict::WouldSend:
        return ConfigurationRun::tr("would-send");
    case Verdict::NotSent:
        return ConfigurationRun::tr("not-sent");
    case Verdict::Interrupted:
        return ConfigurationRun::tr("interrupted");
    case Verdict::AdapterLost:
        return ConfigurationRun::tr("adapter-lost");
    case Verdict::Conflict:
        return ConfigurationRun::tr("conflict");
    }
    return {};
}

QString ConflictText(const ConfigurationRun::Device& device)
{
    return ConfigurationRun::tr("two devices answer as %1, from %2 and %3")
        .arg(CellToQString(device.wanted.mac),
             QString::fromStdString(DottedQuadText(device.source)),
             QString::fromStdString(DottedQuadText(device.otherSource)));
}
