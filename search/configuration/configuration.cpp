// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/configuration/configuration.h"

#include "hostnet/adapterinventory.h"
#include "protocol/dottedquad.h"
#include "protocol/payload.h"
#include "search/common/celltext.h"
#include "search/common/logging.h"
#include "search/common/searchplace.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <map>
#include <QCoreApplication>
#include <set>
#include <string>
#include <unordered_map>

namespace {

// The context of this file's texts in the translations.
struct ConfigurationTexts
{
    // Gives the struct a static tr() whose translation context is ConfigurationTexts.
    Q_DECLARE_TR_FUNCTIONS(ConfigurationTexts)
};

QString Text(std::string_view text)
{
    return CellToQString(text);
}

bool Contiguous(std::uint32_t mask)
{
    return (~mask & (~mask + 1)) == 0;
}

int PrefixOf(std::uint32_t mask)
{
    // Equals the prefix length only for a contiguous mask, which every caller checks first.
    return std::popcount(mask);
}

QString Quad(std::uint32_t address)
{
    return QString::fromStdString(DottedQuadText(address));
}

QString Where(const WantedDevice& device)
{
    return device.line > 0 ? ConfigurationTexts::tr("line %1: ").arg(device.line) : QString();
}

QString NameOf(SettingField field)
{
    switch (field) {
    case SettingField::Ip:
        return ConfigurationTexts::tr("IP");
    case SettingField::Netmask:
        return ConfigurationTexts::tr("Netmask");
    case SettingField::Gateway:
        return ConfigurationTexts::tr("Gateway");
    case SettingField::Mac:
        return ConfigurationTexts::tr("MAC");
    case SettingField::Dhcp:
        return ConfigurationTexts::tr("DHCP");
    }
    // Reached only for a value outside the enumerators.
    return {};
}

// Why a dotted quad written with a leading zero is refused, and how it may be read: by
// inet_aton and many device stacks as octal.
std::optional<QString> LeadingZeroProblem(std::string_view text)
{
    // Called only on text that DottedQuadValue accepted. Each of the four parts is read as octal
    // when it starts with '0' and has more digits, and as decimal otherwise.
    bool leading = false;
    bool octal = true;
    std::uint32_t asOctal = 0;
    std::size_t start = 0;
    for (int part = 0; part < 4; ++part) {
        // The last part has no dot after it, so find gives npos and the part runs to the end of
        // the text.
        const std::size_t end = std::min(text.find('.', start), text.size());
        const std::string_view digits = text.substr(start, end - start);
        std::uint32_t value = 0;
        // A lone "0" is not a leading zero. Only "00", "010" and the like count.
        const bool zeroFirst = digits.size() > 1 && digits.front() == '0';
        leading = leading || zeroFirst;
        for (const char digit : digits) {
            const auto d = static_cast<std::uint32_t>(digit - '0');
            octal = octal && (!zeroFirst || d < 8);
            value = value * (zeroFirst ? 8 : 10) + d;
        }
        octal = octal && value < 256;
        asOctal = asOctal << 8 | (value & 0xFF);
        start = end + 1;
    }
    if (!leading) {
        return std::nullopt;
    }
    return octal ? ConfigurationTexts::tr(
                       "has a part with a leading zero, which some systems read as "
                       "octal (%1)")
                       .arg(Quad(asOctal))
                 : ConfigurationTexts::tr(
                       "has a part with a leading zero, which some systems read as "
                       "octal or refuse");
}

// Why no device can have this address, with this netmask when it is a good one.
std::optional<QString> NoDeviceAddressProblem(std::uint32_t ip, std::optional<std::uint32_t> mask)
{
    if (ip == 0) {
        return ConfigurationTexts::tr("is no device's address (it means none)");
    }
    if (ip >> 24 == 127) {
        return ConfigurationTexts::tr("is a loopback address");
    }
    if (ip == 0xFFFFFFFFu) {
        return ConfigurationTexts::tr("is the limited broadcast address");
    }
    // The top four bits are 1110, which covers 224 to 239.
    if (ip >> 28 == 0xE) {
        return ConfigurationTexts::tr("is a multicast address");
    }
    if (ip >> 28 == 0xF) {
        return ConfigurationTexts::tr("is a reserved address");
    }
    // A /31 or /32 has no network or broadcast address of its own.
    if (mask && Contiguous(*mask) && PrefixOf(*mask) > 0 && PrefixOf(*mask) <= 30) {
        const QString network = QStringLiteral("%1/%2").arg(Quad(ip & *mask)).arg(PrefixOf(*mask));
        if ((ip & ~*mask) == 0) {
            return ConfigurationTexts::tr("is the network address of %1").arg(network);
        }
        if ((ip & ~*mask) == ~*mask) {
            return ConfigurationTexts::tr("is the broadcast address of %1").arg(network);
        }
    }
    return std::nullopt;
}

QString NotAMacText(const WantedDevice& device)
{
    return ConfigurationTexts::tr(
               "MAC \"%1\" is neither six bytes in a usual spelling (02-00-00-00-01-02, "
               "02:00:00:00:01:02, 0200.0000.0102, 020000000102) nor the MAC of a "
               "device heard")
        .arg(Text(device.mac));
}

std::vector<Refusal> Refusals(const WantedDevice& device, const Surroundings* around)
{
    using Kind = Refusal::Kind;
    std::vector<Refusal> refusals;
    const auto refuse = [&](Kind kind, SettingField field, const QString& text) {
        refusals.push_back({kind, field, Where(device) + text});
    };
    // Builds texts like `IP "x" is a loopback address` from the field's translated name, the typed
    // text and the problem.
    const auto said = [&](SettingField field, const std::string& text, const QString& problem) {
        return QStringLiteral("%1 \"%2\" %3").arg(NameOf(field), Text(text), problem);
    };
    const std::optional<std::uint32_t> ip = DottedQuadValue(device.ip);
    const std::optional<std::uint32_t> mask = DottedQuadValue(device.netmask);
    const std::optional<std::uint32_t> gateway = DottedQuadValue(device.gateway);
    const std::pair<SettingField, const std::string*> addresses[] = {
        {SettingField::Ip, &device.ip},
        {SettingField::Netmask, &device.netmask},
        {SettingField::Gateway, &device.gateway}};
    // The else-if chain gives each address box at most one refusal, and the first failing rule
    // wins.
    for (const auto& [field, text] : addresses) {
        const std::optional<std::uint32_t> value = DottedQuadValue(*text);
        if (!value) {
            refuse(Kind::NotAnAddress, field,
                   said(field, *text, ConfigurationTexts::tr("is not an IPv4 address")));
        } else if (const std::optional<QString> octal = LeadingZeroProblem(*text)) {
            refuse(Kind::LeadingZero, field, said(field, *text, *octal));
        } else if (field == SettingField::Ip) {
            // The netmask is passed even when its own box is refused. NoDeviceAddressProblem uses
            // it only when it is contiguous and /1 to /30.
            if (const std::optional<QString> problem = NoDeviceAddressProblem(*value, mask)) {
                refuse(Kind::NoDeviceAddress, field, said(field, *text, *problem));
            }
        } else if (field == SettingField::Netmask && !Contiguous(*value)) {
            refuse(Kind::NotContiguous, field,
                   said(field, *text, ConfigurationTexts::tr("is not a contiguous netmask")));
        } else if (field == SettingField::Netmask && *value == 0) {
            refuse(Kind::NoNetwork, field,
                   said(field, *text, ConfigurationTexts::tr("leaves no network")));
        } else if (field == SettingField::Gateway && ip && gateway && *gateway == *ip) {
            refuse(Kind::GatewayIsIp, field,
                   said(field, *text, ConfigurationTexts::tr("is the device's own IP")));
        }
    }
    if (device.mac.empty()) {
        refuse(Kind::NoMac, SettingField::Mac, ConfigurationTexts::tr("no MAC address"));
    }
    // The text family's payload is the four texts joined by commas.
    const bool comma =
        device.family != DeviceFamily::Json && device.mac.find(',') != std::string::npos;
    if (comma) {
        refuse(Kind::HoldsComma, SettingField::Mac,
               ConfigurationTexts::tr("MAC \"%1\" holds a comma").arg(Text(device.mac)));
    }
    // This is an exact text match against each heard MAC, with no case folding. A MAC heard in an
    // odd spelling may therefore be typed as it was heard.
    const auto heardAsTyped = [around, &device] {
        return around != nullptr && std::any_of(around->heard.begin(), around->heard.end(),
                                                [&device](const Surroundings::Heard& heard) {
                                                    return heard.mac == device.mac;
                                                });
    };
    // Looked for last: a plan of a thousand would otherwise look a million times.
    if (!device.mac.empty() && !comma && !MacBytes(device.mac) &&
        (around != nullptr || device.family) && !heardAsTyped()) {
        // Without surroundings and with no family known, a MAC that does not parse is not refused
        // here.
        refuse(Kind::NotAMac, SettingField::Mac, NotAMacText(device));
    }
    // `== Text` is false while the family is unset, so DHCP is refused only once the family is
    // known.
    if (device.family == DeviceFamily::Text && device.dhcp) {
        refuse(Kind::DhcpForText, SettingField::Dhcp,
               ConfigurationTexts::tr("DHCP applies to the json family only"));
    }
    return refusals;
}

// The devices on a ring of waits, in order: none of them could ever be sent first.
std::vector<std::size_t> GoingRound(const std::vector<std::vector<std::size_t>>& waits)
{
    // The usual three colours of a depth-first search: not reached, on the current path, and
    // finished with all its waits.
    enum class Seen : std::uint8_t
    {
        No,
        OnPath,
        Done,
    };
    std::vector<Seen> seen(waits.size(), Seen::No);
    // Marks the devices found on a ring, so the result comes out in ascending index order.
    std::vector<bool> round(waits.size(), false);
    for (std::size_t start = 0; start < waits.size(); ++start) {
        if (seen[start] != Seen::No) {
            continue;
        }
        // Depth first without recursion: a plan of thousands would overflow the stack.
        std::vector<std::pair<std::size_t, std::size_t>> path{{start, 0}};
        seen[start] = Seen::OnPath;
        while (!path.empty()) {
            // Each path entry holds a device and the index of its next wait to follow.
            auto& [node, next] = path.back();
            if (next == waits[node].size()) {
                seen[node] = Seen::Done;
                path.pop_back();
                continue;
            }
            // The counter moves on before any push, so resuming this entry later carries on with
            // its next wait.
            const std::size_t on = waits[node][next++];
            // A finished device is not followed again. A device that only waits on a ring is not
            // itself marked.
            if (seen[on] == Seen::No) {
                seen[on] = Seen::OnPath;
                path.emplace_back(on, 0);
            } else if (seen[on] == Seen::OnPath) {
                // Back along the path to `on`: every device on the way is in the ring.
                for (std::size_t step = path.size(); step-- > 0;) {
                    // For example, with waits 0→1 and 1→0: from 0 the search reaches 1, and 1
                    // leads back to 0, which is on the path, so both 1 and 0 are marked.
                    round[path[step].first] = true;
                    if (path[step].first == on) {
                        break;
                    }
                }
            }
        }
    }
    std::vector<std::size_t> devices;
    for (std::size_t device = 0; device < round.size(); ++device) {
        if (round[device]) {
            devices.push_back(device);
        }
    }
    return devices;
}

std::vector<Refusal> BatchRefusals(const std::vector<WantedDevice>& devices,
                                   const Surroundings* around)
{
    std::vector<Refusal> refusals;
    std::map<std::string, const WantedDevice*> macs;
    std::map<std::string, const WantedDevice*> ips;
    const auto before = [](const WantedDevice& first) {
        return first.line > 0 ? ConfigurationTexts::tr("on line %1").arg(first.line)
                              : ConfigurationTexts::tr("above");
    };
    for (const WantedDevice& device : devices) {
        const std::vector<Refusal> own = Refusals(device, around);
        refusals.insert(refusals.end(), own.begin(), own.end());
        const std::string mac = MacKey(device.mac);
        // The MAC key keeps the first device, which the message names. Empty MACs are already
        // refused as NoMac.
        if (const auto [first, added] = macs.emplace(mac, &device); !added && !mac.empty()) {
            refusals.push_back(
                {Refusal::Kind::MacGivenTwice, SettingField::Mac,
                 Where(device) + ConfigurationTexts::tr("MAC %1 is given again (first %2)")
                                     .arg(Text(device.mac), before(*first->second))});
        }
        if (const auto [first, added] = ips.emplace(device.ip, &device);
            !added && IsDottedQuad(device.ip) && !(device.restoring && first->second->restoring)) {
            refusals.push_back(
                {Refusal::Kind::IpGivenTwice, SettingField::Ip,
                 Where(device) + ConfigurationTexts::tr("IP %1 is given to %2 as well")
                                     .arg(Text(device.ip), Text(first->second->mac))});
        }
    }
    // What one device is asked about, a plan of many refuses: nobody reads fifty questions.
    if (around == nullptr || devices.size() < 2) {
        return refusals;
    }
    // Who holds which address, leaving out the devices the plan moves.
    std::set<std::string> moved;
    // Every device in the plan counts as moving, even one whose IP stays the same, so its own
    // current holding is never reported against it.
    for (const WantedDevice& device : devices) {
        moved.insert(MacKey(device.mac));
    }
    std::map<std::uint32_t, const Surroundings::Heard*> held;
    for (const Surroundings::Heard& heard : around->heard) {
        const std::optional<std::uint32_t> ip = DottedQuadValue(heard.ip);
        if (ip && !moved.contains(MacKey(heard.mac))) {
            // Only the first heard holder of each address is kept.
            held.emplace(*ip, &heard);
        }
    }
    for (const WantedDevice& device : devices) {
        const std::optional<std::uint32_t> ip = DottedQuadValue(device.ip);
        if (!ip) {
            continue;
        }
        // This computer's own address is refused outright, and the held check is skipped for that
        // device.
        if (std::find(around->hostAddresses.begin(), around->hostAddresses.end(), *ip) !=
            around->hostAddresses.end()) {
            refusals.push_back(
                {Refusal::Kind::PlanTakesHosts, SettingField::Ip,
                 Where(device) + ConfigurationTexts::tr("IP %1 is this computer's own "
                                                        "address")
                                     .arg(Quad(*ip))});
            continue;
        }
        if (const auto holder = held.find(*ip); holder != held.end()) {
            refusals.push_back(
                {Refusal::Kind::PlanTakesHeld, SettingField::Ip,
                 Where(device) + ConfigurationTexts::tr("IP %1 is held by %2, which the plan "
                                                        "does not move")
                                     .arg(Quad(*ip), Text(holder->second->mac))});
        }
    }
    // A device that takes the address another plan device is leaving must wait for it. A ring of
    // such waits can never start.
    const std::vector<std::vector<std::size_t>> waits = LeaversFirst(devices, *around);
    for (const std::size_t device : GoingRound(waits)) {
        const WantedDevice& taker = devices[device];
        refusals.push_back(
            {Refusal::Kind::PlanGoesRound, SettingField::Ip,
             Where(taker) + ConfigurationTexts::tr("IP %1 is held by %2, which the plan moves "
                                                   "on in a ring that comes back to this "
                                                   "device: move one of them to a free "
                                                   "address first")
                                .arg(Text(taker.ip), Text(devices[waits[device].front()].mac))});
    }
    return refusals;
}

// Who answered with which address, in the order heard; the MAC texts heard under each MacKey.
struct Holders
{
    // For each address, every heard answer carrying it, in the order heard.
    std::unordered_map<std::uint32_t, std::vector<const Surroundings::Heard*>> ofIp;
    // The views point into around.heard, so a Holders value is good only while that list is
    // unchanged and alive.
    std::unordered_map<std::string, std::vector<std::string_view>> spellings;
};

Holders HoldersOf(const Surroundings& around)
{
    Holders holders;
    for (const Surroundings::Heard& heard : around.heard) {
        if (const std::optional<std::uint32_t> ip = DottedQuadValue(heard.ip)) {
            holders.ofIp[*ip].push_back(&heard);
        }
        std::vector<std::string_view>& spelt = holders.spellings[MacKey(heard.mac)];
        // Only distinct texts are kept, so the size tells how many spellings were heard under one
        // key.
        if (std::find(spelt.begin(), spelt.end(), heard.mac) == spelt.end()) {
            spelt.push_back(heard.mac);
        }
    }
    return holders;
}

void AddQuestions(const WantedDevice& device, const Surroundings& around, const Holders& holders,
                  const std::set<std::string>& moved, std::vector<Question>& questions)
{
    const auto ask = [&](Question::Kind kind, SettingField field, const QString& text) {
        questions.push_back({kind, field, Where(device) + text});
    };
    // Texts typed exactly as one device answers name that device; any other spelling could be
    // either.
    if (const auto spelt = holders.spellings.find(MacKey(device.mac));
        spelt != holders.spellings.end() && spelt->second.size() > 1 &&
        std::find(spelt->second.begin(), spelt->second.end(), device.mac) == spelt->second.end()) {
        ask(Question::Kind::AmbiguousMac, SettingField::Mac,
            ConfigurationTexts::tr("MAC %1 is answered as %2 and as %3, which may be two "
                                   "devices")
                .arg(Text(device.mac), Text(spelt->second[0]), Text(spelt->second[1])));
    }
    const std::optional<std::uint32_t> ip = DottedQuadValue(device.ip);
    const std::optional<std::uint32_t> mask = DottedQuadValue(device.netmask);
    const std::optional<std::uint32_t> gateway = DottedQuadValue(device.gateway);
    // With an IP that does not parse, the address questions are skipped. Refusals cover it
    // instead.
    if (!ip) {
        return;
    }
    if (std::find(around.hostAddresses.begin(), around.hostAddresses.end(), *ip) !=
        around.hostAddresses.end()) {
        ask(Question::Kind::HostsAddress, SettingField::Ip,
            ConfigurationTexts::tr("IP %1 is this computer's own address").arg(Quad(*ip)));
    }
    if (const auto held = holders.ofIp.find(*ip); held != holders.ofIp.end()) {
        // The first holder heard that is neither this device nor moved by the plan is named. In
        // QuestionsOf for one device, `moved` is empty.
        const auto other = std::find_if(held->second.begin(), held->second.end(),
                                        [&device, &moved](const Surroundings::Heard* heard) {
                                            return !SameMac(device.mac, heard->mac) &&
                                                   !moved.contains(MacKey(heard->mac));
                                        });
        if (other != held->second.end()) {
            ask(Question::Kind::HeldByAnother, SettingField::Ip,
                ConfigurationTexts::tr("IP %1 is held by %2, heard in the last search")
                    .arg(Quad(*ip), Text((*other)->mac)));
        }
    }
    if (const auto answered =
            std::find_if(around.answered.begin(), around.answered.end(),
                         [ip](const HeldAddress& held) { return held.ip == *ip; });
        answered != around.answered.end() && !SameMac(device.mac, answered->hardware)) {
        ask(Question::Kind::AnsweredFor, SettingField::Ip,
            ConfigurationTexts::tr("%1 is answered for by %2, which is no device of this list")
                .arg(Quad(*ip), QString::fromStdString(answered->hardware)));
    }
    // The same test as in GatewayCaution. A zero gateway, meaning none, is never questioned.
    if (mask && Contiguous(*mask) && gateway && *gateway != 0 &&
        (*gateway & *mask) != (*ip & *mask)) {
        ask(Question::Kind::GatewayOutside, SettingField::Gateway,
            ConfigurationTexts::tr("Gateway \"%1\" is outside the network of %2/%3")
                .arg(Text(device.gateway), Text(device.ip), Text(device.netmask)));
    }
    // This is asked only when adapter networks are known. The message names the first of them,
    // even when the host has several.
    if (!around.adapterNetworks.empty() &&
        std::none_of(around.adapterNetworks.begin(), around.adapterNetworks.end(),
                     [ip](const auto& network) {
                         const std::uint32_t bits = PrefixMask(network.second);
                         return (*ip & bits) == (network.first & bits);
                     })) {
        const auto& [address, prefix] = around.adapterNetworks.front();
        ask(Question::Kind::OutsideAdapter, SettingField::Ip,
            ConfigurationTexts::tr(
                "IP %1 is outside %2's network %3/%4: the device will not be reachable "
                "from here")
                .arg(Quad(*ip), around.adapter, Quad(address & PrefixMask(prefix)))
                .arg(prefix));
    }
}

} // namespace

