// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "hostnet/neighbours.h"
#include "protocol/columns.h"
#include "search/common/macidentity.h"
#include "search/common/searchplace.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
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
    // The settings are those it had before: an address it shared then with others of the batch
    // (a factory address) may be shared again.
    bool restoring = false;
    // The batch file's own columns that hold no setting (a location, a note), carried beside the
    // verdict: their names, shared by every device of the file, and this device's texts.
    std::shared_ptr<const std::vector<std::string>> keptNames{};
    std::vector<std::string> kept{};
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
        NoMac,           // the MAC is empty
        NotAMac,         // no usual spelling of six bytes, nor the text of a device heard
        NotAnAddress,    // not a dotted quad
        LeadingZero,     // a part written with a leading zero, which some read as octal
        NoDeviceAddress, // an IP no device can have: 0.0.0.0, loopback, multicast, reserved,
                         // a broadcast, the network's own address
        NotContiguous,   // a netmask whose ones do not all come first
        NoNetwork,       // the netmask 0.0.0.0
        GatewayIsIp,     // the gateway is the device's own new address
        HoldsComma,      // would add a field to the text family's payload
        DhcpForText,     // the text family has no DHCP setting
        MacGivenTwice,   // a batch names one device twice
        IpGivenTwice,    // a batch gives two devices one address
        PlanTakesHosts,  // a batch gives a device this computer's own address
        PlanTakesHeld,   // a batch gives a device the address of one it does not move
        PlanGoesRound,   // a batch moves addresses in a ring (A takes B's, B takes A's)
    };

    Kind kind;
    SettingField field;
    QString text;
};

// Every reason these settings cannot be sent to one device, at most one a setting, in the order
// of the boxes (IP, netmask, gateway, then MAC and DHCP). The family is the device's when known;
// when not, what holds for either family is checked, the rest once a discovery has learnt it.
// A MAC in no usual spelling is refused here only when the family is given, for then no
// discovery will hear a device answer with that text.
std::vector<Refusal> RefusalsOf(const WantedDevice& device);

// The same for a set of devices sent at once, each one's and those of the set: a MAC given
// twice, two devices given one new address (unless all of them are restored to it).
std::vector<Refusal> RefusalsOf(const std::vector<WantedDevice>& devices);

// What settings are sent into: the host's addresses, the adapter's networks and the devices the
// last search heard. Each part may be empty when it is not known.
struct Surroundings
{
    QString adapter;                          // its name, for the words
    std::vector<std::uint32_t> hostAddresses; // every IPv4 address of the host, any adapter
    // The networks of the adapter the request leaves by: address and prefix length.
    std::vector<std::pair<std::uint32_t, int>> adapterNetworks;
    struct Heard
    {
        std::string mac;
        std::string ip;
    };
    std::vector<Heard> heard;
    // The system index of the adapter each of adapterNetworks is on, in their order: where the
    // link is asked who holds an address; 0 where not known.
    std::vector<int> networkInterfaces;
    // The default gateway of the adapter each of adapterNetworks is on, in their order; 0 where it
    // has none.
    std::vector<std::uint32_t> networkGateways;
    // What AskTheLink found: hosts answering for new addresses, and the new addresses it could
    // not ask after.
    std::vector<HeldAddress> answered;
    std::vector<std::uint32_t> unanswered; // asked after, and no host answered
    std::vector<std::uint32_t> unchecked;
    bool linkRefused = false; // the system would not ask the link; its addresses are unchecked
};

// How long the link has to answer for the addresses asked after, all at once.
inline constexpr std::chrono::milliseconds kLinkCheckTime{500};

// Asks the link, through `probe`, whether any host answers for `addresses` that lie in the
// adapter's networks and that neither this computer nor a device heard holds; adds those
// answered for to around.answered and those outside, or not asked after, to around.unchecked.
// An address asked before is not asked again.
void AskTheLink(const std::vector<std::uint32_t>& addresses, Surroundings& around,
                const NeighbourProbe& probe);
// The same for the new addresses of `devices`.
void AskTheLink(const std::vector<WantedDevice>& devices, Surroundings& around,
                const NeighbourProbe& probe);
// One sentence saying which new addresses were not checked for a host holding them, and why;
// empty when all were.
QString UncheckedText(const Surroundings& around);

// The same, also refusing a MAC that is no usual spelling of six bytes unless a device heard
// answers with exactly that text.
std::vector<Refusal> RefusalsOf(const WantedDevice& device, const Surroundings& around);
std::vector<Refusal> RefusalsOf(const std::vector<WantedDevice>& devices,
                                const Surroundings& around);

// What may well be a mistake but is not refused: the sender is asked (the window) or must say
// --force (the command line). The text is one sentence without its full stop.
struct Question
{
    enum class Kind
    {
        HostsAddress,   // the IP is one of this computer's own
        HeldByAnother,  // another device heard in the last search holds the IP
        GatewayOutside, // the gateway lies outside IP/netmask (0.0.0.0 means none)
        OutsideAdapter, // the IP lies outside the adapter's networks
        AmbiguousMac,   // devices heard answer as the MAC in two spellings, neither as typed
        // Several devices restored to the address they shared before: asked in the window,
        // only told on the command line, for undoing a batch is no mistake.
        SharedBefore,
        AnsweredFor, // a host on the link that is no device heard answers for the IP
    };

    Kind kind;
    SettingField field;
    QString text;
};

std::vector<Question> QuestionsOf(const WantedDevice& device, const Surroundings& around);
// Every device's questions, in order, then one for each address restored to several devices. An
// address held by a device the batch moves elsewhere is free for the batch.
std::vector<Question> QuestionsOf(const std::vector<WantedDevice>& devices,
                                  const Surroundings& around);

// The payload of the configuration request for a device of `family`, whose MAC text is exactly
// the device's own.
std::string ConfigurationPayload(DeviceFamily family, const WantedDevice& device);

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
    AlreadySet,        // it already answered with the settings, so nothing was sent
    WouldSend,         // a dry run: it would have been sent them
    NotSent,           // the run was cancelled or failed before it was sent them
    Interrupted,       // the run was stopped by a signal before it was sent them
    AdapterLost,       // sent, but the adapter was lost before it could be heard with them
    Conflict,          // sent, but two addresses answered as its MAC: nothing it said is proof
};

// "sent", "verified", "answered-unchanged", "no-answer", "not-found", "already-set",
// "would-send", "not-sent", "interrupted", "adapter-lost", "conflict".
std::string_view VerdictName(Verdict verdict);

// The order in which a batch is sent so that no address is held by two devices at once: for each
// device (by index), the devices it must wait for, those that hold its new address now (as
// `around` heard them) and leave it. Sending in any order that keeps these, each once the ones it
// waits for have their new settings, is safe; a batch whose moves go round is refused before.
std::vector<std::vector<std::size_t>> LeaversFirst(const std::vector<WantedDevice>& devices,
                                                   const Surroundings& around);

// What settings sent from `places` are checked against: the host's addresses and the places'
// networks; the devices heard are the caller's to add.
Surroundings SurroundingsOf(const std::vector<HostAdapter>& host,
                            const std::vector<SearchPlace>& places);
