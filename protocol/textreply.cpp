// SPDX-License-Identifier: GPL-3.0-or-later
#include "protocol/textreply.h"

#include "protocol/express.h"

#include <utility>

bool IsJsonFamilyText(std::string_view payload)
{
    return payload.starts_with('{');
}

std::optional<TextRow> ReadTextReply(std::string_view payload)
{
    if (IsJsonFamilyText(payload)) {
        return std::nullopt;
    }
    TExpress express;
    express.Parse(payload);
    if (express.count < static_cast<std::int32_t>(kTextColumnCount)) {
        return std::nullopt;
    }
    TextRow row;
    for (std::size_t column = 0; column < kTextColumnCount; ++column) {
        row[column] = std::move(express.fields[column]);
    }
    return row;
}