std::vector<Refusal> RefusalsOf(const WantedDevice& device)
{
    // Without surroundings, the heard-MAC fallback is off, and an unparseable MAC is refused only
    // when the family is known.
    return Refusals(device, nullptr);
}

std::vector<Refusal> RefusalsOf(const WantedDevice& device, const Surroundings& around)
{
    return Refusals(device, &around);
}

std::vector<Refusal> RefusalsOf(const std::vector<WantedDevice>& devices)
{
    return BatchRefusals(devices, nullptr);
}

std::vector<Refusal> RefusalsOf(const std::vector<WantedDevice>& devices,
                                const Surroundings& around)
{
    // With surroundings, a batch of two or more also gets the refusals for host addresses, held
    // addresses and rings of waits.
    return BatchRefusals(devices, &around);
}

std::vector<Question> QuestionsOf(const WantedDevice& device, const Surroundings& around)
{
    std::vector<Question> questions;
    // No device is moved when there is only one, so any other heard holder of the address is
    // questioned.
    AddQuestions(device, around, HoldersOf(around), {}, questions);
    return questions;
}

std::vector<Question> QuestionsOf(const std::vector<WantedDevice>& devices,
                                  const Surroundings& around)
{
    const Holders holders = HoldersOf(around);
    // A device of the batch leaves its address, or shares it again when restored with others.
    std::set<std::string> moved;
    for (const WantedDevice& device : devices) {
        moved.insert(MacKey(device.mac));
    }
    std::vector<Question> questions;
    // Restored devices are counted per IP text. std::map orders these questions by that text.
    std::map<std::string, std::pair<const WantedDevice*, int>> restored; // by IP, in IP order
    for (const WantedDevice& device : devices) {
        AddQuestions(device, around, holders, moved, questions);
        if (device.restoring && IsDottedQuad(device.ip)) {
            auto& [first, count] = restored.try_emplace(device.ip, &device, 0).first->second;
            ++count;
        }
    }
    for (const auto& [ip, shared] : restored) {
        // A single restored device at an address raises nothing. Two or more get one shared
        // question, with the count as the plural number.
        if (shared.second > 1) {
            questions.push_back(
                {Question::Kind::SharedBefore, SettingField::Ip,
                 ConfigurationTexts::tr("%n device(s) go back to %1, which they shared before",
                                        nullptr, shared.second)
                     .arg(Text(ip))});
        }
    }
    return questions;
}

