// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/commands.h"

#include "core/celltext.h"
#include "core/searchcontroller.h"
#include "hostnet/adapterinventory.h"
#include "protocol/dottedquad.h"
#include "protocol/payload.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <functional>
#include <map>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHostAddress>
#include <QTimer>
#include <unordered_map>

namespace {

// Within a verification, a discovery request goes out this often, for devices that answer a
// configuration only when asked again (the text family) and for lost datagrams.
constexpr int kRediscoverMs = 1000;
// How long a configuration's first discovery waits for the devices whose family it learns.
constexpr int kDiscoveryMs = 2000;

// The adapters a command runs on, each as the place it searches.
struct Chosen
{
    std::vector<SearchPlace> places;
    std::vector<HostAdapter> adapters; // adapters[i] is places[i]
};

QString AdapterName(const HostAdapter& adapter)
{
    return CellToQString(adapter.info.Description);
}

SearchPlace PlaceOf(const HostAdapter& adapter)
{
    SearchPlace place{AdapterName(adapter),
                      {},
                      adapter.index,
                      adapter.ipv4.empty() ? -1 : adapter.ipv4.front().prefixLength};
    for (const AdapterAddress& address : adapter.ipv4) {
        place.addresses << QString::fromStdString(address.ip);
    }
    return place;
}

// `wanted` is an adapter's name, one of the host's IPv4 addresses (that address alone is then
// used) or "all".
Chosen Choose(const QString& wanted, std::vector<HostAdapter> host)
{
    Chosen chosen;
    const auto take = [&chosen](const HostAdapter& adapter) {
        chosen.places.push_back(PlaceOf(adapter));
        chosen.adapters.push_back(adapter);
    };
    if (wanted == QLatin1String("all")) {
        for (const HostAdapter& adapter : host) {
            if (adapter.up && !adapter.ipv4.empty()) {
                take(adapter);
            }
        }
        if (chosen.places.empty()) {
            throw RunError("no network adapter with an IPv4 address was found on this computer");
        }
        return chosen;
    }
    for (HostAdapter& adapter : host) {
        if (AdapterName(adapter) == wanted) {
            if (adapter.ipv4.empty()) {
                throw RunError(QStringLiteral("%1 has no IPv4 address, so it cannot search")
                                   .arg(wanted)
                                   .toStdString());
            }
            take(adapter);
            return chosen;
        }
    }
    for (HostAdapter& adapter : host) {
        for (const AdapterAddress& address : adapter.ipv4) {
            if (QString::fromStdString(address.ip) == wanted) {
                adapter.ipv4 = {address};
                take(adapter);
                return chosen;
            }
        }
    }
    QStringList names;
    for (const HostAdapter& adapter : host) {
        names << AdapterName(adapter);
    }
    throw UsageError(QStringLiteral("no adapter '%1' on this computer (adapters: %2; or all)")
                         .arg(wanted, names.join(QStringLiteral(", ")))
                         .toStdString());
}

Listening ListeningFor(std::optional<DeviceFamily> family)
{
    if (!family) {
        return Listening::Both;
    }
    return *family == DeviceFamily::Json ? Listening::Json : Listening::Text;
}

// Runs the event loop for `ms`, or until `done` holds.
void RunFor(
    int ms, const std::function<bool()>& done = [] { return false; })
{
    if (ms <= 0 || done()) {
        return;
    }
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, &loop, [&loop, &done] {
        if (done()) {
            loop.quit();
        }
    });
    look.start(10);
    loop.exec();
}

