// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/configuration/addressrange.h"

#include "protocol/dottedquad.h"

#include <algorithm>
#include <bit>
#include <QCoreApplication>
#include <set>

namespace {

// The context of this file's texts in the translations.
struct AddressRangeTexts
{
    // Gives the struct a static tr() whose translation context is AddressRangeTexts.
    Q_DECLARE_TR_FUNCTIONS(AddressRangeTexts)
};

} // namespace

AddressRange ProposeAddresses(const std::string& first, const std::string& netmask,
                              const std::string& gateway, std::size_t devices,
                              const Surroundings& around)
{
    AddressRange range;
    // The first address, netmask and gateway are judged as one device's would be.
    WantedDevice probe{"02-00-00-00-00-00", first, netmask, gateway, std::nullopt,
                       DeviceFamily::Json};
    // The placeholder MAC and the json family stop the comma, DHCP and MAC rules from firing, and
    // MAC refusals are skipped anyway. The first refusal of an address is reported and nothing is
    // proposed.
    for (const Refusal& refusal : RefusalsOf(probe)) {
        if (refusal.field != SettingField::Mac) {
            range.problem = refusal.text;
            return range;
        }
    }
    // The refusals passed above ensure that these parse and that the mask is contiguous, so
    // popcount(mask) is its prefix length.
    const std::uint32_t start = *DottedQuadValue(first);
    const std::uint32_t mask = *DottedQuadValue(netmask);
    const std::uint32_t network = start & mask;
    const std::uint32_t broadcast = network | ~mask;
    // Every address that may not be proposed is gathered here: this computer's, the devices heard,
    // those a host answered for, the gateway, and the network's own ends below.
    std::set<std::uint32_t> taken(around.hostAddresses.begin(), around.hostAddresses.end());
    for (const Surroundings::Heard& heard : around.heard) {
        if (const std::optional<std::uint32_t> ip = DottedQuadValue(heard.ip)) {
            taken.insert(*ip);
        }
    }
    for (const HeldAddress& held : around.answered) {
        taken.insert(held.ip);
    }
    taken.insert(*DottedQuadValue(gateway));
    // A /31 or /32 has no network or broadcast address of its own.
    if (std::popcount(mask) <= 30) {
        taken.insert(network);
        taken.insert(broadcast);
    }
    for (std::uint32_t address = start; range.addresses.size() < devices; ++address) {
        if (!taken.contains(address)) {
            range.addresses.push_back(DottedQuadText(address));
        }
        if (address == broadcast) {
            break;
        }
    }
    range.fits = range.addresses.size();
    // The range is all or nothing. When too few fit, only the count and the problem are kept.
    if (range.fits < devices) {
        range.problem =
            AddressRangeTexts::tr(
                "only %1 of the %2 devices fit from %3 to the end of %4/%5, passing over "
                "the addresses in use")
                .arg(range.fits)
                .arg(devices)
                .arg(QString::fromStdString(first), QString::fromStdString(DottedQuadText(network)))
                .arg(std::popcount(mask));
        range.addresses.clear();
    }
    return range;
}

AddressRange ProposeFreeAddresses(const std::string& first, const std::string& netmask,
                                  const std::string& gateway, std::size_t devices,
                                  Surroundings& around, const NeighbourProbe& probe)
{
    for (;;) {
        AddressRange range = ProposeAddresses(first, netmask, gateway, devices, around);
        // This is empty when the range was refused, or when no devices were asked for. Either way
        // there is nothing to ask the link about.
        if (range.addresses.empty()) {
            return range;
        }
        // A round in which no new host answered means every proposed address is free.
        const std::size_t answeredBefore = around.answered.size();
        std::vector<std::uint32_t> addresses;
        for (const std::string& address : range.addresses) {
            addresses.push_back(*DottedQuadValue(address));
        }
        // Hosts that answer are added to around.answered, so the next proposal counts them as
        // taken and moves past them.
        AskTheLink(addresses, around, probe);
        // Each round asks only addresses not asked before, so it ends.
        if (around.answered.size() == answeredBefore) {
            // ProposeAddresses lists addresses in ascending order, so the first and last bound the
            // range.
            const std::uint32_t low = addresses.front();
            const std::uint32_t high = addresses.back();
            for (const HeldAddress& held : around.answered) {
                if (held.ip >= low && held.ip <= high) {
                    range.passedOver.push_back(held);
                }
            }
            std::sort(range.passedOver.begin(), range.passedOver.end(),
                      [](const HeldAddress& a, const HeldAddress& b) { return a.ip < b.ip; });
            return range;
        }
    }
}

std::string ProposeGateway(const std::string& first, const std::string& netmask,
                           const std::string& kept, const Surroundings& around)
{
    const std::optional<std::uint32_t> ip = DottedQuadValue(first);
    const std::optional<std::uint32_t> mask = DottedQuadValue(netmask);
    if (!ip || !mask) {
        return {};
    }
    const auto inside = [&](std::uint32_t gateway) {
        return gateway != 0 && (gateway & *mask) == (*ip & *mask);
    };
    // The previous range's gateway is kept whenever it lies in the new network. A zero gateway
    // never counts as inside.
    if (const std::optional<std::uint32_t> last = DottedQuadValue(kept); last && inside(*last)) {
        return kept;
    }
    // adapterNetworks and networkGateways are parallel by index. A missing gateway counts as 0,
    // which `inside` rejects, so the search moves on to the next network that holds `first`.
    for (std::size_t n = 0; n < around.adapterNetworks.size(); ++n) {
        const auto& [address, prefix] = around.adapterNetworks[n];
        const std::uint32_t adapterMask = PrefixMask(prefix);
        const std::uint32_t gateway =
            n < around.networkGateways.size() ? around.networkGateways[n] : 0;
        if ((address & adapterMask) == (*ip & adapterMask) && inside(gateway)) {
            return DottedQuadText(gateway);
        }
    }
    return {};
}