std::vector<std::vector<std::size_t>> LeaversFirst(const std::vector<WantedDevice>& devices,
                                                   const Surroundings& around)
{
    // try_emplace keeps the first address heard for each MAC key.
    std::unordered_map<std::string, std::uint32_t> now; // by MacKey
    for (const Surroundings::Heard& heard : around.heard) {
        if (const std::optional<std::uint32_t> ip = DottedQuadValue(heard.ip)) {
            now.try_emplace(MacKey(heard.mac), *ip);
        }
    }
    std::unordered_map<std::uint32_t, std::vector<std::size_t>> leaving; // their address now
    for (std::size_t device = 0; device < devices.size(); ++device) {
        const auto held = now.find(MacKey(devices[device].mac));
        // A device that keeps its current address is not leaving. A new IP that does not parse
        // compares unequal, so that device counts as leaving.
        if (held != now.end() && DottedQuadValue(devices[device].ip) != held->second) {
            leaving[held->second].push_back(device);
        }
    }
    std::vector<std::vector<std::size_t>> waits(devices.size());
    for (std::size_t device = 0; device < devices.size(); ++device) {
        const std::optional<std::uint32_t> ip = DottedQuadValue(devices[device].ip);
        // Each device waits on every other device now holding its new address. With A at .10 going
        // to .11 and B at .11 going to .10, A waits on B and B waits on A.
        if (const auto leavers = ip ? leaving.find(*ip) : leaving.end(); leavers != leaving.end()) {
            for (const std::size_t leaver : leavers->second) {
                if (leaver != device) {
                    waits[device].push_back(leaver);
                }
            }
        }
    }
    return waits;
}

