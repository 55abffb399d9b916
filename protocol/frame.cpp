// SPDX-License-Identifier: GPL-3.0-or-later
#include "protocol/frame.h"

#include <algorithm>

namespace {

std::uint8_t ByteAt(std::string_view bytes, std::size_t offset)
{
    // An offset past the end of the datagram reads as zero.
    return offset < bytes.size() ? static_cast<std::uint8_t>(bytes[offset]) : std::uint8_t{0};
}

} // namespace

std::string BuildFrame(std::uint8_t command, std::uint32_t instance, std::string_view payload)
{
    // The length travels in one byte, so a longer payload would wrap: 256 bytes would claim a
    // length of 0.
    if (payload.size() > kMaxPayloadSize) {
        throw FrameError("the request is too long to send: " + std::to_string(payload.size()) +
                         " bytes, at most " + std::to_string(kMaxPayloadSize));
    }
    std::string frame;
    frame.reserve(kFrameHeaderSize + payload.size());
    frame.push_back(static_cast<char>(command));
    // The instance is written low byte first on any host, so 0x01020304 goes out as 04 03 02 01.
    for (int shift = 0; shift < 32; shift += 8) {
        frame.push_back(static_cast<char>((instance >> shift) & 0xFFu));
    }
    frame.append(kFrameTag);
    frame.push_back(static_cast<char>(payload.size()));
    frame.append(payload);
    return frame;
}

std::optional<std::string_view> ReadReply(std::string_view datagram, std::uint32_t instance)
{
    // Bytes the datagram does not supply read as zero, as if laid over a zero-filled record.
    std::uint32_t carried = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        carried |=
            static_cast<std::uint32_t>(ByteAt(datagram, offsetof(TDeviceFrame, Instance) + i))
            << (8 * i);
    }
    // A datagram cut short inside the instance bytes still matches when the missing high bytes of
    // `instance` are zero.
    if (carried != instance) {
        return std::nullopt;
    }
    // A matching datagram with nothing after the header gives an empty text rather than nothing.
    if (datagram.size() <= kFrameHeaderSize) {
        return std::string_view{};
    }
    // Length 20 with only 10 bytes after the header yields those 10 bytes.
    const std::size_t length = ByteAt(datagram, offsetof(TDeviceFrame, Length));
    const std::string_view present =
        datagram.substr(kFrameHeaderSize, std::min(length, datagram.size() - kFrameHeaderSize));
    // The text stops at the first zero byte. When there is none, find gives npos and min keeps the
    // whole view.
    return present.substr(0, std::min(present.find('\0'), present.size()));
}