// Device texts as UTF-8; most are ASCII already.
std::string Utf8(std::string_view cell)
{
    if (std::all_of(cell.begin(), cell.end(),
                    [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        return std::string{cell};
    }
    return CellToQString(cell).toUtf8().toStdString();
}

Value TruthValue(std::string_view cell)
{
    if (cell == "True") {
        return true;
    }
    if (cell == "False") {
        return false;
    }
    return Null{};
}

Value PortValue(std::string_view cell)
{
    std::int64_t port = -1;
    const auto [end, error] = std::from_chars(cell.data(), cell.data() + cell.size(), port);
    if (error == std::errc{} && end == cell.data() + cell.size() && port >= 0 && port <= 65535 &&
        !cell.starts_with('+') && !cell.starts_with('-')) {
        return port;
    }
    return Utf8(cell);
}

// The networks of an adapter's addresses, as address and mask.
using Networks = std::vector<std::pair<std::uint32_t, std::uint32_t>>;

Networks NetworksOf(const HostAdapter& adapter)
{
    Networks networks;
    for (const AdapterAddress& own : adapter.ipv4) {
        const std::uint32_t mask =
            own.prefixLength <= 0 ? 0 : ~std::uint32_t{0} << (32 - std::min(own.prefixLength, 32));
        networks.emplace_back(DottedQuadValue(own.ip).value_or(0) & mask, mask);
    }
    return networks;
}

bool InOneOf(const Networks& networks, std::uint32_t address)
{
    return std::any_of(networks.begin(), networks.end(), [address](const auto& network) {
        return (address & network.second) == network.first;
    });
}

// Where each row was heard, in the order the devices first answered.
class Hearing final
{
public:
    struct Heard
    {
        DeviceFamily family;
        std::size_t row;
    };

    struct Origin
    {
        std::uint32_t source = 0;
        std::size_t place = 0;
    };

    void Note(const HeardReply& reply)
    {
        std::vector<Origin>& origins = OriginsOf(reply.family);
        if (reply.added) {
            m_order.push_back({reply.family, reply.row});
            origins.resize(reply.row + 1);
        }
        origins[reply.row] = {reply.source, reply.place};
    }

    const std::vector<Heard>& Order() const { return m_order; }
    const Origin& OriginOf(DeviceFamily family, std::size_t row) { return OriginsOf(family)[row]; }

private:
    std::vector<Origin>& OriginsOf(DeviceFamily family)
    {
        return family == DeviceFamily::Json ? m_json : m_text;
    }

    std::vector<Heard> m_order;
    std::vector<Origin> m_json;
    std::vector<Origin> m_text;
};

const std::vector<const char*> kDeviceFields{
    "family",    "product",   "firmware",   "dhcp",       "ip",      "netmask", "gateway", "mac",
    "http_open", "http_port", "https_open", "https_port", "adapter", "source",  "flags"};

// Writes one record a device heard, in the order they first answered.
void WriteDevices(SearchController& search, Hearing& hearing, const Chosen& chosen,
                  RecordWriter& writer)
{
    const auto cell = [&search](DeviceFamily family, std::size_t row,
                                std::size_t column) -> std::string_view {
        return search.Rows(family).CellAt(row, column);
    };
    std::unordered_map<std::string_view, std::size_t> shownIps;
    shownIps.reserve(hearing.Order().size());
    for (const auto& [family, row] : hearing.Order()) {
        const std::string_view ip = cell(family, row, SettingsOf(family).ip);
        if (!ip.empty()) {
            ++shownIps[ip];
        }
    }
    std::vector<Networks> networks;
    for (const HostAdapter& adapter : chosen.adapters) {
        networks.push_back(NetworksOf(adapter));
    }
    for (const auto& [family, row] : hearing.Order()) {
        const bool json = family == DeviceFamily::Json;
        const auto text = [&](std::size_t column) {
            return Value{Utf8(cell(family, row, column))};
        };
        const Hearing::Origin& origin = hearing.OriginOf(family, row);
        const HostAdapter& adapter = chosen.adapters[origin.place];
        const SettingColumns settings = SettingsOf(family);
        const std::string_view ip = cell(family, row, settings.ip);
        TextList flags;
        if (!ip.empty() && shownIps[ip] > 1) {
            flags.emplace_back("duplicate_ip");
        }
        if (const auto address = DottedQuadValue(ip);
            address && !InOneOf(networks[origin.place], *address)) {
            flags.emplace_back("other_subnet");
        }
        const std::size_t product =
            json ? Index(JsonColumn::Production) : Index(TextColumn::Production);
        const std::size_t firmware =
            json ? Index(JsonColumn::Firmware) : Index(TextColumn::Firmware);
        writer.Write({
            {"family", std::string{FamilyName(family)}},
            {"product", text(product)},
            {"firmware", text(firmware)},
            {"dhcp", json ? TruthValue(cell(family, row, Index(JsonColumn::Dhcp))) : Null{}},
            {"ip", text(settings.ip)},
            {"netmask", text(settings.netmask)},
            {"gateway", text(settings.gateway)},
            {"mac", text(settings.mac)},
            {"http_open",
             json ? TruthValue(cell(family, row, Index(JsonColumn::HttpOpen))) : Null{}},
            {"http_port",
             json ? PortValue(cell(family, row, Index(JsonColumn::HttpPort))) : Null{}},
            {"https_open",
             json ? TruthValue(cell(family, row, Index(JsonColumn::HttpsOpen))) : Null{}},
            {"https_port",
             json ? PortValue(cell(family, row, Index(JsonColumn::HttpsPort))) : Null{}},
            {"adapter", AdapterName(adapter).toUtf8().toStdString()},
            {"source", DottedQuadText(origin.source)},
            {"flags", std::move(flags)},
        });
    }
}

// One device of a configuration, from the request to the verdict.
struct Configuration
{
    WantedDevice wanted;
    bool found = false; // its family is known
    bool sent = false;
    bool answered = false; // it answered after the request was sent
    bool verified = false;
    std::vector<std::string> cells; // its last answer
};

QString MacKey(std::string_view mac)
{
    return QString::fromUtf8(mac.data(), static_cast<qsizetype>(mac.size())).toUpper();
}

std::string DhcpCell(const WantedDevice& device)
{
    return device.dhcp.value_or(false) ? "True" : "False";
}

bool Carries(const Configuration& configuration)
{
    const WantedDevice& wanted = configuration.wanted;
    const SettingColumns columns = SettingsOf(*wanted.family);
    const std::vector<std::string>& cells = configuration.cells;
    return cells[columns.ip] == wanted.ip && cells[columns.netmask] == wanted.netmask &&
           cells[columns.gateway] == wanted.gateway &&
           (wanted.family == DeviceFamily::Text ||
            cells[Index(JsonColumn::Dhcp)] == DhcpCell(wanted));
}

std::string PayloadOf(const WantedDevice& device)
{
    return device.family == DeviceFamily::Json
               ? JsonConfigurePayload(device.dhcp.value_or(false), device.ip, device.netmask,
                                      device.gateway, device.mac)
               : TextConfigurePayload(device.mac, device.ip, device.netmask, device.gateway);
}

const std::vector<const char*> kResultFields{"mac",     "family",  "result", "ip",
                                             "netmask", "gateway", "dhcp"};

Record ResultRecord(const Configuration& configuration, bool verifying)
{
    const WantedDevice& wanted = configuration.wanted;
    const char* result = !configuration.found     ? "not-found"
                         : !verifying             ? "sent"
                         : configuration.verified ? "verified"
                         : configuration.answered ? "answered-unchanged"
                                                  : "no-answer";
    Record record{
        {"mac", Utf8(wanted.mac)},
        {"family", wanted.family ? Value{std::string{FamilyName(*wanted.family)}} : Value{Null{}}},
        {"result", std::string{result}}};
    if (configuration.answered) {
        const SettingColumns columns = SettingsOf(*wanted.family);
        const std::vector<std::string>& cells = configuration.cells;
        record.push_back({"ip", Utf8(cells[columns.ip])});
        record.push_back({"netmask", Utf8(cells[columns.netmask])});
        record.push_back({"gateway", Utf8(cells[columns.gateway])});
        record.push_back({"dhcp", wanted.family == DeviceFamily::Json
                                      ? TruthValue(cells[Index(JsonColumn::Dhcp)])
                                      : Value{Null{}}});
    } else {
        for (const char* name : {"ip", "netmask", "gateway", "dhcp"}) {
            record.push_back({name, Null{}});
        }
    }
    return record;
}

} // namespace

int RunAdapters(const AdaptersCommand& command)
{
    std::vector<Record> records;
    for (const HostAdapter& adapter : TakeHostAdapters()) {
        TextList addresses;
        for (const AdapterAddress& address : adapter.ipv4) {
            addresses.push_back(address.ip + "/" + std::to_string(address.prefixLength));
        }
        records.push_back({{"name", AdapterName(adapter).toUtf8().toStdString()},
                           {"ipv4", std::move(addresses)},
                           {"mac", adapter.info.MACAddress},
                           {"up", adapter.up}});
    }
    WriteRecords(stdout, command.format, {"name", "ipv4", "mac", "up"}, records);
    return 0;
}

int RunSearch(const SearchCommand& command)
{
    const Chosen chosen = Choose(command.adapter, TakeHostAdapters());
    SearchController search;
    search.DrawInstance();
    Hearing hearing;
    search.SetReplyObserver([&hearing](const HeardReply& reply) { hearing.Note(reply); });

    search.Search(chosen.places, ListeningFor(command.family));
    RunFor(command.waitMs);
    // Whatever has been received by now is still taken in.
    search.Listener().Deactivate();

    RecordWriter writer(stdout, command.format, kDeviceFields);
    WriteDevices(search, hearing, chosen, writer);
    writer.Finish();
    if (hearing.Order().empty()) {
        std::fprintf(stderr, "netfindra-cli: no device answered\n");
        return 3;
    }
    return 0;
}

int RunConfigure(const ConfigureCommand& command)
{
    const Chosen chosen = Choose(command.adapter, TakeHostAdapters());
    SearchController search;
    search.DrawInstance();

    std::vector<Configuration> configurations;
    std::map<QString, std::size_t> byMac;
    for (const WantedDevice& device : command.devices) {
        byMac.emplace(MacKey(device.mac), configurations.size());
        Configuration& configuration = configurations.emplace_back();
        configuration.wanted = device;
        configuration.found = device.family.has_value();
    }
    // The configuration a reply is about, and the cells it answered with.
    const auto about = [&](const HeardReply& reply) -> Configuration* {
        const DeviceListModel& rows = search.Rows(reply.family);
        const auto found = byMac.find(MacKey(rows.CellAt(reply.row, KeyColumn(reply.family))));
        return found == byMac.end() ? nullptr : &configurations[found->second];
    };
    const auto count = [&](auto holds) {
        return static_cast<std::size_t>(
            std::count_if(configurations.begin(), configurations.end(), holds));
    };

    // Learn each unknown device's family, and its MAC text exactly as it sends it.
    std::size_t unknown = count([](const Configuration& c) { return !c.found; });
    if (unknown > 0) {
        search.SetReplyObserver([&](const HeardReply& reply) {
            if (Configuration* configuration = about(reply);
                configuration != nullptr && !configuration->found) {
                configuration->found = true;
                configuration->wanted.family = reply.family;
                configuration->wanted.mac =
                    search.Rows(reply.family).CellAt(reply.row, KeyColumn(reply.family));
                --unknown;
            }
        });
        search.Search(chosen.places, Listening::Both);
        RunFor(kDiscoveryMs, [&] { return unknown == 0; });
    } else {
        search.Listen(chosen.places, Listening::Both);
    }

    const auto observe = [&](const HeardReply& reply) {
        Configuration* configuration = about(reply);
        if (configuration == nullptr || !configuration->sent ||
            configuration->wanted.family != reply.family) {
            return;
        }
        const DeviceListModel& rows = search.Rows(reply.family);
        configuration->answered = true;
        configuration->cells.clear();
        for (std::size_t column = 0; column < ColumnCount(reply.family); ++column) {
            configuration->cells.emplace_back(rows.CellAt(reply.row, column));
        }
        configuration->verified = Carries(*configuration);
    };
    search.SetReplyObserver(observe);
    for (Configuration& configuration : configurations) {
        if (configuration.found) {
            search.SendConfiguration(PayloadOf(configuration.wanted), Listening::Both);
            configuration.sent = true;
        }
    }

    const bool verifying = command.verifyMs > 0;
    if (verifying) {
        const std::size_t sent = count([](const Configuration& c) { return c.sent; });
        const auto allVerified = [&] {
            return count([](const Configuration& c) { return c.verified; }) == sent;
        };
        QElapsedTimer elapsed;
        elapsed.start();
        while (!allVerified() && elapsed.elapsed() < command.verifyMs) {
            search.Discover();
            const int left = command.verifyMs - static_cast<int>(elapsed.elapsed());
            RunFor(std::min(kRediscoverMs, left), allVerified);
        }
        search.Listener().Deactivate();
    }

    std::vector<Record> records;
    for (const Configuration& configuration : configurations) {
        records.push_back(ResultRecord(configuration, verifying));
    }
    WriteRecords(stdout, command.format, kResultFields, records);
    const bool allGood = std::all_of(
        configurations.begin(), configurations.end(),
        [verifying](const Configuration& c) { return c.found && (!verifying || c.verified); });
    return allGood ? 0 : 3;
}