void AskTheLink(const std::vector<std::uint32_t>& addresses, Surroundings& around,
                const NeighbourProbe& probe)
{
    const auto known = [](const auto& list, std::uint32_t ip) {
        return std::find(list.begin(), list.end(), ip) != list.end();
    };
    const Holders holders = HoldersOf(around);
    // Per adapter, for each is asked on its own link.
    std::map<int, std::vector<std::uint32_t>> toAsk;
    for (const std::uint32_t ip : addresses) {
        // An address already known in any way is not asked again. This is what makes
        // ProposeFreeAddresses end.
        if (known(around.hostAddresses, ip) || holders.ofIp.contains(ip) ||
            known(around.unchecked, ip) || known(around.unanswered, ip) ||
            std::any_of(around.answered.begin(), around.answered.end(),
                        [ip](const HeldAddress& held) { return held.ip == ip; })) {
            continue;
        }
        // Interface 0 means no known link: the address lies in no adapter network, or that network
        // has no interface index.
        int link = 0;
        for (std::size_t n = 0; n < around.adapterNetworks.size(); ++n) {
            const auto& [address, prefix] = around.adapterNetworks[n];
            if ((ip & PrefixMask(prefix)) == (address & PrefixMask(prefix))) {
                // adapterNetworks and networkInterfaces are parallel by index. A missing entry
                // counts as 0.
                link = n < around.networkInterfaces.size() ? around.networkInterfaces[n] : 0;
                break;
            }
        }
        if (link == 0) {
            around.unchecked.push_back(ip);
        } else if (!known(toAsk[link], ip)) {
            toAsk[link].push_back(ip);
        }
    }
    // Links are asked in ascending interface index, each once, with all of its addresses together.
    for (const auto& [link, asked] : toAsk) {
        try {
            const std::vector<HeldAddress> held = probe.Held(link, asked, kLinkCheckTime);
            around.answered.insert(around.answered.end(), held.begin(), held.end());
            for (const std::uint32_t ip : asked) {
                // An address that got no answer within kLinkCheckTime is recorded as unanswered,
                // so it is not asked again.
                if (std::none_of(held.begin(), held.end(),
                                 [ip](const HeldAddress& one) { return one.ip == ip; })) {
                    around.unanswered.push_back(ip);
                }
            }
        } catch (const NeighbourProbeError& error) {
            qCWarning(lcSearch) << "the link could not be asked who holds addresses: errno"
                                << error.error;
            // On a failed probe, the link's addresses are recorded as unchecked, and UncheckedText
            // says the system refused.
            around.linkRefused = true;
            around.unchecked.insert(around.unchecked.end(), asked.begin(), asked.end());
        }
    }
}

