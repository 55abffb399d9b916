// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

// Whether hosts on a link answer for addresses, as address conflict detection asks before an
// address is given out: the system's own neighbour resolution (ARP) is set off and read back,
// which needs no privilege and no raw socket.

// An address some host on the link answers for.
struct HeldAddress
{
    std::uint32_t ip = 0; // host byte order
    std::string hardware; // the answering host's, as HardwareAddressText writes it

    bool operator==(const HeldAddress&) const = default;
};

// The probe could not be made: the system refused the sockets it needs.
struct NeighbourProbeError
{
    int error = 0; // errno
};

// Which of `addresses` a host on the adapter with system index `interfaceIndex` answers for,
// in the order of `addresses`. Every address is asked at once; one no host has answered for
// by `deadline` counts as free. The addresses must be in a network of that adapter. Throws
// NeighbourProbeError.
std::vector<HeldAddress> HeldAddresses(int interfaceIndex,
                                       const std::vector<std::uint32_t>& addresses,
                                       std::chrono::milliseconds deadline);

// Asks the link who answers for addresses: HeldAddresses on the system, a table in tests.
class NeighbourProbe
{
public:
    virtual ~NeighbourProbe() = default;
    // As HeldAddresses.
    virtual std::vector<HeldAddress> Held(int interfaceIndex,
                                          const std::vector<std::uint32_t>& addresses,
                                          std::chrono::milliseconds deadline) const = 0;
};

// The system's own neighbour resolution.
class SystemNeighbours final : public NeighbourProbe
{
public:
    std::vector<HeldAddress> Held(int interfaceIndex, const std::vector<std::uint32_t>& addresses,
                                  std::chrono::milliseconds deadline) const override
    {
        return HeldAddresses(interfaceIndex, addresses, deadline);
    }
};
