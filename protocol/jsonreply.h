#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

inline constexpr std::size_t kJsonColumnCount = 11;
inline constexpr std::size_t kJsonKeyColumn = 6;

// The cells of one JSON-family device, in column order: Product, Version, Dhcp, IPAddr, NetMask,
// Gateway, MAC, HttpOpen, HttpPort, HttpsOpen, HttpsPort.
using JsonRow = std::array<std::string, kJsonColumnCount>;

// The row for a reply payload that begins with a complete JSON object holding a string "MAC"
// member; nothing for any other payload. Only the bytes of the view are read.
std::optional<JsonRow> ReadJsonReply(std::string_view payload);
