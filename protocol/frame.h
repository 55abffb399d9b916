// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

// Request kinds carried in TDeviceFrame::Command.
enum : std::uint8_t
{
    cmdDiscover = 1,
    cmdConfigure = 2,
};

#pragma pack(push, 1)
// The record every request and reply is laid out as. Only its first 14 + Length bytes travel.
struct TDeviceFrame
{
    std::uint8_t Command;
    std::uint8_t Instance[4]; // little-endian, whatever the host's byte order
    char Tag[8];              // "QUENDAR" and a zero byte
    std::uint8_t Length;
    char Payload[512];
};
#pragma pack(pop)

static_assert(sizeof(TDeviceFrame) == 526);
static_assert(offsetof(TDeviceFrame, Command) == 0);
static_assert(offsetof(TDeviceFrame, Instance) == 1);
static_assert(offsetof(TDeviceFrame, Tag) == 5);
static_assert(offsetof(TDeviceFrame, Length) == 13);
static_assert(offsetof(TDeviceFrame, Payload) == 14);

inline constexpr std::size_t kFrameHeaderSize = offsetof(TDeviceFrame, Payload);
inline constexpr std::size_t kMaxPayloadSize = 255;
inline constexpr std::string_view kFrameTag{"QUENDAR\0", 8};

inline constexpr std::string_view kBroadcastAddress = "255.255.255.255";
inline constexpr std::uint16_t kDevicePort = 51446; // where devices listen for requests
inline constexpr std::uint16_t kReplyPort = 55332;  // where devices send their replies

// Raised when a request cannot be framed; its text, a clause (lower case, no full stop), is
// meant for the user.
class FrameError final : public std::length_error
{
public:
    using std::length_error::length_error;
};

// The bytes to send for one request. Throws FrameError when the payload does not fit the
// one-byte length: a truncated or wrapped frame could make a device act on the wrong text.
std::string BuildFrame(std::uint8_t command, std::uint32_t instance, std::string_view payload);

// The payload text of a reply carrying this instance number, or nothing for any other datagram.
// The text is a view into the datagram.
std::optional<std::string_view> ReadReply(std::string_view datagram, std::uint32_t instance);
