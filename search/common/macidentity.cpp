// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/common/macidentity.h"

#include "hostnet/adapterinventory.h"

#include <algorithm>
#include <cctype>

std::optional<std::array<std::uint8_t, 6>> MacBytes(std::string_view text)
{
    std::string hex;
    // Appends `count` groups of exactly `width` characters, split at `separator`, to `hex`. The
    // last group runs to the end, so a stray extra separator or character fails the width test.
    const auto groups = [&](char separator, std::size_t count, std::size_t width) {
        std::size_t start = 0;
        for (std::size_t group = 0; group < count; ++group) {
            const std::size_t end = group + 1 < count ? text.find(separator, start) : text.size();
            if (end == std::string_view::npos || end - start != width) {
                return false;
            }
            hex.append(text.substr(start, width));
            start = end + 1;
        }
        return true;
    };
    // The length picks the spelling. 17 means six pairs joined by the separator found at text[2],
    // used throughout. 14 means three dotted groups of four. 12 means one bare run, where the
    // separator is never looked for.
    const bool spelt = text.size() == 17
                           ? (text[2] == '-' || text[2] == ':') && groups(text[2], 6, 2)
                       : text.size() == 14 ? groups('.', 3, 4)
                       : text.size() == 12 ? groups('.', 1, 12)
                                           : false;
    // Every accepted spelling leaves exactly 12 characters in `hex`, all checked here to be hex
    // digits, so stoi below always parses two digits.
    if (!spelt || !std::all_of(hex.begin(), hex.end(), [](char c) {
            return std::isxdigit(static_cast<unsigned char>(c));
        })) {
        return std::nullopt;
    }
    std::array<std::uint8_t, 6> bytes{};
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<std::uint8_t>(std::stoi(hex.substr(i * 2, 2), nullptr, 16));
    }
    return bytes;
}

std::string MacKey(std::string_view mac)
{
    if (const auto bytes = MacBytes(mac)) {
        // Every spelling of the same six bytes gives this same key.
        return HardwareAddressText(*bytes);
    }
    // Text in no usual spelling is kept as it is with only a–z raised, independent of locale, so
    // SameMac still matches it regardless of case.
    std::string key(mac);
    std::transform(key.begin(), key.end(), key.begin(), [](char c) {
        return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    });
    return key;
}

bool SameMac(std::string_view typed, std::string_view heard)
{
    return MacKey(typed) == MacKey(heard);
}
