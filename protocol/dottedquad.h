// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// True for four decimal groups of one to three digits, each below 256, joined by dots.
bool IsDottedQuad(std::string_view text);

// The address such a text names, the first group in the highest byte; nothing for any other
// text.
std::optional<std::uint32_t> DottedQuadValue(std::string_view text);

// The netmask of a network prefix of this length (0 to 32; outside that, none or all ones).
constexpr std::uint32_t PrefixMask(int prefixLength)
{
    return prefixLength <= 0 ? 0
                             : ~std::uint32_t{0} << (32 - (prefixLength < 32 ? prefixLength : 32));
}

// The shortest dotted quad of an address, the highest byte first.
std::string DottedQuadText(std::uint32_t address);