void AskTheLink(const std::vector<WantedDevice>& devices, Surroundings& around,
                const NeighbourProbe& probe)
{
    // Addresses that do not parse are left out, as the refusals already cover them.
    std::vector<std::uint32_t> addresses;
    for (const WantedDevice& device : devices) {
        if (const std::optional<std::uint32_t> ip = DottedQuadValue(device.ip)) {
            addresses.push_back(*ip);
        }
    }
    AskTheLink(addresses, around, probe);
}

QString UncheckedText(const Surroundings& around)
{
    if (around.unchecked.empty()) {
        return {};
    }
    QStringList addresses;
    for (const std::uint32_t ip : around.unchecked) {
        addresses << Quad(ip);
    }
    // The full count, including addresses beyond those named, is passed as the plural number.
    const int count = static_cast<int>(addresses.size());
    // A long range says where it starts.
    constexpr int kNamed = 5;
    if (count > kNamed) {
        // With 7 addresses, the first 5 are named and followed by an ellipsis.
        addresses = addresses.mid(0, kNamed) << QStringLiteral("…");
    }
    return around.linkRefused
               ? ConfigurationTexts::tr("Not checked for another host holding it, as the system "
                                        "would not ask the link: %1",
                                        nullptr, count)
                     .arg(addresses.join(QStringLiteral(", ")))
               : ConfigurationTexts::tr("Not checked for another host holding it, being outside "
                                        "%2's networks: %1",
                                        nullptr, count)
                     .arg(addresses.join(QStringLiteral(", ")), around.adapter);
}

