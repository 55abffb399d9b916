// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/commands.h"

#include "cli/eventhooks.h"
#include "search/common/celltext.h"
#include "search/common/searchplace.h"
#include "search/common/stopsignals.h"
#include "search/configuration/configurationrun.h"
#include "search/records/devicerecord.h"
#include "search/searchcontroller.h"
#include "search/silence.h"
#include "search/transport/udplink.h"
#include "search/watch.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <functional>
#include <optional>
#include <QCoreApplication>
#include <QDateTime>
#include <QEventLoop>
#include <QLoggingCategory>
#include <QTimer>

namespace {

// The context of this file's texts in the translations.
struct CommandsTexts
{
    Q_DECLARE_TR_FUNCTIONS(CommandsTexts)
};

// The search core of one command over the host's sockets and adapters: listening on the reply
// port from the start, as the window does, under an instance number of its own.
struct Core
{
    Core()
    {
        search.Activate();
        search.DrawInstance();
    }

    UdpLink link;
    SearchController search{link, TakeHostAdapters};
};

// The places `wanted` names on this host; an unknown name is a usage error that lists the
// adapters there are.
std::vector<SearchPlace> Choose(const QString& wanted, const std::vector<HostAdapter>& host)
{
    try {
        return ChoosePlaces(wanted, host);
    } catch (const AdapterError& error) {
        if (error.What() != AdapterError::Kind::Unknown) {
            throw RunError(error.what());
        }
        QStringList names;
        for (const HostAdapter& adapter : host) {
            names << CellToQString(adapter.info.Description);
        }
        const QString unknown = QString::fromStdString(error.what());
        throw UsageError(
            (names.isEmpty()
                 ? CommandsTexts::tr("%1: it has no network adapter but loopback").arg(unknown)
                 : CommandsTexts::tr("%1 (adapters: %2; or all)")
                       .arg(unknown, names.join(QStringLiteral(", "))))
                .toStdString());
    }
}

Listening ListeningFor(std::optional<DeviceFamily> family)
{
    if (!family) {
        return Listening::Both;
    }
    return *family == DeviceFamily::Json ? Listening::Json : Listening::Text;
}

// The rows in the order the devices first answered, across both families.
class Hearing final : public ReplyObserver
{
public:
    void Heard(const HeardReply& reply) override
    {
        if (reply.added) {
            m_order.push_back({reply.family, reply.row});
            if (m_added) {
                m_added();
            }
        }
    }

    const std::vector<RowId>& Order() const { return m_order; }
    // Told of every device first heard.
    void OnAdded(std::function<void()> added) { m_added = std::move(added); }

private:
    std::vector<RowId> m_order;
    std::function<void()> m_added;
};

// Why nothing answered, in the words and order the window's status line uses.
QString NoneAnswered(const std::vector<SearchPlace>& places, const std::vector<HostAdapter>& host,
                     const DropCounts& drops, std::optional<DeviceFamily> family)
{
    SilenceFacts facts;
    facts.drops = drops;
    QString where;
    if (places.size() == 1) {
        const SearchPlace& place = places.front();
        facts.adapter = place.name;
        const auto adapter =
            std::find_if(host.begin(), host.end(), [&place](const HostAdapter& candidate) {
                return CellToQString(candidate.info.Description) == place.name;
            });
        if (adapter != host.end()) {
            facts.adapterUp = adapter->up;
        }
        facts.hasIpv4 = !place.addresses.empty();
        facts.linkLocalOnly = LinkLocalOnly(place.addresses);
        where = place.addresses.empty()
                    ? place.name
                    : QStringLiteral("%1 (%2/%3)")
                          .arg(place.name, QString::fromStdString(place.addresses.front().ip))
                          .arg(place.addresses.front().prefixLength);
    } else {
        QStringList names;
        for (const SearchPlace& place : places) {
            names << place.name;
        }
        where = CommandsTexts::tr("any of %1").arg(names.join(QStringLiteral(", ")));
    }
    const QString other =
        family == DeviceFamily::Json ? QStringLiteral("text") : QStringLiteral("json");
    QString cause = SilenceText(facts, CommandsTexts::tr("the %1 family").arg(other));
    if (WhyNoneAnswered(facts) == Silence::OtherFamily) {
        cause += CommandsTexts::tr(" (use --family %1 or both)").arg(other);
    }
    return CommandsTexts::tr("no device answered on %1: %2").arg(where, cause);
}

// Prints the changes, with the devices that did not change when `all`; 3 when any changed.
int PrintChanges(const std::vector<InventoryChange>& changes, Format format, bool all,
                 const Labels& labels)
{
    const bool perField = format == Format::Csv || format == Format::Table;
    RecordWriter writer(FileSink(stdout), format, ChangeRecordFields(perField));
    for (const InventoryChange& change : changes) {
        if (all || change.kind != InventoryChange::Kind::Same) {
            for (const Record& record : ChangeRecords(change, perField, labels)) {
                writer.Write(record);
            }
        }
    }
    writer.Finish();
    const QString summary = ChangeSummary(changes);
    Say(summary.isEmpty() ? CommandsTexts::tr("nothing changed") : summary);
    return AnyChange(changes) ? 3 : 0;
}

} // namespace

