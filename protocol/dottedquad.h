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

// The shortest dotted quad of an address, the highest byte first.
std::string DottedQuadText(std::uint32_t address);
