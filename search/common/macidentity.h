// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Which MAC texts name one device: records, inventories and the configuration rules all key
// devices by it.

// The six bytes of a MAC in a usual spelling: 02-00-00-00-01-02, 02:00:00:00:01:02,
// 0200.0000.0102 or 020000000102, either case.
std::optional<std::array<std::uint8_t, 6>> MacBytes(std::string_view text);

// Whether a typed MAC names the device that answered with MAC text `heard`: equal ignoring the
// letters' case, or the same six bytes in any usual spelling.
bool SameMac(std::string_view typed, std::string_view heard);
// A key under which every spelling SameMac takes as one device is the same.
std::string MacKey(std::string_view mac);