void Say(const QString& text)
{
    std::fflush(stdout);
    std::fprintf(stderr, "netfindra-cli: %s\n", text.toUtf8().constData());
}

int RunAdapters(const AdaptersCommand& command)
{
    std::vector<Record> records;
    for (const HostAdapter& adapter : TakeHostAdapters()) {
        TextList addresses;
        for (const AdapterAddress& address : adapter.ipv4) {
            addresses.push_back(address.ip + "/" + std::to_string(address.prefixLength));
        }
        records.push_back({{"name", Utf8(adapter.info.Description)},
                           {"ipv4", std::move(addresses)},
                           {"mac", adapter.info.MACAddress},
                           {"up", adapter.up}});
    }
    WriteRecords(FileSink(stdout), command.format, {"name", "ipv4", "mac", "up"}, records);
    return 0;
}

int RunSearch(const SearchCommand& command)
{
    const std::vector<HostAdapter> host = TakeHostAdapters();
    const std::vector<SearchPlace> places = Choose(command.adapter, host);
    Core core;
    SearchController& search = core.search;
    Hearing hearing;
    search.Router().AddObserver(hearing);

    // The rounds share the wait, so a loss-free search takes as long as one request did.
    search.SetRounds({command.rounds, command.waitMs / command.rounds});
    QEventLoop loop;
    bool waited = false;
    const auto endOnceOver = [&] {
        if (waited && search.RoundsOver()) {
            loop.quit();
        }
    };
    QObject::connect(&search, &SearchController::RoundsEnded, &loop, endOnceOver);
    hearing.OnAdded([&] {
        if (command.expect && hearing.Order().size() >= *command.expect) {
            loop.quit();
        }
    });
    search.Search(places, ListeningFor(command.family));
    // A coarse timer may end the wait up to 5 % early.
    QTimer::singleShot(command.waitMs, Qt::PreciseTimer, &loop, [&] {
        waited = true;
        endOnceOver();
    });
    if (!command.expect || hearing.Order().size() < *command.expect) {
        loop.exec();
    }
    // Whatever has been received by now is still taken in.
    search.StopListening();
    // An adapter that went down or away cut the search short: what it heard is no inventory.
    const std::optional<SearchController::AdapterTrouble> trouble = search.TroubleWithAdapters();

    if (hearing.Order().empty() && !trouble) {
        // Said first: with --compare the changes follow, all of them missing devices.
        Say(NoneAnswered(places, host, search.RoundDrops(), command.family));
    }
    const bool fewer = command.expect && hearing.Order().size() < *command.expect;
    if (fewer && !hearing.Order().empty()) {
        Say(CommandsTexts::tr("%n device(s) listed of the %1 expected", nullptr,
                              static_cast<int>(hearing.Order().size()))
                .arg(*command.expect));
    }
    int code = hearing.Order().empty() || fewer ? 3 : 0;
    if (command.compare) {
        const int changed =
            PrintChanges(Compare(*command.compare, InventoryOf(search.Router(), hearing.Order())),
                         command.format, false, command.labels);
        code = hearing.Order().empty() || fewer ? 3 : changed;
    } else {
        RecordWriter writer(FileSink(stdout), command.format, DeviceFields());
        for (const RowId& row : hearing.Order()) {
            writer.Write(DeviceRecord(search.Router(), row, command.labels));
        }
        writer.Finish();
    }
    if (trouble) {
        throw RunError(DuringTheSearch(*trouble).toStdString());
    }
    return code;
}

