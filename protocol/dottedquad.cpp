// SPDX-License-Identifier: GPL-3.0-or-later
#include "protocol/dottedquad.h"

std::optional<std::uint32_t> DottedQuadValue(std::string_view text)
{
    int digits = 0;
    int dots = 0;
    int value = 0;
    std::uint32_t address = 0;
    for (const char c : text) {
        if (c >= '0' && c <= '9') {
            // A fourth digit in one group fails here, so `value` never passes 999 and cannot
            // overflow. Leading zeros still count as digits, so "010" reads as 10.
            if (++digits > 3) {
                return std::nullopt;
            }
            value = value * 10 + (c - '0');
        } else if (c == '.') {
            // This closes the group before the dot. An empty group (as in ".1.2.3" or "1..2.3"), a
            // group above 255 or a fourth dot refuses the text.
            if (++dots > 3 || digits == 0 || value > 255) {
                return std::nullopt;
            }
            address = address << 8 | static_cast<std::uint32_t>(value);
            digits = 0;
            value = 0;
        } else {
            return std::nullopt;
        }
    }
    if (dots != 3 || digits == 0 || value > 255) {
        return std::nullopt;
    }
    return address << 8 | static_cast<std::uint32_t>(value);
}

bool IsDottedQuad(std::string_view text)
{
    return DottedQuadValue(text).has_value();
}

std::string DottedQuadText(std::uint32_t address)
{
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8) {
        text += std::to_string((address >> shift) & 0xFFu);
        if (shift > 0) {
            text += '.';
        }
    }
    return text;
}
