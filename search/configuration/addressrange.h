// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "search/configuration/configuration.h"

#include <cstddef>
#include <optional>
#include <QString>
#include <string>
#include <vector>

// Addresses for many devices at once: consecutive ones from a first address, passing over every
// address in use (this computer's, any device heard, any a host answered for), the gateway, and the
// network's own and broadcast addresses, never leaving the network of the first address and
// netmask.
struct AddressRange
{
    std::vector<std::string> addresses; // one a device, in order; empty when the range is refused
    std::size_t fits = 0;               // how many of the devices the network has room for
    std::optional<QString> problem;     // why the range is refused
    // Addresses a host on the link answered for, passed over between the first and the last.
    std::vector<HeldAddress> passedOver;
};

AddressRange ProposeAddresses(const std::string& first, const std::string& netmask,
                              const std::string& gateway, std::size_t devices,
                              const Surroundings& around);

// The same, also passing over every address a host on the link answers for: the range is asked
// after through `probe`, and proposed again past those answered for, until it is free. What was
// asked stays in `around`.
AddressRange ProposeFreeAddresses(const std::string& first, const std::string& netmask,
                                  const std::string& gateway, std::size_t devices,
                                  Surroundings& around, const NeighbourProbe& probe);

// The gateway proposed for a range from `first` with `netmask`: `kept` (the last range's) when
// it lies in the new network, else the gateway of the adapter whose network holds `first` when
// it lies there too; else none, to be typed. A device's own gateway is never proposed: a factory
// one rarely belongs to the new network.
std::string ProposeGateway(const std::string& first, const std::string& netmask,
                           const std::string& kept, const Surroundings& around);