std::string ConfigurationPayload(DeviceFamily family, const WantedDevice& device)
{
    // An unset DHCP is sent as off in the json family.
    return family == DeviceFamily::Json
               ? JsonConfigurePayload(device.dhcp.value_or(false), device.ip, device.netmask,
                                      device.gateway, device.mac)
               : TextConfigurePayload(device.mac, device.ip, device.netmask, device.gateway);
}

bool Carries(DeviceFamily family, const WantedDevice& sent,
             const std::function<std::string_view(std::size_t column)>& cell)
{
    const SettingColumns columns = SettingsOf(family);
    // Cells are compared as exact text. For the json family an unset DHCP is expected as "False".
    return cell(columns.ip) == sent.ip && cell(columns.netmask) == sent.netmask &&
           cell(columns.gateway) == sent.gateway &&
           (family == DeviceFamily::Text ||
            cell(Index(JsonColumn::Dhcp)) == (sent.dhcp.value_or(false) ? "True" : "False"));
}

std::string_view VerdictName(Verdict verdict)
{
    switch (verdict) {
    case Verdict::Sent:
        return "sent";
    case Verdict::Verified:
        return "verified";
    case Verdict::AnsweredUnchanged:
        return "answered-unchanged";
    case Verdict::NoAnswer:
        return "no-answer";
    case Verdict::NotFound:
        return "not-found";
    case Verdict::AlreadySet:
        return "already-set";
    case Verdict::WouldSend:
        return "would-send";
    case Verdict::NotSent:
        return "not-sent";
    case Verdict::Interrupted:
        return "interrupted";
    case Verdict::AdapterLost:
        return "adapter-lost";
    case Verdict::Conflict:
        return "conflict";
    }
    // Reached only for a value outside the enumerators, which gets an empty name.
    return {};
}

