// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <bitset>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Splits a line into fields at separator bytes. "%" before a separator keeps it in the field;
// a byte of 128 or above starts a two-byte character that is never split.
class TExpress final
{
public:
    TExpress();

    // Replaces the result of any earlier Parse. A text that is blank after trimming bytes of code
    // 32 or below yields no fields and leaves `fields` as it was.
    void Parse(std::string_view text);

    // The field at a 0-based index; the empty text for an index outside [0, count).
    const std::string& FieldAt(std::int32_t index) const;

    std::int32_t count = 0;
    std::vector<std::string> fields;
    std::bitset<256> separators;

private:
    void StoreField(std::string& current);
};
