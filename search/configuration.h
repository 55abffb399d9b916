// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "protocol/columns.h"

#include <functional>
#include <optional>
#include <QString>
#include <string>
#include <string_view>
#include <vector>

// The configuration road's rules, for every front end: what may be sent and why not, the
// payload, which device a typed MAC names, and whether a device's answer shows it took its
// settings.

// The settings one device is to get, as typed or read from a batch.
struct WantedDevice
{
    std::string mac;
    std::string ip;
    std::string netmask;
    std::string gateway;
    std::optional<bool> dhcp;           // JSON family only; off when unset
    std::optional<DeviceFamily> family; // learnt by a discovery when unset
    int line = 0;                       // the batch file's line; 0 when typed
};

// The boxes, options and batch columns a refusal is about.
enum class SettingField
{
    Mac,
    Ip,
    Netmask,
    Gateway,
    Dhcp,
};

// Why settings cannot be sent. The text is one sentence without its full stop, the same in every
// front end.
struct Refusal
{
    enum class Kind
    {
        NoMac,         // the MAC is empty
        NotAnAddress,  // not a dotted quad
        NotContiguous, // a netmask whose ones do not all come first
        HoldsComma,    // would add a field to the text family's payload
        DhcpForText,   // the text family has no DHCP setting
        MacGivenTwice, // a batch names one device twice
        IpGivenTwice,  // a batch gives two devices one address
    };

    Kind kind;
    SettingField field;
    QString text;
};

// Every reason these settings cannot be sent to one device, in the order of the boxes (IP,
// netmask, gateway, then MAC and DHCP). The family is the device's when known; when not, what
// holds for either family is checked and the rest once it is known.
std::vector<Refusal> RefusalsOf(const WantedDevice& device);

// The same for a set of devices sent at once, each one's and those of the set: a MAC given
// twice, two devices given one new address.
std::vector<Refusal> RefusalsOf(const std::vector<WantedDevice>& devices);

// Something worth a look that is not refused: a gateway outside the device's new network.
std::optional<QString> GatewayCaution(const WantedDevice& device);

// The payload of the configuration request for a device of `family`, whose MAC text is exactly
// the device's own.
std::string ConfigurationPayload(DeviceFamily family, const WantedDevice& device);

// Whether a typed MAC names the device that answered with MAC text `heard`: equal ignoring the
// letters' case.
bool SameMac(std::string_view typed, std::string_view heard);
// A key under which every spelling SameMac takes as one device is the same.
std::string MacKey(std::string_view mac);

// Whether a device of `family` that answered with these cells has the settings it was sent.
bool Carries(DeviceFamily family, const WantedDevice& sent,
             const std::function<std::string_view(std::size_t column)>& cell);

// What came of one device's configuration.
enum class Verdict
{
    Sent,              // sent, not verified
    Verified,          // it answered with the settings sent
    AnsweredUnchanged, // it answered, but not with them
    NoAnswer,          // it did not answer after the request
    NotFound,          // it was not heard, so nothing was sent
};

// "sent", "verified", "answered-unchanged", "no-answer", "not-found".
std::string_view VerdictName(Verdict verdict);
