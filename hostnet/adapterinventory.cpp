// SPDX-License-Identifier: GPL-3.0-or-later
#include "hostnet/adapterinventory.h"

#include "hostnet/gateways.h"

#include <algorithm>
#include <QNetworkInterface>
#include <unordered_map>
#include <utility>

namespace {

// The program's 8-bit texts are UTF-8, so Qt strings are encoded that way.
std::string To8Bit(const QString& text)
{
    return text.toUtf8().toStdString();
}

// IPv4 entries go into the joined address text and, with their prefix lengths, into ipv4, in the
// same order. Entries of other protocols are left out. The gateway is looked up by the adapter's
// index and is empty when the map has no entry for it.
HostAdapter Describe(const QNetworkInterface& adapter,
                     const std::unordered_map<int, std::string>& gateways)
{
    std::vector<std::string> addresses;
    std::vector<AdapterAddress> ipv4;
    for (const QNetworkAddressEntry& entry : adapter.addressEntries()) {
        if (entry.ip().protocol() == QAbstractSocket::IPv4Protocol) {
            addresses.push_back(To8Bit(entry.ip().toString()));
            ipv4.push_back({addresses.back(), entry.prefixLength()});
        }
    }
    // Qt gives the hardware address as hex pairs separated by ":"; fromHex skips the colons.
    const QByteArray hardware = QByteArray::fromHex(adapter.hardwareAddress().toLatin1());
    const std::span<const std::uint8_t> bytes(
        reinterpret_cast<const std::uint8_t*>(hardware.constData()),
        static_cast<std::size_t>(hardware.size()));
    const auto gateway = gateways.find(adapter.index());
    // humanReadableName is the interface name on Linux and the friendly name on Windows.
    return {{To8Bit(AdapterNameText(adapter.humanReadableName())), AddressListText(addresses),
             HardwareAddressText(bytes)},
            std::move(ipv4),
            adapter.flags().testFlag(QNetworkInterface::IsUp),
            adapter.index(),
            gateway != gateways.end() ? gateway->second : std::string()};
}

} // namespace

QString AdapterNameText(const QString& name)
{
#ifdef Q_OS_LINUX
    // Only when every character is below 0x100 could each one stand for a single byte, and only
    // then does toLatin1 give back those bytes.
    const bool bytes =
        std::all_of(name.begin(), name.end(), [](QChar c) { return c.unicode() < 0x100; });
    if (bytes) {
        const QByteArray raw = name.toLatin1();
        QString utf8 = QString::fromUtf8(raw);
        // Bytes that are not UTF-8 keep the characters they were read as.
        if (!utf8.contains(QChar::ReplacementCharacter)) {
            return utf8;
        }
    }
#endif
    // Names with wider characters, and every name off Linux, come back unchanged.
    return name;
}

std::string HardwareAddressText(std::span<const std::uint8_t> bytes)
{
    // Each byte gives its high nibble and then its low one: 0x1A becomes "1A", and the bytes
    // {0x00, 0x1A} give "00-1A".
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i > 0) {
            text += '-';
        }
        text += kDigits[bytes[i] >> 4];
        text += kDigits[bytes[i] & 0x0F];
    }
    return text;
}

std::string AddressListText(std::span<const std::string> addresses)
{
    std::string text;
    for (std::size_t i = 0; i < addresses.size(); ++i) {
        if (i > 0) {
            text += ", ";
        }
        text += addresses[i];
    }
    // No addresses, or a single empty one, leave the text empty, so the result is "none".
    return text.empty() ? "none" : text;
}

std::vector<HostAdapter> TakeHostAdapters()
{
    std::vector<HostAdapter> adapters;
    // The gateways are read once for all adapters, then matched to each adapter by its index
    // inside Describe.
    const std::unordered_map<int, std::string> gateways = DefaultGateways();
    for (const QNetworkInterface& adapter : QNetworkInterface::allInterfaces()) {
        // Only loopback adapters are skipped: adapters that are down are kept, with up set to
        // false.
        if (!adapter.flags().testFlag(QNetworkInterface::IsLoopBack)) {
            adapters.push_back(Describe(adapter, gateways));
        }
    }
    return adapters;
}

std::optional<std::vector<TAdapterInfo>> TakeAdapterInventory()
{
    std::vector<TAdapterInfo> adapters;
    // The vector is a temporary that lives until the loop ends, so each info can be moved out of
    // it.
    for (HostAdapter& adapter : TakeHostAdapters()) {
        adapters.push_back(std::move(adapter.info));
    }
    // With no adapter other than loopback, the result is nothing rather than an empty list.
    if (adapters.empty()) {
        return std::nullopt;
    }
    return adapters;
}
