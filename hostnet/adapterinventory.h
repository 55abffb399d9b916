// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "hostnet/adapterinfo.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <QString>
#include <span>
#include <string>
#include <vector>

// Two upper-case hexadecimal digits per byte, joined by "-"; empty for no bytes.
std::string HardwareAddressText(std::span<const std::uint8_t> bytes);

// The addresses in order, joined by ", "; "none" when that leaves nothing.
std::string AddressListText(std::span<const std::string> addresses);

// One IPv4 address of an adapter and the length of its network prefix.
struct AdapterAddress
{
    std::string ip; // dotted quad
    int prefixLength = 0;

    bool operator==(const AdapterAddress&) const = default;
};

// An adapter with what the three texts leave out.
struct HostAdapter
{
    TAdapterInfo info;
    std::vector<AdapterAddress> ipv4; // in the system's order, as joined in info.IPAddress
    bool up = false;
    int index = 0;       // the system's interface index; 0 when unknown
    std::string gateway; // the IPv4 default gateway out of it, dotted quad; empty without

    bool operator==(const HostAdapter&) const = default;
};

// The host's adapters other than loopback, in the system's order; empty when there is none.
std::vector<HostAdapter> TakeHostAdapters();

// Where the host's adapters are taken from, TakeHostAdapters but in tests, which hand in a
// host of their own.
using AdapterInventory = std::function<std::vector<HostAdapter>()>;

// An adapter name as the system gives it. On Linux names are bytes, UTF-8 by convention, which
// QNetworkInterface hands over one byte a character.
QString AdapterNameText(const QString& name);

// The three texts of TakeHostAdapters. Nothing when there is no adapter to list, as with a host
// that has none.
std::optional<std::vector<TAdapterInfo>> TakeAdapterInventory();