int RunDiff(const DiffCommand& command)
{
    return PrintChanges(Compare(command.was, command.now), command.format, command.all,
                        command.labels);
}

Q_LOGGING_CATEGORY(lcCli, "netfindra.cli", QtInfoMsg)

namespace {

// How wide a live table's result cells are at the least: an IPv4 address fits.
constexpr std::size_t kResultCellWidth = 15;

// Results the output could not take, on standard error in the output's format: the undo
// information of devices already sent their settings is never lost.
void SpillResults(const std::vector<Record>& results, Format format,
                  const std::vector<const char*>& names, const std::vector<std::size_t>& widths)
{
    Say(CommandsTexts::tr("the output could not take %n result(s); they follow here", nullptr,
                          static_cast<int>(results.size())));
    try {
        RecordWriter spill(FileSink(stderr), format, names);
        spill.GoLive(widths);
        for (const Record& record : results) {
            spill.Write(record);
        }
        spill.Finish();
    } catch (const OutputError& error) {
        qCWarning(lcCli) << "the results could not be written to standard error either:"
                         << error.what();
    }
}

} // namespace

int RunConfigure(const ConfigureCommand& command)
{
    for (const QString& note : command.leftOut) {
        Say(note);
    }
    const std::vector<HostAdapter> host = TakeHostAdapters();
    const std::vector<SearchPlace> places = Choose(command.adapter, host);
    Core core;
    SearchController& search = core.search;
    search.Listen(places, Listening::Both);
    // The discovery that learns the devices goes out in rounds within its wait.
    search.SetRounds(
        {SearchController::Rounds{}.most, command.waitMs / SearchController::Rounds{}.most});
    ConfigurationRun run(search, command.devices, Listening::Both);
    ConfigurationRun::Timing timing;
    timing.discoveryMs = command.waitMs;
    timing.verifyMs = command.verifyMs;
    ConfigurationRun::Checks checks;
    checks.sendQuestioned = command.force;
    checks.sendAlreadySet = command.force;
    checks.dryRun = command.dryRun;
    checks.around = SurroundingsOf(host, places);
    checks.askTheLink = true;
    QObject::connect(&run, &ConfigurationRun::LinkAsked, &run, [&run] {
        if (!run.UncheckedNote().isEmpty()) {
            Say(run.UncheckedNote());
        }
    });
    // Each device's result goes out as soon as it is known, whole: stopped or cut off part way,
    // what was sent is still told, for it cannot be taken back. The opening goes out before
    // anything is sent, so an output that takes nothing fails the run before it starts.
    // A plan's own columns follow the result's; its devices share them.
    const std::vector<const char*> names = ResultFields(command.devices.front());
    std::vector<std::size_t> widths;
    widths.reserve(names.size());
    for (const char* name : names) {
        widths.push_back(std::max<std::size_t>(std::strlen(name), kResultCellWidth));
    }
    RecordWriter writer(FileSink(stdout), command.format, names);
    writer.GoLive(widths);
    std::vector<Record> results;
    std::size_t delivered = 0; // of results, out whole
    std::exception_ptr failure;
    QObject::connect(&run, &ConfigurationRun::Decided, &run, [&](std::size_t device) {
        if (run.VerdictOf(run.Devices()[device]) == Verdict::Conflict) {
            Say(ConflictText(run.Devices()[device]));
        }
        results.push_back(ResultRecord(run, run.Devices()[device], command.labels));
        if (failure) {
            return;
        }
        try {
            writer.Write(results.back());
            ++delivered;
        } catch (const OutputError&) {
            // Nothing more is sent whose result could not be kept.
            failure = std::current_exception();
            run.Cancel();
        }
    });
    StopSignals stop;
    int stoppedBy = 0;
    QObject::connect(&stop, &StopSignals::Stopped, &run, [&](int signal) {
        stoppedBy = signal;
        run.Interrupt();
    });
    try {
        run.Run(timing, checks);
    } catch (...) {
        const auto& devices = run.Devices();
        if (std::none_of(devices.begin(), devices.end(),
                         [](const ConfigurationRun::Device& device) { return device.decided; })) {
            throw; // refused, or failed before any device was judged
        }
        if (!failure) {
            failure = std::current_exception();
        }
    }
    if (!failure) {
        try {
            writer.Finish();
        } catch (const OutputError&) {
            failure = std::current_exception();
            delivered = command.format == Format::Json ? 0 : delivered; // an array left open
        }
    }
    // One line for people; the records stay on standard output.
    for (const QString& note : run.Notes()) {
        Say(note);
    }
    Say(VerdictSummary(run));
    if (failure && delivered < results.size()) {
        SpillResults({results.begin() + static_cast<std::ptrdiff_t>(delivered), results.end()},
                     command.format, names, widths);
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
    if (stoppedBy != 0) {
        Say(CommandsTexts::tr("stopped by %1: nothing more was sent")
                .arg(stoppedBy == SIGINT ? QStringLiteral("SIGINT") : QStringLiteral("SIGTERM")));
        return 128 + stoppedBy;
    }
    return run.AllGood() ? 0 : 3;
}

namespace {

// The columns of a watch's table, for a person at a terminal, each as wide as its usual cells;
// a longer cell is cut, so that a line stays under 100 characters.
struct TableColumn
{
    const char* field;
    std::size_t width;
};
constexpr TableColumn kWatchColumns[] = {{"time", 8}, {"event", 8},  {"mac", 17},
                                         {"ip", 15},  {"label", 14}, {"changes", 26}};

// `text` in at most `width` characters, a cut one ending in "…".
std::string Cut(const std::string& text, std::size_t width)
{
    const QList<uint> characters = QString::fromStdString(text).toUcs4();
    if (static_cast<std::size_t>(characters.size()) <= width) {
        return text;
    }
    QList<uint> kept = characters.first(static_cast<qsizetype>(width - 1));
    kept.push_back(0x2026);
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(kept.constData()), kept.size())
        .toStdString();
}

// The table's row of an event's record.
Record TableRecord(const Record& record, const QDateTime& time)
{
    Record row;
    for (const TableColumn& column : kWatchColumns) {
        const auto field =
            std::find_if(record.begin(), record.end(), [&column](const Field& candidate) {
                return std::strcmp(candidate.name, column.field) == 0;
            });
        const std::string text = std::strcmp(column.field, "time") == 0
                                     ? time.toString(QStringLiteral("HH:mm:ss")).toStdString()
                                     : ValueText(field->value);
        row.push_back({column.field, Cut(text, column.width)});
    }
    return row;
}

// A device an inventory holds, as the record of a device not heard: what it said of itself
// when the inventory was made, nothing of where it was heard.
Record ExpectedRecord(const InventoryDevice& device, const Labels& labels)
{
    Record record;
    for (const char* name : DeviceFields()) {
        const auto compared =
            std::find_if(ComparedFields().begin(), ComparedFields().end(),
                         [name](const char* field) { return std::strcmp(field, name) == 0; });
        std::string text =
            std::strcmp(name, "mac") == 0      ? device.mac
            : std::strcmp(name, "family") == 0 ? device.family
            : std::strcmp(name, "label") == 0  ? labels.Of(device.mac)
            : compared != ComparedFields().end()
                ? device.values[static_cast<std::size_t>(compared - ComparedFields().begin())]
                : std::string();
        record.push_back({name, text.empty() ? Value{Null{}} : Value{std::move(text)}});
    }
    return record;
}

TextPairs FlagChange(std::uint8_t was, std::uint8_t now)
{
    const auto joined = [](std::uint8_t flags) {
        std::string text;
        for (const std::string& name : FlagNames(flags)) {
            text += (text.empty() ? "" : ";") + name;
        }
        return text;
    };
    return {{"flags", joined(was), joined(now)}};
}

} // namespace