Surroundings SurroundingsOf(const std::vector<HostAdapter>& host,
                            const std::vector<SearchPlace>& places)
{
    Surroundings around;
    for (const HostAdapter& adapter : host) {
        for (const AdapterAddress& own : adapter.ipv4) {
            // An address that does not parse is stored as 0.
            around.hostAddresses.push_back(DottedQuadValue(own.ip).value_or(0));
        }
    }
    if (!places.empty()) {
        // Messages name the first search place as the adapter.
        around.adapter = places.front().name;
    }
    for (const SearchPlace& place : places) {
        // A place with an interface index is matched by index. Otherwise it is matched by the
        // adapter's description against the place's name.
        const auto adapter = std::find_if(host.begin(), host.end(), [&place](const HostAdapter& a) {
            return place.interfaceIndex > 0 ? a.index == place.interfaceIndex
                                            : CellToQString(a.info.Description) == place.name;
        });
        const std::uint32_t gateway =
            adapter != host.end() ? DottedQuadValue(adapter->gateway).value_or(0) : 0;
        for (const AdapterAddress& own : place.addresses) {
            // The three vectors are pushed together, so they stay the same length and
            // index-aligned for ProposeGateway and AskTheLink.
            if (!MeansAllAddresses(own.ip)) {
                around.adapterNetworks.emplace_back(DottedQuadValue(own.ip).value_or(0),
                                                    own.prefixLength);
                around.networkInterfaces.push_back(place.interfaceIndex);
                around.networkGateways.push_back(gateway);
            }
        }
    }
    return around;
}
