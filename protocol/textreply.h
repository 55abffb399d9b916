#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

inline constexpr std::size_t kTextColumnCount = 6;
inline constexpr std::size_t kTextKeyColumn = 5;

// The cells of one text-family device, in column order: Production, Firmware, IP, NetMask,
// GateWay, MAC.
using TextRow = std::array<std::string, kTextColumnCount>;

// The first six comma-separated fields of a reply payload; nothing for a payload that begins
// with "{" (a JSON-family reply) or holds fewer than six fields.
std::optional<TextRow> ReadTextReply(std::string_view payload);
