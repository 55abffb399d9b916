// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "protocol/columns.h"
#include "protocol/replycells.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// The cells of one text-family device, in TextColumn order.
using TextRow = std::array<std::string, kTextColumnCount>;
using TextCells = ReplyCells<kTextColumnCount>;

// The first six comma-separated fields of a reply payload; nothing for a payload that begins
// with "{" (a JSON-family reply) or holds fewer than six fields.
std::optional<TextRow> ReadTextReply(std::string_view payload);
// The same into `cells`, kept by the caller from reply to reply; false for no row.
bool ReadTextReply(std::string_view payload, TextCells& cells);

// Whether a payload is a JSON-family reply by the text family's rule: its first byte is "{".
bool IsJsonFamilyText(std::string_view payload);
