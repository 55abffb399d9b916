// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/fakedevices.h"

#include "protocol/frame.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <utility>

namespace {

// dhcp stays empty for the text family, whose configuration payload carries no such field.
struct Settings
{
    std::string mac;
    std::string ip;
    std::string netmask;
    std::string gateway;
    std::optional<bool> dhcp;
};

// What a configuration payload of `family` asks for; nothing for the other family's or a
// malformed one.
std::optional<Settings> Wanted(DeviceFamily family, const std::string& payload)
{
    if (family == DeviceFamily::Text) {
        const QStringList fields = QString::fromStdString(payload).split(QLatin1Char(','));
        // A text request has exactly four comma-separated fields, in the order MAC, IP, netmask,
        // gateway; the brace check rejects a JSON payload that happens to split into four.
        if (fields.size() != 4 || payload.starts_with('{')) {
            return std::nullopt;
        }
        return Settings{fields[0].toStdString(), fields[1].toStdString(), fields[2].toStdString(),
                        fields[3].toStdString(), std::nullopt};
    }
    // Malformed JSON gives an empty document whose object is empty, so a broken payload or a
    // missing IWan ends as nullopt below.
    const QJsonObject wan = QJsonDocument::fromJson(QByteArray::fromStdString(payload))
                                .object()
                                .value(QLatin1String("IWan"))
                                .toObject();
    if (wan.isEmpty()) {
        return std::nullopt;
    }
    const auto text = [&wan](const char* name) {
        return wan.value(QLatin1String(name)).toString().toStdString();
    };
    // Dhcp counts as on only when it is a nonzero number.
    return Settings{text("MAC"), text("IPAddr"), text("NetMask"), text("Gateway"),
                    wan.value(QLatin1String("Dhcp")).toInt() != 0};
}

} // namespace

HostAdapter FakeAdapter()
{
    HostAdapter adapter;
    adapter.info = {"nfeth0", "10.201.1.1", "02-00-00-00-00-01"};
    adapter.ipv4 = {{"10.201.1.1", 24}};
    adapter.up = true;
    adapter.index = 7;
    return adapter;
}

std::string FakeDevice::Payload() const
{
    if (family == DeviceFamily::Text) {
        // The text reply holds the model and firmware, then ip, netmask, gateway and mac, in that
        // order.
        return "QM7093,1.0.0," + ip + "," + netmask + "," + gateway + "," + mac;
    }
    // Appended, not a literal + a string: GCC 12 at -O3 warns falsely on that (-Wrestrict).
    std::string payload = "{";
    const auto text = [&payload](JsonColumn column, const std::string& value) {
        // Member names come from kJsonColumns, so the reply uses the keys its parser looks up;
        // each field ends with a comma, and the closing literal ends the object.
        payload.append("\"").append(kJsonColumns[Index(column)].member).append("\":\"");
        payload.append(value).append("\",");
    };
    text(JsonColumn::Production, "QM7093E");
    text(JsonColumn::Firmware, "2.1.4");
    payload.append("\"Dhcp\":").append(dhcp ? "true" : "false").append(",");
    text(JsonColumn::IpAddress, ip);
    text(JsonColumn::Netmask, netmask);
    text(JsonColumn::Gateway, gateway);
    text(JsonColumn::Mac, mac);
    return payload.append(R"("HttpOpen":true,"HttpPort":80,"HttpsOpen":false,"HttpsPort":443})");
}

FakeDevices::FakeDevices(RecordingLink& link) : m_link(link)
{
    // Every send on the link reaches Take; the destructor clears the callback so the link never
    // calls a destroyed object.
    m_link.OnSend([this](const RecordingLink::Request& request) { Take(request); });
}

FakeDevices::~FakeDevices()
{
    m_link.OnSend({});
}

FakeDevice& FakeDevices::Add(FakeDevice device)
{
    // The deque keeps the returned reference valid after later calls to Add.
    return m_devices.emplace_back(std::move(device));
}

void FakeDevices::Answer(std::size_t index, std::uint8_t command, std::uint32_t instance,
                         const QString& to)
{
    const FakeDevice& device = m_devices[index];
    // Each answer draws from the generator again, so a request and its reply can each be lost on
    // their own.
    if (Lost()) {
        return;
    }
    m_link.Reply(BuildFrame(command, instance, device.Payload()),
                 QString::fromStdString(device.source.empty() ? device.ip : device.source), to);
}

void FakeDevices::Lose(double share, std::uint32_t seed)
{
    // A share of 0 loses nothing and 1 loses everything; the same seed repeats the same pattern of
    // losses.
    m_loss = std::bernoulli_distribution(share);
    m_draw.seed(seed);
}

bool FakeDevices::Lost()
{
    return m_loss(m_draw);
}

void FakeDevices::Take(const RecordingLink::Request& request)
{
    // A request sent from the wildcard address leaves `to` empty, which sends the reply wherever
    // the link listens.
    const QString to = request.from.address == QHostAddress(QHostAddress::AnyIPv4)
                           ? QString()
                           : request.from.address.toString();
    for (std::size_t index = 0; index < m_devices.size(); ++index) {
        FakeDevice& device = m_devices[index];
        // The draw comes first, so a lost request does not use up a device's missesDiscoveries
        // count.
        if (Lost()) {
            continue;
        }
        if (request.command == cmdDiscover) {
            if (device.missesDiscoveries > 0) {
                --device.missesDiscoveries;
                continue;
            }
            if (!device.silent && device.answersDiscovery) {
                Answer(index, cmdDiscover, request.instance, to);
            }
            continue;
        }
        const std::optional<Settings> wanted = Wanted(device.family, request.payload);
        // Only configuration requests that name this device's MAC are taken; a payload of the
        // other family parses to nothing and is ignored.
        if (request.command != cmdConfigure || !wanted || wanted->mac != device.mac) {
            continue;
        }
        // An ignored request leaves the settings as they are, but a JSON device still answers,
        // with its old settings.
        if (device.ignoresConfigures > 0) {
            --device.ignoresConfigures;
        } else {
            device.ip = wanted->ip;
            device.netmask = wanted->netmask;
            device.gateway = wanted->gateway;
            // A text request has no dhcp field, so the device keeps its current value.
            device.dhcp = wanted->dhcp.value_or(device.dhcp);
        }
        if (device.family == DeviceFamily::Json && !device.silent) {
            Answer(index, cmdConfigure, request.instance, to);
        }
    }
}