int RunWatch(const WatchCommand& command)
{
    const std::vector<HostAdapter> host = TakeHostAdapters();
    const std::vector<SearchPlace> places = Choose(command.adapter, host);
    Core core;
    SearchController& search = core.search;
    StopSignals stop;
    QEventLoop loop;
    QObject::connect(&stop, &StopSignals::Stopped, &loop, [&loop] { loop.quit(); });

    std::vector<const char*> fields{"time", "event", "changes"};
    fields.insert(fields.end(), DeviceFields().begin(), DeviceFields().end());
    const bool table = command.format == Format::Table;
    std::vector<const char*> shown;
    std::vector<std::size_t> widths;
    for (const TableColumn& column : kWatchColumns) {
        shown.push_back(column.field);
        widths.push_back(column.width);
    }
    RecordWriter writer(FileSink(stdout), command.format, table ? shown : fields);
    std::exception_ptr failure;
    // A table printed as it goes cannot measure its cells.
    writer.GoLive(widths);
    std::optional<EventHooks> hooks;
    if (command.hook) {
        hooks.emplace(*command.hook);
    }
    // A hook reads the record whole: CSV under its header, else a JSON line.
    const Format hookFormat = command.format == Format::Csv ? Format::Csv : Format::Jsonl;
    const auto event = [&](const char* name, Record device, TextPairs changes) {
        const QDateTime now = QDateTime::currentDateTime();
        Record record{
            {"time", now.toOffsetFromUtc(now.offsetFromUtc()).toString(Qt::ISODate).toStdString()},
            {"event", std::string{name}},
            {"changes", std::move(changes)}};
        for (Field& field : device) {
            record.push_back(std::move(field));
        }
        // Not through the event loop: the output that cannot be written ends the watch.
        try {
            writer.Write(table ? TableRecord(record, now) : record);
        } catch (const OutputError&) {
            failure = std::current_exception();
            loop.quit();
        }
        if (hooks) {
            std::string text;
            WriteRecords(StringSink(text), hookFormat, fields, {record});
            const auto value = [&record](const char* field) {
                return QString::fromStdString(ValueText(
                    std::find_if(record.begin(), record.end(), [field](const Field& candidate) {
                        return std::strcmp(candidate.name, field) == 0;
                    })->value));
            };
            hooks->Take(
                {QLatin1String(name), value("mac"), value("ip"), QByteArray::fromStdString(text)});
        }
    };
    const auto heard = [&](const char* name) {
        return [&event, &search, &command, name](RowId row) {
            event(name, DeviceRecord(search.Router(), row, command.labels), {});
        };
    };
    search.Search(places, ListeningFor(command.family));
    DeviceWatch watch(search, {command.everyMs, command.goneAfter});
    if (command.expected) {
        watch.Expect(*command.expected);
    }
    QObject::connect(&watch, &DeviceWatch::Appeared, &loop, heard("appeared"));
    QObject::connect(&watch, &DeviceWatch::Changed, &loop,
                     [&](RowId row, const std::vector<FieldChange>& changes) {
                         TextPairs pairs;
                         for (const FieldChange& change : changes) {
                             pairs.push_back({change.field, change.was, change.now});
                         }
                         event("changed", DeviceRecord(search.Router(), row, command.labels),
                               std::move(pairs));
                     });
    QObject::connect(&watch, &DeviceWatch::FlagsChanged, &loop,
                     [&](RowId row, std::uint8_t was, std::uint8_t now) {
                         event("flags", DeviceRecord(search.Router(), row, command.labels),
                               FlagChange(was, now));
                     });
    QObject::connect(&watch, &DeviceWatch::Gone, &loop, heard("gone"));
    QObject::connect(&watch, &DeviceWatch::Back, &loop, heard("back"));
    QObject::connect(&watch, &DeviceWatch::Missing, &loop, [&](const InventoryDevice& device) {
        event("missing", ExpectedRecord(device, command.labels), {});
    });
    QObject::connect(&watch, &DeviceWatch::DiscoveryFailed, &loop, [](const QString& clause) {
        Say(CommandsTexts::tr("this search was not sent, the next will be tried: %1").arg(clause));
    });
    loop.exec();
    if (hooks && hooks->Pending() > 0) {
        // The events printed are the hooks' too; a second stop gives up on them.
        Say(CommandsTexts::tr("the hook is still to run for %n event(s); stop again to end it",
                              nullptr, static_cast<int>(hooks->Pending())));
        QEventLoop draining;
        QObject::connect(&*hooks, &EventHooks::Idle, &draining, &QEventLoop::quit);
        QObject::connect(&stop, &StopSignals::Stopped, &draining, [&hooks] { hooks->Abandon(); });
        draining.exec();
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
    writer.Finish();
    return 0;
}
