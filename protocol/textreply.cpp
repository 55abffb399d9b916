// SPDX-License-Identifier: GPL-3.0-or-later
#include "protocol/textreply.h"

#include "protocol/express.h"

#include <utility>

bool IsJsonFamilyText(std::string_view payload)
{
    return payload.starts_with('{');
}

bool ReadTextReply(std::string_view payload, TextCells& cells)
{
    // A payload that opens with "{" is a JSON-family reply, so it yields no text row even if it
    // would parse into enough fields.
    if (IsJsonFamilyText(payload)) {
        return false;
    }
    TExpress express;
    express.Parse(payload);
    // Fields past kTextColumnCount are dropped. A payload with too few fields is refused before
    // `cells` is cleared, so the caller's previous cells stay untouched on false.
    if (express.count < static_cast<std::int32_t>(kTextColumnCount)) {
        return false;
    }
    cells.Clear();
    for (std::size_t column = 0; column < kTextColumnCount; ++column) {
        cells.Set(column, express.fields[column]);
    }
    return true;
}

std::optional<TextRow> ReadTextReply(std::string_view payload)
{
    TextCells cells;
    if (!ReadTextReply(payload, cells)) {
        return std::nullopt;
    }
    return cells.Strings();
}
