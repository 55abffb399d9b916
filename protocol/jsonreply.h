// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "protocol/columns.h"
#include "protocol/replycells.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// The cells of one JSON-family device, in JsonColumn order.
using JsonRow = std::array<std::string, kJsonColumnCount>;
using JsonCells = ReplyCells<kJsonColumnCount>;

// The row for a reply payload that begins with a complete JSON object holding a string "MAC"
// member; nothing for any other payload. Only the bytes of the view are read.
std::optional<JsonRow> ReadJsonReply(std::string_view payload);
// The same into `cells`, kept by the caller from reply to reply; false for no row, `cells`
// then left in no particular state.
bool ReadJsonReply(std::string_view payload, JsonCells& cells);
// The same read by RapidJSON's reader alone, without the quick reader for flat objects: the
// measure the quick reader is held to.
bool ReadJsonReplyByRapidJson(std::string_view payload, JsonCells& cells);

// Whether a payload opens as a JSON object (after a byte-order mark and bytes of code 32 or
// below), as every JSON-family reply does: tells an unreadable reply of this family from one of
// the other, once ReadJsonReply has refused it.
bool OpensAsJsonObject(std::string_view payload);
