#pragma once

#include "hostnet/adapterinfo.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

// Two upper-case hexadecimal digits per byte, joined by "-"; empty for no bytes.
std::string HardwareAddressText(std::span<const std::uint8_t> bytes);

// The addresses in order, joined by ", "; "none" when that leaves nothing.
std::string AddressListText(std::span<const std::string> addresses);

// The host's adapters other than loopback, in the system's order, with their IPv4 addresses.
// Nothing when there is no adapter to list, as with a host that has none.
std::optional<std::vector<TAdapterInfo>> TakeAdapterInventory();
